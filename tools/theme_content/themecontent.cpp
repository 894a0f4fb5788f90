// Makes the bundle's models and pictures from procedural geometry and patterns:
//   themecontent bundle_dir resources_dir
// Every model (".mlz") and picture (".png", or ".plz" for packed textures) that the themes of resources.json
// name, the particle textures the race loads, the vegetation shadow atlases of the themes' daytimes, and
// "editor-thumbs.json" with a camera for every object the editor shows a picture of.

#include <rapidjson/document.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/paths.h"
#include "tools/theme_content/models.h"
#include "tools/theme_content/surfaces.h"

namespace {

bool read_json(const std::string& path, rapidjson::Document* document) {
  std::string text;
  bool read = path_read_file(path, &text);
  document->Parse(text.c_str());
  if (read && !document->HasParseError() && document->IsObject()) return true;
  std::fprintf(stderr, "themecontent: cannot read %s\n", path.c_str());
  return false;
}

// Every text of the value that names a picture or model, flags of texture descriptions removed.
void collect_files(const rapidjson::Value& value, std::set<std::string>* files) {
  if (value.IsObject()) {
    for (const auto& member : value.GetObject()) collect_files(member.value, files);
  } else if (value.IsArray()) {
    for (const auto& element : value.GetArray()) collect_files(element, files);
  } else if (value.IsString()) {
    std::string_view text(value.GetString(), value.GetStringLength());
    std::string_view name = text.substr(0, text.find('|'));
    if (name.ends_with(".png") || name.ends_with(".plz") || name.ends_with(".mlz"))
      files->insert(std::string(name));
  }
}

using Point = std::array<float, 3>;

// v turned by the unit quaternion q (x, y, z, w); its conjugate turns back.
Point rotate(const float q[4], const Point& v) {
  const Point t = {2 * (q[1] * v[2] - q[2] * v[1]), 2 * (q[2] * v[0] - q[0] * v[2]),
                   2 * (q[0] * v[1] - q[1] * v[0])};
  return {v[0] + q[3] * t[0] + q[1] * t[2] - q[2] * t[1], v[1] + q[3] * t[1] + q[2] * t[0] - q[0] * t[2],
          v[2] + q[3] * t[2] + q[0] * t[1] - q[1] * t[0]};
}

struct Framing {
  float distance;
  Point offset;
};

// The camera that pictures the points, turned by rot, in a perspective of the given half field of
// view: the points' picture centred and spanning `span` of the picture's half size in width or
// height, whichever is larger. The view is translate(0, 0, -distance) x rotate(rot) x
// translate(offset); in the camera's frame the points are moved sideways by a shift that centres
// their picture, found by a few rounds of measuring it.
Framing frame_points(const std::vector<Point>& points, const float rot[4], float half_fov, float span) {
  Point low = {1e30f, 1e30f, 1e30f}, high = {-1e30f, -1e30f, -1e30f};
  for (const Point& p : points) {
    for (int k = 0; k < 3; ++k) {
      low[k] = std::fmin(low[k], p[k]);
      high[k] = std::fmax(high[k], p[k]);
    }
  }
  Point centre;
  for (int k = 0; k < 3; ++k) centre[k] = 0.5f * (low[k] + high[k]);
  std::vector<Point> turned;
  for (const Point& p : points)
    turned.push_back(rotate(rot, {p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]}));

  const float focal = 1.0f / std::tan(half_fov);
  float shift[2] = {0, 0};
  auto distance_for_shift = [&] {
    float distance = 0;
    for (const Point& r : turned) {
      const float side = std::fmax(std::fabs(r[0] + shift[0]), std::fabs(r[1] + shift[1]));
      distance = std::fmax(distance, r[2] + side * focal / span);
    }
    return distance;
  };
  for (int round = 0; round < 8; ++round) {
    const float distance = distance_for_shift();
    float seen_low[2] = {1e30f, 1e30f}, seen_high[2] = {-1e30f, -1e30f};
    for (const Point& r : turned) {
      for (int k = 0; k < 2; ++k) {
        const float seen = focal * (r[k] + shift[k]) / (distance - r[2]);
        seen_low[k] = std::fmin(seen_low[k], seen);
        seen_high[k] = std::fmax(seen_high[k], seen);
      }
    }
    for (int k = 0; k < 2; ++k) shift[k] -= 0.5f * (seen_low[k] + seen_high[k]) * distance / focal;
  }
  const float back[4] = {-rot[0], -rot[1], -rot[2], rot[3]};
  const Point moved = rotate(back, {shift[0], shift[1], 0});
  return {distance_for_shift(), {moved[0] - centre[0], moved[1] - centre[1], moved[2] - centre[2]}};
}

class ContentWriter {
 public:
  ContentWriter(std::string bundle, std::set<std::string> trimesh_models)
      : bundle_(std::move(bundle)), trimesh_models_(std::move(trimesh_models)) {}

  bool model(const std::string& name) {
    bool foliage = name.find("_foliage") != std::string::npos;
    MeshKind kind = foliage ? MESH_KIND_FOLIAGE : 0;
    ShapeBuilder builder(kind);
    if (!model_shape(name, &builder)) return fail("no shape is known for model", name);
    // Trees cast sprite shadows; everything else carries its shadow caster and collision mesh.
    MeshSource source = builder.source(!foliage, !foliage);
    source.bvh = trimesh_models_.contains(name);
    std::vector<Point>& points = points_[name];
    for (const MeshVertex& v : source.vertices)
      points.push_back({v.position[0], v.position[1], v.position[2]});
    return mesh_source_write_mlz(source, path_join(bundle_, name)) || fail("cannot write", name);
  }

  // Object pictures and small editor pictures are PNG; ground and road textures, seen from near to the
  // horizon, are packed with their whole mipmap chain.
  bool picture(const std::string& name) {
    Material slots[4];
    if (object_look(name, slots)) return write_png(quarters_picture(slots, 128, name_seed(name)), path(name));
    bool thumb = false;
    for (std::string_view prefix : {"surf_", "road_", "editor_", "race_", "area_", "border_"})
      thumb |= name.starts_with(prefix);
    const bool packed = name.ends_with(".plz");
    const int size = thumb ? 64 : packed ? 256 : 128;
    const bool road = name.starts_with("road_") || name.find("_road_") != std::string::npos;
    Picture picture(size, size);
    if (std::optional<Surface> surface = find_surface(name)) {
      picture = surface_picture(*surface, size, road, name_seed(name));
      // The ground and the editor's area ground repeat all across the track: larger shapes in them
      // would show as bands and as a grid.
      const bool ground = packed && name.find("_ground_") != std::string::npos;
      if (ground || name.starts_with("area_")) level_large_scales(&picture, size / 12);
    } else {
      paint_material(&picture, 0, 0, size, size, surface_look(name), name_seed(name));
    }
    if (!thumb && !name.starts_with("bridge_") && name.find("_border_") != std::string::npos)
      fade_bottom(&picture);
    if (packed) return write_packed(picture, TEXTURE_RGB888, true, path(name)) || fail("cannot write", name);
    return write_png(picture, path(name));
  }

  // The shadow sprites of every node of the atlas description, in an atlas of its size.
  bool shadow_atlas_for(const std::string& texture, const rapidjson::Document& uv) {
    std::vector<std::array<int, 4>> sprites;
    for (const auto& node : uv["nodes"].GetObject()) {
      const auto& r = node.value.GetArray();
      sprites.push_back({r[0].GetInt(), r[1].GetInt(), r[2].GetInt(), r[3].GetInt()});
    }
    return write_png(shadow_atlas(uv["width"].GetInt(), uv["height"].GetInt(), sprites), path(texture));
  }

  bool race_textures() {
    return write_packed(puff_picture(64), TEXTURE_RGBA8888, true, path("smoke.plz")) &&
           write_packed(tread_picture(64), TEXTURE_RGBA8888, true, path("skidmark.plz")) &&
           write_packed(drop_picture(false), TEXTURE_RGBA8888, false, path("rain.plz")) &&
           write_packed(drop_picture(true), TEXTURE_RGBA8888, false, path("snowflake1.plz")) &&
           write_packed(beam_picture(64), TEXTURE_RGBA8888, false, path("light2.plz"));
  }

  // A camera for each model: looking down 25 degrees from the front right, the light from the side,
  // the model centred and near enough to span 90% of the picture's width or height. A pile of copies is
  // pictured side by side along x, copy i (from 1) moved by (z_max - z_min)(i - 1) - 2 z_min, and the camera
  // takes in all of them.
  void add_thumb(const std::string& mesh, int pile) { thumbs_[mesh] = std::max(1, pile); }

  bool write_thumbs() {
    constexpr float kElevation = 25.0f * std::numbers::pi_v<float> / 180.0f;
    constexpr float kYaw = -35.0f * std::numbers::pi_v<float> / 180.0f;
    constexpr float kHalfFov = 27.5f * std::numbers::pi_v<float> / 180.0f;
    constexpr float kSpan = 0.9f;  // a margin stays around the model
    // Tilt about x by -(90 - elevation) after the yaw about z: z up becomes the picture's up.
    const float a = std::sin(-(std::numbers::pi_v<float> / 2 - kElevation) / 2);
    const float b = std::cos(-(std::numbers::pi_v<float> / 2 - kElevation) / 2);
    const float c = std::sin(kYaw / 2), d = std::cos(kYaw / 2);
    const float rot[4] = {a * d, -a * c, b * c, b * d};
    std::string text = "{\n";
    bool first = true;
    for (const auto& [mesh, pile] : thumbs_) {
      auto found = points_.find(mesh);
      if (found == points_.end()) return fail("no model for thumbnail", mesh);
      float z_low = 1e30f, z_high = -1e30f;
      for (const Point& p : found->second) {
        z_low = std::fmin(z_low, p[2]);
        z_high = std::fmax(z_high, p[2]);
      }
      std::vector<Point> copies;
      for (int copy = 1; copy <= pile; ++copy) {
        const float shift = (z_high - z_low) * static_cast<float>(copy - 1) - 2 * z_low;
        for (const Point& p : found->second) copies.push_back({p[0] + shift, p[1], p[2]});
      }
      const Framing framing = frame_points(copies, rot, kHalfFov, kSpan);
      char entry[320];
      std::snprintf(entry, sizeof entry,
                    "%s \"%s\": {\"distance\": %.3f, \"lightrot\": 45, \"offset\": [%.3f, %.3f, %.3f], "
                    "\"rot\": [%.5f, %.5f, %.5f, %.5f]}",
                    first ? "" : ",\n", mesh.c_str(), framing.distance, framing.offset[0], framing.offset[1],
                    framing.offset[2], rot[0], rot[1], rot[2], rot[3]);
      text += entry;
      first = false;
    }
    text += "\n}\n";
    return path_write_file_atomic(path("editor-thumbs.json"), text) ||
           fail("cannot write", "editor-thumbs.json");
  }

 private:
  std::string path(const std::string& name) const { return path_join(bundle_, name); }
  static bool fail(const char* what, const std::string& name) {
    std::fprintf(stderr, "themecontent: %s %s\n", what, name.c_str());
    return false;
  }

  std::string bundle_;
  std::set<std::string> trimesh_models_;
  std::map<std::string, std::vector<Point>> points_;  // model file name -> its vertices
  std::map<std::string, int> thumbs_;                 // model file name -> pile
};

// The first mesh of each object the editor's picker shows.
void collect_thumbs(const rapidjson::Document& theme, ContentWriter* writer) {
  for (const char* group : {"house_objects", "misc_objects", "sign_objects", "car_objects"}) {
    if (!theme.HasMember(group)) continue;
    for (const auto& object : theme[group].GetArray()) {
      if (!object.HasMember("mesh")) continue;
      const auto& mesh = object["mesh"];
      const int pile = object.HasMember("pile") && object["pile"].IsInt() ? object["pile"].GetInt() : 1;
      writer->add_thumb(mesh.IsArray() ? mesh[0].GetString() : mesh.GetString(), pile);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: themecontent bundle_dir resources_dir\n");
    return 2;
  }
  std::string bundle = argv[1];
  std::string resources = argv[2];
  rapidjson::Document list, collision;
  if (!read_json(path_join(resources, "resources.json"), &list) ||
      !read_json(path_join(resources, "collision_physics.json"), &collision)) {
    return 1;
  }
  std::set<std::string> trimesh;
  for (const auto& entry : std::as_const(collision).GetObject()) {
    const auto& type = entry.value["collision"];
    if (type.IsString() && std::string_view(type.GetString()) == "trimesh")
      trimesh.insert(entry.name.GetString());
  }
  ContentWriter writer(bundle, trimesh);
  std::set<std::string> files;
  std::map<std::string, std::string> shadow_atlases;  // texture name -> its description file
  for (const auto& theme_file : list["themes"].GetArray()) {
    rapidjson::Document theme;
    if (!read_json(path_join(resources, theme_file.GetString()), &theme)) return 1;
    collect_files(theme, &files);
    // The editor's border picker shows each road border by a picture of the border's name.
    for (const auto& border : theme["road_borders"].GetArray())
      files.insert(std::string(border["name"].GetString()) + ".png");
    collect_thumbs(theme, &writer);
    for (const auto& daytime : std::as_const(theme["daytime"]).GetObject()) {
      if (!daytime.value.HasMember("veg_shadows_texture")) continue;
      std::string texture = daytime.value["veg_shadows_texture"].GetString();
      shadow_atlases[texture.substr(0, texture.find('|'))] = daytime.value["veg_shadows_uv"].GetString();
    }
  }
  for (const auto& [texture, description] : shadow_atlases) files.erase(texture);

  bool ok = true;
  for (const std::string& name : files)
    ok = ok && (name.ends_with(".mlz") ? writer.model(name) : writer.picture(name));
  for (const auto& [texture, description] : shadow_atlases) {
    rapidjson::Document uv;
    ok = ok && read_json(path_join(resources, description), &uv) && writer.shadow_atlas_for(texture, uv);
  }
  ok = ok && writer.race_textures() && writer.write_thumbs();
  return ok ? 0 : 1;
}

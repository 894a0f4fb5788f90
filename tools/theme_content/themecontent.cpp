// Writes a placeholder for every picture (".png") and model (".mlz") that the given theme files name
// and the bundle folder lacks:
//   themecontent bundle_dir theme.json...
// Pictures are small tinted checkers; models are boxes roughly the size of what they stand for.

#include <rapidjson/document.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "common/mesh/mesh.h"
#include "common/resources/mesh_file.h"
#include "platform/base/paths.h"
#include "tools/mlzpack/mesh_source.h"

namespace {

// Every text of the document that names a picture or model, flags of texture specs removed.
void collect_files(const rapidjson::Value& value, std::set<std::string>* files) {
  if (value.IsObject()) {
    for (const auto& member : value.GetObject()) collect_files(member.value, files);
  } else if (value.IsArray()) {
    for (const auto& element : value.GetArray()) collect_files(element, files);
  } else if (value.IsString()) {
    std::string_view text(value.GetString(), value.GetStringLength());
    std::string_view name = text.substr(0, text.find('|'));
    if (name.ends_with(".png") || name.ends_with(".mlz")) files->insert(std::string(name));
  }
}

uint32_t name_hash(const std::string& name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h;
}

bool write_picture(const std::string& path, const std::string& name) {
  constexpr int kSize = 8;
  uint32_t h = name_hash(name);
  const uint8_t tint[3] = {static_cast<uint8_t>(96 + (h & 127)), static_cast<uint8_t>(96 + ((h >> 8) & 127)),
                           static_cast<uint8_t>(96 + ((h >> 16) & 127))};
  uint8_t pixels[kSize * kSize * 4];
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      uint8_t* p = pixels + 4 * (y * kSize + x);
      int shade = ((x / 2 + y / 2) % 2) ? 255 : 200;
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(tint[c] * shade / 255);
      p[3] = 255;
    }
  }
  return stbi_write_png(path.c_str(), kSize, kSize, 4, pixels, kSize * 4) != 0;
}

struct Box {
  float min[3];
  float max[3];
};

// Roughly the size of the thing the model stands for, read from its name.
Box box_for(const std::string& name, MeshKind* kind) {
  *kind = 0;
  int gate_width = 0;
  if (std::sscanf(name.c_str(), "start%d.mlz", &gate_width) == 1) {
    float half = static_cast<float>(gate_width) * 0.5f + 1.5f;
    return {{-0.3f, -half, 4.5f}, {0.3f, half, 5.2f}};  // the beam over the road
  }
  if (name.find("_foliage") != std::string::npos) {
    *kind = MESH_KIND_FOLIAGE;
    return {{-1.5f, -1.5f, 1.5f}, {1.5f, 1.5f, 7.0f}};
  }
  if (name.find("_trunk") != std::string::npos) return {{-0.2f, -0.2f, 0.0f}, {0.2f, 0.2f, 3.0f}};
  if (name.starts_with("bounds_")) return {{-40.0f, -1.0f, 0.0f}, {40.0f, 1.0f, 2.0f}};
  if (name == "gate_post.mlz" || name == "electric_pole_handle.mlz")
    return {{-0.3f, -0.3f, 0.0f}, {0.3f, 0.3f, 5.2f}};
  return {{-2.0f, -2.0f, 0.0f}, {2.0f, 2.0f, 3.0f}};
}

// Four vertices per face, outward normals, the whole picture on each face.
MeshSource box_source(const Box& box, MeshKind kind) {
  MeshSource source;
  source.kind = kind;
  source.collision = true;
  source.bvh = true;
  source.shadow = true;
  for (int axis = 0; axis < 3; ++axis) {
    for (int side = 0; side < 2; ++side) {
      int u_axis = (axis + 1) % 3;
      int v_axis = (axis + 2) % 3;
      float sign = side ? 1.0f : -1.0f;
      uint16_t first = static_cast<uint16_t>(source.vertices.size());
      const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (const auto& corner : corners) {
        MeshVertex vertex{};
        vertex.position[axis] = side ? box.max[axis] : box.min[axis];
        vertex.position[u_axis] = corner[0] ? box.max[u_axis] : box.min[u_axis];
        vertex.position[v_axis] = corner[1] ? box.max[v_axis] : box.min[v_axis];
        vertex.normal[axis] = sign;
        vertex.uv[0] = mesh_source_uv(corner[0]);
        vertex.uv[1] = mesh_source_uv(corner[1]);
        source.vertices.push_back(vertex);
      }
      // Counter-clockwise seen from outside.
      const uint16_t order[2][6] = {{0, 2, 1, 0, 3, 2}, {0, 1, 2, 0, 2, 3}};
      for (uint16_t index : order[side]) source.indices.push_back(static_cast<uint16_t>(first + index));
    }
  }
  return source;
}

bool write_model(const std::string& path, const std::string& name) {
  MeshKind kind = 0;
  Box box = box_for(name, &kind);
  Mesh* mesh = mesh_source_build(box_source(box, kind));
  ByteBuffer packed = mesh_file_pack(*mesh);
  mesh_destroy(mesh);
  return path_write_file_atomic(
      path, std::string_view(reinterpret_cast<const char*>(packed.data), static_cast<size_t>(packed.length)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: themecontent bundle_dir theme.json...\n");
    return 2;
  }
  std::string bundle = argv[1];
  std::set<std::string> files;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i]);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document document;
    document.Parse(text.str().c_str());
    if (!in || document.HasParseError()) {
      std::fprintf(stderr, "themecontent: cannot read %s\n", argv[i]);
      return 1;
    }
    collect_files(document, &files);
  }
  for (const std::string& name : files) {
    std::string path = path_join(bundle, name);
    if (path_exists(path)) continue;
    bool written = name.ends_with(".png") ? write_picture(path, name) : write_model(path, name);
    if (!written) {
      std::fprintf(stderr, "themecontent: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

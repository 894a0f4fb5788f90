// Makes the fleet's car models and paints:
//   carcontent bundle_dir resources_dir
// For every body the cars of "fleet.json" name ("car_<body>_body.mlz"): its body, windows, lamps, wheel
// and shadow models, with the lamps at the places the cars' data give ("front_flare", "rear_flare");
// the collision hulls its "collision_physics.json" entry lists; every paint texture of every car; and the
// lamps' lit, unlit and reversing pictures.

#include <rapidjson/document.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/paths.h"
#include "tools/car_content/car_bodies.h"
#include "tools/car_content/car_paints.h"

namespace {

// Returns false so that a caller can report and give up in one expression, as in "return
// fail(...)" or "ok = fail(...)".
bool fail(const std::string& what) {
  std::fprintf(stderr, "carcontent: %s\n", what.c_str());
  return false;
}

// The root must be an object, because main looks up members in it straight away. An unreadable
// file, a parse error and a wrong root all give the same message.
bool read_json(const std::string& path, rapidjson::Document* document) {
  std::string text;
  const bool read = path_read_file(path, &text);
  document->Parse(text.c_str());
  if (read && !document->HasParseError() && document->IsObject()) return true;
  return fail("cannot read " + path);
}

// A missing key or a value that is not a string gives an empty text, which the callers'
// comparisons then reject. A lookup such as model["body"] in the argument happens before this
// check, so that member itself must exist.
std::string text_at(const rapidjson::Value& value, const char* key) {
  return value.IsObject() && value.HasMember(key) && value[key].IsString() ? value[key].GetString() : "";
}

// The file name of a texture description, its flags removed.
std::string file_of(const std::string& desc) { return desc.substr(0, desc.find('|')); }

// The array must have exactly count numbers. On failure out may already be partly filled, so use
// it only after true.
bool read_floats(const rapidjson::Value& array, float* out, int count) {
  if (!array.IsArray() || static_cast<int>(array.Size()) != count) return false;
  for (int i = 0; i < count; ++i) {
    if (!array[static_cast<rapidjson::SizeType>(i)].IsNumber()) return false;
    out[i] = array[static_cast<rapidjson::SizeType>(i)].GetFloat();
  }
  return true;
}

// What the cars sharing one body have agreed on. first_car is kept only to name the other car when
// lamps differ.
struct BodyUse {
  const BodyStyle* style;
  LampPlace front, rear;
  std::string first_car;
};

// The body a car names and where its lamps are, checked against the body's other cars and its platform.
bool read_car(const std::string& key, const rapidjson::Value& model, std::map<std::string, BodyUse>* bodies) {
  const std::string body = text_at(model["body"], "mesh");
  if (!body.starts_with("car_") || !body.ends_with("_body.mlz"))
    return fail(key + ": body " + body + " is not a car body");
  // Cuts off "car_" (4 characters) and "_body.mlz" (9): "car_abc_body.mlz" has 16, which leaves 3,
  // "abc".
  const std::string name = body.substr(4, body.size() - 4 - 9);
  const BodyStyle* style = find_body_style(name);
  if (!style) return fail(key + ": no body is known as " + name);
  const std::string prefix = "car_" + name;
  // main writes the models under names made from the body's name, so a car naming any other file
  // would ask for one that is not made here.
  const std::pair<std::string, std::string> names[] = {
      {text_at(model["windows"], "mesh"), prefix + "_windows.mlz"},
      {text_at(model["wheel"], "mesh"), prefix + "_wheel.mlz"},
      {text_at(model["brakes"], "mesh"), prefix + "_lamps.mlz"},
      {text_at(model, "shadow"), prefix + "_shadow.mlz"},
      {text_at(model, "wheel_shadow"), prefix + "_wheel_shadow.mlz"}};
  for (const auto& [given, expected] : names) {
    if (given != expected) return fail(key + ": " + expected + " expected, not \"" + given + "\"");
  }
  const Platform& platform = kPlatforms[style->platform];
  float front_wheel[2], rear_wheel[2], z_pos = 0;
  const rapidjson::Value& dimensions = model["dimensions"];
  if (!read_floats(dimensions["front_wheel"], front_wheel, 2) ||
      !read_floats(dimensions["rear_wheel"], rear_wheel, 2) || !dimensions["z_pos"].IsNumber())
    return fail(key + ": \"dimensions\" incomplete");
  z_pos = dimensions["z_pos"].GetFloat();
  // Compared exactly, without a tolerance: the numbers in the data must parse to the very floats
  // of the platform table.
  if (front_wheel[0] != platform.front_x || front_wheel[1] != platform.front_y ||
      rear_wheel[0] != platform.rear_x || rear_wheel[1] != platform.rear_y)
    return fail(key + ": its wheels are not where the " + name + " body's platform has them");
  float front[3], rear[3];
  if (!model.HasMember("front_flare") || !read_floats(model["front_flare"], front, 3) ||
      !model.HasMember("rear_flare") || !read_floats(model["rear_flare"], rear, 3))
    return fail(key + ": \"front_flare\" and \"rear_flare\" must be three numbers");
  // The flares' heights count from the chassis' rest height; the body's from the ground.
  const LampPlace head{front[0], front[1], front[2] - z_pos}, tail{rear[0], rear[1], rear[2] - z_pos};
  // lamps_fit has to set this whenever it returns false, as the message below appends it and a
  // null pointer can't be appended to a string.
  const char* why = nullptr;
  if (!lamps_fit(*style, head, tail, &why))
    return fail(key + ": " + why + " do not sit on the " + name + " body");
  // The first car on a body stores its lamps; for later cars try_emplace leaves that entry alone
  // and they are compared with it. One lamps model is built per body, so they must agree, to
  // within 0.0001 on each axis.
  auto [found, added] = bodies->try_emplace(name, BodyUse{style, head, tail, key});
  const auto same = [](const LampPlace& a, const LampPlace& b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
  };
  if (!added && (!same(found->second.front, head) || !same(found->second.rear, tail)))
    return fail(key + ": its lamps differ from those of " + found->second.first_car + " on the same body");
  return true;
}

// Holds pointers only, so the style and the look must live until write_paints returns.
struct PaintJob {
  const BodyStyle* style;
  const PaintLook* look;
  int number;
  std::string path;
};

// The paints are painted side by side, a few threads each taking the next paint.
bool write_paints(const std::vector<PaintJob>& jobs) {
  // The shared counter hands out the work: next++ is atomic, so each index goes to exactly one
  // thread.
  std::atomic<size_t> next{0};
  // Threads only ever set this to false, so one failure is never undone by a later success. The
  // other paints are still written.
  std::atomic<bool> ok{true};
  auto work = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      const PaintJob& job = jobs[i];
      if (!write_packed(paint_picture(*job.style, *job.look, job.number), TEXTURE_RGB888, true, job.path))
        ok = fail("cannot write " + job.path);
    }
  };
  std::vector<std::thread> threads;
  // hardware_concurrency may return 0 when the number is unknown; the clamp then still gives one
  // thread.
  const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  for (unsigned t = 0; t < count; ++t) threads.emplace_back(work);
  // Every thread must be joined before returning, since they use next, ok and jobs by reference.
  for (std::thread& thread : threads) thread.join();
  return ok;
}

}  // namespace

// Checks all cars first and writes nothing until they pass; then come the paints, the models and
// hulls of each body, and the lamps' pictures. Returns 2 for wrong arguments, 1 for a failure and
// 0 when all is done. A failure late in the run leaves the files already written in place.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: carcontent bundle_dir resources_dir\n");
    return 2;
  }
  const std::string bundle = argv[1], resources = argv[2];
  rapidjson::Document fleet, collision;
  if (!read_json(path_join(resources, "fleet.json"), &fleet) ||
      !read_json(path_join(resources, "collision_physics.json"), &collision) || !fleet.HasMember("cars"))
    return 1;

  std::map<std::string, BodyUse> bodies;
  std::vector<PaintJob> paints;
  std::set<std::string> lamp_pictures;
  bool ok = true;
  for (const auto& car : std::as_const(fleet["cars"]).GetObject()) {
    const std::string key = car.name.GetString();
    const rapidjson::Value& model = car.value["model"];
    ok = ok && read_car(key, model, &bodies);
    if (!ok) break;
    // A set, because cars may name the same pictures and each needs writing only once.
    for (const char* state : {"on", "off", "reverse"}) lamp_pictures.insert(text_at(model["brakes"], state));
    const std::string body = text_at(model["body"], "mesh");
    // read_car has just stored this body, so at() finds it; 13 is the 4 + 9 characters it cut off.
    // The reference is to the style itself, not to the map's entry, so the jobs may keep its
    // address.
    const BodyStyle& style = *bodies.at(body.substr(4, body.size() - 13)).style;
    for (const auto& paint : model["paint"].GetObject()) {
      const std::string texture = file_of(text_at(paint.value, "texture"));
      // Only the file names must match; the flags after "|" may differ between the two.
      if (texture.empty() || file_of(text_at(paint.value, "garage_texture")) != texture) {
        ok = fail(key + ": paint " + paint.name.GetString() +
                  " needs one \"texture\" and the same \"garage_texture\"");
        // Leaves only the loop over the paints; the next car's check of ok ends the outer loop.
        break;
      }
      int number = 0;
      const PaintLook* look = find_paint_look(key, paint.name.GetString(), &number);
      if (!look) {
        ok = fail(key + ": no look is known for its paint " + paint.name.GetString());
        break;
      }
      paints.push_back({&style, look, number, path_join(bundle, texture)});
    }
  }
  ok = ok && write_paints(paints);
  for (const auto& [name, use] : bodies) {
    if (!ok) break;
    const CarModels models = build_car_models(*use.style, use.front, use.rear);
    const std::string prefix = path_join(bundle, "car_" + name);
    const std::pair<const MeshSource*, const char*> files[] = {
        {&models.body, "_body.mlz"},     {&models.windows, "_windows.mlz"},
        {&models.lamps, "_lamps.mlz"},   {&models.wheel, "_wheel.mlz"},
        {&models.shadow, "_shadow.mlz"}, {&models.wheel_shadow, "_wheel_shadow.mlz"}};
    // After the first failure ok stays false and the remaining files are skipped.
    for (const auto& [source, suffix] : files)
      ok = ok && (mesh_source_write_mlz(*source, prefix + suffix) || fail("cannot write " + prefix + suffix));
    const std::string body = "car_" + name + "_body.mlz";
    if (!collision.HasMember(body.c_str()) || !collision[body.c_str()]["collision"].IsArray()) {
      ok = fail("collision_physics.json has no hull list for " + body);
      break;
    }
    // Every file in a body's list receives the same hull, built from the platform alone.
    for (const auto& hull : collision[body.c_str()]["collision"].GetArray()) {
      const std::string file = path_join(bundle, hull.GetString());
      ok = ok && (mesh_source_write_mlz(build_platform_hull(use.style->platform), file) ||
                  fail("cannot write " + file));
    }
  }
  const std::pair<const char*, LampState> lamps[] = {{"car_lamp_on.png", LampState::On},
                                                     {"car_lamp_off.png", LampState::Off},
                                                     {"car_lamp_reverse.png", LampState::Reverse}};
  for (const auto& [name, state] : lamps) {
    // A picture is written only if some car's "brakes" entry names it.
    if (ok && lamp_pictures.contains(name)) ok = write_png(lamp_picture(state), path_join(bundle, name));
  }
  return ok ? 0 : 1;
}

/*
 * Maps UI font names to faces through a table read from the bundle's JSON on the first lookup and
 * kept for the rest of the run, so later calls only search the static map.
 */
#include "ui/ui_font.h"

#include <map>

#include "common/utils/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

std::map<std::string, FontFace> load_faces() {
  std::map<std::string, FontFace> faces;
  if (!utils_bundle_path("fonts.json")) return faces;
  const std::string text = utils_read_bundle_text("fonts.json");
  utils_check_bundle_json_depth(text, "fonts.json");
  // Parsing without exceptions turns malformed text into a discarded value, which fails is_object
  // below and leaves the table empty.
  nlohmann::json map = nlohmann::json::parse(text, nullptr, false);
  if (!map.is_object() || !map.contains("ui_fonts")) return faces;
  for (const auto& [name, face] : map["ui_fonts"].items()) {
    if (!face.is_object() || !face.value("family", nlohmann::json()).is_string()) {
      LOG("fonts.json: the face of \"%s\" has no family", name.c_str());
      continue;
    }
    int weight = 400;
    if (face.contains("weight")) {
      const nlohmann::json& value = face["weight"];
      // The integer test must come first, as get<int64_t> throws on a string; 700.5 and "700" both
      // stop the program here.
      if (!value.is_number_integer() || value.get<int64_t>() < 100 || value.get<int64_t>() > 900)
        FATAL("fonts.json: ui_fonts.%s.weight %s is not a whole number from 100 to 900", name.c_str(),
              value.dump().c_str());
      weight = value.get<int>();
    }
    faces[name] = {face["family"].get<std::string>(), weight};
  }
  return faces;
}

}  // namespace

FontFace ui_font_face(const std::string& name) {
  static const std::map<std::string, FontFace> faces = load_faces();
  if (auto it = faces.find(name); it != faces.end()) return it->second;
  return {name, 400};
}

/*
 * Holds the size and ground surface of the track area, lines its edges with models and computes
 * the ends of start gates. res_set_track_area writes the three area globals; for_each_border_place
 * reads the size back from them and hands each place to one of the two builders, so the area must
 * be set before either builder runs. Gate ends depend only on the arguments and a fixed table.
 */
#include "common/resources/track_area.h"

#include <cmath>
#include <cstring>

#include "common/model/scenery_object.h"
#include "common/resources/game_resources.h"
#include "common/resources/theme.h"
#include "platform/base/log.h"

uint32_t area_width = 0;
uint32_t area_height = 0;
int32_t area_surface_index = 0;

namespace {

constexpr float kBoundsSpacing = 80.0f;
constexpr float kBoundsOffset = 20.0f;
constexpr float kQuarterTurn = 1.5707964f;

struct StartGate {
  const char* model;
  float half_width;
};

constexpr StartGate start_gates[] = {
    {"start8.mlz", 5.5f},  {"start9.mlz", 5.9f},  {"start10.mlz", 6.5f},
    {"start11.mlz", 7.2f}, {"start12.mlz", 7.8f}, {"start13.mlz", 8.5f},
    {"start14.mlz", 9.2f}, {"start15.mlz", 9.8f}, {"start16.mlz", 10.5f},
};

struct BorderPlace {
  float x, y, heading;
};

// The places of the border models in list order: bottom, left, top, right.
template <typename Place>
void for_each_border_place(Place place) {
  const float w = static_cast<float>(area_width * 400u);
  const float h = static_cast<float>(area_height * 400u);
  // The left and right edges start 40 below the area so their models close the corners.
  auto along_x = [&](float y) {
    // With w = 400, i runs from 0 to 4 and gives models at 0, 80, 160, 240 and 320; the strict
    // comparison places none at 400.
    for (uint32_t i = 0; static_cast<float>(i) * kBoundsSpacing < w; ++i) {
      place(BorderPlace{static_cast<float>(i) * kBoundsSpacing, y, 0.0f});
    }
  };
  auto along_y = [&](float x) {
    // The first model stands outside the loop, so a side edge gets it whatever h is; with h = 400
    // the others follow at 40, 120, 200, 280 and 360.
    place(BorderPlace{x, -2 * kBoundsOffset, kQuarterTurn});
    for (uint32_t i = 1; - 2 * kBoundsOffset + static_cast<float>(i) * kBoundsSpacing < h; ++i) {
      place(BorderPlace{x, -2 * kBoundsOffset + static_cast<float>(i) * kBoundsSpacing, kQuarterTurn});
    }
  };
  along_x(-kBoundsOffset);
  along_y(-kBoundsOffset);
  along_x(h + kBoundsOffset);
  along_y(w + kBoundsOffset);
}

}  // namespace

bool res_set_track_area(uint32_t width, uint32_t height, const char* surface_name) {
  const Theme& theme = res_require_current_theme("track area used");
  // The size is checked before the globals are written, so a refused one leaves the previous area
  // in force.
  if (!res_is_area_size_offered(width, height)) {
    LOG("track area %u x %u is not one of the offered sizes", width, height);
    return false;
  }
  area_width = width;
  area_height = height;
  // The result is -1 for a null or unknown name, which leads to the search for a global surface
  // below.
  area_surface_index = res_find_surface(theme, surface_name);
  if (area_surface_index >= 0) return true;
  for (uint32_t i = 0; i < theme.surfaces.size; ++i) {
    if (theme.surfaces[i].global[0]) {
      area_surface_index = static_cast<int32_t>(i);
      return true;
    }
  }
  FATAL("v %s nebyla v surfaces nalezena zadna s klicem \"global\"", theme.name);
}

MicroVector<SceneryObject*> res_build_area_bounds() {
  const uint32_t bounds = THEME_OBJECT_BOUNDS;
  res_require_current_theme("track area used");
  MicroVector<SceneryObject*> objects;
  for_each_border_place([&](const BorderPlace& p) {
    const float position[3] = {p.x, p.y, 0.0f};
    objects.append(model_init_object(new SceneryObject, bounds, position, nullptr, p.heading));
  });
  return objects;
}

MicroVector<EditorSceneryObject*> res_build_area_bounds_editor() {
  const char* bounds = res_require_current_theme("track area used").special_objects[THEME_OBJECT_BOUNDS].name;
  MicroVector<EditorSceneryObject*> objects;
  for_each_border_place([&](const BorderPlace& p) {
    EditorSceneryObject* object = new EditorSceneryObject;
    const float position[2] = {p.x, p.y};
    // The editor object is looked up by name, which can fail, where the other builder passes the
    // fixed object index.
    if (!model_init_object_by_name(object, bounds, position, p.heading))
      FATAL("theme has no \"%s\" object", bounds);
    objects.append(object);
  });
  return objects;
}

bool res_get_start_gate_ends(const char* model_name, const float position[2], float heading, float end_a[2],
                             float end_b[2]) {
  for (const StartGate& gate : start_gates) {
    if (std::strcmp(gate.model, model_name) != 0) continue;
    // With "start8.mlz" at (100, 50) and heading 0, c is 1 and s is 0, so A is (100, 55.5) and B
    // is (100, 44.5).
    float c = std::cos(heading);
    float s = std::sin(heading);
    // End A is (0, +w) in the gate's frame, end B (0, -w).
    end_a[0] = position[0] - gate.half_width * s;
    end_a[1] = position[1] + gate.half_width * c;
    end_b[0] = position[0] + gate.half_width * s;
    end_b[1] = position[1] - gate.half_width * c;
    return true;
  }
  return false;
}

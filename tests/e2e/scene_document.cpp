// The hand-made track document of the e2e scene: its road, painted ground, forests and scenery as
// tables of places.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>

#include "common/ground/ground_grid.h"
#include "common/road/road.h"
#include "common/road/road_json.h"
#include "common/utils/byte_buffer.h"
#include "common/utils/codecs.h"
#include "tests/e2e/scene_track.h"

namespace {

// The road from the start in front of the camera away to the far side of the area.
struct RoadPoint {
  float x, y;
  uint8_t bridge;  // of the segment that starts here
  int32_t level;
};
const RoadPoint kRoad[] = {{200, 50, 0, 0},  {202, 110, 0, 0}, {188, 170, 1, 0}, {214, 220, 0, 0},
                           {196, 280, 0, 4}, {204, 340, 0, 0}, {200, 390, 0, 0}};

struct Patch {
  float x0, y0, x1, y1;
  uint8_t value;  // painted surface (theme surface index + 1) or vegetation group
};
// Two painted patches beside the road near the start; value 1 or 2 picks the theme's paint.
const Patch kPaint[] = {{226, 70, 262, 104, 1}, {150, 84, 178, 122, 2}};
// A forest on each side, leaving the road and the houses free.
const Patch kForests[] = {{60, 150, 160, 330, 1}, {248, 190, 360, 330, 1}, {110, 240, 150, 280, 2}};

// Objects by their part in the scene (the index into SceneTheme::objects).
struct Placed {
  int object;
  float x, y, heading_degrees;
};
const Placed kScenery[] = {
    {0, 150, 140, 10}, {1, 262, 150, -20}, {2, 242, 118, 0},  {3, 212, 96, 180},
    {4, 188, 136, 0},  {5, 166, 74, 30},   {5, 171, 78, 80},  {6, 232, 60, 0},
    {7, 222, 128, 90}, {8, 176, 104, 15},  {9, 240, 96, 120}, {10, 225, 80, 0},
};

constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;

std::string encode_blob(const ByteBuffer& bytes) { return utils_base64_encode(utils_deflate_buffer(bytes)); }

std::string scenery_blob(const SceneTheme& theme, uint32_t* length) {
  ByteBuffer blob = byte_buffer_make(256);
  auto put = [&](const void* bytes, int32_t size) { byte_buffer_append(blob, bytes, size); };
  const uint16_t header[2] = {0xBABA, 1};
  put(header, sizeof header);
  for (const Placed& p : kScenery) {
    const char* name = theme.objects[p.object];
    const uint32_t name_length = static_cast<uint32_t>(std::strlen(name));
    const float values[3] = {p.x, p.y, p.heading_degrees * kDegrees};
    const uint8_t flag = 0;
    put(&name_length, 4);
    put(name, static_cast<int32_t>(name_length));
    put(values, sizeof values);
    put(&flag, 1);
  }
  *length = static_cast<uint32_t>(blob.length);
  return encode_blob(blob);
}

std::string painted_ground(const SceneTheme& theme) {
  ground_init(nullptr);
  for (const Patch& patch : kPaint) {
    for (float y = patch.y0; y < patch.y1; y += kGroundCellSize) {
      for (float x = patch.x0; x < patch.x1; x += kGroundCellSize)
        ground_paint_at({x, y}, theme.paint[patch.value - 1]);
    }
  }
  return ground_encode_grid();
}

std::string forest_coverage() {
  ByteBuffer cells = byte_buffer_make(100 * 100);
  cells.length = 100 * 100;
  std::memset(cells.data, 0, 100 * 100);
  for (const Patch& patch : kForests) {
    for (int row = static_cast<int>(patch.y0 / 4); row < static_cast<int>(patch.y1 / 4); ++row) {
      for (int col = static_cast<int>(patch.x0 / 4); col < static_cast<int>(patch.x1 / 4); ++col) {
        cells.data[row * 100 + col] = patch.value;
      }
    }
  }
  return encode_blob(cells);
}

Json road_dictionary(const SceneTheme& theme) {
  Road road;
  for (const RoadPoint& p : kRoad) road_append_point(&road, {p.x, p.y});
  for (uint32_t i = 0; i < road.segments.size; ++i) {
    RoadSegment& s = road.segments[i];
    s.width = 10;
    s.bridge = kRoad[i].bridge;
    s.level = kRoad[i].level;
    road_copy_name(s.road_type, theme.road);
    road_copy_name(s.left_border, theme.border);
    road_copy_name(s.right_border, theme.border);
    road_copy_name(s.left_side, theme.side);
    road_copy_name(s.right_side, theme.side);
  }
  Json dictionary = road_save_json(&road);
  road_destroy(&road);
  return dictionary;
}

}  // namespace

// clang-format off
const SceneTheme kSceneThemes[3] = {
    {"theme1", "grass", "asphalt", "border_grass", "gravel", {4, 5},
     {"cottage", "barn", "shed", "sign_left", "sign_danger", "haybale", "rock", "fence", "log_pile", "tractor",
      "electric_pole"}},
    {"theme2", "snow", "asphalt", "border_poles", "frozen_grass", {2, 3},
     {"chalet", "cabin", "woodshed", "sign_left", "sign_danger", "haybale", "rock", "snow_fence", "log_pile",
      "snowplough", "electric_pole"}},
    {"theme3", "red_sand", "asphalt", "border_rocks", "rock", {2, 4},
     {"homestead", "water_tank", "windmill", "sign_left", "sign_danger", "oil_drum", "boulder", "cattle_grid",
      "termite_mound", "road_train", "electric_pole"}},
};
// clang-format on

const SceneLandmarks kSceneLandmarks = {{201, 80},          {170, 160},    {100, 230},   {150, 140, 1.6f},
                                        {200.4f, 62, 4.8f}, {200, 28, 10}, {200, 170, 2}};

Json scene_track_document(const SceneTheme& theme) {
  uint32_t scenery_length = 0;
  std::string scenery = scenery_blob(theme, &scenery_length);
  return Json{{"theme", theme.name},
              {"area", Json::array({1, 1, theme.area_surface})},
              {"horiz_light_angle", 35},
              {"road", Json::array({road_dictionary(theme)})},
              {"decals", painted_ground(theme)},
              {"vegetation_coverage", forest_coverage()},
              {"scenery", scenery},
              {"scenerylen", scenery_length}};
}

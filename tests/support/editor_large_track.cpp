#include "tests/support/editor_large_track.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/track_document_writer.h"
#include "common/ground/ground_grid.h"
#include "common/vegetation/vegetation_grid.h"
#include "tests/support/editor_track_builder.h"

namespace {

constexpr int kRoadRows = 10;
constexpr int kRoadPoints = 201;
constexpr size_t kObjectCount = 2000;

// Two lines of the theme's small kinds between the road's rows; every 20th object a pole.
std::vector<BuilderObject> scenery() {
  const char* const kinds[] = {"rock", "haybale", "sign_left", "fence", "log_pile", "sign_km", "tree1"};
  std::vector<BuilderObject> objects;
  for (int line = 0; line < 2 * kRoadRows && objects.size() < kObjectCount; ++line) {
    const float y = 100.0f + 110.0f * static_cast<float>(line / 2) + (line % 2 == 0 ? 35.0f : 75.0f);
    for (float x = 100; x < 1540 && objects.size() < kObjectCount; x += 14) {
      const size_t n = objects.size();
      objects.push_back(
          {n % 20 == 0 ? "electric_pole" : kinds[n % 7], x, y, 0.3f * static_cast<float>(n % 11)});
    }
  }
  return objects;
}

}  // namespace

Json test_editor_large_track_document() {
  BuilderTrack track;
  track.roads.push_back(serpentine_race_road(kRoadPoints, 21, 70, 110));
  track.objects = scenery();
  track.area_width = 4;
  track.area_height = 3;
  if (!editor_prepare(std::weak_ptr<EditorDelegate>(), build_track_document(track), 1.0f)) return Json();
  for (float y = 0; y < 1200; y += 110) {
    vegetation_fill_rect({0, y + 45, 1600, y + 65}, static_cast<uint8_t>(1 + static_cast<int>(y) % 3));
  }
  for (float y = 12; y < 1200; y += 8) {
    for (float x = 12; x < 1600; x += 8) {
      ground_paint_at({x, y}, static_cast<uint8_t>(1 + static_cast<int>(x / 96 + y / 64) % 4));
    }
  }
  Json document = editor_build_track_document();
  editor_destroy();
  return document;
}

#include "tests/support/editor_large_track.h"

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/track_document_writer.h"
#include "common/ground/ground_grid.h"
#include "common/road/road.h"
#include "common/road/road_json.h"
#include "common/vegetation/vegetation_grid.h"
#include "tests/support/bundle_files.h"
#include "tests/support/editor_track_builder.h"

namespace {

constexpr size_t kObjectCount = 2000;
constexpr float kAreaWidth = 1600, kAreaHeight = 1200;

// The surfaces of the first segment of the race road of theme1's default editor track.
BuilderSurfaces default_track_surfaces() {
  const Json track = test_read_bundle_json("track1.json");
  Road road;
  road_load_json(track["track_data"]["road"][0], &road);
  const RoadSegment& first = road.segments[0];
  BuilderSurfaces surfaces{first.road_type, first.left_border, first.left_side};
  road_destroy(&road);
  return surfaces;
}

// Lines of the theme's small kinds 14 apart at the heights given; every 20th object a pole.
std::vector<BuilderObject> scenery(const std::vector<float>& lines) {
  const char* const kinds[] = {"rock", "haybale", "sign_left", "fence", "log_pile", "sign_km", "tree1"};
  std::vector<BuilderObject> objects;
  for (size_t line = 0; line < lines.size() && objects.size() < kObjectCount; ++line) {
    for (float x = 100; x < 1540 && objects.size() < kObjectCount; x += 14) {
      const size_t n = objects.size();
      objects.push_back(
          {n % 20 == 0 ? "electric_pole" : kinds[n % 7], x, lines[line], 0.3f * static_cast<float>(n % 11)});
    }
  }
  return objects;
}

// Opens the track in the editor and calls paint with it open; the document the editor saves.
template <typename Paint>
Json saved_by_editor(BuilderTrack track, Paint paint) {
  track.roads[0].surfaces = default_track_surfaces();
  track.roads[0].on_minimap = true;
  track.area_width = 4;
  track.area_height = 3;
  if (!editor_prepare(std::weak_ptr<EditorDelegate>(), build_track_document(track), 1.0f)) return Json();
  paint();
  Json document = editor_build_track_document();
  editor_destroy();
  return document;
}

// A track of the race road, 2,000 objects in lines between its rows, and forest over the whole area.
Json largest_track(BuilderRoad road) {
  BuilderTrack track;
  track.roads.push_back(std::move(road));
  // A line between each two rows of the road.
  std::vector<float> lines;
  for (int row = 0; row < 54; ++row) lines.push_back(110.0f + 20.0f * row);
  track.objects = scenery(lines);
  return saved_by_editor(track, [] { vegetation_fill_rect({0, 0, kAreaWidth, kAreaHeight}, 1); });
}

}  // namespace

Json test_editor_large_track_document() {
  BuilderTrack track;
  track.roads.push_back(serpentine_race_road(201, 21, 70, 110));
  // Two lines between each two rows of the road.
  std::vector<float> lines;
  for (int row = 0; row < 10; ++row)
    lines.insert(lines.end(), {135.0f + 110.0f * row, 175.0f + 110.0f * row});
  track.objects = scenery(lines);
  return saved_by_editor(track, [] {
    for (float y = 0; y < kAreaHeight; y += 110) {
      vegetation_fill_rect({0, y + 45, kAreaWidth, y + 65},
                           static_cast<uint8_t>(1 + static_cast<int>(y) % 3));
    }
    for (float y = 12; y < kAreaHeight; y += 8) {
      for (float x = 12; x < kAreaWidth; x += 8) {
        ground_paint_at({x, y}, static_cast<uint8_t>(1 + static_cast<int>(x / 96 + y / 64) % 4));
      }
    }
  });
}

Json test_editor_largest_track_document() {
  return largest_track(serpentine_race_road(static_cast<int>(kRoadMaxPoints), 150, 10, 20));
}

Json test_editor_largest_raced_track_document(int finishPoint) {
  BuilderRoad road = serpentine_race_road(static_cast<int>(kRoadMaxPoints), 150, 10, 20);
  for (BuilderPoint& point : road.points) {
    point.level = 0;
    point.bridge = 0;
  }
  road.finish = static_cast<float>(finishPoint);
  for (int k = 1; k <= 4; ++k) road.checkpoints[k - 1] = std::round(road.finish * static_cast<float>(k) / 5);
  return largest_track(std::move(road));
}

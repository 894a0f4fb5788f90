/*
 * Builds track documents from plain point and object lists, and sets up the scene that editor
 * tests open them in. Each road passes through a temporary Road and the game's own JSON writer, so
 * its dictionary has the form the game writes. The ready-made roads only fill in builder
 * structures, which a test can still alter before the document is built. The scene loads themes
 * and area sizes on construction and releases them after closing the editor.
 */
#include "tests/support/editor_track_builder.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "common/editor/editor_lifecycle.h"
#include "common/resources/game_resources.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "common/road/road.h"
#include "common/road/road_json.h"
#include "common/track_document/track_document.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/temp_dir.h"

namespace {

Json road_dictionary(const BuilderRoad& source, bool secondary) {
  Road road;
  for (const BuilderPoint& point : source.points) road_append_point(&road, {point.x, point.y});
  // Segment i takes its settings from point i, where it starts, so this runs after the points have
  // created the segments.
  for (uint32_t i = 0; i < road.segments.size; ++i) {
    road.segments[i].width = source.points[i].width;
    road.segments[i].bridge = source.points[i].bridge;
    road.segments[i].level = source.points[i].level;
    road.segments[i].minimap = source.on_minimap ? 1 : 0;
    // An empty road type skips all the surface names, even when a border or side is given.
    if (source.surfaces.road_type.empty()) continue;
    road_copy_name(road.segments[i].road_type, source.surfaces.road_type.c_str());
    road_copy_name(road.segments[i].left_border, source.surfaces.border.c_str());
    road_copy_name(road.segments[i].right_border, source.surfaces.border.c_str());
    road_copy_name(road.segments[i].left_side, source.surfaces.side.c_str());
    road_copy_name(road.segments[i].right_side, source.surfaces.side.c_str());
  }
  road.secondary = secondary ? 1 : 0;
  road.start = source.start;
  road.finish = source.finish;
  for (float t : source.checkpoints) road.checkpoints.append(t);
  Json dictionary = road_save_json(&road);
  road_destroy(&road);
  return dictionary;
}

}  // namespace

Json build_track_document(const BuilderTrack& track) {
  Json document = Json::object();
  Json roads = Json::array();
  // Position in the list decides the kind: the first road is the race road and later ones are
  // secondary.
  for (size_t i = 0; i < track.roads.size(); ++i) roads.push_back(road_dictionary(track.roads[i], i > 0));
  document["road"] = std::move(roads);
  std::vector<SceneryRecord> records;
  for (const BuilderObject& object : track.objects) {
    SceneryRecord record = scenery_record_make(object.name, object.x, object.y, object.heading);
    record.flag = object.face_to_road;
    records.push_back(record);
  }
  track_document_set_scenery(document, records);
  document["area"] = Json::array({track.area_width, track.area_height});
  document["theme"] = track.theme;
  return document;
}

BuilderRoad straight_race_road() {
  BuilderRoad road;
  for (int i = 0; i < 9; ++i) road.points.push_back({40.0f + 40.0f * static_cast<float>(i), 200});
  road.start = 1;
  road.finish = 7;
  return road;
}

BuilderTrack crossing_roads_track(bool bridges) {
  BuilderTrack track;
  track.roads.push_back(straight_race_road());
  BuilderRoad side;
  side.points = {{220, 120}, {220, 180}, {220, 220}, {220, 280}};
  track.roads.push_back(side);
  // Segment 4 of the race road spans x = 200 to 240 and segment 1 of the side road spans y = 180
  // to 220, so they meet at (220, 200).
  track.roads[0].points[4].bridge = bridges;
  track.roads[1].points[1].bridge = bridges;
  return track;
}

BuilderRoad serpentine_race_road(int points, int per_row, float spacing, float row_gap) {
  BuilderRoad road;
  for (int n = 0; n < points; ++n) {
    const int row = n / per_row;
    const int i = n % per_row;
    // Odd rows run backwards, so the road turns straight up at a row's end. With 21 points per row
    // and spacing 70, points 20 and 21 both have x = 100 + 70 * 20 = 1500.
    const float x = 100.0f + spacing * static_cast<float>(row % 2 == 0 ? i : per_row - 1 - i);
    // No segment is both bridge and hill: n % 25 == 12 leaves 2 when divided by 5, while n % 10 ==
    // 5 leaves 0.
    road.points.push_back({x, 100.0f + row_gap * static_cast<float>(row), 8,
                           static_cast<uint8_t>(n % 25 == 12), n % 10 == 5 ? 4 : 0});
  }
  const float last = static_cast<float>(points - 1);
  road.start = 2;
  road.finish = last - 5;
  // Rounded to whole points: 201 points give last = 200 and checkpoints at 40, 80, 120 and 160,
  // before the finish at 195.
  for (int k = 1; k <= 4; ++k) road.checkpoints.push_back(std::round(last * static_cast<float>(k) / 5));
  return road;
}

// Removed when the test binary ends.
const std::string& EditorTestScene::shared_cache_folder() {
  static const TempDir folder("editor_cache_");
  return folder.path();
}

EditorTestScene::EditorTestScene() : cache_("XDG_CACHE_HOME", shared_cache_folder()) {
  test_gfx_prepare();
  res_load_theme_list({"themes/theme1.json", "themes/theme2.json", "themes/theme3.json"});
  const uint32_t sizes[][2] = {{1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}, {4, 3}};
  for (const auto& size : sizes) {
    // Widths and heights are parallel arrays, so each pair must be appended together; index 1 is
    // the 2 x 1 area.
    area_widths.append(size[0]);
    area_heights.append(size[1]);
  }
}

EditorTestScene::~EditorTestScene() {
  // The editor closes before the themes and meshes it uses are released. The members are destroyed
  // after this body, so the cache folder setting lasts through the whole cleanup.
  editor_destroy();
  area_widths.destroy();
  area_heights.destroy();
  res_release_theme_list();
  res_release_all_meshes();
}

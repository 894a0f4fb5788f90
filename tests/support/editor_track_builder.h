#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry/vec2.h"
#include "common/model/scenery_object.h"
#include "common/utils/json_fwd.h"
#include "tests/support/scoped_env.h"
#include "tests/support/theme_fixture.h"

// Small track documents for the editor's tests, from roads given as points and objects as places.

// Where a placed object stands on the ground.
inline Vec2 position_of(const EditorSceneryObject* object) {
  return {object->position[0], object->position[1]};
}

struct BuilderPoint {
  float x, y;
  int32_t width = 8;   // of the segment that starts here
  uint8_t bridge = 0;  // of the segment that starts here
  int32_t level = 0;   // hill level of the segment that starts here
};

// Names of the theme's surface tables a road's segments carry, as the editor saves them; empty
// names are a segment's defaults.
struct BuilderSurfaces {
  std::string road_type, border, side;
};

struct BuilderRoad {
  std::vector<BuilderPoint> points;
  BuilderSurfaces surfaces;  // of every segment
  bool on_minimap = false;   // every segment drawn on the minimap
  float start = 0;
  float finish = 1;
  std::vector<float> checkpoints;
};

struct BuilderObject {
  const char* name;
  float x, y, heading;
  uint8_t face_to_road = 0;
};

struct BuilderTrack {
  std::vector<BuilderRoad> roads;  // road 0 is the race road
  std::vector<BuilderObject> objects;
  std::string theme = "theme1";
  uint32_t area_width = 1;
  uint32_t area_height = 1;
};

// The document of the track: "road", "scenery" (with "scenerylen"), "area" and "theme".
Json build_track_document(const BuilderTrack& track);

// A straight race road of width 8 along y = 200 from x = 40 to x = 360 in points 40 apart, start at
// 1 and finish at 7.
BuilderRoad straight_race_road();

// The straight race road (start 1, finish 7, 240 units apart) and a side road crossing it at x = 220
// in segment 4 of the race road and segment 1 of its own; `bridges` makes both crossing segments
// bridges.
BuilderTrack crossing_roads_track(bool bridges);

// A race road winding across the area from (100, 100): rows of per_row points spacing apart, each
// row row_gap above the last and run the other way, every tenth segment (from the sixth) a hill of
// level 4 and every 25th (from the 13th) a bridge; start at 2, finish 5 before the end, checkpoints
// at the fifths of the road.
BuilderRoad serpentine_race_road(int points, int per_row, float spacing, float row_gap);

// The bundle's themes loaded and current-able by name, the resource list's area sizes set, and the
// editor closed and everything freed again at the end; a GL context is prepared. The game's cache
// folder is one temporary folder for the whole test binary, so the editor renders the scenery
// thumbnails of each theme once per run, not in every test.
class EditorTestScene {
 public:
  // The cache folder the editor tests of this binary share.
  static const std::string& shared_cache_folder();
  EditorTestScene();
  ~EditorTestScene();
  EditorTestScene(const EditorTestScene&) = delete;
  EditorTestScene& operator=(const EditorTestScene&) = delete;

 private:
  ScopedEnv cache_;
  ScopedScene restore_{nullptr, 1, 1};
};

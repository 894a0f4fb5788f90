// The editor's default tracks of the bundle ("track1.json" to "track3.json"). A new track starts from
// the one of its theme with the area size the player chose, so the whole track must lie inside the
// smallest size, and it must show the player every kind of content: a race road with its gates, a side
// road, a bridge, a hill, the theme's scenery with power lines, painted ground and forest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "common/mesh/mesh.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "common/resources/theme_object.h"
#include "common/resources/track_area.h"
#include "common/road/road.h"
#include "common/road/road_json.h"
#include "common/track_document/track_document.h"
#include "tests/support/bundle_files.h"
#include "tests/support/theme_fixture.h"

namespace {

// Checks the layout and content of the default tracks straight from their JSON, without opening
// the editor or a race. For each track `SetUp` loads the document, its theme, its roads and its
// scenery records, and the tests measure these: road curves are sampled along their segments and
// object meshes give ground rectangles. `extents` reduces roads, gates and objects to points with
// a reach, which are held against each area size; the placement test measures rectangles against
// roads and against each other. Meshes stay in a shared cache until `TearDown` releases them.
struct DefaultTrack {
  const char* file;
  const char* theme_file;
  const char* theme;
};
// GoogleTest finds this overload by its name and argument type and prints the file name as the
// parameter instead of raw bytes.
void PrintTo(const DefaultTrack& track, std::ostream* out) { *out << track.file; }

const DefaultTrack kTracks[] = {
    {"track1.json", "themes/theme1.json", "theme1"},
    {"track2.json", "themes/theme2.json", "theme2"},
    {"track3.json", "themes/theme3.json", "theme3"},
};

// The area sizes the editor offers, in 400-unit cells.
std::vector<std::pair<float, float>> area_sizes() {
  std::vector<std::pair<float, float>> sizes;
  const nlohmann::json resources = test_read_bundle_json("resources.json");
  for (const nlohmann::json& size : resources.at("area_sizes"))
    sizes.emplace_back(size.at(0).get<float>() * 400, size.at(1).get<float>() * 400);
  return sizes;
}

// A point of the track with the room it needs around it (half a road's width, 0 for a corner).
struct Extent {
  Vec2 point;
  float reach;
  // Names the road, gate or object in the failure message.
  std::string what;
};

// Owns the roads and ends each with `road_destroy`, also when a fatal check leaves `SetUp` early.
// Copying is deleted so that a road has one owner and is destroyed once.
struct LoadedRoads {
  std::vector<Road> roads;
  LoadedRoads() = default;
  LoadedRoads(const LoadedRoads&) = delete;
  ~LoadedRoads() {
    for (Road& road : roads) road_destroy(&road);
  }
};

// Turns x towards y for a positive angle: (1, 0) turned by a quarter circle becomes (0, 1).
Vec2 rotated(Vec2 v, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The corners of a placed object's ground rectangle.
std::vector<Vec2> footprint(const Mesh& mesh, const SceneryRecord& record) {
  std::vector<Vec2> corners;
  // `bounds_2d` holds min x, min y, max x, max y. The corners come out as min-min, min-max,
  // max-min, max-max, which is not an order around the outline; callers use each corner on its
  // own.
  for (float x : {mesh.bounds_2d[0], mesh.bounds_2d[2]}) {
    for (float y : {mesh.bounds_2d[1], mesh.bounds_2d[3]}) {
      // The turn is about the mesh's origin and must come before the shift to the record's
      // position.
      const Vec2 turned = rotated({x, y}, record.angle);
      corners.push_back({record.x + turned.x, record.y + turned.y});
    }
  }
  return corners;
}

// Distance from the point to the object's ground rectangle (0 inside).
float distance_to_footprint(const Mesh& mesh, const SceneryRecord& record, Vec2 point) {
  // Undoes the placement in reverse order, first the shift and then the turn, so that the
  // rectangle lies along the axes again.
  const Vec2 local = rotated({point.x - record.x, point.y - record.y}, -record.angle);
  // How far the point lies beyond the nearer side, or 0 between the sides. With bounds from -2 to
  // 2, a local x of 5 gives max(-7, 0, 3) = 3 and a local x of 1 gives max(-3, 0, -1) = 0.
  const float dx = std::max({mesh.bounds_2d[0] - local.x, 0.0f, local.x - mesh.bounds_2d[2]});
  const float dy = std::max({mesh.bounds_2d[1] - local.y, 0.0f, local.y - mesh.bounds_2d[3]});
  return std::hypot(dx, dy);
}

// The fatal checks in `SetUp` keep a test body from running on a track that loaded only in part.
class EditorDefaultTracks : public testing::TestWithParam<DefaultTrack> {
 protected:
  void SetUp() override {
    document = test_read_bundle_json(GetParam().file).at("track_data");
    theme.reset(res_load_theme(GetParam().theme_file));
    ASSERT_TRUE(theme);
    const auto dictionaries = track_document_roads(document);
    ASSERT_TRUE(dictionaries);
    // The roads keep the order of the document; the tests take the one at index 0 as the race
    // road.
    for (const Json* dictionary : *dictionaries) {
      // The road is put in the list before it is loaded, so `loaded` also destroys one whose
      // loading fails.
      loaded.roads.emplace_back();
      ASSERT_TRUE(road_load_json(*dictionary, &loaded.roads.back()));
    }
    const auto blob = track_document_scenery(document);
    ASSERT_TRUE(blob);
    // Copied, because `blob` ends with this method.
    records = blob->records;
  }
  // References handed out by `first_mesh` are good only until this point.
  void TearDown() override { res_release_all_meshes(); }

  // Stands for the object by the first of its meshes. An unknown name is reported as a failure and
  // entry 0 of the theme is used instead, so that there is still a mesh to return.
  const Mesh& first_mesh(const char* name) {
    const auto index = res_find_theme_object(*theme, name);
    EXPECT_TRUE(index) << name;
    const ThemeObject& object = *theme->object_table[index ? *index : 0];
    return *res_get_mesh(object.meshes[0], false);
  }

  // Every point of the roads' centrelines, every gate end and every object corner, with its reach.
  std::vector<Extent> extents() {
    std::vector<Extent> all;
    for (size_t r = 0; r < loaded.roads.size(); ++r) {
      const Road& road = loaded.roads[r];
      for (uint32_t s = 0; s < road.segments.size; ++s) {
        const float reach = 0.5f * static_cast<float>(road_effective_width(road.segments[s]));
        for (int step = 0; step <= 100; ++step) {
          // The curve parameter is the segment index plus the fraction along it: step 25 of
          // segment 2 is 2.25. Step 100 equals step 0 of the next segment, so joints are sampled
          // with the width of both neighbours.
          const float t = static_cast<float>(s) + static_cast<float>(step) / 100;
          all.push_back({road.eval(t), reach, "road " + std::to_string(r) + " at " + std::to_string(t)});
        }
      }
    }
    const Road& main = loaded.roads.at(0);
    std::vector<float> gates = {main.start, main.finish};
    for (float t : main.checkpoints) gates.push_back(t);
    for (float t : gates) {
      // Cutting off the fraction gives the gate's segment. A gate at the very end, such as 6 on a
      // road of 6 segments, would index past the last one, so it is held to 5.
      const RoadSegment& segment =
          main.segments[std::min<uint32_t>(static_cast<uint32_t>(t), main.segments.size - 1)];
      char model[32];
      // The gate model follows the road's width: a segment 8 wide takes "start8.mlz".
      std::snprintf(model, sizeof model, "start%d.mlz", segment.width);
      // The gate is turned to the direction of the road at this point, so its ends depend on the
      // tangent as well as on the position.
      const Vec2 at = main.eval(t), along = main.tangent(t);
      const float position[2] = {at.x, at.y};
      float end_a[2], end_b[2];
      EXPECT_TRUE(res_get_start_gate_ends(model, position, std::atan2(along.y, along.x), end_a, end_b))
          << model;
      all.push_back({{end_a[0], end_a[1]}, 0.5f, "gate at " + std::to_string(t)});
      all.push_back({{end_b[0], end_b[1]}, 0.5f, "gate at " + std::to_string(t)});
    }
    for (const SceneryRecord& record : records) {
      for (Vec2 corner : footprint(first_mesh(record.name), record)) all.push_back({corner, 0, record.name});
    }
    return all;
  }

  Json document;
  ThemePtr theme;
  LoadedRoads loaded;
  std::vector<SceneryRecord> records;
  ScopedBundle bundle{DUSTREK_TEST_BUNDLE_DIR};
};

TEST_P(EditorDefaultTracks, EveryRoadGateAndObjectLiesInEveryAreaSize) {
  const std::vector<Extent> all = extents();
  const auto sizes = area_sizes();
  ASSERT_FALSE(sizes.empty());
  // One size need not be the smallest both ways, as 1 by 3 and 3 by 1 cells show, so each is
  // tried.
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    for (const Extent& e : all) {
      // The reach counts in all four directions: a centreline point at x = 5 with a reach of 4
      // still fits on the left, one at x = 3 does not.
      EXPECT_TRUE(e.point.x - e.reach >= 0 && e.point.x + e.reach <= width && e.point.y - e.reach >= 0 &&
                  e.point.y + e.reach <= height)
          << e.what << " at (" << e.point.x << ", " << e.point.y << ")";
    }
  }
}

TEST_P(EditorDefaultTracks, ShowsEveryKindOfContentOfItsTheme) {
  EXPECT_EQ(track_document_theme(document), GetParam().theme);
  const Road& main = loaded.roads.at(0);
  EXPECT_EQ(main.secondary, 0);
  EXPECT_TRUE(road_gate_fits(main.start, main.segments.size) && main.start >= 0);
  // The race runs towards growing curve parameters, so the finish must lie beyond the start.
  EXPECT_TRUE(road_gate_fits(main.finish, main.segments.size) && main.finish > main.start);
  EXPECT_FALSE(main.checkpoints.size == 0);
  bool side_road = false, bridge = false, hill = false;
  for (const Road& road : loaded.roads) {
    // The flags gather over all roads, so one road or segment of a kind is enough.
    side_road |= road.secondary != 0;
    for (const RoadSegment& segment : road.segments) {
      bridge |= segment.bridge != 0;
      hill |= segment.level > 0;
    }
  }
  EXPECT_TRUE(side_road);
  EXPECT_TRUE(bridge);
  EXPECT_TRUE(hill);
  // Asks only that the painted ground and the forest are present as text; neither is decoded here.
  EXPECT_TRUE(track_document_text(document, "decals"));
  EXPECT_TRUE(track_document_text(document, "vegetation_coverage"));
  int poles = 0;
  for (const SceneryRecord& record : records) {
    EXPECT_TRUE(res_find_theme_object(*theme, record.name)) << record.name;
    poles += std::string(record.name) == "electric_pole";
  }
  EXPECT_GE(poles, 3);
  EXPECT_GE(records.size(), 12u);
}

// Objects stand beside the roads and apart from each other, as the editor's placement keeps them.
TEST_P(EditorDefaultTracks, ObjectsKeepOffTheRoadsAndEachOther) {
  for (size_t i = 0; i < records.size(); ++i) {
    const SceneryRecord& record = records[i];
    const Mesh& mesh = first_mesh(record.name);
    for (const Road& road : loaded.roads) {
      for (uint32_t s = 0; s < road.segments.size; ++s) {
        const float half = 0.5f * static_cast<float>(road_effective_width(road.segments[s]));
        for (int step = 0; step <= 100; ++step) {
          const Vec2 p = road.eval(static_cast<float>(s) + static_cast<float>(step) / 100);
          // On a road 8 wide the distance from the centreline must exceed 5, half the width and
          // one unit more. The check is fatal because one misplaced object would otherwise fail at
          // sample after sample.
          ASSERT_GT(distance_to_footprint(mesh, record, p), half + 1) << record.name << " on a road";
        }
      }
    }
    // Going only up to `i` visits each pair once, so both directions are checked in the body.
    for (size_t k = 0; k < i; ++k) {
      const Mesh& other = first_mesh(records[k].name);
      // When one object stands wholly within another, only the corners of the inner one show it,
      // so each object's corners are measured against the other's rectangle.
      for (Vec2 corner : footprint(other, records[k]))
        EXPECT_GT(distance_to_footprint(mesh, record, corner), 0.1f)
            << record.name << " on " << records[k].name;
      for (Vec2 corner : footprint(mesh, record))
        EXPECT_GT(distance_to_footprint(other, records[k], corner), 0.1f)
            << records[k].name << " on " << record.name;
    }
  }
}

// The theme name becomes the suffix of the test name, so it must be unique in `kTracks` and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Bundle, EditorDefaultTracks, testing::ValuesIn(kTracks),
                         [](const testing::TestParamInfo<DefaultTrack>& info) {
                           return std::string(info.param.theme);
                         });

}  // namespace

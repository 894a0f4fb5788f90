// The tracks the writers make show their race roads on the minimap: every segment of a main road is
// marked for it and no segment of a side road, as the track model reads tracks from before the marks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "common/road/road.h"
#include "common/road/road_json.h"
#include "common/track_document/track_document.h"
#include "tests/support/bundle_files.h"

namespace {

// Per road of the document: how many segments it has and how many are marked.
struct Marks {
  bool secondary;
  uint32_t segments;
  uint32_t marked;
};

std::vector<Marks> minimap_marks(const Json& document) {
  std::vector<Marks> marks;
  const auto dictionaries = track_document_roads(document);
  EXPECT_TRUE(dictionaries);
  if (!dictionaries) return marks;
  for (const Json* dictionary : *dictionaries) {
    Road road;
    EXPECT_TRUE(road_load_json(*dictionary, &road));
    Marks m{road.secondary != 0, road.segments.size, 0};
    for (const RoadSegment& segment : road.segments) m.marked += segment.minimap;
    marks.push_back(m);
    road_destroy(&road);
  }
  return marks;
}

TEST(TrackMinimapMarks, MainRoadsAreMarkedWholeAndSideRoadsNot) {
  const struct {
    const char* file;
    const char* key;  // the document's key in the file, or null for the file itself
  } files[] = {
      {"default_track.json", nullptr}, {"track1.json", "track_data"}, {"track2.json", "track_data"},
      {"track3.json", "track_data"},   {"stage_e10s1.json", nullptr},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const Json file = test_read_bundle_json(f.file);
    const std::vector<Marks> marks = minimap_marks(f.key ? file.at(f.key) : file);
    ASSERT_FALSE(marks.empty());
    for (size_t r = 0; r < marks.size(); ++r) {
      SCOPED_TRACE("road " + std::to_string(r));
      EXPECT_EQ(marks[r].marked, marks[r].secondary ? 0u : marks[r].segments);
    }
  }
}

}  // namespace

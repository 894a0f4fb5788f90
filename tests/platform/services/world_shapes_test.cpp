// The map's world shapes file: what is written reads back within its steps, with each line's box,
// and bytes that are not such a file are refused whole.
#include "platform/services/world_shapes.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/log_capture.h"

namespace {

// The corners of the box stay at their defaults, so a box found after reading cannot have been
// copied from here.
WorldLine line(std::initializer_list<WorldPoint> points) { return {points, {}, {}}; }

// The second island begins at longitude -179.9, close to the end of the range, where an error in
// the stored steps would show.
WorldShapes two_islands_and_a_border() {
  WorldShapes shapes;
  shapes.land = {line({{10, 20}, {10, 30}, {-5, 30}, {-5, 20}}),
                 line({{60.5f, -179.9f}, {61, -170}, {59, -175}})};
  shapes.borders = {line({{0, 25}, {5, 25}})};
  return shapes;
}

TEST(WorldShapes, WhatIsWrittenReadsBackWithinItsStepsAndWithItsBoxes) {
  const WorldShapes written = two_islands_and_a_border();
  const std::optional<WorldShapes> read = world_shapes_read(world_shapes_write(written));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->land.size(), 2u);
  ASSERT_EQ(read->borders.size(), 1u);
  for (size_t i = 0; i < written.land.size(); ++i) {
    ASSERT_EQ(read->land[i].points.size(), written.land[i].points.size());
    for (size_t k = 0; k < written.land[i].points.size(); ++k) {
      // The allowed error in longitude is twice that in latitude, in line with a range of 360
      // degrees against 180.
      EXPECT_NEAR(read->land[i].points[k].latitude, written.land[i].points[k].latitude, 0.003f);
      EXPECT_NEAR(read->land[i].points[k].longitude, written.land[i].points[k].longitude, 0.006f);
    }
  }
  // The first island's latitudes run from -5 to 10 and its longitudes from 20 to 30, which gives
  // the box checked here.
  EXPECT_NEAR(read->land[0].min.latitude, -5, 0.003f);
  EXPECT_NEAR(read->land[0].max.latitude, 10, 0.003f);
  EXPECT_NEAR(read->land[0].min.longitude, 20, 0.006f);
  EXPECT_NEAR(read->land[0].max.longitude, 30, 0.006f);
  EXPECT_NEAR(read->borders[0].max.latitude, 5, 0.003f);
}

TEST(WorldShapes, BytesThatAreNotSuchAFileAreRefused) {
  const std::string good = world_shapes_write(two_islands_and_a_border());
  std::string trailing = good + "x";
  std::string huge_count = good;
  // With both bytes at 0xff the count is far above the four points that follow, so a reader that
  // trusted it would run past the end.
  huge_count[12] = '\xff';  // the first ring's point count
  huge_count[13] = '\xff';
  WorldShapes single;
  // The writer accepts a line of one point and the reader must refuse it; the border of two points
  // above is read.
  single.land = {line({{1, 1}})};
  const struct {
    const char* why;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"another magic", "DWM2" + good.substr(4)},
      {"counts cut off", good.substr(0, 10)},
      {"a line cut off", good.substr(0, good.size() - 2)},
      {"bytes after the last line", trailing},
      {"a point count past the bytes", huge_count},
      {"a line of one point", world_shapes_write(single)},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so a message from an earlier refusal cannot satisfy this one.
    LogCapture log;
    EXPECT_FALSE(world_shapes_read(c.bytes)) << c.why;
    EXPECT_TRUE(log.contains("world shapes:")) << c.why;
  }
}

}  // namespace

// The list of regions an edit touched: no region inside another, smallest first.
#include <gtest/gtest.h>

#include <vector>

#include "common/editor/dirty_regions.h"
#include "common/editor/editor_state.h"

namespace {

// One row of the table: the regions in `added` go in one by one in that order, and `listed` is the
// whole list expected afterwards, compared index by index.
struct Added {
  const char* name;
  std::vector<AxisBox> added;
  std::vector<AxisBox> listed;
};

// Exact float comparison is enough here, since every expected corner is a literal that was also
// added.
bool same(const AxisBox& a, const AxisBox& b) {
  return a.min_x == b.min_x && a.min_y == b.min_y && a.max_x == b.max_x && a.max_y == b.max_y;
}

TEST(EditorDirtyRects, KeepsNoRegionInsideAnotherAndTheSmallestFirst) {
  const AxisBox small = {0, 0, 2, 2};
  const AxisBox medium = {10, 10, 15, 15};
  const AxisBox large = {30, 30, 40, 40};
  // By area, small, medium and large are 4, 25 and 100, so adding medium last has to place it
  // between the other two.
  const Added cases[] = {
      {"an equal region changes nothing", {small, small}, {small}},
      {"a region inside a listed one changes nothing", {large, {32, 32, 33, 33}}, {large}},
      {"a region holding two listed ones replaces both",
       {small, medium, {-1, -1, 20, 20}},
       {{-1, -1, 20, 20}}},
      {"borders count as inside", {medium, {10, 10, 15, 12}}, {medium}},
      {"small, large and medium come out small, medium, large",
       {small, large, medium},
       {small, medium, large}},
      {"a larger overlapping region goes after", {medium, {12, 12, 30, 30}}, {medium, {12, 12, 30, 30}}},
  };
  for (const Added& c : cases) {
    SCOPED_TRACE(c.name);
    for (const AxisBox& rect : c.added) editor_add_dirty_rect(rect);
    ASSERT_EQ(editor_state.dirty_rects.size, c.listed.size());
    for (size_t i = 0; i < c.listed.size(); ++i) {
      EXPECT_TRUE(same(editor_state.dirty_rects[i], c.listed[i])) << i;
    }
    // The list is global state shared by the cases; left in place, `small` from the first case
    // would make the second case's list two long instead of one.
    editor_state.dirty_rects.destroy();
  }
}

}  // namespace

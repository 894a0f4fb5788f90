// The road parameters of scenery after a control point is inserted or removed.
#include "common/editor/road_point_edits.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorRoadPointRenumbering, AnInsertKeepsEveryPlaceOnTheRoadAtAnySplit) {
  struct Case {
    float q;
    float f;
    float expected;
  };
  // Segment 2 split by a new point 3; old point 3 becomes 4.
  const Case cases[] = {
      {-1.0f, 0.25f, -1.0f},                            // not attached
      {1.5f, 0.25f, 1.5f},        {2.0f, 0.25f, 2.0f},  // before the split
      {2.125f, 0.25f, 2.5f},                            // half way to the new point
      {2.25f, 0.25f, 3.0f},                             // on it
      {2.75f, 0.25f, 3.6666667f},  // two thirds of the way after it, not beyond the road's next point
      {3.0f, 0.25f, 4.0f},        {6.5f, 0.25f, 7.5f},  // after the split segment
      {2.25f, 0.5f, 2.5f},        {2.75f, 0.5f, 3.5f},  // at a half split the two rules agree
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "q " << c.q << " split at " << c.f);
    EXPECT_NEAR(editor_param_after_insert(c.q, 2, c.f), c.expected, 1e-5f);
  }
}

TEST(EditorRoadPointRenumbering, ARemovalJoinsTheTwoSegmentsAroundThePoint) {
  struct Case {
    float q;
    float expected;
  };
  // Point 4 removed: segments 3 and 4 become segment 3.
  const Case cases[] = {{-1.0f, -1.0f}, {2.5f, 2.5f}, {3.0f, 3.0f}, {3.5f, 3.25f},
                        {4.0f, 3.5f},   {5.0f, 4.0f}, {6.5f, 5.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "q " << c.q);
    EXPECT_NEAR(editor_param_after_removal(c.q, 4), c.expected, 1e-6f);
  }
}

}  // namespace

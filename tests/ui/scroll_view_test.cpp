/*
 * Drives a scroll view with simulated fingers and wheel turns, and checks where its content goes
 * and what its delegate is told. Touches go in through the window, the run loop is advanced by
 * hand to give glides, springs and animations their time, and then the offset and the recorder's
 * counts are read. A rest can be expected only after the loop has been advanced far enough. The
 * rows of a table share one scroll view, so each sets its own start and clears the recorder before
 * the part it counts.
 */
#include "ui/scroll_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/ui/scroll_test_support.h"
#include "tests/ui/ui_test_loop.h"
#include "ui/window.h"

namespace {

// Counts what the scroll view reports and keeps the offset at the moment of rest, so a test can
// tell a rest reported too early from one at the final place. The starting offset of -1 is a place
// where no test expects a rest.
struct Recorder : ScrollViewDelegate {
  void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
  void scrollViewWillBeginDragging(ScrollView&) override { ++drags; }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override { decelerating = decelerate; }
  void scrollViewDidEndDecelerating(ScrollView& view) override {
    ++rests;
    rest_offset = view.contentOffset();
  }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { ++animations; }
  int scrolls = 0, drags = 0, rests = 0, animations = 0;
  bool decelerating = false;
  Point rest_offset{-1, -1};
};

class ScrollViewTest : public UiLoopTest {
 protected:
  void SetUp() override {
    window = std::make_shared<Window>(rect_make(0, 0, 400, 400));
    scroll = std::make_shared<ScrollView>(rect_make(0, 0, 200, 100));
    // With 1000 points of content in a view 100 high, the offset rests between 0 and 900; across
    // there is nothing to scroll.
    scroll->setContentSize({200, 1000});
    scroll->setDelegate(recorder);
    window->addSubview(scroll);
  }

  std::shared_ptr<Window> window;
  std::shared_ptr<ScrollView> scroll;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(ScrollViewTest, SlowDragMovesTheContentWithTheFingerAndRests) {
  drag_finger(*window, loop, {100, 90}, {100, 30}, 30, 0.3);
  EXPECT_FLOAT_EQ(scroll->contentOffset().y, 60);
  EXPECT_FLOAT_EQ(scroll->contentOffset().x, 0);  // the content is not wider than the view
  EXPECT_EQ(recorder->drags, 1);
  EXPECT_FALSE(recorder->decelerating);
  EXPECT_GT(recorder->scrolls, 0);
}

TEST_F(ScrollViewTest, FlickGlidesOnAndComesToRestOnce) {
  // 40 points in 4 frames are about 600 points a second, and there is no rest before the lift, so
  // the speed carries into a glide.
  drag_finger(*window, loop, {100, 90}, {100, 50}, 4);
  EXPECT_TRUE(recorder->decelerating);
  float released = scroll->contentOffset().y;
  loop.advance(0.2);
  EXPECT_TRUE(scroll->isDecelerating());
  EXPECT_GT(scroll->contentOffset().y, released);
  loop.advance(5);
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(recorder->rests, 1);
  EXPECT_GT(recorder->rest_offset.y, released + 40);
  EXPECT_LE(recorder->rest_offset.y, 900);
}

TEST_F(ScrollViewTest, DragPastTheEndFollowsAtHalfSpeedAndSpringsBack) {
  struct Case {
    const char* what;
    bool bounces;
    Point to;
    float pulled;  // offset while held
    float rest;
  };
  // The finger starts at y 20. Going to 80 pulls 60 points past the top, which shows as -30; going
  // to -40 pulls 60 past the bottom, which shows as 930. Without bouncing the offset never leaves
  // the range, so no settling follows and no rest is reported.
  const Case cases[] = {
      {"top, bouncing", true, {100, 80}, -30, 0},
      {"bottom, bouncing", true, {100, -40}, 900 + 30, 900},
      {"top, no bounce", false, {100, 80}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scroll->setBounces(c.bounces);
    // The start is set before the recorder is cleared, so that reports of this jump are not
    // counted. The recorder is overwritten in place and stays the scroll view's delegate.
    scroll->setContentOffset({0, c.to.y < 0 ? 900.0f : 0.0f});
    *recorder = Recorder{};
    window->touchBegan(1, {100, 20});
    for (int i = 1; i <= 20; ++i) {
      loop.advance(1.0 / 60);
      window->touchMoved(1, Point{100, 20} + (c.to - Point{100, 20}) * (i / 20.0f));
    }
    EXPECT_NEAR(scroll->contentOffset().y, c.pulled, 0.01);
    loop.advance(0.5);
    window->touchEnded(1, c.to);
    loop.advance(3);
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, c.rest);
    EXPECT_EQ(recorder->rests, c.bounces ? 1 : 0);
  }
}

TEST_F(ScrollViewTest, ContentNoLargerThanTheViewMovesOnlyWhenAlwaysBouncing) {
  scroll->setContentSize({200, 100});
  // The content is exactly as high as the view, so there is no range, and by default not even a
  // pull past the edge.
  drag_finger(*window, loop, {100, 20}, {100, 80}, 10);
  EXPECT_FLOAT_EQ(scroll->contentOffset().y, 0);

  scroll->setAlwaysBounceVertical(true);
  window->touchBegan(1, {100, 20});
  for (int i = 1; i <= 10; ++i) {
    loop.advance(1.0 / 60);
    window->touchMoved(1, {100, 20.0f + 6.0f * i});
  }
  EXPECT_FLOAT_EQ(scroll->contentOffset().y, -30);
  window->touchEnded(1, {100, 80});
  loop.advance(3);
  EXPECT_FLOAT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(ScrollViewTest, InsetsWidenTheRestingRange) {
  scroll->setContentInset({50, 0, 20, 0});
  // The top inset lowers the minimum to -50, and the bottom one raises the maximum: 1000 + 20 -
  // 100 = 920.
  EXPECT_EQ(scroll->minContentOffset(), (Point{0, -50}));
  EXPECT_EQ(scroll->maxContentOffset(), (Point{0, 920}));
  scroll->setContentOffset({0, -50});
  drag_finger(*window, loop, {100, 20}, {100, 60}, 10, 0.3);
  loop.advance(3);
  EXPECT_FLOAT_EQ(scroll->contentOffset().y, -50);
}

TEST_F(ScrollViewTest, PagingSnapsToPages) {
  scroll->setPagingEnabled(true);
  struct Case {
    const char* what;
    float start;
    float drag;  // finger movement upwards
    int steps;
    double hold;
    float page;
  };
  // A page is the view's height, 100. Held still before the lift, the content goes to the nearest
  // page: 240 back to 200, 260 on to 300. A flick goes by its direction instead: 220 goes on to
  // 300 and 180 back to 100, although 200 is nearer to both. From the last page there is nowhere
  // further to go.
  const Case cases[] = {
      {"slow short drag goes back", 200, 40, 20, 0.3, 200},
      {"slow drag past the middle goes on", 200, 60, 20, 0.3, 300},
      {"short flick goes on", 200, 20, 2, 0, 300},
      {"short flick down goes back a page", 200, -20, 2, 0, 100},
      {"flick beyond the last page stays on it", 900, 30, 2, 0, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scroll->setContentOffset({0, c.start});
    *recorder = Recorder{};
    drag_finger(*window, loop, {100, 50}, {100, 50 - c.drag}, c.steps, c.hold);
    loop.advance(1);
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, c.page);
    EXPECT_EQ(recorder->rests, 1);
    EXPECT_FLOAT_EQ(recorder->rest_offset.y, c.page);
  }
}

TEST_F(ScrollViewTest, FingerHoldsMovingContentAndLiftingLetsItSettle) {
  struct Case {
    const char* what;
    bool paging;
    float start;
    float drag;
    float rest;
  };
  // A rest of -1 stands for the offset at which the second finger held the content, which is known
  // only once the row runs.
  const Case cases[] = {
      {"paging goes on to the nearest page", true, 200, 60, 300},
      {"a bounce goes back inside", false, 900, 60, 900},
      {"a glide rests where it was held", false, 200, 60, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scroll->setPagingEnabled(c.paging);
    scroll->setContentOffset({0, c.start});
    drag_finger(*window, loop, {100, 90}, {100, 90 - c.drag}, 3);
    loop.advance(0.05);
    // The row means something only if the content is still moving when the second finger lands.
    // The recorder is cleared after this, so the one rest expected at the end is the one after
    // that finger lifts.
    ASSERT_TRUE(scroll->isDecelerating());
    *recorder = Recorder{};
    window->touchBegan(2, {100, 50});
    float held = scroll->contentOffset().y;
    loop.advance(0.5);
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, held);
    EXPECT_EQ(recorder->rests, 0);
    window->touchEnded(2, {100, 50});
    loop.advance(2);
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, c.rest < 0 ? held : c.rest);
    EXPECT_EQ(recorder->rests, 1);
  }
}

TEST_F(ScrollViewTest, AVerticalWheelScrollsARowThatScrollsOnlySideways) {
  // The fixture's column: a vertical turn scrolls it down, a sideways one does nothing.
  EXPECT_TRUE(scroll->scrollWheel({50, 50}, {0, 40}));
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 40}));
  EXPECT_FALSE(scroll->scrollWheel({50, 50}, {40, 0}));

  // A card row: a vertical turn moves it sideways, down to the right, up to the left, to its ends.
  scroll->setContentOffset({0, 0});
  scroll->setContentSize({700, 100});
  EXPECT_TRUE(scroll->scrollWheel({50, 50}, {0, 40}));
  EXPECT_EQ(scroll->contentOffset(), (Point{40, 0}));
  EXPECT_TRUE(scroll->scrollWheel({50, 50}, {0, -15}));
  EXPECT_EQ(scroll->contentOffset(), (Point{25, 0}));
  EXPECT_TRUE(scroll->scrollWheel({50, 50}, {30, 0})) << "a sideways turn still scrolls it";
  EXPECT_EQ(scroll->contentOffset(), (Point{55, 0}));
  // From 55 the end at 700 - 200 = 500 is 445 points away, or 12 turns of 40; the rest of the 30
  // show that the offset stays at the end.
  for (int notch = 0; notch < 30; ++notch) scroll->scrollWheel({50, 50}, {0, 40});
  EXPECT_EQ(scroll->contentOffset(), (Point{500, 0}));
  EXPECT_FALSE(scroll->scrollWheel({50, 50}, {0, 40})) << "at its end the turn goes on to what lies behind";

  // Content that scrolls both ways keeps each turn on its own axis.
  scroll->setContentOffset({0, 0});
  scroll->setContentSize({700, 1000});
  EXPECT_TRUE(scroll->scrollWheel({50, 50}, {0, 40}));
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 40}));
}

TEST_F(ScrollViewTest, AnimatedOffsetArrivesAndReports) {
  bool finished = false;
  scroll->setContentOffset({0, 300}, true);
  // The first advance must fall inside the animation and both together, 0.35 s, past its end.
  loop.advance(0.15);
  float midway = scroll->contentOffset().y;
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 300);
  loop.advance(0.2);
  EXPECT_FLOAT_EQ(scroll->contentOffset().y, 300);
  EXPECT_EQ(recorder->animations, 1);

  scroll->animateContentOffset({0, 500}, 0.5, [&](bool done) { finished = done; });
  loop.advance(0.1);
  window->touchBegan(1, {100, 50});  // a finger on the moving content holds it
  window->touchEnded(1, {100, 50});
  float held = scroll->contentOffset().y;
  loop.advance(1);
  EXPECT_FLOAT_EQ(scroll->contentOffset().y, held);
  EXPECT_FALSE(finished);
  // Still the one report from the first animation: one halted by a finger is not reported as
  // having arrived.
  EXPECT_EQ(recorder->animations, 1);
}

}  // namespace

/*
 * Checks how a control turns touches into control events and how its actions are registered, sent
 * and removed. The fixture puts a button in a window and logs its four touch events as words.
 * Tests send touches through the window, so hit testing and recognisers take part, or call
 * sendActionsForControlEvents directly. Value-changed events stay out of that log, so the target
 * tests count calls in locals.
 */
#include "ui/control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/ui_test_loop.h"
#include "ui/tap_gesture_recognizer.h"
#include "ui/window.h"

namespace {

class ControlTest : public UiLoopTest {
 protected:
  void SetUp() override {
    window = std::make_shared<Window>(rect_make(0, 0, 400, 300));
    button = std::make_shared<Control>(rect_make(100, 100, 100, 50));
    window->addSubview(button);
    for (auto [event, name] :
         {std::pair{kControlEventTouchDown, "down"}, std::pair{kControlEventTouchUpInside, "up inside"},
          std::pair{kControlEventTouchUpOutside, "up outside"},
          std::pair{kControlEventTouchCancel, "cancel"}}) {
      std::string text = name;
      // An empty target stands for no owner: these actions still run, unlike those of a target
      // that has died.
      button->addTarget(
          {}, [this, text](Control&) { events.push_back(text); }, event);
    }
  }

  std::shared_ptr<Window> window;
  std::shared_ptr<Control> button;
  std::vector<std::string> events;
};

TEST_F(ControlTest, ReleaseInsideOrOutsideDecidesTheEvent) {
  struct Case {
    const char* what;
    std::vector<Point> path;  // down, moves, up
    std::vector<std::string> events;
  };
  // The button spans x 100 to 200 and y 100 to 150, so {300, 125} lies 100 points past its right
  // edge. The place of the release decides, not the path before it.
  const Case cases[] = {
      {"tap", {{150, 125}, {150, 125}}, {"down", "up inside"}},
      {"drag within", {{110, 110}, {190, 140}, {195, 145}}, {"down", "up inside"}},
      {"drag out", {{150, 125}, {300, 125}, {300, 125}}, {"down", "up outside"}},
      {"out and back in", {{150, 125}, {300, 125}, {160, 125}}, {"down", "up inside"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events.clear();
    window->touchBegan(1, c.path.front());
    EXPECT_TRUE(button->isHighlighted());
    // Sends the points between the first and the last; a two-point path has no moves.
    for (size_t i = 1; i + 1 < c.path.size(); ++i) window->touchMoved(1, c.path[i]);
    window->touchEnded(1, c.path.back());
    EXPECT_EQ(events, c.events);
    EXPECT_FALSE(button->isHighlighted());
  }
}

TEST_F(ControlTest, HighlightFollowsTheFingerInAndOut) {
  window->touchBegan(1, {150, 125});
  window->touchMoved(1, {300, 125});
  EXPECT_FALSE(button->isHighlighted());
  window->touchMoved(1, {150, 125});
  EXPECT_TRUE(button->isHighlighted());
  window->touchEnded(1, {150, 125});
}

TEST_F(ControlTest, DisabledControlSendsNothingAndPassesTheTouchOn) {
  class Catcher : public View {
   public:
    using View::View;
    void touchesBegan(const TouchSet&, const TouchEvent&) override { ++began; }
    int began = 0;
  };
  auto catcher = std::make_shared<Catcher>(rect_make(0, 0, 400, 300));
  window->addSubview(catcher);
  // Moves the button from the window into the catcher, so the touch it refuses has a view behind
  // it to land on.
  catcher->addSubview(button);
  button->setEnabled(false);
  window->touchBegan(1, {150, 125});
  window->touchEnded(1, {150, 125});
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(button->isHighlighted());
  EXPECT_EQ(catcher->began, 1);
}

TEST_F(ControlTest, ActionOfADeadTargetIsDropped) {
  auto target = std::make_shared<int>(0);
  int calls = 0;
  button->addTarget(
      target, [&](Control&) { ++calls; }, kControlEventValueChanged);
  button->sendActionsForControlEvents(kControlEventValueChanged);
  // The button must not keep its target alive: with a strong reference the second send would raise
  // calls to 2.
  target.reset();
  button->sendActionsForControlEvents(kControlEventValueChanged);
  EXPECT_EQ(calls, 1);
}

TEST_F(ControlTest, RemovedTargetGetsNoMoreEvents) {
  auto target = std::make_shared<int>(0);
  int calls = 0;
  button->addTarget(
      target, [&](Control&) { ++calls; }, kControlEventValueChanged | kControlEventTouchDown);
  // Takes one event out of a mask of two; the action stays for touch down, so calls ends at 1.
  button->removeTarget(target, kControlEventValueChanged);
  button->sendActionsForControlEvents(kControlEventValueChanged);
  button->sendActionsForControlEvents(kControlEventTouchDown);
  EXPECT_EQ(calls, 1);
}

// An owner whose view base is not its first base: its address as a view differs from its own.
struct ListenerBase {
  virtual ~ListenerBase() = default;
  int listened = 0;
};
struct OwnerView : ListenerBase, View {};

TEST_F(ControlTest, TargetIsRemovedByItsOwnerWhateverBaseItWasAddedAs) {
  auto owner = std::make_shared<OwnerView>();
  int calls = 0;
  button->addTarget(
      std::static_pointer_cast<View>(owner), [&](Control&) { ++calls; }, kControlEventValueChanged);
  // Both pointers share one control block though their addresses differ, so the match must go by
  // ownership. The mask 0 names no event, yet it must take out the value-changed action.
  button->removeTarget(owner, 0);
  button->sendActionsForControlEvents(kControlEventValueChanged);
  EXPECT_EQ(calls, 0);
}

TEST_F(ControlTest, ButtonWinsOverASingleTapOfItsSuperview) {
  auto tap = std::make_shared<TapGestureRecognizer>();
  int taps = 0;
  tap->addTarget({}, [&](GestureRecognizer&) { ++taps; });
  window->addGestureRecognizer(tap);

  window->touchBegan(1, {150, 125});
  window->touchEnded(1, {150, 125});
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up inside"}));

  // Outside the button the tap is the window's.
  window->touchBegan(2, {20, 20});
  window->touchEnded(2, {20, 20});
  EXPECT_EQ(taps, 1);
}

}  // namespace

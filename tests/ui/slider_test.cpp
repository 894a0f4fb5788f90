/*
 * Drives a slider and a segmented control with touches given in window coordinates, then checks
 * their values and the control events they send. Both fixtures put one control in a window and
 * register targets that write to a log, so a test can check the order and number of events as well
 * as the final state. The slider cases depend on the geometry set up in the fixture, where 200
 * points of thumb travel cover the values 4 to 14, or 20 points to a unit.
 */
#include "ui/slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/ui_test_loop.h"
#include "ui/segmented_control.h"
#include "ui/window.h"

namespace {

class SliderTest : public UiLoopTest {
 protected:
  void SetUp() override {
    window = std::make_shared<Window>(rect_make(0, 0, 400, 400));
    // 230 wide with a 30-point thumb: the thumb's centre runs from x 115 to 315 in the window.
    slider = std::make_shared<Slider>(rect_make(100, 100, 230, 40));
    slider->setMinimumValue(4);
    slider->setMaximumValue(14);
    window->addSubview(slider);
    // One target per event, each writing the event's name and the value in tenths: a change to 10
    // is logged as "changed 100". Whole tenths keep float noise out of the comparison.
    for (auto [event, name] :
         {std::pair{kControlEventValueChanged, "changed"}, std::pair{kControlEventTouchUpInside, "up inside"},
          std::pair{kControlEventTouchUpOutside, "up outside"}}) {
      // C++17 does not let a lambda capture a structured binding, so the name is copied into a
      // variable of its own first.
      std::string text = name;
      slider->addTarget(
          {},
          [this, text](Control& c) {
            log.push_back(text + " " + std::to_string(std::lround(static_cast<Slider&>(c).value() * 10)));
          },
          event);
    }
  }

  std::shared_ptr<Window> window;
  std::shared_ptr<Slider> slider;
  std::vector<std::string> log;
};

TEST_F(SliderTest, TouchPositionMapsToValue) {
  struct Case {
    float x;
    float value;
  };
  // The value is 4 + (x - 115) / 20, so x 265 gives 4 + 7.5 = 11.5. The last two touches lie on
  // the slider but beyond the travel of the thumb's centre, and are held at the ends.
  const Case cases[] = {{115, 4}, {215, 9}, {315, 14}, {265, 11.5}, {100, 4}, {329, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // Puts the thumb back at the left end, so one case does not start from where the last one left
    // it.
    slider->setValue(4);
    window->touchBegan(1, {c.x, 120});
    window->touchEnded(1, {c.x, 120});
    EXPECT_FLOAT_EQ(slider->value(), c.value);
  }
  EXPECT_EQ(slider->thumbRect(), rect_make(200, 0, 30, 40));  // value 14: at the right end
}

TEST_F(SliderTest, DraggingTheThumbKeepsWhereItWasGrabbedAndSendsEveryChange) {
  slider->setValue(9);                // thumb centre at x 215
  window->touchBegan(1, {220, 120});  // 5 right of the centre: no jump
  EXPECT_FLOAT_EQ(slider->value(), 9);
  window->touchMoved(1, {240, 120});
  // The grab offset of 5 is kept: the centre goes to 240 - 5 = 235, and (235 - 115) / 20 = 6 above
  // the minimum is 10.
  EXPECT_FLOAT_EQ(slider->value(), 10);
  window->touchMoved(1, {500, 200});  // far outside: pinned at the end
  EXPECT_FLOAT_EQ(slider->value(), 14);
  window->touchEnded(1, {500, 200});
  // The grab itself logs nothing because the value did not change. The touch ends off the slider,
  // hence "up outside".
  EXPECT_EQ(log, (std::vector<std::string>{"changed 100", "changed 140", "up outside 140"}));

  log.clear();
  slider->setContinuous(false);  // the thumb rests at the right end: the touch jumps it to 9
  window->touchBegan(1, {215, 120});
  window->touchMoved(1, {165, 120});
  window->touchMoved(1, {140, 120});
  window->touchEnded(1, {140, 120});
  // When not continuous, the slider holds its change back until the touch ends and sends it before
  // the touch-up event. The value is 4 + (140 - 115) / 20 = 5.25, and 52.5 tenths round to 53.
  EXPECT_EQ(log, (std::vector<std::string>{"changed 53", "up inside 53"}));
}

TEST_F(SliderTest, TurnedSliderRunsUpwards) {
  // Turned a quarter counter-clockwise about its centre (215, 120): the minimum at the bottom.
  slider->setTransform(AffineTransform::rotation(static_cast<float>(-M_PI / 2)));
  // 100 points below the centre is the low end of the travel. 50 above the centre is 150 points
  // along it, which gives 4 + 7.5 = 11.5.
  window->touchBegan(1, {215, 120 + 100});
  EXPECT_NEAR(slider->value(), 4, 1e-4);
  window->touchMoved(1, {215, 120 - 50});
  EXPECT_NEAR(slider->value(), 11.5, 1e-4);
  window->touchEnded(1, {215, 120 - 50});
}

TEST_F(SliderTest, DisabledSliderKeepsItsValue) {
  slider->setValue(5);
  slider->setEnabled(false);
  // On an enabled slider this touch would give 4 + 185 / 20 = 13.25. The empty log shows that no
  // touch-up event is sent either.
  window->touchBegan(1, {300, 120});
  window->touchEnded(1, {300, 120});
  EXPECT_FLOAT_EQ(slider->value(), 5);
  EXPECT_TRUE(log.empty());
}

class SegmentedControlTest : public UiLoopTest {
 protected:
  void SetUp() override {
    window = std::make_shared<Window>(rect_make(0, 0, 400, 400));
    control =
        std::make_shared<SegmentedControl>(std::vector<std::string>{"A", "B", "C"}, rect_make(0, 0, 300, 30));
    // Set before the target is added, so the list of changes starts with the first tap. Three
    // segments share 300 points, 100 to each.
    control->setSelectedSegmentIndex(0);
    control->addTarget(
        {}, [this](Control&) { changes.push_back(control->selectedSegmentIndex()); },
        kControlEventValueChanged);
    window->addSubview(control);
  }

  void tap(Point p) {
    window->touchBegan(1, p);
    window->touchEnded(1, p);
  }

  std::shared_ptr<Window> window;
  std::shared_ptr<SegmentedControl> control;
  std::vector<int> changes;
};

TEST_F(SegmentedControlTest, TapSelectsTheSegmentUnderTheFinger) {
  tap({250, 15});
  tap({250, 15});  // already selected: no change
  tap({150, 15});
  EXPECT_EQ(changes, (std::vector<int>{2, 1}));
  EXPECT_EQ(control->segmentState(1), kControlStateSelected);

  // While the finger is down the segment is highlighted and the selection stays where it was;
  // lifting it off the control drops the highlight and selects nothing.
  window->touchBegan(1, {20, 15});
  EXPECT_EQ(control->highlightedSegmentIndex(), 0);
  EXPECT_EQ(control->segmentState(0), kControlStateHighlighted);
  window->touchMoved(1, {20, 200});  // off the control
  window->touchEnded(1, {20, 200});
  EXPECT_EQ(control->selectedSegmentIndex(), 1);
  EXPECT_EQ(control->highlightedSegmentIndex(), SegmentedControl::kNoSegment);
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(SegmentedControlTest, SegmentsKeepTheSelectionWhenTheListChanges) {
  control->setSelectedSegmentIndex(1);
  control->insertSegmentWithTitle("Z", 0);
  // The selection follows the segment and not the index: "B" moves from 1 to 2 when "Z" goes in
  // ahead of it.
  EXPECT_EQ(control->selectedSegmentIndex(), 2);
  EXPECT_EQ(control->titleForSegmentAtIndex(2), "B");
  // Four segments now share 300 points, 75 each, so the last starts at 225.
  EXPECT_EQ(control->rectForSegmentAtIndex(3), rect_make(225, 0, 75, 30));
  control->removeSegmentAtIndex(2);
  // Removing the selected segment leaves nothing selected; its neighbour does not take over.
  EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
}

}  // namespace

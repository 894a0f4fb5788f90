/*
 * Checks the tap, pan, pinch and long press recognisers, and how a window shares touches between
 * recognisers and views. The fixture lays a view that logs its touch calls over the whole window;
 * attach() puts a recogniser on it that writes its name and state to a second log. Tests send
 * touches to the window and move the loop's clock between them, since tap gaps, press durations
 * and velocities depend on time. Comparing the two logs shows who got a touch and in what order.
 */
#include "ui/gesture_recognizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ui/ui_test_loop.h"
#include "ui/long_press_gesture_recognizer.h"
#include "ui/pan_gesture_recognizer.h"
#include "ui/pinch_gesture_recognizer.h"
#include "ui/tap_gesture_recognizer.h"
#include "ui/window.h"

namespace {

// Has no default case, so a compiler that checks enum switches can point out a state added later.
// The final return serves values outside the enum.
const char* state_name(GestureRecognizerState state) {
  switch (state) {
    case GestureRecognizerState::Possible:
      return "possible";
    case GestureRecognizerState::Began:
      return "began";
    case GestureRecognizerState::Changed:
      return "changed";
    case GestureRecognizerState::Ended:
      return "ended";
    case GestureRecognizerState::Cancelled:
      return "cancelled";
    case GestureRecognizerState::Failed:
      return "failed";
  }
  return "?";
}

// A view that counts the touch calls it gets.
class TouchLog : public View {
 public:
  using View::View;
  void touchesBegan(const TouchSet&, const TouchEvent&) override { calls.push_back("began"); }
  void touchesMoved(const TouchSet&, const TouchEvent&) override { calls.push_back("moved"); }
  void touchesEnded(const TouchSet&, const TouchEvent&) override { calls.push_back("ended"); }
  void touchesCancelled(const TouchSet&, const TouchEvent&) override { calls.push_back("cancelled"); }
  std::vector<std::string> calls;
};

class GestureTest : public UiLoopTest {
 protected:
  void SetUp() override {
    window = std::make_shared<Window>(rect_make(0, 0, 400, 300));
    surface = std::make_shared<TouchLog>(rect_make(0, 0, 400, 300));
    window->addSubview(surface);
  }

  template <typename R>
  std::shared_ptr<R> attach(const std::string& name) {
    auto recognizer = std::make_shared<R>();
    // Reads the state during the call, because a recogniser is back at Possible once its gesture
    // is over. The name is captured by copy, as the action outlives the argument. This action is
    // added before those of the test itself, so it logs first.
    recognizer->addTarget(
        {}, [this, name](GestureRecognizer& r) { log.push_back(name + " " + state_name(r.state())); });
    surface->addGestureRecognizer(recognizer);
    return recognizer;
  }

  // Holds the finger for 0.05 s without moving it. Tests add the pause between taps themselves, as
  // its length decides whether two taps belong together.
  void tap(Point p, int64_t id = 1) {
    window->touchBegan(id, p);
    loop.advance(0.05);
    window->touchEnded(id, p);
  }

  std::shared_ptr<Window> window;
  std::shared_ptr<TouchLog> surface;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(GestureTest, DoubleTapIsOneDoubleTapNotTwoSingleTaps) {
  attach<TapGestureRecognizer>("single");
  attach<TapGestureRecognizer>("double")->setNumberOfTapsRequired(2);

  tap({100, 100});
  loop.advance(0.1);
  tap({104, 102});
  loop.advance(1.0);
  // The first tap also counts as a single tap (no failure dependency), the second only as the
  // end of the double tap.
  EXPECT_EQ(log, (Log{"single ended", "double ended"}));
}

TEST_F(GestureTest, TapsTooSlowOrTooFarApartAreSingleTaps) {
  attach<TapGestureRecognizer>("single");
  attach<TapGestureRecognizer>("double")->setNumberOfTapsRequired(2);

  tap({100, 100});
  loop.advance(0.5);  // longer than the gap between taps
  tap({100, 100});
  loop.advance(0.1);
  tap({200, 200});  // soon but far away
  loop.advance(1.0);
  // The second tap comes too late to pair with the first, and the third lands about 141 points
  // from the second, so no double tap appears.
  EXPECT_EQ(log, (Log{"single ended", "single ended", "single ended"}));
}

TEST_F(GestureTest, TapFailsWhenTheFingerMoves) {
  attach<TapGestureRecognizer>("single");
  window->touchBegan(1, {100, 100});
  window->touchMoved(1, {130, 100});
  window->touchEnded(1, {130, 100});
  EXPECT_TRUE(log.empty());
  // A failed recogniser leaves the touch with the view, which sees it through to the end instead
  // of getting a cancel.
  EXPECT_EQ(surface->calls, (Log{"began", "moved", "ended"}));
}

TEST_F(GestureTest, TapTakesTheTouchFromTheViewUnlessTold) {
  auto single = attach<TapGestureRecognizer>("single");
  tap({100, 100});
  EXPECT_EQ(surface->calls, (Log{"began", "cancelled"}));

  surface->calls.clear();
  // Lets the time for a following tap run out, so that the next one counts as a first tap.
  loop.advance(1.0);
  single->setCancelsTouchesInView(false);
  tap({100, 100});
  EXPECT_EQ(surface->calls, (Log{"began", "ended"}));
}

TEST_F(GestureTest, PanReportsTranslationAndVelocity) {
  auto pan = attach<PanGestureRecognizer>("pan");
  std::vector<Point> translations;
  std::vector<Point> velocities;
  pan->addTarget({}, [&](GestureRecognizer&) {
    translations.push_back(pan->translationInView(surface.get()));
    velocities.push_back(pan->velocityInView(surface.get()));
  });

  window->touchBegan(1, {100, 100});
  loop.advance(0.02);
  window->touchMoved(1, {104, 100});  // under the 10-point start distance
  EXPECT_EQ(pan->state(), GestureRecognizerState::Possible);
  for (int i = 1; i <= 10; ++i) {  // 300 points per second to the right, 150 down
    loop.advance(0.02);
    // Each step is 6 points right and 3 down in 0.02 s. The first reaches {110, 103}, about 10.4
    // points from the start, and begins the pan; the other nine are changes.
    window->touchMoved(1, {104.0f + 6 * i, 100.0f + 3 * i});
  }
  window->touchEnded(1, {164, 130});

  ASSERT_EQ(log.front(), "pan began");
  ASSERT_EQ(log.back(), "pan ended");
  EXPECT_EQ(std::count(log.begin(), log.end(), "pan changed"), 9);  // every move after the start
  Point end = translations.back();
  // Counted from the touch down, 164 - 100, so the distance spent on starting the pan is part of
  // the translation.
  EXPECT_FLOAT_EQ(end.x, 64);
  EXPECT_FLOAT_EQ(end.y, 30);
  EXPECT_NEAR(velocities.back().x, 300, 1);
  EXPECT_NEAR(velocities.back().y, 150, 1);
  EXPECT_EQ(pan->state(), GestureRecognizerState::Possible);  // ready for the next one
}

TEST_F(GestureTest, PanTranslationIsInTheViewsCoordinates) {
  auto scaled = std::make_shared<View>(rect_make(0, 0, 200, 150));
  scaled->setTransform(AffineTransform::scale(2, 2));
  scaled->setCenter({200, 150});
  surface->addSubview(scaled);
  auto pan = attach<PanGestureRecognizer>("pan");
  window->touchBegan(1, {200, 150});
  window->touchMoved(1, {240, 150});
  // The view is drawn at twice its size, so 40 points in the window are 20 of its own.
  EXPECT_FLOAT_EQ(pan->translationInView(scaled.get()).x, 20);
  // Makes the current position the new zero. The next move then reads as 10, where it would be 50
  // from the touch down.
  pan->setTranslation({0, 0}, scaled.get());
  window->touchMoved(1, {250, 150});
  EXPECT_FLOAT_EQ(pan->translationInView(nullptr).x, 10);
  window->touchEnded(1, {250, 150});
}

TEST_F(GestureTest, PanAndTapShareASurface) {
  attach<TapGestureRecognizer>("single");
  auto pan = attach<PanGestureRecognizer>("pan");
  pan->setMaximumNumberOfTouches(1);

  tap({100, 100});
  loop.advance(1.0);
  window->touchBegan(1, {100, 100});
  window->touchMoved(1, {150, 100});
  window->touchEnded(1, {150, 100});
  // The move of 50 points fails the tap and begins the pan. With a single move there is no change
  // between began and ended.
  EXPECT_EQ(log, (Log{"single ended", "pan began", "pan ended"}));
}

TEST_F(GestureTest, TwoFingerPanMovesWithTheCentreOfBothFingers) {
  auto pan = attach<PanGestureRecognizer>("pan");
  pan->setMinimumNumberOfTouches(2);

  window->touchBegan(1, {100, 100});
  window->touchMoved(1, {130, 100});  // one finger is not enough
  EXPECT_EQ(pan->state(), GestureRecognizerState::Possible);
  // The centre starts at x 130, with both fingers there. Moving one finger by 20 shifts it by 10,
  // which starts the pan, and moving the other brings it to 150.
  window->touchBegan(2, {130, 200});
  window->touchMoved(1, {150, 100});
  window->touchMoved(2, {150, 200});
  EXPECT_EQ(pan->state(), GestureRecognizerState::Changed);
  // The second finger came down with the first already moved: only the moves since count.
  EXPECT_FLOAT_EQ(pan->translationInView(nullptr).x, 20);
  // One finger left is below the minimum of two, so the pan ends here and not at the last release.
  window->touchEnded(1, {150, 100});
  EXPECT_EQ(log.back(), "pan ended");
  window->touchEnded(2, {150, 200});
}

TEST_F(GestureTest, PinchScalesWithTheFingerDistance) {
  auto pinch = attach<PinchGestureRecognizer>("pinch");
  std::vector<float> scales;
  std::vector<float> velocities;
  pinch->addTarget({}, [&](GestureRecognizer&) {
    scales.push_back(pinch->scale());
    velocities.push_back(pinch->velocity());
  });
  window->touchBegan(1, {100, 100});
  window->touchBegan(2, {200, 100});
  loop.advance(0.1);
  window->touchMoved(2, {300, 100});
  loop.advance(0.1);
  window->touchMoved(1, {50, 100});
  window->touchEnded(1, {50, 100});
  window->touchEnded(2, {300, 100});
  EXPECT_EQ(log, (Log{"pinch began", "pinch changed", "pinch ended"}));
  // Scale is the finger distance over the distance at the start: 200 / 100, then 250 / 100.
  EXPECT_FLOAT_EQ(scales[0], 2);
  EXPECT_FLOAT_EQ(scales[1], 2.5f);
  // Velocity is the change of scale per second since the previous event: (2 - 1) / 0.1, then (2.5
  // - 2) / 0.1.
  EXPECT_NEAR(velocities[0], 10, 1e-3);
  EXPECT_NEAR(velocities[1], 5, 1e-3);
}

TEST_F(GestureTest, LongPressWaitsForItsDurationAndFailsOnEarlyMovement) {
  auto press = attach<LongPressGestureRecognizer>("press");
  window->touchBegan(1, {100, 100});
  loop.advance(0.4);
  EXPECT_TRUE(log.empty());
  // No touch event arrives here: the press begins from the clock alone, between 0.4 and 0.6 s
  // after the touch down.
  loop.advance(0.2);
  EXPECT_EQ(log, (Log{"press began"}));
  window->touchMoved(1, {200, 100});  // after it began a move only changes it
  window->touchEnded(1, {200, 100});
  EXPECT_EQ(log, (Log{"press began", "press changed", "press ended"}));

  log.clear();
  window->touchBegan(1, {100, 100});
  // 20 points before the duration is up fail the press for good; waiting on with the finger down
  // does not revive it.
  window->touchMoved(1, {120, 100});
  loop.advance(1.0);
  window->touchEnded(1, {120, 100});
  EXPECT_TRUE(log.empty());
}

// The star rating input: a press of 0 s reports every position at once; the handler adds a pan
// at the first event and removes both when the finger lifts.
TEST_F(GestureTest, ZeroSecondPressFollowsTheFingerAndMayRemoveItself) {
  auto press = attach<LongPressGestureRecognizer>("press");
  press->setMinimumPressDuration(0);
  std::shared_ptr<PanGestureRecognizer> pan;
  std::vector<float> xs;
  press->addTarget({}, [&](GestureRecognizer& r) {
    // Runs on the first event only, since pan stays set afterwards. The view's list of recognisers
    // thus grows while one of them is reporting.
    if (!pan) {
      pan = std::make_shared<PanGestureRecognizer>();
      surface->addGestureRecognizer(pan);
    }
    xs.push_back(r.locationInView(surface.get()).x);
    if (r.state() == GestureRecognizerState::Ended) {
      // Removes the recogniser whose action is running, so dispatch must cope with the list
      // shrinking under it. The locals press and pan keep both objects alive through the call.
      surface->removeGestureRecognizer(r);
      surface->removeGestureRecognizer(*pan);
    }
  });

  window->touchBegan(1, {40, 100});
  window->touchMoved(1, {140, 100});
  window->touchEnded(1, {140, 100});
  EXPECT_EQ(log, (Log{"press began", "press changed", "press ended"}));
  EXPECT_EQ(xs, (std::vector<float>{40, 140, 140}));
  EXPECT_TRUE(surface->gestureRecognizers().empty());
  EXPECT_EQ(surface->calls, (Log{}));  // the press took the touch before the view saw it

  window->touchBegan(1, {40, 100});
  window->touchEnded(1, {40, 100});
  // With both recognisers gone the second touch adds nothing to the three entries.
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(GestureTest, RecognisersMayRunTogetherWhenTheirDelegateSaysSo) {
  class Together : public GestureRecognizerDelegate {
   public:
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&, GestureRecognizer&) override {
      return true;
    }
  };
  auto pan = attach<PanGestureRecognizer>("pan");
  auto press = attach<LongPressGestureRecognizer>("press");
  press->setMinimumPressDuration(0);

  window->touchBegan(1, {100, 100});
  window->touchMoved(1, {150, 100});
  window->touchEnded(1, {150, 100});
  EXPECT_EQ(log, (Log{"press began", "press changed", "press ended"}));  // the press came first

  log.clear();
  auto delegate = std::make_shared<Together>();
  // Only the pan gets the delegate; the consent of one side is enough for both to run.
  pan->setDelegate(delegate);
  window->touchBegan(1, {100, 100});
  window->touchMoved(1, {150, 100});
  window->touchEnded(1, {150, 100});
  // The press begins at the touch down, before any move. From then on the pan reports first, as it
  // was attached first: it begins before the press changes and ends before the press ends.
  EXPECT_EQ(log, (Log{"press began", "pan began", "press changed", "pan ended", "press ended"}));
}

TEST_F(GestureTest, ATouchStaysWithItsViewForItsWholeLife) {
  auto other = std::make_shared<TouchLog>(rect_make(200, 0, 200, 300));
  window->addSubview(other);
  window->touchBegan(1, {100, 100});
  window->touchMoved(1, {300, 100});  // over the other view
  // The fixture's pointer keeps the view alive outside the tree, so it can still get the end of
  // its touch.
  surface->removeFromSuperview();     // and its own view leaves the tree
  window->touchEnded(1, {300, 100});
  EXPECT_EQ(surface->calls, (Log{"began", "moved", "ended"}));
  EXPECT_TRUE(other->calls.empty());
}

// Two-finger camera moves read every touch of the event with its previous location: a finger
// that did not move in the event must not count its earlier move again.
TEST_F(GestureTest, EventCarriesEveryTouchWithItsMoveInThatEvent) {
  class MoveSum : public View {
   public:
    using View::View;
    void touchesMoved(const TouchSet&, const TouchEvent& event) override {
      touches = event.allTouches.size();
      for (const auto& touch : event.allTouches) {
        // Adds up the movement of every finger in the event, moved or not, so a stale previous
        // location shows up in the sum.
        total_dx += touch->locationInView(this).x - touch->previousLocationInView(this).x;
      }
    }
    size_t touches = 0;
    float total_dx = 0;
  };
  auto sum = std::make_shared<MoveSum>(rect_make(0, 0, 400, 300));
  window->addSubview(sum);
  window->touchBegan(1, {100, 100});
  window->touchBegan(2, {200, 100});
  window->touchMoved(1, {110, 100});
  window->touchMoved(2, {210, 100});
  window->touchMoved(1, {120, 100});
  EXPECT_EQ(sum->touches, 2u);
  // Three moves of 10 make 30. If a resting finger kept its old previous location, the second and
  // third events would each count 10 too much and give 50.
  EXPECT_FLOAT_EQ(sum->total_dx, 30);
  window->touchEnded(1, {120, 100});
  window->touchEnded(2, {210, 100});
}

TEST_F(GestureTest, TouchOutsideEveryViewIsDropped) {
  surface->setUserInteractionEnabled(false);
  // The window is a view too and could take the touch itself, so it has to be switched off along
  // with the surface.
  window->setUserInteractionEnabled(false);
  window->touchBegan(1, {100, 100});
  window->touchEnded(1, {100, 100});
  EXPECT_TRUE(surface->calls.empty());
}

TEST_F(GestureTest, TouchesCountTapsInARow) {
  std::vector<int> counts;
  class TapCounter : public View {
   public:
    explicit TapCounter(std::vector<int>& out) : View(rect_make(0, 0, 400, 300)), out_(out) {}
    void touchesEnded(const TouchSet& touches, const TouchEvent&) override {
      // One finger is used at a time here, so the set holds the single touch that lifted.
      out_.push_back(touches[0]->tapCount());
    }
    std::vector<int>& out_;
  };
  window->addSubview(std::make_shared<TapCounter>(counts));
  tap({100, 100});
  loop.advance(0.1);
  tap({102, 100});
  loop.advance(0.1);
  tap({300, 100});
  // The second tap is 2 points away and soon after, so it counts as 2; the third is just as soon
  // but 198 points away, so counting starts again at 1.
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 1}));
}

}  // namespace

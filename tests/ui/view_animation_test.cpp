/*
 * Checks view animations by stepping a manual clock and comparing what a view shows with the value
 * its model already holds. A test starts an animation through a block or a keyed LayerAnimation,
 * moves the clock with loop.advance(), then reads presentation() at that moment. Block animations
 * also report through a completion, whose flag tells a full run (true) from an interrupted one
 * (false). Advances add up, so an expected value depends on all the steps since the animation
 * began. Several tests also let go of views or windows half way, to pin down who keeps a view
 * alive.
 */
#include "ui/view_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "tests/ui/ui_test_loop.h"
#include "ui/view.h"
#include "ui/window.h"

namespace {

class ViewAnimationTest : public UiLoopTest {
 protected:
  void SetUp() override { view = std::make_shared<View>(rect_make(0, 0, 100, 100)); }

  // Reads the value on show, which differs from view->alpha() while an animation runs: the model
  // jumps to its target at once.
  float shownAlpha() const { return view->presentation().alpha; }

  // These members are destroyed before the base destructor's body runs, so the view goes while the
  // loop is still installed.
  std::shared_ptr<View> view;
  std::vector<bool> completions;
  // Captures the fixture, so it must not be called after the test object is gone. Each call
  // appends, which makes a completion that runs twice visible as a second entry.
  std::function<void(bool)> record = [this](bool finished) { completions.push_back(finished); };
};

TEST_F(ViewAnimationTest, IntermediateValuesFollowTheCurve) {
  struct Case {
    const char* what;
    AnimationOptions curve;
    // Found by solving the curve's x for the elapsed time and taking its y. For ease in and out, x
    // = 0.25 gives a parameter t of about 0.225, and y = 3(1-t)t² + t³ is about 0.129.
    float at_quarter;  // shown fraction a quarter of the way through
    float at_half;
  };
  // Cubic Bezier easing curves (0.42, 0, 0.58, 1), (0.42, 0, 1, 1), (0, 0, 0.58, 1).
  const Case cases[] = {
      {"linear", kAnimationCurveLinear, 0.25f, 0.5f},
      {"ease in and out", kAnimationCurveEaseInOut, 0.1291f, 0.5f},
      {"ease in", kAnimationCurveEaseIn, 0.0935f, 0.3154f},
      {"ease out", kAnimationCurveEaseOut, 0.3781f, 0.6846f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set outside a block, so it takes effect at once and puts the shared view back to the start
    // for the next curve.
    view->setAlpha(0);
    View::animateWithDuration(1.0, 0, c.curve, [&] { view->setAlpha(1); });
    EXPECT_EQ(view->alpha(), 1);  // the model has its new value at once
    EXPECT_FLOAT_EQ(shownAlpha(), 0);
    loop.advance(0.25);
    EXPECT_NEAR(shownAlpha(), c.at_quarter, 2e-3);
    loop.advance(0.25);
    EXPECT_NEAR(shownAlpha(), c.at_half, 2e-3);
    loop.advance(0.5);
    EXPECT_FLOAT_EQ(shownAlpha(), 1);
    EXPECT_FALSE(view->isAnimating());
  }
}

TEST_F(ViewAnimationTest, EveryAnimatablePropertyBlends) {
  view->setBackgroundColor(Color::rgba(1, 0, 0, 1));
  View::animateWithDuration(1.0, 0, kAnimationCurveLinear, [&] {
    view->setCenter({150, 50});
    // The origin goes from 0 to 20 and the width from 100 to 200, so half way they are 10 and 150.
    // The centre blends separately, from 50 to 150.
    view->setBounds(rect_make(0, 20, 200, 100));  // content offset and size
    view->setBackgroundColor(Color::rgba(0, 0, 1, 1));
    view->setTintColor(Color::rgba(0, 0, 0, 1));
    view->setTransform(AffineTransform::rotation(std::numbers::pi_v<float> / 2));
  });
  loop.advance(0.5);
  ViewPresentation shown = view->presentation();
  EXPECT_EQ(shown.center, (Point{100, 50}));
  EXPECT_EQ(shown.bounds, rect_make(0, 10, 150, 100));
  EXPECT_EQ(shown.backgroundColor, Color::rgba(0.5f, 0, 0.5f, 1));
  // The tint was not set beforehand: mid grey half way to black means that it started from white.
  EXPECT_EQ(shown.tintColor, Color::rgba(0.5f, 0.5f, 0.5f, 1));
  // A turn stays a turn: half way it is an eighth of a full turn at full size.
  AffineParts parts = affine_decompose(shown.transform);
  EXPECT_NEAR(parts.rotation, std::numbers::pi_v<float> / 4, 1e-5);
  // Blending the matrix entries themselves would fail here: half way between no turn and a quarter
  // turn they would give a scale of about 0.71.
  EXPECT_NEAR(parts.sx, 1, 1e-5);
  EXPECT_NEAR(parts.sy, 1, 1e-5);
}

TEST_F(ViewAnimationTest, FrameAnimatesAsCentreAndSize) {
  // The centre goes from (50, 50) to (200, 200) and the size from 100 to 200, which gives 125 and
  // 150 half way.
  View::animateWithDuration(1.0, 0, kAnimationCurveLinear,
                            [&] { view->setFrame(rect_make(100, 100, 200, 200)); });
  loop.advance(0.5);
  ViewPresentation shown = view->presentation();
  EXPECT_EQ(shown.center, (Point{125, 125}));
  EXPECT_EQ(shown.bounds.size, (Size{150, 150}));
}

TEST_F(ViewAnimationTest, DelayedAnimationStartsLate) {
  view->setAlpha(0);
  View::animateWithDuration(
      1.0, 2.0, kAnimationCurveLinear, [&] { view->setAlpha(1); }, record);
  loop.advance(1.9);
  EXPECT_FLOAT_EQ(shownAlpha(), 0);
  // The clock is now 2.5 s on: 2 s of delay and half of the 1 s duration. The completion is due at
  // 3 s, delay included.
  loop.advance(0.6);
  EXPECT_NEAR(shownAlpha(), 0.5f, 1e-4);
  EXPECT_TRUE(completions.empty());
  loop.advance(0.5);
  EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(ViewAnimationTest, BeginFromCurrentStateContinuesFromTheShownValue) {
  view->setAlpha(0);
  View::animateWithDuration(
      1.0, 0, kAnimationCurveLinear, [&] { view->setAlpha(1); }, record);
  loop.advance(0.4);
  View::animateWithDuration(
      1.0, 0, kAnimationCurveLinear | kAnimationBeginFromCurrentState, [&] { view->setAlpha(0); }, record);
  EXPECT_NEAR(shownAlpha(), 0.4f, 1e-4);  // no jump
  // The new run covers the distance from 0.4 to 0 in its full second, so half of it leaves 0.2.
  loop.advance(0.5);
  EXPECT_NEAR(shownAlpha(), 0.2f, 1e-4);

  // Without the option the new animation starts from the model value: the old target.
  View::animateWithDuration(1.0, 0, kAnimationCurveLinear, [&] { view->setAlpha(0.5f); });
  // The second block had already set the model to 0, so the shown value drops from 0.2 to 0 before
  // it rises towards 0.5.
  EXPECT_FLOAT_EQ(shownAlpha(), 0);
}

TEST_F(ViewAnimationTest, CompletionRunsOnceWithTheRightFinishedFlag) {
  struct Case {
    const char* what;
    std::function<void(View&)> interrupt;  // at half time
    std::vector<bool> completions;
  };
  const Case cases[] = {
      {"runs to its end", [](View&) {}, {true}},
      {"value set outside an animation", [](View& v) { v.setAlpha(0.3f); }, {false}},
      {"replaced by another animation",
       [](View& v) { View::animateWithDuration(0.1, [&] { v.setAlpha(0.3f); }); },
       {false}},
      {"all animations removed", [](View& v) { v.removeAllAnimations(); }, {false}},
      {"another property set",
       [](View& v) {
         // Only a change to the animated property interrupts it; the alpha animation runs on and
         // finishes with true.
         v.setCenter({0, 0});
       },
       {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    completions.clear();
    view->setAlpha(0);
    View::animateWithDuration(
        1.0, [&] { view->setAlpha(1); }, record);
    loop.advance(0.5);
    c.interrupt(*view);
    // Goes well past the original end at 1 s, so that a second call of the completion would show
    // up in the list.
    loop.advance(2.0);
    EXPECT_EQ(completions, c.completions);
  }
}

TEST_F(ViewAnimationTest, CompletionOfAGroupWaitsForAllItsViews) {
  auto other = std::make_shared<View>();
  View::animateWithDuration(
      1.0,
      [&] {
        view->setAlpha(0);
        other->setAlpha(0);
      },
      record);
  loop.advance(0.5);
  // Ends this view's part at 0.5 s, yet the completion still waits for the other view's end at 1
  // s. One interrupted part is enough to make the flag false for the whole group.
  view->setAlpha(1);  // one of the two stops early
  loop.advance(0.1);
  EXPECT_TRUE(completions.empty());
  loop.advance(0.5);
  EXPECT_EQ(completions, std::vector<bool>{false});
}

TEST_F(ViewAnimationTest, AnimationWithNothingToAnimateCompletesAtItsEnd) {
  View::animateWithDuration(
      0.3, [] {}, record);
  loop.advance(0.2);
  EXPECT_TRUE(completions.empty());
  loop.advance(0.2);
  EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(ViewAnimationTest, ViewRemovedOrDestroyedMidWayIsSafe) {
  auto window = std::make_shared<Window>(rect_make(0, 0, 400, 300));
  window->addSubview(view);
  // A weak reference, because a completion that owned the view would keep it alive and the
  // destruction below would not happen.
  std::weak_ptr<View> weak = view;
  View::animateWithDuration(
      1.0, [&] { view->setAlpha(0); },
      [this, weak](bool finished) {
        completions.push_back(finished);
        if (auto alive = weak.lock()) alive->removeFromSuperview();
      });
  loop.advance(0.5);
  view->removeFromSuperview();
  // Leaving the window does not stop this animation, which does not repeat; a repeating one does
  // stop, as a later test checks.
  EXPECT_GT(shownAlpha(), 0);  // still fading out of the tree
  view.reset();                // the last owner lets go
  // Expires at once, so the running animation itself holds no owning reference to its view.
  EXPECT_TRUE(weak.expired());
  loop.advance(2.0);
  EXPECT_EQ(completions, std::vector<bool>{false});
}

TEST_F(ViewAnimationTest, CompletionHoldingItsViewKeepsItToTheEnd) {
  std::weak_ptr<View> weak = view;
  auto keep = view;
  View::animateWithDuration(
      1.0, [&] { view->setAlpha(0); },
      [keep, this](bool finished) {
        completions.push_back(finished);
        keep->setHidden(true);
      });
  keep.reset();
  view.reset();
  // Both of the test's references are gone; the copy of keep captured by the completion is the one
  // that holds the view. It is released once the completion has run, so the view expires at the
  // end.
  EXPECT_FALSE(weak.expired());
  loop.advance(1.0);
  EXPECT_EQ(completions, std::vector<bool>{true});
  EXPECT_TRUE(weak.expired());
}

TEST_F(ViewAnimationTest, TouchesAreBlockedWhileAnimatingUnlessAllowed) {
  auto window = std::make_shared<Window>(rect_make(0, 0, 400, 300));
  window->addSubview(view);
  View::animateWithDuration(1.0, [&] { view->setCenter({60, 60}); });
  // The point (60, 60) lies within the view both at its old place and at its new one, so only the
  // running animation can make the hit fall through to the window.
  EXPECT_EQ(window->hitTest({60, 60}), window);
  loop.advance(1.0);
  EXPECT_EQ(window->hitTest({60, 60}), view);

  View::animateWithDuration(1.0, 0, kAnimationAllowUserInteraction, [&] { view->setCenter({50, 50}); });
  EXPECT_EQ(window->hitTest({60, 60}), view);
}

TEST_F(ViewAnimationTest, SpringOvershootsAndSettles) {
  view->setAlpha(0);
  View::animateWithDuration(
      0.7, 0, 0.5f, 15.0f, kAnimationBeginFromCurrentState, [&] { view->setAlpha(1); }, record);
  float peak = 0;
  // Samples every hundredth of a second over the 0.7 s, since one long advance would show only the
  // settled value and miss the overshoot.
  for (int i = 0; i < 70; ++i) {
    loop.advance(0.01);
    peak = std::max(peak, shownAlpha());
  }
  // A small margin past the end, as 70 added steps of 0.01 may fall just short of 0.7 in floating
  // point.
  loop.advance(0.05);
  EXPECT_GT(peak, 1.1f);
  EXPECT_FLOAT_EQ(shownAlpha(), 1);
  EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(ViewAnimationTest, AutoreverseRepeatGoesBackAndForthUntilRemoved) {
  view->setAlpha(0);
  View::animateWithDuration(
      1.0, 0, kAnimationCurveLinear | kAnimationAutoreverse | kAnimationRepeat, [&] { view->setAlpha(1); },
      record);
  loop.advance(1.5);
  EXPECT_NEAR(shownAlpha(), 0.5f, 1e-4);  // on the way back
  // At 2.25 s: one cycle is 1 s forward and 1 s back, so the second began at 2 s and is a quarter
  // of the way up.
  loop.advance(0.75);
  EXPECT_NEAR(shownAlpha(), 0.25f, 1e-4);  // second cycle, forward
  loop.advance(100);
  EXPECT_TRUE(completions.empty());
  view->removeAllAnimations();
  // Gives the loop a turn without moving the clock, for a completion that is left to it.
  loop.advance(0);
  EXPECT_EQ(completions, std::vector<bool>{false});
  EXPECT_FLOAT_EQ(shownAlpha(), 1);
}

// A pulsing view whose completion holds it: leaving the window (by removal or with the window)
// stops the pulse with false and lets the view go.
TEST_F(ViewAnimationTest, RepeatingAnimationStopsWhenItsViewLeavesTheWindow) {
  for (bool window_dies : {false, true}) {
    SCOPED_TRACE(window_dies ? "window dies" : "view removed");
    auto window = std::make_shared<Window>(rect_make(0, 0, 100, 100));
    auto pulsing = std::make_shared<View>(rect_make(0, 0, 10, 10));
    window->addSubview(pulsing);
    std::vector<bool> seen;
    // The completion owns the view and a repeating animation has no end of its own, so unless
    // leaving the window stops it, the view would stay alive for good.
    View::animateWithDuration(
        1.0, 0, kAnimationRepeat | kAnimationAutoreverse, [&] { pulsing->setAlpha(0.5f); },
        [pulsing, &seen](bool finished) { seen.push_back(finished && pulsing != nullptr); });
    std::weak_ptr<View> weak = pulsing;
    pulsing.reset();
    loop.advance(3);
    // An assertion that ends the test, because the removal below dereferences the locked pointer.
    ASSERT_FALSE(weak.expired());
    if (window_dies) {
      window.reset();
    } else {
      weak.lock()->removeFromSuperview();
    }
    loop.advance(0);
    EXPECT_EQ(seen, std::vector<bool>{false});
    EXPECT_TRUE(weak.expired());
  }
}

TEST_F(ViewAnimationTest, AutoreverseOnceEndsOnTheNewValue) {
  view->setAlpha(0);
  View::animateWithDuration(
      0.5, 0, kAnimationCurveLinear | kAnimationAutoreverse, [&] { view->setAlpha(1); }, record);
  // The way there takes 0.5 s and the way back another 0.5 s, so 0.75 s is half way back.
  loop.advance(0.75);
  EXPECT_NEAR(shownAlpha(), 0.5f, 1e-4);
  loop.advance(0.25);
  EXPECT_EQ(completions, std::vector<bool>{true});
  // The way back ends at 0, but once the animation is over the model's value of 1 shows.
  EXPECT_FLOAT_EQ(shownAlpha(), 1);
}

TEST_F(ViewAnimationTest, NestedBlockKeepsItsOwnTiming) {
  auto other = std::make_shared<View>();
  std::vector<bool> inner;
  View::animateWithDuration(
      1.0, 0, kAnimationCurveLinear,
      [&] {
        view->setAlpha(0);
        View::animateWithDuration(
            2.0, 0, kAnimationCurveLinear, [&] { other->setAlpha(0); },
            [&](bool finished) { inner.push_back(finished); });
      },
      record);
  loop.advance(0.5);
  EXPECT_NEAR(shownAlpha(), 0.5f, 1e-4);
  // The inner block's 2 s apply to this view: a quarter of the way from 1 to 0 is 0.75. The outer
  // completion comes at 1 s without waiting for the inner one.
  EXPECT_NEAR(other->presentation().alpha, 0.75f, 1e-4);
  loop.advance(0.5);
  EXPECT_EQ(completions, std::vector<bool>{true});
  EXPECT_TRUE(inner.empty());
  loop.advance(1.0);
  EXPECT_EQ(inner, std::vector<bool>{true});
}

TEST_F(ViewAnimationTest, CumulativeRepeatingSpinKeepsTurning) {
  constexpr float kTwoPi = 6.2831854820251465f;
  LayerAnimation spin;
  spin.keyPath = "transform.rotation.z";
  // Half a turn backwards in each cycle of 0.5 s. Because the animation is cumulative, each cycle
  // goes on from where the last one ended instead of jumping back.
  spin.toValue = 0.5f * -kTwoPi;
  spin.duration = 0.5;
  spin.cumulative = true;
  spin.repeatCount = std::numeric_limits<float>::infinity();
  view->addAnimation(spin, "rotationAnimation");

  loop.advance(0.25);
  EXPECT_NEAR(affine_decompose(view->presentation().transform).rotation, -kTwoPi / 4, 1e-4);
  // Three and a half cycles on: -7/4 turns, shown as a quarter turn forward.
  loop.advance(1.5);
  // Read by key path, the angle keeps its full total: 1.75 s is 3.5 cycles of half a turn, so -7/4
  // turns. A decomposed transform cannot tell whole turns apart.
  EXPECT_NEAR(view->presentationValue("transform.rotation.z", 0), -kTwoPi * 7 / 4, 1e-3);
  EXPECT_NE(view->animationForKey("rotationAnimation"), nullptr);

  view->removeAnimationForKey("rotationAnimation");
  EXPECT_EQ(view->animationForKey("rotationAnimation"), nullptr);
  // The animation never touched the model's transform, so removing it leaves no turn behind.
  EXPECT_TRUE(view->presentation().transform.isIdentity());
}

LayerAnimation layer_animation(const char* key_path, float from, float to, double duration) {
  LayerAnimation animation;
  animation.keyPath = key_path;
  animation.fromValue = from;
  animation.toValue = to;
  animation.duration = duration;
  return animation;
}

TEST_F(ViewAnimationTest, LayerAnimationsShowOverTheModelAndGoAway) {
  view->addAnimation(layer_animation("transform.rotation.y", 0.7853982f, 0, 0.4), "rotation");
  LayerAnimation fade = layer_animation("opacity", 0, 1, 0.4);
  view->addAnimation(fade, "opacity");
  // A duration of 0 stands for the default length, not for an instant change.
  LayerAnimation stroke = layer_animation("strokeEnd", 0.25f, 0.75f, 0);
  stroke.beginDelay = 0.1;
  view->addAnimation(stroke, "stroke");

  EXPECT_NEAR(view->presentation().rotationY, 0.7853982f, 1e-6);
  // The second argument is the model value to fall back on, returned here since the animation has
  // not begun to show its 0.25.
  EXPECT_FLOAT_EQ(view->presentationValue("strokeEnd", 0.75f), 0.75f);  // waiting for its delay
  loop.advance(0.2);
  EXPECT_NEAR(view->presentation().alpha, 0.5f, 1e-5);
  // After the 0.1 s delay, 0.1 s of 0.25 s has run: 0.25 + 0.4 * 0.5 = 0.45.
  EXPECT_NEAR(view->presentationValue("strokeEnd", 0.75f), 0.45f, 1e-5);  // default 0.25 s
  loop.advance(0.2);
  EXPECT_EQ(view->animationForKey("rotation"), nullptr);
  EXPECT_FLOAT_EQ(view->presentation().alpha, 1);

  // Adding under a key in use replaces the animation; an unknown key path is refused.
  fade.toValue = 0.5f;
  view->addAnimation(fade, "opacity");
  view->addAnimation(fade, "opacity");
  LayerAnimation bad;
  bad.keyPath = "position";
  view->addAnimation(bad, "bad");
  EXPECT_EQ(view->animationForKey("bad"), nullptr);
  loop.advance(0.2);
  // Half way from 0 to the new target of 0.5, counted from when the replacement was added.
  EXPECT_NEAR(view->presentation().alpha, 0.25f, 1e-5);
}

}  // namespace

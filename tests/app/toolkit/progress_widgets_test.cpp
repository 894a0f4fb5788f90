// The progress bar, its captioned row and the ring: fill frames, styles, the back label and the
// ring's arc and animation.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "app/shell/td_image.h"
#include "app/toolkit/td_circle_progress_view.h"
#include "app/toolkit/td_labeled_progress_view.h"
#include "app/toolkit/td_progress_view.h"
#include "tests/support/ui_screen_test.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/shape_view.h"

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

using ProgressWidgetsTest = UiScreenTest;

TEST_F(ProgressWidgetsTest, BarFillsStartFourPointsInAndAreAtLeastTenWide) {
  TDProgressView bar(3, 1, rect_make(0, 0, 200, 22));
  // The fill's width is the track's 200 times the fraction, less 4 points at each end: 0.1 gives
  // 20 - 8 = 12 and 0.5 gives 100 - 8 = 92. Below 10 it is held at 10.
  const struct {
    float fraction;
    bool shown;
    float width;  // of a shown fill
  } rows[] = {
      {-0.5f, false, 10},                                     // hidden, but still given the least width
      {0, false, 10},     {0.01f, true, 10},                  // 200 x 0.01 - 8 is below the least width
      {0.1f, true, 12},   {0.5f, true, 92},  {1, true, 192},  // ends 4 points before the track's end
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fraction);
    // The back fill gets half the front's fraction, and it too is hidden at 0 and below.
    bar.setFrontProgress(row.fraction, row.fraction / 2, false);
    EXPECT_EQ(bar.frontProgressView()->isHidden(), !row.shown);
    EXPECT_EQ(bar.frontProgressView()->frame(), rect_make(4, 2, row.width, 18));
    EXPECT_EQ(bar.backProgressView()->isHidden(), !(row.fraction / 2 > 0));
  }
  // The back fill lies under the front fill, both above the track.
  ASSERT_EQ(bar.subviews().size(), 3u);
  EXPECT_EQ(bar.subviews()[0], bar.trackView());
  EXPECT_EQ(bar.subviews()[1], bar.backProgressView());
  EXPECT_EQ(bar.subviews()[2], bar.frontProgressView());
  EXPECT_FALSE(bar.isUserInteractionEnabled());
}

TEST_F(ProgressWidgetsTest, AnAnimatedBarChangeMovesTheFillsOverItsDuration) {
  auto bar = std::make_shared<TDProgressView>(2, rect_make(0, 0, 200, 22));
  bar->setProgress(0.5f);
  bar->setProgress(1, true);
  EXPECT_EQ(bar->frontProgressView()->frame().size.width, 192);  // the model value at once
  loop.advance(0.15);
  // The frame already holds the new width, while the presentation is what is on screen: between 92
  // and 192 at 0.15 s, and at its end by 0.31 s.
  const float shown = bar->frontProgressView()->presentation().bounds.size.width;
  EXPECT_GT(shown, 92);
  EXPECT_LT(shown, 192);
  loop.advance(0.16);
  EXPECT_EQ(bar->frontProgressView()->presentation().bounds.size.width, 192);

  // A duration of its own.
  bar->setProgress(0.5f, true, 2.0);
  // Going back from 192 to 92 over 2 s, the fill is still on its way after 1 s and has arrived at
  // 2.01 s.
  loop.advance(1.0);
  EXPECT_GT(bar->frontProgressView()->presentation().bounds.size.width, 92);
  loop.advance(1.01);
  EXPECT_EQ(bar->frontProgressView()->presentation().bounds.size.width, 92);
}

TEST_F(ProgressWidgetsTest, EachStyleHasItsFillPictureAndUnknownStylesAreGrey) {
  TDProgressView bar(rect_make(0, 0, 200, 22));
  // Style 0 stands for no picture at all, unlike unknown styles, which fall back to grey. Setting
  // it on the bar further down therefore clears both fills.
  EXPECT_EQ(bar.progressImageForStyle(0), nullptr);
  const struct {
    int style;
    const char* name;
  } rows[] = {{1, "progress_bar_maximum_grey"},  {2, "progress_bar_maximum_blue"},
              {3, "progress_bar_maximum_green"}, {4, "progress_bar_maximum_dark_grey"},
              {5, "progress_bar_maximum_red"},   {7, "progress_bar_maximum_grey"},
              {-1, "progress_bar_maximum_grey"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.style);
    std::shared_ptr<UIImage> fill = bar.progressImageForStyle(row.style);
    ASSERT_TRUE(fill);
    // Compared by pixels and not by pointer, so a fill that is a separate object with its own cap
    // insets still matches the named picture.
    EXPECT_EQ(fill->rgbaPixels(), TDImage::imageNamed(row.name)->rgbaPixels());
    EXPECT_EQ(fill->capInsets(), (EdgeInsets{9, 9, 8, 8}));
  }
  EXPECT_EQ(bar.trackView()->image()->capInsets(), (EdgeInsets{11, 11, 10, 11}));

  bar.setFrontProgressStyle(3, 1);
  EXPECT_EQ(bar.frontProgressView()->image()->rgbaPixels(), bar.progressImageForStyle(3)->rgbaPixels());
  EXPECT_EQ(bar.backProgressView()->image()->rgbaPixels(), bar.progressImageForStyle(1)->rgbaPixels());
  bar.setProgressStyle(0);
  EXPECT_EQ(bar.frontProgressView()->image(), nullptr);
  EXPECT_EQ(bar.backProgressView()->image(), nullptr);
}

TEST_F(ProgressWidgetsTest, TheLabeledRowMakesItsBackLabelOnlyWhenNeeded) {
  // The columns are 10 apart: the caption is 200 wide, so the bar starts at 210, and 210 + 300 +
  // 10 puts the front label at 520.
  TDLabeledProgressView row("Top speed", 200, 300, rect_make(0, 0, 800, 30));
  EXPECT_EQ(row.captionLabel()->text(), "TOP SPEED");
  EXPECT_EQ(row.captionLabel()->frame(), rect_make(0, 0, 200, 30));
  EXPECT_EQ(row.progressView()->frame(), rect_make(210, 5, 300, 22));
  EXPECT_EQ(row.frontLabel()->frame(), rect_make(520, 0, 150, 30));
  EXPECT_EQ(row.backLabel(), nullptr);
  // The constructor puts the caption in capitals; setCaption takes the text as it is.
  row.setCaption("Grip");
  EXPECT_EQ(row.captionLabel()->text(), "Grip");

  // No back text: no back label.
  row.setFrontProgressValue(0.5f, "120", 0.7f, std::nullopt);
  EXPECT_EQ(row.backLabel(), nullptr);
  EXPECT_EQ(row.frontLabel()->text(), "120");
  EXPECT_FALSE(row.progressView()->backProgressView()->isHidden());
  // An empty back text makes it, showing nothing.
  row.setProgressValue(0.4f, "96");
  ASSERT_TRUE(row.backLabel());
  // The back label starts 135 after the front one, at 520 + 135 = 655, so the two frames, each 150
  // wide, overlap by 15.
  EXPECT_EQ(row.backLabel()->frame(), rect_make(655, 0, 150, 30));
  EXPECT_EQ(row.backLabel()->text(), "");
  EXPECT_TRUE(row.progressView()->backProgressView()->isHidden());
  const std::shared_ptr<Label> back = row.backLabel();
  // Once made, the label is kept and given the new text, so the pointer taken above stays the
  // current one.
  row.setFrontProgressValue(0.4f, "96", 0.6f, "130");
  EXPECT_EQ(row.backLabel(), back);
  EXPECT_EQ(back->text(), "130");

  row.setFrontValueColor(Color::white(1, 1), Color::rgba(0, 1, 0, 1));
  EXPECT_FALSE(back->isHidden());
  EXPECT_EQ(back->textColor(), Color::rgba(0, 1, 0, 1));
  // A single colour is for a row with one value, so it hides the back label that the call with two
  // colours left showing.
  row.setValueColor(Color::white(0.5f, 1));
  EXPECT_TRUE(back->isHidden());
  EXPECT_EQ(row.frontLabel()->textColor(), Color::white(0.5f, 1));
}

TEST_F(ProgressWidgetsTest, TheRingKeepsItsProgressWithinZeroAndOne) {
  TDCircleProgressView ring(rect_make(0, 0, 40, 40));
  // The layer is made by the first setProgress; until then there is none to ask for.
  EXPECT_EQ(ring.timerLayer(), nullptr);
  const struct {
    float set;
    float kept;
  } rows[] = {{1.5f, 1}, {-0.2f, 0}, {0.25f, 0.25f}, {1, 1}, {0, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.set);
    // Angles start at the top, at minus a quarter turn. A set value of 0.25 ends the arc at 0, and
    // 1.5 is kept as 1 and ends it at three quarters of a turn, back at the top.
    ring.setProgress(row.set);
    EXPECT_EQ(ring.progress(), row.kept);
    // Drawn at once, the arc ends at the fraction of the turn from the top.
    EXPECT_FLOAT_EQ(ring.endAngle(), row.kept * kTwoPi - kTwoPi / 4);
  }
  ASSERT_TRUE(ring.timerLayer());
  EXPECT_EQ(ring.timerLayer()->frame(), ring.bounds());
}

TEST_F(ProgressWidgetsTest, AnAnimatedRingRunsItsArcFromTheLastFractionToTheNew) {
  auto ring = std::make_shared<TDCircleProgressView>(rect_make(0, 0, 40, 40));
  ring->setAnimated(true);
  ring->setProgress(0.2f);
  // The first change must have finished, so that the next one starts from a settled 0.2.
  loop.advance(1);
  ring->setProgress(0.6f);
  const ShapeView& layer = *ring->timerLayer();
  // The model holds the new fraction at once, while the shown value still starts from the old one.
  EXPECT_FLOAT_EQ(layer.strokeEnd(), 0.6f);
  // A duration of 0 gives the default quarter second, linear.
  EXPECT_NEAR(layer.presentationValue("strokeEnd", -1), 0.2f, 1e-5f);
  // Half of the quarter second has passed, so the arc is halfway: 0.2 + 0.4 / 2 = 0.4.
  loop.advance(0.125);
  EXPECT_NEAR(layer.presentationValue("strokeEnd", -1), 0.4f, 1e-4f);
  // Now 0.251 s have passed, just over the duration, and the finished animation is gone from the
  // layer.
  loop.advance(0.126);
  EXPECT_EQ(layer.animationForKey("strokeEnd"), nullptr);
  // The arc is the whole circle from the top; the stroke end shows the fraction.
  ASSERT_EQ(layer.path().elements().size(), 1u);
  const BezierPath::Element& arc = layer.path().elements()[0];
  EXPECT_FLOAT_EQ(arc.startAngle, -kTwoPi / 4);
  EXPECT_FLOAT_EQ(arc.endAngle, 3 * kTwoPi / 4);
  EXPECT_FLOAT_EQ(arc.radius, 18);  // (40 - the default line width of 4) / 2

  ring->setAnimationDuration(2);
  ring->setProgress(0.1f);
  loop.advance(1);
  // From 0.6 to 0.1 over 2 s, the value after 1 s is 0.6 - 0.5 / 2 = 0.35.
  EXPECT_NEAR(layer.presentationValue("strokeEnd", -1), 0.35f, 1e-4f);
}

}  // namespace

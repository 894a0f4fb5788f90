// The two spinning loaders: their spin, their fades and how they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "app/shell/td_image.h"
#include "app/toolkit/td_loader_view.h"
#include "app/toolkit/td_modal_loader_view.h"
#include "tests/support/ui_screen_test.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The wisp's angle as shown at the loop's present time, in radians; anticlockwise is negative.
float turn(const View& wisp) { return wisp.presentationValue("transform.rotation.z", 0); }

class LoaderViewsTest : public UiScreenTest {
 protected:
  // The parent the loaders are added to. A loader that has left is recognised by its superview
  // being null.
  std::shared_ptr<View> screen = std::make_shared<View>(rect_make(0, 0, 667, 375));
};

TEST_F(LoaderViewsTest, BothWispsTurnAnticlockwiseHalfATurnEveryHalfSecondForEver) {
  auto loader = std::make_shared<TDLoaderView>(rect_make(0, 0, 60, 60));
  auto modal = std::make_shared<TDModalLoaderView>(screen->bounds());
  modal->showWithCaption("Loading");
  for (const View* wisp : {loader->wisp().get(), modal->wisp().get()}) {
    EXPECT_FLOAT_EQ(turn(*wisp), 0);
  }
  // Half a turn is pi, so 1.25 s at one half turn per 0.5 s gives 2.5 half turns, or -2.5 pi. The
  // angle adds up over the turns and is not brought back into one circle.
  loop.advance(1.25);
  for (const View* wisp : {loader->wisp().get(), modal->wisp().get()}) {
    EXPECT_NEAR(turn(*wisp), -2.5f * kPi, 1e-4f);
  }
  // In all 61.25 s have passed: 61.25 / 0.5 = 122.5 half turns. The tolerance is wider because the
  // angle is now about -385 radians.
  loop.advance(60);
  for (const View* wisp : {loader->wisp().get(), modal->wisp().get()}) {
    EXPECT_NEAR(turn(*wisp), -122.5f * kPi, 1e-2f);
  }
}

TEST_F(LoaderViewsTest, ANewLoaderFadesInAndHideTakesItAway) {
  auto loader = std::make_shared<TDLoaderView>(rect_make(10, 10, 60, 60));
  screen->addSubview(loader);
  EXPECT_FLOAT_EQ(loader->presentation().alpha, 0);
  loop.advance(0.3);
  EXPECT_FLOAT_EQ(loader->presentation().alpha, 1);

  // The fade-out must still be running after 0.15 s, with the loader in its parent, and be over by
  // 0.31 s. The loader leaves at the end of the fade, not when hide is called.
  loader->hide();
  loop.advance(0.15);
  EXPECT_GT(loader->presentation().alpha, 0.1f);
  EXPECT_EQ(loader->superview(), screen.get());
  loop.advance(0.16);
  EXPECT_EQ(loader->superview(), nullptr);
  // The spin has no end of its own, so leaving must also remove it.
  EXPECT_EQ(loader->wisp()->animationForKey("rotationAnimation"), nullptr);
}

TEST_F(LoaderViewsTest, HideOfAnInvisibleLoaderLeavesItAlone) {
  auto loader = std::make_shared<TDLoaderView>(rect_make(10, 10, 60, 60));
  screen->addSubview(loader);
  // With its alpha at 0 there is nothing to fade, so hide neither removes the loader nor stops its
  // spin, even a full second later.
  loader->setAlpha(0);
  loader->hide();
  loop.advance(1);
  EXPECT_EQ(loader->superview(), screen.get());
  EXPECT_NE(loader->wisp()->animationForKey("rotationAnimation"), nullptr);
}

TEST_F(LoaderViewsTest, AShowDuringTheFadeOutKeepsTheLoader) {
  auto loader = std::make_shared<TDLoaderView>(rect_make(10, 10, 60, 60));
  auto modal = std::make_shared<TDModalLoaderView>(screen->bounds());
  screen->addSubview(loader);
  screen->addSubview(modal);
  modal->showWithCaption("Saving");
  loop.advance(0.3);
  loader->hide();
  modal->hide();
  // The second show comes 0.1 s into the fade-out, before the removal that ends it. It must call
  // that removal off: a second later both views are still in their parent, opaque and spinning.
  loop.advance(0.1);
  loader->show();
  modal->showWithCaption("Saving again");
  loop.advance(1);
  for (const auto& view : std::vector<std::shared_ptr<View>>{loader, modal}) {
    EXPECT_EQ(view->superview(), screen.get());
    EXPECT_FLOAT_EQ(view->presentation().alpha, 1);
  }
  EXPECT_NE(loader->wisp()->animationForKey("rotationAnimation"), nullptr);
  EXPECT_NE(modal->wisp()->animationForKey("rotationAnimation"), nullptr);
}

TEST_F(LoaderViewsTest, TheModalLoaderShowsItsCaptionInCapitalsOverADimVeil) {
  auto modal = std::make_shared<TDModalLoaderView>(screen->bounds());
  EXPECT_FLOAT_EQ(modal->alpha(), 0);
  EXPECT_EQ(modal->backgroundColor(), Color::white(0, 0.3f));
  modal->showWithCaption("Uploading your track");
  EXPECT_EQ(modal->captionLabel()->text(), "UPLOADING YOUR TRACK");
  // The panel in the middle, the wisp at its right, the caption left of the middle.
  EXPECT_EQ(modal->panel()->frame(), rect_make(333 - 197.5f, 187 - 62.5f, 395, 125));
  // The middle is (333, 187), the halves of 667 and 375 without their fractions. The wisp's centre
  // is 135 to the right of it and 15 above; the caption's is 15 to the left and 13 above.
  EXPECT_EQ(modal->wisp()->center(), (Point{468, 172}));
  EXPECT_EQ(modal->captionLabel()->center(), (Point{318, 174}));
  EXPECT_EQ(modal->wisp()->image(), TDImage::imageNamed("loader_wisp"));
  loop.advance(0.2);
  EXPECT_FLOAT_EQ(modal->presentation().alpha, 1);
}

TEST_F(LoaderViewsTest, ASecondShowRestartsTheSpinWithoutAJumpInOpacity) {
  auto modal = std::make_shared<TDModalLoaderView>(screen->bounds());
  modal->showWithCaption("Loading");
  loop.advance(0.1);
  const float shown = modal->presentation().alpha;
  // The sample has to fall in mid-fade: at full opacity the check for a jump below would prove
  // nothing.
  ASSERT_GT(shown, 0.2f);
  ASSERT_LT(shown, 0.8f);
  EXPECT_LT(turn(*modal->wisp()), -0.1f);

  modal->showWithCaption("Still loading");
  // The new fade goes on from the opacity on screen instead of from 0, while the angle does start
  // again from 0.
  EXPECT_NEAR(modal->presentation().alpha, shown, 1e-3f);
  EXPECT_FLOAT_EQ(turn(*modal->wisp()), 0);
  EXPECT_EQ(modal->captionLabel()->text(), "STILL LOADING");
  loop.advance(0.1);
  EXPECT_GT(modal->presentation().alpha, shown);
}

TEST_F(LoaderViewsTest, TheStyleChoosesTheWisp) {
  auto loader = std::make_shared<TDLoaderView>(rect_make(0, 0, 60, 60));
  const std::shared_ptr<UIImage> plain = TDImage::imageNamed("loader_wisp");
  const std::shared_ptr<UIImage> blue = UIImage::imageNamed("loader_wisp_blue");
  // Two null pictures would compare equal, so both must exist before the comparisons by pointer
  // below mean anything.
  ASSERT_TRUE(plain && blue);
  EXPECT_EQ(loader->style(), 2);
  EXPECT_EQ(loader->wisp()->image(), blue);
  const struct {
    int style;
    std::shared_ptr<UIImage> shown;
  } rows[] = {{1, plain}, {3, plain}, {2, blue}, {0, blue}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.style);
    loader->setStyle(row.style);
    EXPECT_EQ(loader->style(), row.style);
    EXPECT_EQ(loader->wisp()->image(), row.shown);
  }
}

}  // namespace

// The toolkit's small widgets: the blurred, zooming, results and icon buttons, the padded and arrow
// labels and the plus/minus select, driven by touches on the hand-driven clock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/toolkit/colored_arrow_label.h"
#include "app/toolkit/post_race_button.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_icon_button.h"
#include "app/toolkit/td_padded_label.h"
#include "app/toolkit/td_select.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/picture_ink.h"
#include "tests/support/scoped_device.h"
#include "tests/ui/subtree_raster.h"
#include "ui/label.h"

namespace {

// Red, green and blue as hex for colorWithHex(); a selected blurred button has this background
// whether it is pressed or not.
constexpr uint32_t kSelectedBlue = 0x01D8FF;

// Starts the sound system for each test and shuts it down afterwards, so the click tests can read
// how often an effect was started. Touches go through the window and animations move only when the
// loop is advanced.
class WidgetsTest : public RootControllerTest {
 protected:
  void SetUp() override {
    sound_init();
    sound_set_sfx_volume(1);
  }
  void TearDown() override { sound_destroy(); }
  // A running total, so the tests take a reading first and compare with that instead of counting
  // from zero.
  static uint32_t starts(SoundEffect effect) { return sound_bank.effect_starts[effect]; }
  // Reads the presentation, which is the scale on screen in the middle of an animation and not the
  // one it is heading for. Without rotation, the transform's a is the horizontal scale.
  float scaleOf(const View& view) const { return view.presentation().transform.a; }
};

TEST_F(WidgetsTest, ABlurredButtonWithoutHighQualityShowsABlackVeil) {
  // Has to be in place before the button builds its look, because this device turns highQuality
  // off and with it the blur.
  ScopedDevice device("iPhone4,1");
  ASSERT_FALSE(highQuality);
  auto button = std::make_shared<TDBlurredButton>(rect_make(0, 0, 200, 50));
  EXPECT_FALSE(button->inited());
  // The look is built late, on the first state change, and this call triggers it even though the
  // button was not highlighted before.
  button->setHighlighted(false);
  ASSERT_TRUE(button->inited());
  EXPECT_EQ(button->effectView(), nullptr) << "no blur";
  EXPECT_EQ(button->bgView()->frame(), button->bounds());
  EXPECT_EQ(button->bgView()->backgroundColor(), Color::rgba(0, 0, 0, 0.6f));
  EXPECT_EQ(button->tintColor(), Color::white(1, 1));
  button->setEnabled(false);
  EXPECT_EQ(button->bgView()->backgroundColor(), Color::rgba(0, 0, 0, 0.5f));
  button->setEnabled(true);
  // Enabling again leaves the background clear; the 0.6 veil comes back only with the deselection
  // at the end.
  EXPECT_EQ(button->bgView()->backgroundColor(), Color::clear());
  button->setSelected(true);
  EXPECT_EQ(button->bgView()->backgroundColor(), colorWithHex(kSelectedBlue));
  EXPECT_EQ(button->tintColor(), Color::white(0.1f, 1));
  button->setSelected(false);
  EXPECT_EQ(button->bgView()->backgroundColor(), Color::rgba(0, 0, 0, 0.6f));
}

// Follows one press from touch to release, then repeats it on a selected button, where the
// selected colour takes the place of both the white and the blur.
TEST_F(WidgetsTest, ABlurredButtonTurnsWhiteAndGrowsWhilePressedAndClicksOnce) {
  ScopedDevice device("iPhone8,1");
  ASSERT_TRUE(highQuality);
  auto button = std::make_shared<TDBlurredButton>(rect_make(100, 100, 200, 50));
  // Comes before the first setHighlighted(), which builds the look, so that the light layer is
  // among the two subviews counted below.
  button->setLight(true);
  button->setHighlighted(false);
  ASSERT_TRUE(button->effectView());
  EXPECT_FALSE(button->effectView()->isHidden());
  EXPECT_EQ(button->bgView()->backgroundColor(), Color::clear());
  EXPECT_EQ(button->bgView()->subviews().size(), 2u) << "the frosted backing and the light layer";
  EXPECT_EQ(button->titleFont(),
            UIFont::fontWithName("EtelkaText-Bold", 12 * TorvandaController::iphone_scale()));
  EXPECT_EQ(button->titleColorForState(kControlStateHighlighted), Color::white(0.1f, 1));
  EXPECT_EQ(button->titleColorForState(kControlStateDisabled), Color::white(1, 0.5f));
  window->addSubview(button);
  loop.advance(0.2);  // the first look's animation takes no touches

  const uint32_t before = starts(SOUND_UI_SMALL_BUTTON_UP);
  // The button covers 100 to 300 by 100 to 150, so all three points lie inside it and the moves
  // continue one press; they must not click again.
  window->touchBegan(1, {150, 120});
  window->touchMoved(1, {160, 122});
  window->touchMoved(1, {170, 124});
  EXPECT_EQ(starts(SOUND_UI_SMALL_BUTTON_UP), before + 1) << "once for the hold";
  EXPECT_TRUE(button->effectView()->isHidden());
  EXPECT_EQ(button->bgView()->backgroundColor(), Color::white(1, 1));
  EXPECT_EQ(button->tintColor(), Color::white(0.1f, 1));
  EXPECT_TRUE(button->layer().hasShadow());
  EXPECT_FLOAT_EQ(button->layer().shadowRadius, 5);
  loop.advance(0.15);
  // The growth is over within 0.15 seconds.
  EXPECT_FLOAT_EQ(scaleOf(*button), 1.03f);

  window->touchEnded(1, {170, 124});
  EXPECT_EQ(starts(SOUND_UI_SMALL_BUTTON_UP), before + 1) << "none for the release";
  EXPECT_FALSE(button->effectView()->isHidden());
  EXPECT_EQ(button->bgView()->backgroundColor(), Color::clear());
  EXPECT_FALSE(button->layer().hasShadow());
  loop.advance(0.15);
  EXPECT_FLOAT_EQ(scaleOf(*button), 1);

  // Pressed while selected: the selected blue.
  button->setSelected(true);
  EXPECT_TRUE(button->effectView()->isHidden());
  // Set directly and not by a touch, to see the highlight on top of the selection: the background
  // stays blue instead of turning white.
  button->setHighlighted(true);
  EXPECT_EQ(button->bgView()->backgroundColor(), colorWithHex(kSelectedBlue));
  button->setHighlighted(false);
  EXPECT_TRUE(button->effectView()->isHidden());
  EXPECT_EQ(button->bgView()->backgroundColor(), colorWithHex(kSelectedBlue));
}

// The zoom is relative to the initial scale: 0.6 * 1.07 = 0.642 while pressed, and back to 0.6,
// not to 1, on release.
TEST_F(WidgetsTest, AZoomingButtonGrowsWhilePressed) {
  auto button = std::make_shared<TDZoomingButton>(rect_make(0, 0, 300, 77));
  button->setInitialScale(0.6f);
  // The transform is set to match the initial scale, so the button starts at the size it later
  // returns to.
  button->setTransform(AffineTransform::scale(0.6f, 0.6f));
  window->addSubview(button);
  window->touchBegan(1, button->center());
  EXPECT_TRUE(button->isHighlighted());
  // Part of the way through, the scale has to lie strictly between both ends, which a jump
  // straight to 0.642 would fail.
  loop.advance(0.075);
  EXPECT_GT(scaleOf(*button), 0.6f);
  EXPECT_LT(scaleOf(*button), 0.642f);
  loop.advance(0.08);
  EXPECT_FLOAT_EQ(scaleOf(*button), 0.6f * 1.07f);
  window->touchEnded(1, button->center());
  loop.advance(0.16);
  EXPECT_FLOAT_EQ(scaleOf(*button), 0.6f);
}

TEST_F(WidgetsTest, TheResultsButtonAndTheIconButtonChangeTheirLookWhenPressed) {
  auto results = std::make_shared<PostRaceButton>(rect_make(0, 0, 100, 40));
  results->setHighlighted(true);
  EXPECT_EQ(results->backgroundColor(), Color::white(1, 1));
  EXPECT_EQ(results->tintColor(), Color::white(0.18f, 1));
  // This is the transform that was set, not the presentation, so the clock need not move first.
  EXPECT_EQ(results->transform(), AffineTransform::scale(1.1f, 1.1f));
  EXPECT_FALSE(results->isHighlighted()) << "its own look replaces the button's highlight";
  results->setHighlighted(false);
  EXPECT_EQ(results->backgroundColor(), Color::white(1, 0.7f));
  EXPECT_EQ(results->tintColor(), Color::white(0.05f, 1));
  EXPECT_EQ(results->transform(), AffineTransform::identity());

  auto icon = std::make_shared<TDIconButton>(rect_make(0, 0, 40, 40));
  window->addSubview(icon);
  const uint32_t before = starts(SOUND_UI_SMALL_BUTTON_DOWN);
  window->touchBegan(1, {20, 20});
  // A small move within the 40 by 40 button keeps the press going and must not start the sound a
  // second time.
  window->touchMoved(1, {22, 20});
  EXPECT_EQ(starts(SOUND_UI_SMALL_BUTTON_DOWN), before + 1);
  // The icon button's colours fade, so the presentation is read only once 0.21 seconds have
  // passed, when the fade is complete.
  loop.advance(0.21);
  EXPECT_EQ(icon->presentation().backgroundColor, Color::white(1, 1));
  EXPECT_EQ(icon->presentation().tintColor, Color::white(0.15f, 1));
  window->touchEnded(1, {22, 20});
  loop.advance(0.21);
  EXPECT_EQ(icon->presentation().backgroundColor, Color::clear());
  EXPECT_EQ(icon->presentation().tintColor, Color::white(0.8f, 1));
  EXPECT_EQ(starts(SOUND_UI_SMALL_BUTTON_DOWN), before + 1);
}

TEST_F(WidgetsTest, APaddedLabelKeepsItsTextOffItsEdges) {
  auto label = std::make_shared<TDPaddedLabel>(rect_make(0, 0, 120, 30));
  // The default padding is cut to a whole number: a scale of 1.5 would give 7.5 and so 7.
  const int five = static_cast<int>(5 * TorvandaController::iphone_scale());
  EXPECT_DOUBLE_EQ(label->leftPadding(), five);
  EXPECT_EQ(label->rightPadding(), five);
  label->setRightPadding(7.8);
  label->setLeftPadding(7.8);
  // The right padding is kept as a whole number, so 7.8 becomes 7, while the left one keeps its
  // fraction.
  EXPECT_EQ(label->rightPadding(), 7);
  EXPECT_DOUBLE_EQ(label->leftPadding(), 7.8);

  // Its text starts after the left padding and is cut before the right one.
  label->setLeftPadding(30);
  // With 30 on the left and 40 on the right, the text may only use 30 to 80 of the label's 120.
  label->setRightPadding(40);
  label->setFont(UIFont::fontWithName("EtelkaText-Bold", 20));
  label->setTextColor(Color::white(1, 1));
  // Ten wide letters at size 20 do not fit into those 50 points, so the text really has to be cut.
  label->setText("WWWWWWWWWW");
  std::shared_ptr<UIImage> image = subtree_raster(*label);
  ASSERT_TRUE(image);
  // Goes by alpha, since the label has no background of its own here and only its letters are
  // opaque.
  const Ink text = ink(*image, rect_make(0, 0, 120, 30), [](const UIImage::Pixel& p) { return p.a > 100; });
  EXPECT_GE(text.x0, 30);
  EXPECT_LE(text.x1, 80);
  // Makes sure that some text is left, as the two limits alone say nothing about how much was
  // drawn.
  EXPECT_GT(text.count, 50);
}

// Positions 1 and 2 draw a bubble with a tail; 0 and 3 draw none, yet they get the same frame,
// shadow and label.
TEST_F(WidgetsTest, AnArrowLabelDrawsItsBubbleByTheTailsPosition) {
  for (int position : {0, 1, 2, 3}) {
    SCOPED_TRACE(position);
    auto label = std::make_shared<Label>(rect_make(0, 0, 200, 30));
    ColoredArrowLabel bubble(label, position);
    // The label's height of 30 plus 22 for the tail.
    EXPECT_EQ(bubble.frame(), rect_make(0, 0, 200, 52));
    EXPECT_EQ(label->superview(), &bubble);
    EXPECT_FLOAT_EQ(bubble.layer().shadowRadius, 6);
    EXPECT_EQ(bubble.layer().shadowColor, Color::rgba(0, 0, 0, 0.5f));
    bubble.setColor(colorWithHex(0xFF0000));
    std::vector<Point> expected;
    if (position == 1) {
      // Runs round the outline from the top left corner. The tail is 50 wide at the label's lower
      // edge, from 75 to 125, and its tip is at the label's middle, x = 100.
      expected = {{0, 0}, {200, 0}, {200, 30}, {125, 30}, {100, 52}, {75, 30}, {0, 30}};
    } else if (position == 2) {
      // The same tail moved to the left: the tip is at x = 60 and its base runs from 35 to 85.
      expected = {{0, 0}, {200, 0}, {200, 30}, {85, 30}, {60, 52}, {35, 30}, {0, 30}};
    }
    EXPECT_EQ(bubble.points(), expected);
    EXPECT_EQ(bubble.drawsContent(), !expected.empty()) << "only the label for other positions";
    // Without an outline there is no expected[4] to read the tip from.
    if (expected.empty()) continue;
    // The fill reaches down the tail under its tip's column, and not beside it.
    const float tip = expected[4].x;
    ViewContentRaster raster = view_content_rasterise(bubble, bubble.presentation(), 1);
    ASSERT_TRUE(raster.surface);
    std::shared_ptr<UIImage> image = UIImage::imageWithSurface(raster.surface, 1);
    const auto red = [](const UIImage::Pixel& p) { return p.r > 200 && p.g < 60 && p.a > 200; };
    // The raster may begin away from the bubble's origin; a rectangle starting at -6 gives an
    // offset of 6, which puts a tip at 100 into column 106.
    const float ox = -raster.rect.minX(), oy = -raster.rect.minY();
    // At y = 48 the tail is still about 4.5 wide on each side of its tip, so this block, 2 to each
    // side, lies wholly inside it.
    EXPECT_GT(ink(*image, rect_make(ox + tip - 2, oy + 44, 4, 4), red).count, 4);
    // The tail reaches at most 25 from its tip, so 40 to the right and below the label there must
    // be no fill.
    EXPECT_EQ(ink(*image, rect_make(ox + tip + 40, oy + 40, 4, 8), red).count, 0);
  }
}

// Keeps the increments in the order they arrive, so a test can compare the whole sequence and not
// just its sum.
struct RecordingSelectDelegate : TDSelectDelegate {
  void selectDidChangeValue(TDSelect& /*select*/, int increment) override { increments.push_back(increment); }
  std::vector<int> increments;
};

TEST_F(WidgetsTest, ASelectSendsEveryTapWithoutLimits) {
  auto select = std::make_shared<TDSelect>(rect_make(20, 40, 300, 49));
  auto delegate = std::make_shared<RecordingSelectDelegate>();
  select->setDelegate(delegate);
  window->addSubview(select);
  EXPECT_EQ(select->minusButton()->frame(), rect_make(4, 3, 53, 42));
  // The plus button is placed from the right end: 300 - 55 = 245. The value's label below takes
  // what is left after 60 on each side, 180.
  EXPECT_EQ(select->plusButton()->frame(), rect_make(245, 3, 53, 42));
  EXPECT_EQ(select->countLabel()->frame(), rect_make(60, 0, 180, 49));
  EXPECT_EQ(select->countLabel()->font(),
            UIFont::fontWithName("EtelkaMedium", 12 * TorvandaController::iphone_scale()));
  EXPECT_EQ(select->countLabel()->textColor(), colorWithHex(0x2AD5FA));

  const uint32_t before = starts(SOUND_UI_SMALL_BUTTON_DOWN);
  std::vector<int> expected;
  // Twelve taps up and thirty down pass well below zero, so a lower limit at zero would show up as
  // missing entries.
  for (int i = 0; i < 12; ++i) {
    // In the select's own coordinates this is (270, 24), inside the plus button, which spans 245
    // to 298.
    tap({20 + 270, 40 + 24});  // plus
    expected.push_back(1);
  }
  for (int i = 0; i < 30; ++i) {
    tap({20 + 30, 40 + 24});  // minus
    expected.push_back(-1);
  }
  EXPECT_EQ(delegate->increments, expected);
  // One click for each of the 12 + 30 taps.
  EXPECT_EQ(starts(SOUND_UI_SMALL_BUTTON_DOWN), before + 42);
  // The taps only report increments; the text is set from outside, here to their sum, 12 - 30.
  select->updateText("-18");
  EXPECT_EQ(select->countLabel()->text(), "-18");
}

}  // namespace

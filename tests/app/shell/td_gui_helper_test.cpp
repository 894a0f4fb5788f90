// The UI helper's factories (buttons, images, segmented control, labels), label fitting, layer
// decorations, the frosted backdrop by device and the glowing highlight.
#include "app/shell/td_gui_helper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/toolkit/td_padded_label.h"
#include "common/sound/sound.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/scoped_device.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/segmented_control.h"
#include "ui/text_layout.h"
#include "ui/ui_image.h"

namespace {

// Whether the image shows the bundle picture of the name (PNG without an extension; the insets
// aside).
bool shows(const std::shared_ptr<UIImage>& image, const std::string& name) {
  // A name that already carries an extension, such as fake_blur_1.jpg, is looked up as it stands;
  // any other gets .png appended.
  std::shared_ptr<UIImage> picture =
      UIImage::imageNamed(name.find('.') == std::string::npos ? name + ".png" : name);
  // The surfaces are compared and not the UIImage objects, so two images cut from one picture with
  // different cap insets still match. A null image or a name without a picture gives false, so a
  // misspelt name in a test fails instead of matching null with null.
  return image && picture && image->surface() == picture->surface();
}

// Gives each test a running sound system, so that button clicks can be counted, and the shared
// helper. The window, the run loop, the controller and tap come from the base fixture.
class GuiHelperTest : public RootControllerTest {
 protected:
  void SetUp() override {
    sound_init();
    sound_set_sfx_volume(1);
  }
  // The helper outlives the test, so a highlight left on by one test would still be held when the
  // next one starts. It is cancelled here, before the sound goes down.
  void TearDown() override {
    helper.cancelHighlight();
    sound_destroy();
  }
  // A running count of starts of the button-down effect. Tests read it before and after an action
  // and compare the difference, never the bare value.
  uint32_t clicks() const { return sound_bank.effect_starts[SOUND_UI_SMALL_BUTTON_DOWN]; }
  // A finger down and up on the control, placed in the window.
  void press(const std::shared_ptr<Control>& control) {
    // The tap is given in window coordinates, so the control has to be in the window before its
    // centre is converted. Converting the centre of the bounds carries the control's scale
    // transform along, which keeps the point right for scaled buttons too.
    window->addSubview(control);
    const Point centre = control->convertPointToView(
        {control->bounds().size.width / 2, control->bounds().size.height / 2}, nullptr);
    tap(centre);
    // Taken out again so that it can't cover the next control pressed at the same place.
    control->removeFromSuperview();
  }

  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
};

TEST_F(GuiHelperTest, GlossyButtonsShowTheirStylesArtworkAtTheirScale) {
  // The width column is the width wanted on screen, and frameWidth is the bounds width before the
  // transform. Style 2 asks for 200 at scale 0.5, so the bounds are 200 / 0.5 = 400 wide and the
  // transform brings them back to 200. Style 9 is not one of the known styles and falls back to
  // the grey artwork.
  const struct {
    int style;
    float scale, width;
    float frameWidth, height;
    const char* normal;
    const char* highlighted;
    bool lightTitles;
  } rows[] = {
      // Width 0: 226 / scale on screen, so the frame is 226 / scale^2 wide.
      {0, 0.6f, 0, 226 / 0.36f, 77, "button_big_glossy_green_up", "button_big_glossy_green_down", false},
      {1, 1, 150, 150, 77, "button_big_glossy_blue_up", "button_big_glossy_blue_down", false},
      // Style 2 stays the same when pressed.
      {2, 0.5f, 200, 400, 77, "button_big_glossy_dark_grey_up", "button_big_glossy_dark_grey_up", true},
      {3, 0.7f, 260, 260 / 0.7f, 77, "button_big_glossy_grey_up", "button_big_glossy_grey_down", false},
      {4, 1, 0, 226, 77, "button_big_glossy_green_unlock_up", "button_big_glossy_green_unlock_up", false},
      {6, 0.5f, 200, 400, 77, "button_big_glossy_red_up", "button_big_glossy_red_down", true},
      {9, 1, 120, 120, 77, "button_big_glossy_grey_up", "button_big_glossy_grey_down", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.style);
    std::shared_ptr<TDZoomingButton> button = helper.buttonWithStyle(row.style, row.scale, row.width);
    EXPECT_FLOAT_EQ(button->bounds().size.width, row.frameWidth);
    EXPECT_FLOAT_EQ(button->bounds().size.height, row.height);
    // The frame is the bounds after the transform: for style 0 that is 627.8 * 0.6 = 376.7, which
    // equals 226 / 0.6.
    EXPECT_FLOAT_EQ(button->frame().size.width, row.frameWidth * row.scale);
    EXPECT_EQ(button->transform(), AffineTransform::scale(row.scale, row.scale));
    EXPECT_FLOAT_EQ(button->initialScale(), row.scale);
    EXPECT_EQ(button->titleFont(), UIFont::fontWithName("EtelkaText-Bold", 20));
    EXPECT_FLOAT_EQ(button->titleMinimumScaleFactor(), 0.7f);
    EXPECT_TRUE(shows(button->backgroundImageForState(kControlStateNormal), row.normal));
    EXPECT_TRUE(shows(button->backgroundImageForState(kControlStateHighlighted), row.highlighted));
    // The disabled picture is the same blue one for each style in the table, whatever its normal
    // colour.
    EXPECT_TRUE(
        shows(button->backgroundImageForState(kControlStateDisabled), "button_big_glossy_blue_disabled"));
    // The separate image getters must agree with what the factory puts on the button, so both are
    // held against the same row.
    EXPECT_TRUE(shows(helper.imageForGlossyButton(row.style), row.normal));
    EXPECT_TRUE(shows(helper.highlightedImageForGlossyButton(row.style), row.highlighted));
    EXPECT_TRUE(shows(helper.disabledImageForGlossyButton(row.style), "button_big_glossy_blue_disabled"));
    EXPECT_EQ(button->titleColorForState(kControlStateNormal),
              row.lightTitles ? Color::white(0.95f, 1) : Color::white(0.15f, 1));
    // Disabling lowers the alpha to 0.7 for both kinds of title, and light titles also darken from
    // 0.95 to 0.6.
    EXPECT_EQ(button->titleColorForState(kControlStateDisabled),
              row.lightTitles ? Color::white(0.6f, 0.7f) : Color::white(0.15f, 0.7f));
    // Light titles have their shadow one point above the text, dark titles one point below.
    EXPECT_EQ(button->titleShadowOffset(), (row.lightTitles ? Size{0, -1} : Size{0, 1}));
    // Style 4 starts its title at 70 instead of 15, since the left part of its picture is taken by
    // the lock.
    EXPECT_FLOAT_EQ(button->contentEdgeInsets().left, row.style == 4 ? 70 : 15);
  }
  // The unlock button's picture stretches with a wide left cap that keeps its lock.
  EXPECT_EQ(helper.buttonWithStyle(4, 1, 0)->backgroundImageForState(kControlStateNormal)->capInsets(),
            (EdgeInsets{38, 80, 39, 39}));
  // The ordinary caps add up to 38 + 39 = 77, the button's full height, so only the width is left
  // to stretch.
  EXPECT_EQ(helper.buttonWithStyle(0, 1, 0)->backgroundImageForState(kControlStateNormal)->capInsets(),
            (EdgeInsets{38, 38, 39, 39}));

  // Style 5: 40 high, no picture and no title colours of its own.
  std::shared_ptr<TDZoomingButton> plain = helper.buttonWithStyle(5, 0.6f, 0);
  // The width still follows the rule of the other styles: 226 / 0.36 = 627.8 in the bounds and
  // 627.8 * 0.6 = 376.7 on screen. The expected values are rounded to one decimal, hence the
  // tolerance.
  EXPECT_FLOAT_EQ(plain->bounds().size.height, 40);
  EXPECT_NEAR(plain->bounds().size.width, 627.8f, 0.05f);
  EXPECT_NEAR(plain->frame().size.width, 376.7f, 0.05f);
  EXPECT_EQ(plain->backgroundImageForState(kControlStateNormal), nullptr);
  EXPECT_EQ(plain->backgroundImageForState(kControlStateHighlighted), nullptr);
  EXPECT_EQ(helper.imageForGlossyButton(5), nullptr);
}

TEST_F(GuiHelperTest, TheOtherButtonFactoriesAndTheirClick) {
  // The options button's height and left inset are multiplied by this factor, so the expectations
  // below use it rather than fixed numbers.
  const float s = TorvandaController::iphone_scale();
  auto options = std::make_shared<Button>();
  // Unlike the factories, this call dresses a button the caller already owns. It has to run before
  // the table is built from the finished button.
  helper.makeOptionsButton(*options, "Controls", 10, 20, 300);
  // Only the sizes of the frames are compared in the loop, so the origins of the rows carry no
  // check. A width of 0 means the default on screen: green at 0.5 gives 226 / 0.5 = 452, while
  // grey at 0.5 with width 100 stays 100. The black button is made without a size, hence its empty
  // frame.
  const struct {
    const char* factory;
    std::shared_ptr<Button> button;
    Rect frame;  // on screen
    UIFont font;
    const char* normal;
    Color title;
  } rows[] = {
      {"green", helper.greenButtonWithScale(0.5f, 0), rect_make(0, 0, 452, 77 * 0.5f),
       UIFont::fontWithName("EtelkaText-Bold", 22), "button_big_glossy_green_up", Color::white(0.15f, 1)},
      {"grey", helper.greyButtonWithScale(0.5f, 100), rect_make(0, 0, 100, 77 * 0.5f),
       UIFont::fontWithName("EtelkaText-Bold", 22), "button_big_glossy_grey_up", Color::white(0.15f, 1)},
      {"grey at 1", helper.greyButton(), rect_make(0, 0, 226, 77),
       UIFont::fontWithName("EtelkaText-Bold", 22), "button_big_glossy_grey_up", Color::white(0.15f, 1)},
      {"inset", helper.insetButtonWithStyle(3, 0.5f, 100), rect_make(0, 0, 100, 87 * 0.5f),
       UIFont::fontWithName("EtelkaText-Bold", 25), "button_blue_inset_up", Color::white(1, 1)},
      {"black", helper.blackButtonWithBorder(), rect_make(0, 0, 0, 0),
       UIFont::fontWithName("EtelkaText-Bold", 15), "button_black45", Color::white(0.7f, 1)},
      {"white", helper.whiteOptionsButtonWidth(180), rect_make(0, 0, 180, 40),
       UIFont::fontWithName("EtelkaMedium", 11), "button_white", Color::white(0.2f, 1)},
      {"options", options, rect_make(10, 20, 300, 44 * s), UIFont::fontWithName("EtelkaMedium", 13),
       "button60", Color::white(0.9f, 1)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.factory);
    // Scaled about its centre: the frame of the untransformed size keeps its centre.
    const Rect frame = row.button->frame();
    // The green button has bounds 904 wide and shows 452 of them, so its frame runs from 226 to
    // 678 and its middle stays at 452. The options button is the one placed away from zero, at x
    // 10, which shifts its middle by 10.
    EXPECT_NEAR(frame.midX(), row.button->bounds().size.width / 2 + (row.button == options ? 10 : 0), 0.01f);
    EXPECT_NEAR(frame.size.width, row.frame.size.width, 0.01f);
    EXPECT_NEAR(frame.size.height, row.frame.size.height, 0.01f);
    EXPECT_EQ(row.button->titleFont(), row.font);
    EXPECT_TRUE(shows(row.button->backgroundImageForState(kControlStateNormal), row.normal));
    EXPECT_EQ(row.button->titleColorForState(kControlStateNormal), row.title);
    // Every one clicks when a finger comes down on it (the black one needs a frame to be touched).
    if (row.frame.size.width == 0) row.button->setFrame(rect_make(0, 0, 100, 40));
    // Read inside the loop because the count keeps growing from row to row.
    const uint32_t before = clicks();
    press(row.button);
    // Exactly one more: a button that sounded on the release as well as on the touch would add two
    // and fail here.
    EXPECT_EQ(clicks(), before + 1);
  }
  // The loop skips origins, so the position handed to makeOptionsButton is checked on its own.
  EXPECT_EQ(options->frame().origin, (Point{10, 20}));
  // The title was passed as "Controls"; the helper puts it in capitals.
  EXPECT_EQ(options->titleForState(kControlStateNormal), "CONTROLS");
  EXPECT_FLOAT_EQ(options->contentEdgeInsets().left, 40 * s);
  std::shared_ptr<TDZoomingButton> black = helper.blackButtonWithBorder();
  // The loop looks at the normal state only, so the black button's other two pictures are checked
  // here.
  EXPECT_TRUE(shows(black->backgroundImageForState(kControlStateSelected), "button_black45_selected"));
  EXPECT_TRUE(shows(black->backgroundImageForState(kControlStateDisabled), "button_black45_disabled"));
  // Style 0 shows the same inset artwork as style 3 in the table.
  EXPECT_TRUE(shows(helper.insetButtonWithStyle(0, 1, 80)->backgroundImageForState(kControlStateHighlighted),
                    "button_blue_inset_down"));

  // The rows above come from the other factories, so the click of buttonWithStyle itself is tested
  // separately.
  const uint32_t before = clicks();
  press(helper.buttonWithStyle(1, 1, 0));
  EXPECT_EQ(clicks(), before + 1);
}

TEST_F(GuiHelperTest, SmallImagesByNumber) {
  // Only 1 and 2 have an icon. The numbers on either side, 0 and 3, give null rather than the
  // nearest picture.
  EXPECT_TRUE(shows(helper.imageForIcon(2), "button_icon_gold"));
  EXPECT_TRUE(shows(helper.imageForIcon(1), "button_icon_silver"));
  EXPECT_EQ(helper.imageForIcon(0), nullptr);
  EXPECT_EQ(helper.imageForIcon(3), nullptr);
  // The second argument picks the picture: 0 is the raised one, and 1 or a larger value such as 4
  // the pressed one. The first argument makes no difference in these calls.
  EXPECT_TRUE(shows(helper.imageForInsetButton(5, 0), "button_blue_inset_up"));
  EXPECT_TRUE(shows(helper.imageForInsetButton(5, 1), "button_blue_inset_down"));
  EXPECT_TRUE(shows(helper.imageForInsetButton(0, 4), "button_blue_inset_down"));
  EXPECT_TRUE(shows(helper.imageForGlowingButton(1), "button_glowing_blue_up"));
  EXPECT_TRUE(shows(helper.imageForGlowingButton(0), "button_glowing_green_up"));
  // A number without a colour of its own falls back to grey, not to an end of the range.
  EXPECT_TRUE(shows(helper.imageForGlowingButton(7), "button_glowing_grey_up"));
}

TEST_F(GuiHelperTest, ASegmentedControlStartsAtItsFirstSegmentAndClicksOnAChange) {
  std::shared_ptr<SegmentedControl> control =
      helper.segmentedControlWithItems({"Day", "Dusk", "Night"}, rect_make(0, 0, 300, 40));
  EXPECT_EQ(control->selectedSegmentIndex(), 0);
  EXPECT_EQ(control->frame(), rect_make(0, 0, 300, 40));
  EXPECT_TRUE(shows(control->backgroundImageForState(kControlStateNormal), "segmented_control_normal"));
  EXPECT_TRUE(shows(control->backgroundImageForState(kControlStateSelected), "segmented_control_selected"));
  // A divider is looked up by an ordered pair of states. Only selected followed by normal has a
  // picture; the reversed pair below has none, so swapping the arguments would be noticed.
  EXPECT_TRUE(
      shows(control->dividerImage(kControlStateSelected, kControlStateNormal), "segmented_control_divider"));
  EXPECT_EQ(control->dividerImage(kControlStateNormal, kControlStateSelected), nullptr);
  EXPECT_EQ(control->titleFont(), UIFont::fontWithName("EtelkaText", 11));
  EXPECT_EQ(control->titleColorForState(kControlStateNormal), Color::white(1, 1));
  // A selected segment that is also being pressed is a combined state and needs its own title
  // colour. The dark title belongs to the selected look, against white for the normal one.
  EXPECT_EQ(control->titleColorForState(kControlStateSelected | kControlStateHighlighted),
            Color::white(0.2f, 1));

  window->addSubview(control);
  const uint32_t before = clicks();
  // Three segments share 300 points, 100 each, so x = 250 lands in the third one, index 2. The
  // control sits at the window's origin, which lets the tap use its own coordinates.
  tap({250, 20});
  EXPECT_EQ(control->selectedSegmentIndex(), 2);
  EXPECT_EQ(clicks(), before + 1);
  tap({250, 20});  // no change, no click
  EXPECT_EQ(clicks(), before + 1);
}

TEST_F(GuiHelperTest, LabelsInTheThreeFacesWithTheShadowPresets) {
  // Font numbers 1 to 3 pick a face, and others such as 7 and 0 fall back to the bold one. Shadow
  // numbers 1 to 3 are presets, while 0 and 9 leave the shadow clear.
  const struct {
    int font;
    int shadow;
    const char* face;
    Color shadowColor;
    Size offset;
  } rows[] = {
      {1, 1, "EtelkaText", Color::rgba(0, 0, 0, 0.5f), {0, -1}},
      {2, 2, "EtelkaMedium", Color::white(1, 0.5f), {0, 1}},
      {3, 3, "EtelkaText-Bold", Color::rgba(0, 0, 0, 0.5f), {0, 1}},
      {7, 0, "EtelkaText-Bold", Color::clear(), {0, -1}},
      {0, 9, "EtelkaText-Bold", Color::clear(), {0, -1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.font);
    std::shared_ptr<Label> label =
        helper.labelWithFrame(rect_make(1, 2, 100, 20), row.font, 14, colorWithHex(0x2AD5FA), row.shadow);
    EXPECT_EQ(label->frame(), rect_make(1, 2, 100, 20));
    EXPECT_EQ(label->font(), UIFont::fontWithName(row.face, 14));
    EXPECT_EQ(label->textColor(), colorWithHex(0x2AD5FA));
    EXPECT_EQ(label->backgroundColor(), Color::clear());
    EXPECT_EQ(label->shadowColor(), row.shadowColor);
    // A clear shadow can't be seen, so its offset is left open. The offsets in the last two rows
    // are therefore not compared.
    if (row.shadowColor.a > 0) {
      EXPECT_EQ(label->shadowOffset(), row.offset);
    }
  }
  // The faces are the bundle's, through its font map.
  EXPECT_EQ(ui_font_face("EtelkaText").weight, 400);
  // The three weights have to differ, or a face missing from the map could pass for another one.
  EXPECT_EQ(ui_font_face("EtelkaMedium").weight, 500);
  EXPECT_EQ(ui_font_face("EtelkaText-Bold").weight, 700);
  std::shared_ptr<TDPaddedLabel> padded =
      helper.paddedLabelWithFrame(rect_make(0, 0, 80, 20), 2, 12, Color::white(1, 1), 3);
  // The arguments run as for labelWithFrame: face 2, size 12, the colour, then shadow preset 3,
  // which is why the offset points one point down.
  EXPECT_EQ(padded->font(), UIFont::fontWithName("EtelkaMedium", 12));
  EXPECT_EQ(padded->shadowOffset(), (Size{0, 1}));
}

TEST_F(GuiHelperTest, LabelsFitTheirText) {
  // The padding counts once for each side. A text of 73.6 under a minimum of 100 gives 100 + 2 *
  // 10 = 120. Past the minimum the fraction is dropped before padding, 130.7 becoming 130 + 10 =
  // 140 and 100.5 becoming 100. Without a minimum the fraction stays: 73.6 + 20 = 93.6.
  const struct {
    float text;
    int padding, minimum;
    float width;
  } rows[] = {
      {73.6f, 10, 100, 120},   // the minimum, plus the padding
      {73.6f, 10, 0, 93.6f},   // no minimum: the text's own width
      {73.6f, 10, -4, 93.6f},  // a negative minimum counts as none
      {130.7f, 5, 100, 140},   // wider than the minimum: its whole points
      {100.5f, 0, 100, 100},
  };
  for (const auto& row : rows) {
    EXPECT_FLOAT_EQ(TDGUIHelper::fittedLabelWidth(row.text, row.padding, row.minimum), row.width)
        << row.text << " " << row.minimum;
  }

  // On a label: the text's measured width, origin and height kept, the text centred.
  auto label = helper.labelWithFrame(rect_make(5, 6, 300, 30), 3, 20, Color::white(1, 1), 0);
  label->setText("Welcome to the team");
  // Measured with the label's own font instead of written as a number, so the expectations follow
  // the font's real metrics.
  const float text = text_size(label->text(), label->font()).width;
  helper.updateLabelFrame(*label, 10, 0);
  EXPECT_EQ(label->frame(), rect_make(5, 6, text + 20, 30));
  EXPECT_EQ(label->textAlignment(), TextAlignment::Center);
  // The text is narrower than the minimum, so the width is 400 + 2 * 10 = 420.
  helper.updateLabelFrame(*label, 10, 400);
  EXPECT_FLOAT_EQ(label->frame().size.width, 420);
  // Wider than the maximum: exactly the maximum, without padding.
  label->setTextAlignment(TextAlignment::Left);
  // The alignment was set to left just before, to show that a text cut to the maximum is not
  // centred as a fitting one is.
  helper.updateLabelFrame(*label, 10, 0, 50);
  EXPECT_FLOAT_EQ(label->frame().size.width, 50);
  EXPECT_EQ(label->textAlignment(), TextAlignment::Left);
  // A maximum that isn't reached changes nothing: the width is again the text plus 10 on both
  // sides.
  helper.updateLabelFrame(*label, 10, 0, 1000);
  EXPECT_FLOAT_EQ(label->frame().size.width, text + 20);

  // Framed round the text, keeping the centre when asked.
  label->setFrame(rect_make(100, 100, 400, 40));
  // The frame before this was 100, 100, 400 by 40, whose centre is 300, 120. The label shrinks to
  // the text plus 4 on each side and the given height of 24 around that point.
  helper.frameLabel(*label, 4, 24, true);
  EXPECT_FLOAT_EQ(label->frame().size.width, text + 8);
  EXPECT_FLOAT_EQ(label->frame().size.height, 24);
  EXPECT_EQ(label->center(), (Point{300, 120}));
  // Without recentring the left edge stays where the previous call put it, though the label is now
  // 8 narrower. Had it been recentred, the edge would have moved 4 to the right.
  helper.frameLabel(*label, 0, 10, false);
  EXPECT_FLOAT_EQ(label->frame().minX(), 300 - (text + 8) / 2);

  // The label comes out invisible, with alpha 0, and its border has a width but a clear colour. A
  // caller has to raise the alpha before anything shows.
  helper.labelRect(*label, colorWithHex(0xFF0000));
  EXPECT_EQ(label->alpha(), 0);
  EXPECT_EQ(label->backgroundColor(), colorWithHex(0xFF0000));
  EXPECT_EQ(label->textAlignment(), TextAlignment::Center);
  EXPECT_FLOAT_EQ(label->layer().borderWidth, 3);
  EXPECT_EQ(label->layer().borderColor, Color::clear());
}

TEST_F(GuiHelperTest, LayerDecorations) {
  // One view goes through all the steps, so each call is also tested against what the earlier ones
  // left on the layer.
  View view(rect_make(0, 0, 80, 40));
  helper.addLeftRoudedCornersToView(view, 8);
  EXPECT_FLOAT_EQ(view.layer().cornerRadius, 8);
  // The left side is the two corners at the smallest x, top and bottom; the right side further
  // down uses the two at the largest x.
  EXPECT_EQ(view.layer().maskedCorners, kLayerMinXMinYCorner | kLayerMinXMaxYCorner);
  EXPECT_TRUE(view.clipsToBounds());
  helper.addRightRoudedCornersToView(view, 6);
  EXPECT_EQ(view.layer().maskedCorners, kLayerMaxXMinYCorner | kLayerMaxXMaxYCorner);
  // The mask still holds the right-hand pair from the call before, so rounding the whole view has
  // to widen it again and not just set the radius.
  helper.addRoudedCornersToView(view, 4);
  EXPECT_FLOAT_EQ(view.layer().cornerRadius, 4);
  EXPECT_EQ(view.layer().maskedCorners, unsigned{kLayerAllCorners});

  helper.addDropShadowToView(view);
  // Rounding turned clipping on. A shadow is drawn outside the bounds and would be cut away, so
  // adding one has to turn clipping off.
  EXPECT_FALSE(view.clipsToBounds());
  EXPECT_FLOAT_EQ(view.layer().shadowRadius, 10);
  EXPECT_EQ(view.layer().shadowColor, Color::rgba(0, 0, 0, 0.7f));
  EXPECT_EQ(view.layer().shadowOffset, (Size{0, 3}));
  EXPECT_TRUE(view.layer().hasShadow());
  // Radius and opacity default to 10 and 0.7. Giving them on a view that already has a shadow
  // replaces the old values.
  helper.addDropShadowToView(view, 5, 0.8f);
  EXPECT_FLOAT_EQ(view.layer().shadowRadius, 5);
  EXPECT_EQ(view.layer().shadowColor, Color::rgba(0, 0, 0, 0.8f));
  helper.removeDropShadowFromView(view);
  EXPECT_FALSE(view.layer().hasShadow());

  helper.addStrokeToView(view, 2, colorWithHex(0x00FF00));
  EXPECT_FLOAT_EQ(view.layer().borderWidth, 2);
  EXPECT_EQ(view.layer().borderColor, colorWithHex(0x00FF00));
  helper.removeStrokeFromView(view);
  EXPECT_FLOAT_EQ(view.layer().borderWidth, 0);

  // The first colour passed ends up last in the gradient. With the start at 0, 0 and the end at 0,
  // 1 it runs from top to bottom, so white is at the top and black at the bottom.
  helper.addGradientBackgroundToView(view, colorWithHex(0x000000), colorWithHex(0xFFFFFF));
  EXPECT_EQ(view.layer().gradient.colors,
            (std::vector<Color>{colorWithHex(0xFFFFFF), colorWithHex(0x000000)}));
  EXPECT_EQ(view.layer().gradient.startPoint, (Point{0, 0}));
  EXPECT_EQ(view.layer().gradient.endPoint, (Point{0, 1}));
}

TEST_F(GuiHelperTest, TheFrostedBackdropByDevice) {
  // The number before the comma doesn't settle the case: iPad4,1 is blurred with radius 50, while
  // iPad4,4 takes the pre-made picture. A pre-made plan has radius 0 because nothing is blurred.
  const struct {
    const char* model;
    bool premade;
    float radius;
  } rows[] = {
      {"iPad2,1", true, 0},                                 // early tablets
      {"iPad3,1", true, 0},                                 // the third generation
      {"iPad4,4", true, 0},                                 // a mini before the late tablets
      {"iPhone4,1", true, 0},                               // early phones
      {"iPhone8,1", false, 30},                             // phones
      {"iPad4,1", false, 50},                               // tablets
      {"iPad6,3", false, 50},   {"AppleTV5,3", false, 65},  // neither
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.model);
    // Declared inside the loop so that each model is in force for its own row only.
    ScopedDevice device(row.model);
    const DarkBlurPlan plan = TDGUIHelper::darkBlurPlan();
    EXPECT_EQ(plan.premade, row.premade);
    EXPECT_FLOAT_EQ(plan.radius, row.radius);
  }

  // The oldest devices show the pre-made picture under the tint.
  const Color tint = Color::white(0.2f, 0.45f);
  {
    ScopedDevice device("iPad3,1");
    View alert(rect_make(0, 0, 1024, 768));
    // This overload takes just the opacity. The tint it builds must equal white 0.2 at 0.45, as
    // the check on the second subview shows.
    helper.addDarkBlurToView(alert, controller->view().get(), 0.45f);
    // An assertion that stops the test, since the lines after it index both subviews.
    ASSERT_EQ(alert.subviews().size(), 2u);
    auto picture = std::dynamic_pointer_cast<ImageView>(alert.subviews()[0]);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(shows(picture->image(), "fake_blur_1.jpg"));
    EXPECT_EQ(picture->frame(), alert.frame());
    EXPECT_EQ(alert.subviews()[1]->backgroundColor(), tint);
    // The tint lies in a subview above the picture, so the alert's own background stays clear.
    EXPECT_EQ(alert.backgroundColor(), Color::clear());
  }
  // Without a picture of the backdrop (no renderer here, or none given): the tint on the view.
  for (View* backdrop : {controller->view().get(), static_cast<View*>(nullptr)}) {
    View alert(rect_make(0, 0, 667, 375));
    // This overload takes the whole tint colour. With no picture to lay under it, no subviews are
    // added and the colour goes straight onto the alert.
    helper.addDarkBlurToView(alert, backdrop, tint);
    EXPECT_TRUE(alert.subviews().empty());
    EXPECT_EQ(alert.backgroundColor(), tint);
  }
}

TEST_F(GuiHelperTest, OneViewGlowsAtATime) {
  // A button and a plain view are both used because a button also has a highlighted state to
  // switch on and off, whereas a plain view only gets the glow.
  auto button = std::make_shared<Button>(rect_make(0, 0, 40, 40));
  auto view = std::make_shared<View>(rect_make(0, 0, 40, 40));
  helper.highlightView(button, colorWithHex(0xAEFE01), 0.8);
  EXPECT_EQ(helper.highlightedView(), button);
  EXPECT_TRUE(button->isHighlighted());
  EXPECT_TRUE(button->layer().hasGlow());
  EXPECT_FLOAT_EQ(button->layer().glowIntensity, 0.8f);
  EXPECT_FLOAT_EQ(button->layer().glowColor.g, 0xFE / 255.0f);
  // The pulse is registered under this key, and the same key is used below to see that it has been
  // taken off.
  EXPECT_NE(button->animationForKey("tutorialHighlight"), nullptr);

  // Highlighting a second view must first undo everything on the first: the button's state, its
  // glow and its animation.
  helper.highlightView(view, colorWithHex(0xFFFFFF), 1);
  EXPECT_EQ(helper.highlightedView(), view);
  EXPECT_FALSE(button->isHighlighted());
  EXPECT_FALSE(button->layer().hasGlow());
  EXPECT_EQ(button->animationForKey("tutorialHighlight"), nullptr);

  // Cancelling another view's highlight leaves this one glowing.
  helper.cancelHighlightWithView(*button);
  EXPECT_TRUE(view->layer().hasGlow());
  helper.cancelHighlightWithView(*view);
  EXPECT_EQ(helper.highlightedView(), nullptr);
  EXPECT_FALSE(view->layer().hasGlow());
}

TEST_F(GuiHelperTest, AViewThatDiesIsForgotten) {
  auto view = std::make_shared<View>(rect_make(0, 0, 40, 40));
  helper.highlightView(view, colorWithHex(0xAEFE01), 0.8);
  // This was the only owner, so the view is destroyed here. The helper must not keep it alive, and
  // asking for the highlighted view has to give null.
  view.reset();
  EXPECT_EQ(helper.highlightedView(), nullptr);
  // Cancelling after the view is gone must be harmless, as there is no layer left to clean.
  helper.cancelHighlight();
}

TEST_F(GuiHelperTest, AFloatingViewRisesFadesAndLeaves) {
  auto origin = std::make_shared<View>(rect_make(0, 0, 200, 100));
  auto spend = std::make_shared<Label>(rect_make(0, 0, 60, 20));
  helper.addFloatingView(spend, *origin, {100, 30}, {100, 55}, 0.7f);
  EXPECT_EQ(spend->superview(), origin.get());
  // Half of the 0.7 seconds.
  loop.advance(0.35);
  // The values as animated at this moment, not those the view will end with. They are only
  // required to lie strictly between start and end, which leaves the easing curve free.
  const ViewPresentation halfway = spend->presentation();
  EXPECT_GT(halfway.center.y, 30);
  EXPECT_LT(halfway.center.y, 55);
  EXPECT_GT(halfway.alpha, 0);
  EXPECT_LT(halfway.alpha, 1);
  // 0.35 + 0.4 = 0.75 seconds, just past the end, by which time the floating view must have
  // removed itself from its parent.
  loop.advance(0.4);
  EXPECT_EQ(spend->superview(), nullptr);
}

}  // namespace

/*
 * Builds and styles buttons, labels, segmented controls and view effects out of named pictures,
 * fonts and layer properties. The scaled buttons come from one template that sets frame,
 * transform, font and click sound, after which each maker adds its pictures and title colours. The
 * label functions measure the text in the label's current font, so a label has to be styled before
 * it is fitted. Most view effects write layer properties and ask for a redraw, and a later call
 * replaces what an earlier one wrote. Between calls only the highlighted view is remembered,
 * through a weak reference.
 */
#include "app/shell/td_gui_helper.h"

#include <algorithm>
#include <cmath>

#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_padded_label.h"
#include "app/toolkit/td_ui_sounds.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/utils/device.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/layer_animation.h"
#include "ui/segmented_control.h"
#include "ui/text_layout.h"
#include "ui/view_snapshot.h"

namespace {

constexpr float kDefaultButtonWidth = 226;
constexpr float kPlainButtonHeight = 40;
constexpr float kGlossyButtonHeight = 77;
constexpr float kInsetButtonHeight = 87;
constexpr float kWhiteButtonHeight = 40;
constexpr float kTitleSideInset = 15;
constexpr float kUnlockLeftInset = 70;
// The style without background pictures: the image getters return null for it, and buttonWithStyle
// stops before the title colours.
constexpr int kPlainStyle = 5;
constexpr int kUnlockStyle = 4;
// The unlock button's picture is not in the insets table: its left cap holds the lock.
constexpr EdgeInsets kUnlockCaps{38, 80, 39, 39};
// Shared by every glossy style that has pictures, whatever its normal colour.
constexpr const char* kDisabledGlossy = "button_big_glossy_blue_disabled";

constexpr float kGlowRadius = 13;
constexpr double kGlowPulseSeconds = 0.6;
constexpr const char* kGlowKey = "tutorialHighlight";

constexpr float kDefaultShadowRadius = 10;
constexpr float kDefaultShadowAlpha = 0.7f;
constexpr float kSmoothBorderWidth = 3;
constexpr float kDarkBlurGrey = 0.2f;

// The names point to string literals, so they stay valid for the whole run and need no owner.
struct GlossyStyle {
  const char* normal;
  const char* highlighted;
  bool lightTitles;
};

// Numbers without a case, such as 3, get the grey pictures. The plain style would too, which is
// why the image getters test for it before coming here. Styles 2 and 4 name one picture for both
// states, so their background does not change on a press.
GlossyStyle glossy_style(int style) {
  switch (style) {
    case 0:
      return {"button_big_glossy_green_up", "button_big_glossy_green_down", false};
    case 1:
      return {"button_big_glossy_blue_up", "button_big_glossy_blue_down", false};
    case 2:
      return {"button_big_glossy_dark_grey_up", "button_big_glossy_dark_grey_up", true};
    case kUnlockStyle:
      return {"button_big_glossy_green_unlock_up", "button_big_glossy_green_unlock_up", false};
    case 6:
      return {"button_big_glossy_red_up", "button_big_glossy_red_down", true};
    default:
      return {"button_big_glossy_grey_up", "button_big_glossy_grey_down", false};
  }
}

// Only the unlock picture gets its stretch caps here; the others are returned as TDImage gives
// them. A picture that was not found comes back as null for set_background to skip.
std::shared_ptr<UIImage> glossy_image(int style, const char* name) {
  std::shared_ptr<UIImage> image = TDImage::imageNamed(name);
  if (image && style == kUnlockStyle) return image->resizableImageWithCapInsets(kUnlockCaps);
  return image;
}

// A missing picture leaves the background of that state as it was, so callers need not check what
// they loaded.
void set_background(Button& button, std::shared_ptr<UIImage> image, ControlState state) {
  if (image) button.setBackgroundImage(std::move(image), state);
}

void play_click_on_touch_down(Control& control) {
  control.addTarget(
      {}, [](Control&) { TDUiSounds::smallButtonDown(); }, kControlEventTouchDown);
}

// What every glossy and inset button shares: frame, scale, title font and the click.
template <typename ButtonType>
std::shared_ptr<ButtonType> scaled_button(float width, float height, float scale, float titleSize,
                                          float minimumScale) {
  // The width is divided by the scale so that the transform brings it back: 226 at scale 0.5 makes
  // a frame 452 wide, drawn 226 wide. The height is not divided, so 77 is drawn 38.5 high. The
  // scale must not be zero.
  auto button = std::make_shared<ButtonType>(rect_make(0, 0, width / scale, height));
  button->setTransform(AffineTransform::scale(scale, scale));
  button->setTitleFont(UIFont::fontWithName("EtelkaText-Bold", titleSize));
  button->setTitleMinimumScaleFactor(minimumScale);
  play_click_on_touch_down(*button);
  return button;
}

// The on-screen width of a glossy button: as asked, or 226 / scale for 0.
float glossy_width(float width, float scale) { return width == 0 ? kDefaultButtonWidth / scale : width; }

// Sets the normal state only; callers that want different disabled titles add those colours
// themselves. The light shadow one point below dark text gives an engraved look.
void set_dark_titles(Button& button) {
  button.setTitleColor(Color::white(0.15f, 1), kControlStateNormal);
  button.setTitleShadowColor(Color::white(1, 0.8f), kControlStateNormal);
  button.setTitleShadowOffset({0, 1});
}

// Disabled titles are made fainter mainly through alpha. The shadow offset takes no state, so one
// direction has to serve normal and disabled alike: up for light titles, down for dark ones.
void set_glossy_titles(Button& button, bool light) {
  if (light) {
    button.setTitleColor(Color::white(0.95f, 1), kControlStateNormal);
    button.setTitleShadowColor(Color::rgba(0, 0, 0, 0.5f), kControlStateNormal);
    button.setTitleColor(Color::white(0.6f, 0.7f), kControlStateDisabled);
    button.setTitleShadowColor(Color::rgba(0, 0, 0, 0.3f), kControlStateDisabled);
    button.setTitleShadowOffset({0, -1});
  } else {
    set_dark_titles(button);
    button.setTitleColor(Color::white(0.15f, 0.7f), kControlStateDisabled);
    button.setTitleShadowColor(Color::white(1, 0.3f), kControlStateDisabled);
  }
}

// Any number other than 1 and 2 gives the bold face, 0 included.
const char* label_face(int font) {
  switch (font) {
    case 1:
      return "EtelkaText";
    case 2:
      return "EtelkaMedium";
    default:
      return "EtelkaText-Bold";
  }
}

float text_width(const Label& label) { return text_size(label.text(), label.font()).width; }

// Origin and height are kept, so the label grows or shrinks at its right edge.
void set_width(Label& label, float width) {
  Rect frame = label.frame();
  frame.size.width = width;
  label.setFrame(frame);
}

// Clipping is what cuts the content and subviews to the rounded shape. addDropShadowToView turns
// it off again, so of the two calls the later one decides. The corner mask is assigned, not added
// to: rounding the left side and then the right leaves only the right side rounded.
void rounded_corners(View& view, float radius, unsigned corners) {
  view.layer().cornerRadius = radius;
  view.layer().maskedCorners = corners;
  view.setClipsToBounds(true);
  view.setNeedsDisplay();
}

// A plain view of the frame in the colour, touches passing through.
std::shared_ptr<View> tint_view(const Rect& frame, const Color& tint) {
  auto view = std::make_shared<View>(frame);
  view->setBackgroundColor(tint);
  view->setUserInteractionEnabled(false);
  return view;
}

}  // namespace

// Made on the first call and kept until the program ends. Callers that share it also share its
// single highlight, so highlighting one view ends the glow of another.
TDGUIHelper& TDGUIHelper::sharedInstance() {
  static TDGUIHelper helper;
  return helper;
}

std::shared_ptr<TDZoomingButton> TDGUIHelper::buttonWithStyle(int style, float scale, float width) {
  const float height = style == kPlainStyle ? kPlainButtonHeight : kGlossyButtonHeight;
  auto button = scaled_button<TDZoomingButton>(glossy_width(width, scale), height, scale, 20, 0.7f);
  // The zooming button is told the same scale that its transform already has, so the two values
  // have to be changed together.
  button->setInitialScale(scale);
  button->setContentEdgeInsets({0, kTitleSideInset, 0, kTitleSideInset});
  // A plain button leaves here with its font, insets and click sound, but without pictures or
  // title colours from this function.
  if (style == kPlainStyle) return button;
  set_background(*button, imageForGlossyButton(style), kControlStateNormal);
  set_background(*button, highlightedImageForGlossyButton(style), kControlStateHighlighted);
  set_background(*button, disabledImageForGlossyButton(style), kControlStateDisabled);
  set_glossy_titles(*button, glossy_style(style).lightTitles);
  // Replaces the inset set above: the title starts 70 in from the left instead of 15, to make room
  // for the lock.
  if (style == kUnlockStyle) button->setContentEdgeInsets({0, kUnlockLeftInset, 0, kTitleSideInset});
  return button;
}

std::shared_ptr<UIImage> TDGUIHelper::imageForGlossyButton(int style) {
  if (style == kPlainStyle) return nullptr;
  return glossy_image(style, glossy_style(style).normal);
}

std::shared_ptr<UIImage> TDGUIHelper::highlightedImageForGlossyButton(int style) {
  if (style == kPlainStyle) return nullptr;
  return glossy_image(style, glossy_style(style).highlighted);
}

// The style matters only for telling plain from glossy. The unlock style gets this picture too,
// without kUnlockCaps.
std::shared_ptr<UIImage> TDGUIHelper::disabledImageForGlossyButton(int style) {
  if (style == kPlainStyle) return nullptr;
  return TDImage::imageNamed(kDisabledGlossy);
}

// Has only a normal picture and normal title colours, and unlike the grey button sets no side
// insets.
std::shared_ptr<Button> TDGUIHelper::greenButtonWithScale(float scale, float width) {
  auto button = scaled_button<Button>(glossy_width(width, scale), kGlossyButtonHeight, scale, 22, 0.8f);
  set_background(*button, TDImage::imageNamed("button_big_glossy_green_up"), kControlStateNormal);
  set_dark_titles(*button);
  return button;
}

std::shared_ptr<Button> TDGUIHelper::greyButtonWithScale(float scale, float width) {
  auto button = scaled_button<Button>(glossy_width(width, scale), kGlossyButtonHeight, scale, 22, 0.7f);
  button->setContentEdgeInsets({0, kTitleSideInset, 0, kTitleSideInset});
  set_background(*button, TDImage::imageNamed("button_big_glossy_grey_up"), kControlStateNormal);
  set_dark_titles(*button);
  return button;
}

std::shared_ptr<Button> TDGUIHelper::greyButton() { return greyButtonWithScale(1, 0); }

// The width is used as given: 0 is not replaced by the default width as it is for glossy buttons,
// so callers have to pass a real one. The style is ignored.
std::shared_ptr<Button> TDGUIHelper::insetButtonWithStyle(int /*style*/, float scale, float width) {
  auto button = scaled_button<Button>(width, kInsetButtonHeight, scale, 25, 0.7f);
  button->setContentEdgeInsets({0, kTitleSideInset, 0, kTitleSideInset});
  set_background(*button, imageForInsetButton(0, 0), kControlStateNormal);
  set_background(*button, imageForInsetButton(0, 1), kControlStateHighlighted);
  button->setTitleColor(Color::white(1, 1), kControlStateNormal);
  button->setTitleShadowColor(Color::rgba(0, 0, 0, 0.3f), kControlStateNormal);
  button->setTitleShadowOffset({0, -1});
  return button;
}

// Made without a frame or a scale, so the caller has to size it. Selection swaps both picture and
// title colour, from light grey (0.7) to dark (0.2).
std::shared_ptr<TDZoomingButton> TDGUIHelper::blackButtonWithBorder() {
  auto button = std::make_shared<TDZoomingButton>();
  set_background(*button, TDImage::imageNamed("button_black45"), kControlStateNormal);
  set_background(*button, TDImage::imageNamed("button_black45_disabled"), kControlStateDisabled);
  set_background(*button, TDImage::imageNamed("button_black45_selected"), kControlStateSelected);
  button->setTitleFont(UIFont::fontWithName("EtelkaText-Bold", 15));
  button->setTitleColor(Color::white(0.7f, 1), kControlStateNormal);
  button->setTitleColor(Color::white(0.7f, 0.7f), kControlStateDisabled);
  button->setTitleColor(Color::white(0.2f, 1), kControlStateSelected);
  play_click_on_touch_down(*button);
  return button;
}

std::shared_ptr<TDZoomingButton> TDGUIHelper::whiteOptionsButtonWidth(float width) {
  auto button = std::make_shared<TDZoomingButton>(rect_make(0, 0, width, kWhiteButtonHeight));
  set_background(*button, TDImage::imageNamed("button_white"), kControlStateNormal);
  button->setTitleFont(UIFont::fontWithName("EtelkaMedium", 11));
  button->setTitleColor(Color::white(0.2f, 1), kControlStateNormal);
  button->setTitleShadowColor(Color::white(1, 0.7f), kControlStateNormal);
  button->setTitleShadowOffset({0, 1});
  play_click_on_touch_down(*button);
  return button;
}

// Styles a button that the caller already has. The height and side insets follow iphone_scale, so
// at 2 the button is 88 high with insets of 80, while x, y, width and the font size are taken
// without that factor.
void TDGUIHelper::makeOptionsButton(Button& button, const std::string& text, float x, float y, float width) {
  const float s = TorvandaController::iphone_scale();
  button.setFrame(rect_make(x, y, width, 44 * s));
  button.setTitleFont(UIFont::fontWithName("EtelkaMedium", 13));
  set_background(button, TDImage::imageNamed("button60"), kControlStateNormal);
  button.setTitle(text_uppercase(text), kControlStateNormal);
  button.setContentEdgeInsets({0, 40 * s, 0, 40 * s});
  button.setTitleColor(Color::white(0.9f, 1), kControlStateNormal);
  button.setTitleShadowColor(Color::rgba(0, 0, 0, 0.5f), kControlStateNormal);
  button.setTitleShadowOffset({0, -1});
  play_click_on_touch_down(button);
}

// Icons other than 1 and 2 have no picture, so callers must be ready for null.
std::shared_ptr<UIImage> TDGUIHelper::imageForIcon(int icon) {
  if (icon == 2) return TDImage::imageNamed("button_icon_gold");
  if (icon == 1) return TDImage::imageNamed("button_icon_silver");
  return nullptr;
}

// State 0 is the raised picture; any other value gives the pressed one.
std::shared_ptr<UIImage> TDGUIHelper::imageForInsetButton(int /*style*/, int state) {
  return TDImage::imageNamed(state == 0 ? "button_blue_inset_up" : "button_blue_inset_down");
}

// Unlike the glossy styles, any number other than 0 and 1 falls back to grey here.
std::shared_ptr<UIImage> TDGUIHelper::imageForGlowingButton(int style) {
  if (style == 1) return TDImage::imageNamed("button_glowing_blue_up");
  if (style == 0) return TDImage::imageNamed("button_glowing_green_up");
  return TDImage::imageNamed("button_glowing_grey_up");
}

std::shared_ptr<SegmentedControl> TDGUIHelper::segmentedControlWithItems(
    const std::vector<std::string>& items, const Rect& frame) {
  auto control = std::make_shared<SegmentedControl>(items, frame);
  // Done before the click target is attached, so choosing the first segment during setup cannot
  // make a sound.
  control->setSelectedSegmentIndex(0);
  control->addTarget(
      {}, [](Control&) { TDUiSounds::smallButtonDown(); }, kControlEventValueChanged);
  // Each picture is set only if it was found; without it the control keeps its own look for that
  // part.
  if (auto normal = TDImage::imageNamed("segmented_control_normal"))
    control->setBackgroundImage(normal, kControlStateNormal);
  if (auto selected = TDImage::imageNamed("segmented_control_selected"))
    control->setBackgroundImage(selected, kControlStateSelected);
  if (auto divider = TDImage::imageNamed("segmented_control_divider"))
    control->setDividerImage(divider, kControlStateSelected, kControlStateNormal);
  control->setTitleFont(UIFont::fontWithName("EtelkaText", 11));
  control->setTitleColor(Color::white(1, 1), kControlStateNormal);
  control->setTitleColor(Color::white(0.2f, 1), kControlStateSelected | kControlStateHighlighted);
  return control;
}

// Shadow 1 is dark and above the text, 2 light and below, 3 dark and below. Any other value clears
// the shadow colour, so a label can be restyled without keeping an old shadow. The background is
// cleared as well, so a background colour has to be set after this call.
void TDGUIHelper::styleLabel(Label& label, int font, int size, const Color& color, int shadow) {
  label.setBackgroundColor(Color::clear());
  label.setTextColor(color);
  label.setFont(UIFont::fontWithName(label_face(font), static_cast<float>(size)));
  switch (shadow) {
    case 1:
      label.setShadowColor(Color::rgba(0, 0, 0, 0.5f));
      label.setShadowOffset({0, -1});
      break;
    case 2:
      label.setShadowColor(Color::white(1, 0.5f));
      label.setShadowOffset({0, 1});
      break;
    case 3:
      label.setShadowColor(Color::rgba(0, 0, 0, 0.5f));
      label.setShadowOffset({0, 1});
      break;
    default:
      label.setShadowColor(Color::clear());
      break;
  }
}

std::shared_ptr<Label> TDGUIHelper::labelWithFrame(const Rect& frame, int font, int size, const Color& color,
                                                   int shadow) {
  auto label = std::make_shared<Label>(frame);
  styleLabel(*label, font, size, color, shadow);
  return label;
}

std::shared_ptr<TDPaddedLabel> TDGUIHelper::paddedLabelWithFrame(const Rect& frame, int font, int size,
                                                                 const Color& color, int shadow) {
  auto label = std::make_shared<TDPaddedLabel>(frame);
  styleLabel(*label, font, size, color, shadow);
  return label;
}

// With a minimum, the text width is cut to a whole number first: text 50.7 wide with padding 8
// gives 66 for a minimum of 40, and 76 for a minimum of 60. With a minimum of 0 or less the
// fraction stays, giving 66.7.
float TDGUIHelper::fittedLabelWidth(float textWidth, int padding, int minWidth) {
  const float content =
      minWidth <= 0 ? textWidth : std::max(std::trunc(textWidth), static_cast<float>(minWidth));
  return content + 2.0f * static_cast<float>(padding);
}

void TDGUIHelper::updateLabelFrame(Label& label, int padding, int minWidth) {
  set_width(label, fittedLabelWidth(text_width(label), padding, minWidth));
  // The padding exists only as extra width, so centring the text is what splits it evenly between
  // the two sides.
  label.setTextAlignment(TextAlignment::Center);
}

void TDGUIHelper::updateLabelFrame(Label& label, int padding, int minWidth, int maxWidth) {
  // Text wider than the limit gets exactly maxWidth, without padding, and the label keeps the
  // alignment it had.
  if (text_width(label) > static_cast<float>(maxWidth)) {
    set_width(label, static_cast<float>(maxWidth));
    return;
  }
  updateLabelFrame(label, padding, minWidth);
}

void TDGUIHelper::frameLabel(Label& label, int padding, int height, bool centered) {
  // Read before the frame changes, since resizing from a fixed origin moves the centre. A label at
  // x 10 and 100 wide has its centre at 60; shrunk to 60 wide it would stay at x 10, and putting
  // the centre back moves it to x 30.
  const Point centre = label.center();
  Rect frame = label.frame();
  frame.size = {text_width(label) + 2.0f * static_cast<float>(padding), static_cast<float>(height)};
  label.setFrame(frame);
  if (centered) label.setCenter(centre);
}

void TDGUIHelper::labelRect(Label& label, const Color& bgColor) {
  // The label starts out invisible, so the caller has to raise its alpha to show it.
  label.setAlpha(0);
  label.setTextAlignment(TextAlignment::Center);
  label.setBackgroundColor(bgColor);
  smoothBorders(label);
}

void TDGUIHelper::addRoudedCornersToView(View& view, float radius) {
  rounded_corners(view, radius, kLayerAllCorners);
}

// The smallest x is the left edge, so this rounds the top left and bottom left corners.
void TDGUIHelper::addLeftRoudedCornersToView(View& view, float radius) {
  rounded_corners(view, radius, kLayerMinXMinYCorner | kLayerMinXMaxYCorner);
}

void TDGUIHelper::addRightRoudedCornersToView(View& view, float radius) {
  rounded_corners(view, radius, kLayerMaxXMinYCorner | kLayerMaxXMaxYCorner);
}

void TDGUIHelper::addDropShadowToView(View& view) {
  addDropShadowToView(view, kDefaultShadowRadius, kDefaultShadowAlpha);
}

// The strength is carried by the colour's alpha, so the layer's opacity stays at 1 and does not
// weaken it a second time. Clipping has to be off because the shadow lies outside the view's
// bounds.
void TDGUIHelper::addDropShadowToView(View& view, float blurRadius, float blurAlpha) {
  ViewLayer& layer = view.layer();
  layer.shadowColor = Color::rgba(0, 0, 0, blurAlpha);
  layer.shadowRadius = blurRadius;
  layer.shadowOffset = {0, 3};
  layer.shadowOpacity = 1;
  view.setClipsToBounds(false);
  view.setNeedsDisplay();
}

// Only radius and opacity are reset. The shadow's colour and offset stay, and clipping is not
// turned back on, so a view that needs it must ask for it again.
void TDGUIHelper::removeDropShadowFromView(View& view) {
  view.layer().shadowRadius = 0;
  view.layer().shadowOpacity = 0;
  view.setNeedsDisplay();
}

void TDGUIHelper::addStrokeToView(View& view, float strokeWidth, const Color& strokeColor) {
  view.layer().borderColor = strokeColor;
  view.layer().borderWidth = strokeWidth;
  view.setNeedsDisplay();
}

// A width of 0 is what removes the stroke; the clear colour only replaces the old one.
void TDGUIHelper::removeStrokeFromView(View& view) { addStrokeToView(view, 0, Color::clear()); }

// Uses the same border fields as a stroke, so it replaces one set earlier, and a stroke added
// later replaces this.
void TDGUIHelper::smoothBorders(View& view) { addStrokeToView(view, kSmoothBorderWidth, Color::clear()); }

// The parameters come bottom first, but the colours are stored top first because the gradient runs
// from y 0 down to y 1. Old locations are cleared so that they are not applied to the new pair.
void TDGUIHelper::addGradientBackgroundToView(View& view, const Color& bottomColor, const Color& topColor) {
  LayerGradient& gradient = view.layer().gradient;
  gradient.colors = {topColor, bottomColor};
  gradient.locations.clear();
  gradient.startPoint = {0, 0};
  gradient.endPoint = {0, 1};
  view.setNeedsDisplay();
}

// The device flags can overlap, so the order of the tests matters. With only isIPad3 set the
// premade picture is used and the radius is 0, as nothing gets blurred. With only isPhoneMid the
// radius is 30, with only isIPad4 it is 50, and with no flag set it stays 65. isIPadMini together
// with isIPadLate passes the first test and gets 50.
DarkBlurPlan TDGUIHelper::darkBlurPlan() {
  const bool phone = isPhoneEarly || isPhoneMid || isPhoneLate;
  const bool oldTablet = (isIPadEarly || isIPad3) && !(isIPad4 || isIPadLate);
  if (oldTablet || (isIPadMini && !isIPadLate) || isPhoneEarly) return {true, 0};
  float radius = phone ? 30.0f : 65.0f;
  if (isIPadEarly || isIPad3 || isIPad4 || isIPadLate) radius = 50;
  return {false, radius};
}

// The opacity becomes the alpha of a dark grey (0.2), not of pure black.
void TDGUIHelper::addDarkBlurToView(View& view, View* superview, float blackOpacity) {
  addDarkBlurToView(view, superview, Color::white(kDarkBlurGrey, blackOpacity));
}

void TDGUIHelper::addDarkBlurToView(View& view, View* superview, const Color& tintColor) {
  const DarkBlurPlan plan = darkBlurPlan();
  const Rect frame = view.frame();
  std::shared_ptr<UIImage> backdrop;
  if (plan.premade) {
    backdrop = TDImage::imageNamed("fake_blur_1", "jpg");
  } else {
    // The snapshot is taken before the picture and tint are added, so they cannot appear in their
    // own backdrop. Without a superview or a snapshot, the view falls back to the plain tint as
    // its background.
    backdrop = superview ? blurred_snapshot_of_view(*superview, plan.radius) : nullptr;
    if (!backdrop) {
      view.setBackgroundColor(tintColor);
      return;
    }
  }
  auto picture = std::make_shared<ImageView>(frame);
  picture->setImage(std::move(backdrop));
  // A snapshot is kept at its own size, aligned to the top and clipped to the frame, while the
  // premade picture keeps the image view's default content mode.
  if (!plan.premade) {
    picture->setClipsToBounds(true);
    picture->setContentMode(ContentMode::Top);
  }
  // The picture goes in first so that the tint lies over it and darkens it.
  view.addSubview(picture);
  view.addSubview(tint_view(frame, tintColor));
}

void TDGUIHelper::highlightView(const std::shared_ptr<View>& view, Color color, double intensity) {
  // Ending the old highlight first keeps at most one view glowing, and makes a call with a null
  // view a plain cancel. It also resets a view that is highlighted again before its pulse
  // restarts.
  cancelHighlight();
  if (!view) return;
  highlighted_ = view;
  // Any Control takes the highlighted state, not only buttons; other views just get the glow.
  if (auto* button = dynamic_cast<Control*>(view.get())) button->setHighlighted(true);
  ViewLayer& layer = view->layer();
  layer.glowColor = color;
  layer.glowRadius = kGlowRadius;
  layer.glowIntensity = static_cast<float>(intensity);
  LayerAnimation pulse;
  pulse.keyPath = "glowIntensity";
  pulse.fromValue = 0.0f;
  pulse.toValue = static_cast<float>(intensity);
  pulse.duration = kGlowPulseSeconds;
  // The glow rises for 0.6 s and falls for 0.6 s, so a full pulse takes 1.2 s. It repeats without
  // end, and cancelHighlight has to stop it by its key.
  pulse.autoreverses = true;
  pulse.repeatCount = INFINITY;
  view->addAnimation(pulse, kGlowKey);
  view->setNeedsDisplay();
}

// The stored reference is cleared even when the view is already gone, so calling this with nothing
// highlighted is harmless.
void TDGUIHelper::cancelHighlight() {
  std::shared_ptr<View> view = highlighted_.lock();
  highlighted_.reset();
  if (!view) return;
  view->removeAnimationForKey(kGlowKey);
  // Removing the animation leaves the layer's own glow values, which highlightView set to full
  // strength, so they have to be zeroed too.
  view->layer().glowRadius = 0;
  view->layer().glowIntensity = 0;
  // The flag is cleared whether or not the control was highlighted before highlightView set it.
  if (auto* button = dynamic_cast<Control*>(view.get())) button->setHighlighted(false);
  view->setNeedsDisplay();
}

void TDGUIHelper::cancelHighlightWithView(const View& view) {
  // An empty or expired reference gives null, which matches no view, so a view can call this for
  // itself without ending another's highlight.
  if (highlighted_.lock().get() == &view) cancelHighlight();
}

void TDGUIHelper::addFloatingView(const std::shared_ptr<View>& view, View& origin, Point from, Point to,
                                  float duration) {
  origin.addSubview(view);
  // Position and alpha are set outside the animation to give it its starting point.
  view->setCenter(from);
  view->setAlpha(1);
  // The completion runs after the animation and holds only this weak pointer, so it does not keep
  // the view alive and does nothing if the view is gone by then. The animation block borrows the
  // caller's `view` instead, and so relies on running during this call.
  std::weak_ptr<View> floating = view;
  View::animateWithDuration(
      duration,
      [&view, to] {
        view->setCenter(to);
        view->setAlpha(0);
      },
      [floating](bool) {
        if (std::shared_ptr<View> shown = floating.lock()) shown->removeFromSuperview();
      });
}

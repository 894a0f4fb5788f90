#include "app/shell/td_gui_helper.h"

#include <cmath>
#include <string>

#include "ui/button.h"
#include "ui/layer_animation.h"
#include "ui/ui_image.h"

namespace {

constexpr float kDefaultButtonWidth = 226;
constexpr float kPlainButtonHeight = 40;
constexpr float kGlossyButtonHeight = 77;
constexpr float kTitleSize = 20;
constexpr float kTitleMinimumScale = 0.7f;
constexpr float kTitleSideInset = 15;
constexpr float kUnlockLeftInset = 70;
constexpr float kGlowRadius = 13;
constexpr double kGlowPulseSeconds = 0.6;
constexpr const char* kGlowKey = "tutorialHighlight";

struct GlossyStyle {
  const char* normal;
  const char* highlighted;
  Color flat;  // the look while the bundle has no picture of the style
  bool light_titles;
};

GlossyStyle glossy_style(int style) {
  switch (style) {
    case 0:
      return {"button_big_glossy_green_up", "button_big_glossy_green_down",
              Color::rgba(0.35f, 0.7f, 0.15f, 1), false};
    case 1:
      return {"button_big_glossy_blue_up", "button_big_glossy_blue_down", Color::rgba(0.2f, 0.5f, 0.85f, 1),
              false};
    case 2:
      return {"button_big_glossy_dark_grey_up", "button_big_glossy_dark_grey_up", Color::white(0.25f, 1),
              true};
    case 4:
      return {"button_big_glossy_green_unlock_up", "button_big_glossy_green_unlock_up",
              Color::rgba(0.35f, 0.7f, 0.15f, 1), false};
    case 6:
      return {"button_big_glossy_red_up", "button_big_glossy_red_down", Color::rgba(0.8f, 0.2f, 0.15f, 1),
              true};
    default:
      return {"button_big_glossy_grey_up", "button_big_glossy_grey_down", Color::white(0.82f, 1), false};
  }
}

void set_background(Button& button, const char* name, ControlState state) {
  if (std::shared_ptr<UIImage> image = UIImage::imageNamed(name)) button.setBackgroundImage(image, state);
}

void set_title_colors(Button& button, bool light) {
  if (light) {
    button.setTitleColor(Color::white(0.95f, 1), kControlStateNormal);
    button.setTitleShadowColor(Color::rgba(0, 0, 0, 0.5f), kControlStateNormal);
    button.setTitleColor(Color::white(0.6f, 0.7f), kControlStateDisabled);
    button.setTitleShadowColor(Color::rgba(0, 0, 0, 0.3f), kControlStateDisabled);
    button.setTitleShadowOffset({0, -1});
  } else {
    button.setTitleColor(Color::white(0.15f, 1), kControlStateNormal);
    button.setTitleShadowColor(Color::white(1, 0.8f), kControlStateNormal);
    button.setTitleColor(Color::white(0.15f, 0.7f), kControlStateDisabled);
    button.setTitleShadowColor(Color::white(1, 0.3f), kControlStateDisabled);
    button.setTitleShadowOffset({0, 1});
  }
}

}  // namespace

TDGUIHelper& TDGUIHelper::sharedInstance() {
  static TDGUIHelper helper;
  return helper;
}

std::shared_ptr<Button> TDGUIHelper::buttonWithStyle(int style, float scale, float width) {
  const float on_screen = width == 0 ? kDefaultButtonWidth : width;
  const float height = style == 5 ? kPlainButtonHeight : kGlossyButtonHeight;
  auto button = std::make_shared<Button>(Rect{{0, 0}, {on_screen / scale, height}});
  button->setTransform(AffineTransform::scale(scale, scale));
  button->setTitleFont(UIFont::fontWithName("EtelkaText-Bold", kTitleSize));
  button->setTitleMinimumScaleFactor(kTitleMinimumScale);
  button->setContentEdgeInsets({0, kTitleSideInset, 0, kTitleSideInset});
  if (style == 5) return button;
  const GlossyStyle look = glossy_style(style);
  if (UIImage::imageNamed(look.normal)) {
    set_background(*button, look.normal, kControlStateNormal);
    set_background(*button, look.highlighted, kControlStateHighlighted);
    set_background(*button, "button_big_glossy_blue_disabled", kControlStateDisabled);
  } else {
    button->setBackgroundColor(look.flat);
    button->layer().cornerRadius = height / 4;
  }
  set_title_colors(*button, look.light_titles);
  if (style == 4) button->setContentEdgeInsets({0, kUnlockLeftInset, 0, kTitleSideInset});
  return button;
}

void TDGUIHelper::highlightView(const std::shared_ptr<View>& view, Color color, double intensity) {
  cancelHighlight();
  if (!view) return;
  highlighted_ = view;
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
  pulse.autoreverses = true;
  pulse.repeatCount = INFINITY;
  view->addAnimation(pulse, kGlowKey);
  view->setNeedsDisplay();
}

void TDGUIHelper::cancelHighlight() {
  std::shared_ptr<View> view = highlighted_.lock();
  highlighted_.reset();
  if (!view) return;
  view->removeAnimationForKey(kGlowKey);
  view->layer().glowRadius = 0;
  view->layer().glowIntensity = 0;
  if (auto* button = dynamic_cast<Control*>(view.get())) button->setHighlighted(false);
  view->setNeedsDisplay();
}

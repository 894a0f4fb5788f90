/*
 * Draws a button as stacked layers whose look follows its pressed, selected and enabled states.
 * The first setHighlighted builds the layers; from then on the three state setters recolour the
 * same backing and show or hide the same dark effect view, so the latest call decides what is
 * seen. Until that build, setSelected and setEnabled return before they touch the backing.
 */
#include "app/toolkit/td_blurred_button.h"

#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_ui_sounds.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"

namespace {

constexpr uint32_t kSelectedBlue = 0x01D8FF;
constexpr float kPressedGrowth = 1.03f;
constexpr double kPressSeconds = 0.15;
constexpr float kShadowRadius = 5;
constexpr float kShadowAlpha = 0.8f;
constexpr float kLightLayerAlpha = 0.15f;
Color pressed_tint() { return Color::white(0.1f, 1); }
Color released_tint() { return Color::white(1, 1); }
// With high quality the effect view inside the backing supplies the dark colour, so the backing
// itself stays clear. Without it no effect view is built, and 60% black takes its place.
Color released_backing() { return highQuality ? Color::clear() : Color::rgba(0, 0, 0, 0.6f); }

}  // namespace

Color TDBlurredButton::darkMaterial() { return Color::white(0.11f, 0.73f); }

TDBlurredButton::TDBlurredButton(const Rect& frame) : Button(frame) {}

void TDBlurredButton::build() {
  inited_ = true;
  bgView_ = std::make_shared<View>(bounds());
  bgView_->setUserInteractionEnabled(false);
  insertSubviewAtIndex(bgView_, 0);
  if (highQuality && !effectView_) {
    effectView_ = std::make_shared<View>(bgView_->bounds());
    effectView_->setBackgroundColor(darkMaterial());
    effectView_->setClipsToBounds(true);
    effectView_->setUserInteractionEnabled(false);
    bgView_->addSubview(effectView_);
  }
  bringSubviewToFront(*imageView());
  const float ips = TorvandaController::iphone_scale();
  setTitleFont(UIFont::fontWithName("EtelkaText-Bold", 12 * ips));
  setTitleColor(Color::white(1, 1), kControlStateNormal);
  setTitleColor(Color::white(0.1f, 1), kControlStateHighlighted);
  setTitleColor(Color::white(0.1f, 1), kControlStateSelected);
  setTitleColor(Color::white(1, 0.5f), kControlStateDisabled);
  // The flag counts at building time alone, so setLight on a built button changes nothing on
  // screen. The veil is added after the effect view and so lies over it.
  if (light_) {
    auto veil = std::make_shared<View>(bgView_->frame());
    veil->setBackgroundColor(Color::white(1, kLightLayerAlpha));
    veil->setUserInteractionEnabled(false);
    bgView_->addSubview(veil);
  }
}

void TDBlurredButton::setBlurShown(bool shown) {
  if (effectView_) effectView_->setHidden(!shown);
}

void TDBlurredButton::setHighlighted(bool highlighted) {
  // Compared before the base call stores the new state, so the sound plays on the change to
  // pressed and not again when true is sent twice.
  const bool pressing = highlighted && !isHighlighted();
  if (pressing) sound_start_effect(SOUND_UI_SMALL_BUTTON_UP);
  Button::setHighlighted(highlighted);
  if (!inited_) build();
  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  if (highlighted) {
    setTintColor(pressed_tint());
    setBlurShown(false);
    // Selected wins over pressed: a selected button stays blue under the finger, and the shadow
    // and growth alone mark the press.
    bgView_->setBackgroundColor(isSelected() ? colorWithHex(kSelectedBlue) : Color::white(1, 1));
    helper.addDropShadowToView(*this, kShadowRadius, kShadowAlpha);
  } else {
    setTintColor(isSelected() ? pressed_tint() : released_tint());
    setBlurShown(!isSelected());
    bgView_->setBackgroundColor(isSelected() ? colorWithHex(kSelectedBlue) : released_backing());
    helper.removeDropShadowFromView(*this);
  }
  const float scale = highlighted ? kPressedGrowth : 1;
  // The scale is absolute, so repeated presses do not add up: a width of 100 goes to 103 and back
  // to 100.
  animateWithDuration(kPressSeconds, [this, scale] { setTransform(AffineTransform::scale(scale, scale)); });
}

void TDBlurredButton::setSelected(bool selected) {
  Button::setSelected(selected);
  setTintColor(selected ? pressed_tint() : released_tint());
  if (!inited_) return;
  setBlurShown(!selected);
  bgView_->setBackgroundColor(selected ? colorWithHex(kSelectedBlue) : released_backing());
}

void TDBlurredButton::setEnabled(bool enabled) {
  Button::setEnabled(enabled);
  if (!inited_) return;
  setBlurShown(enabled);
  bgView_->setBackgroundColor(enabled ? Color::clear() : Color::rgba(0, 0, 0, 0.5f));
}

std::shared_ptr<TDBlurredButton> TDBlurredButton::titledButton(const Rect& frame, const std::string& title,
                                                               const UIFont& font, float cornerRadius,
                                                               bool light, std::function<void()> action) {
  auto button = std::make_shared<TDBlurredButton>(frame);
  button->setLight(light);
  button->setTitleFont(font);
  button->setTitle(title, kControlStateNormal);
  button->setTitleColor(Color::white(1, 1), kControlStateNormal);
  button->setTitleColor(Color::white(0.1f, 1), kControlStateHighlighted);
  button->addTarget(
      {}, [](Control&) { TDUiSounds::smallButtonDown(); }, kControlEventTouchDown);
  // The action must hold a callable, since calling an empty std::function throws
  // std::bad_function_call.
  button->addTarget(
      {}, [action = std::move(action)](Control&) { action(); }, kControlEventTouchUpInside);
  // Sending false builds the backing without the press sound. It has to come after setLight, which
  // the build reads, and before the corners, as bgView() is null until then.
  button->setHighlighted(false);
  if (button->bgView()) TDGUIHelper::sharedInstance().addRoudedCornersToView(*button->bgView(), cornerRadius);
  return button;
}

/*
 * Stacks a backing, an optional frosted layer and a content layer in a button and switches their
 * look with the highlight. setHighlighted builds the layers on its first call, then updates the
 * base state, the colours and the shadow, and last animates the scale. Labels are looked up in
 * contentView on each call, so one added later keeps its own colour until the next call.
 */
#include "app/toolkit/home_special_button.h"

#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "ui/label.h"

namespace {

constexpr double kPressSeconds = 0.15;
constexpr float kPressedGrowth = 1.03f;

// Interaction is off so that touches are left to the button instead of being taken by a layer on
// it.
std::shared_ptr<View> untouchable_view(const Rect& frame) {
  auto view = std::make_shared<View>(frame);
  view->setUserInteractionEnabled(false);
  return view;
}

}  // namespace

void HomeSpecialButton::build() {
  bgView_ = untouchable_view(bounds());
  addSubview(bgView_);
  if (highQuality) {
    effectView_ = untouchable_view(bgView_->bounds());
    effectView_->setBackgroundColor(TDBlurredButton::darkMaterial());
    effectView_->setClipsToBounds(true);
    bgView_->addSubview(effectView_);
  }
  contentView_ = untouchable_view(bounds());
  addSubview(contentView_);
}

void HomeSpecialButton::recolourLabels(const Color& color) {
  for (const std::shared_ptr<View>& view : contentView_->subviews()) {
    auto label = std::dynamic_pointer_cast<Label>(view);
    if (label && label->backgroundColor() == Color::clear()) label->setTextColor(color);
  }
}

void HomeSpecialButton::setHighlighted(bool highlighted) {
  if (!bgView_) build();
  // Tested before the base call changes the state, so the sound marks the change to pressed and
  // not a repeated highlight.
  if (highlighted && !isHighlighted()) sound_start_effect(SOUND_UI_SMALL_BUTTON_UP);
  Button::setHighlighted(highlighted);
  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  if (highlighted) {
    if (superview()) superview()->bringSubviewToFront(*this);
    recolourLabels(Color::white(0.2f, 1));
    if (effectView_) effectView_->setHidden(true);
    bgView_->setAlpha(1);
    bgView_->setBackgroundColor(Color::white(0.95f, 1));
    helper.addDropShadowToView(*this, 5 * TorvandaController::iphone_scale(), 0.7f);
  } else {
    recolourLabels(Color::white(1, 0.8f));
    bgView_->setBackgroundColor(highQuality ? Color::clear() : Color::white(0, 0.7f));
    // The view's alpha multiplies the colour's: without high quality the veil ends at 0.7 x 0.9 =
    // 0.63 on these devices.
    if (isPhoneEarly || isPhoneMid || isPhoneLate) bgView_->setAlpha(0.9f);
    if (effectView_) effectView_->setHidden(false);
    helper.removeDropShadowFromView(*this);
  }
  const float scale = highlighted ? kPressedGrowth : 1;
  animateWithDuration(kPressSeconds, [this, scale] { setTransform(AffineTransform::scale(scale, scale)); });
}

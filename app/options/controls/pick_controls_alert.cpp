/*
 * Builds a stack of cards at one spot, all invisible at first, and fades between them as the
 * player steps. The cards in items_ and the schemes in kOptions share one index,
 * currentOptionIndex_, which is -1 until show() has finished fading in and calls next(). showCard
 * is where that index changes, and it also enables or disables the choose button for the new card.
 * Choosing stores the scheme's ControlType and then closes the alert.
 */
#include "app/options/controls/pick_controls_alert.h"

#include "app/options/controls/control_settings.h"
#include "app/options/controls/pick_controls_button.h"
#include "app/options/controls/pick_controls_item.h"
#include "app/options/controls/scheme_availability.h"
#include "app/shell/default_control_layouts.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/ui_image.h"

namespace {

// The ControlType of the tilt scheme, not its place in kOptions; the two happen to be equal.
constexpr int kTilt = 2;
constexpr float kDirtAlpha = 0.5f;
constexpr double kBlackOpacity = 0.6;
constexpr int kOptionCount = static_cast<int>(std::size(PickControlsAlert::kOptions));

}  // namespace

PickControlsAlert::PickControlsAlert(const Rect& frame) : PickControlsAlert(frame, machine_has_tilt()) {}

PickControlsAlert::PickControlsAlert(const Rect& frame, bool tiltAvailable) : TDAlert(frame, kBlackOpacity) {
  showSound_ = false;
  setAlpha(0);
  const float w = static_cast<float>(TorvandaController::w()),
              h = static_cast<float>(TorvandaController::h());
  const float ips = ips_;
  TDGUIHelper& helper = TDGUIHelper::sharedInstance();

  auto dirt = std::make_shared<ImageView>(rect_make(0, 0, w, h));
  dirt->setImage(TDImage::imageNamed("alert_dirt_bg", "jpg"));
  dirt->setAlpha(kDirtAlpha);
  addSubview(dirt);

  auto title = helper.labelWithFrame(rect_make(0, 0, w - 40 * ips, 50), kBoldFont, static_cast<int>(15 * ips),
                                     Color::white(1, 1), kNoShadow);
  title->setTextAlignment(TextAlignment::Center);
  title->setText("Please choose controls");
  title->setCenter({w / 2, 30 * ips});
  addSubview(title);

  // Pushed in kOptions order, because showCard and hide use the same index for both lists.
  for (int option : kOptions) {
    auto item = std::make_shared<PickControlsItem>(option, option != kTilt || tiltAvailable);
    item->setCenter({w / 2, h / 2});
    addSubview(item);
    items_.push_back(item);
  }

  // An arrow is 50 * ips wide, so a centre 25 * ips from the side puts its outer edge on the
  // screen's edge.
  leftButton_ = makeArrow(25 * ips, h / 2 - 10 * ips, "home_arrow_left_iphone", &PickControlsAlert::previous);
  rightButton_ =
      makeArrow(w - 25 * ips, h / 2 - 10 * ips, "home_arrow_right_iphone", &PickControlsAlert::next);

  // confirm is virtual, so the base class's member pointer still reaches this class's override and
  // through it hide().
  button_ = makeButton(kBlueStyle, 0.7f * ips, 220 * ips, "CHOOSE THIS", &TDAlert::confirm);
  button_->setCenter({w / 2, h - 10 * ips - button_->frame().size.height / 2});
  addSubview(button_);

  // Happens on construction, so the stored layouts are reset before any scheme is chosen.
  ControlSettings::standard().resetDefaultLayouts(
      ControlSettings::kAllLayouts,
      ControlLayoutScreen::current(TorvandaController::w(), TorvandaController::h()));
}

PickControlsAlert::~PickControlsAlert() = default;

std::shared_ptr<PickControlsButton> PickControlsAlert::makeArrow(float centreX, float centreY,
                                                                 const char* picture,
                                                                 void (PickControlsAlert::*action)()) {
  const float ips = ips_;
  auto arrow = std::make_shared<PickControlsButton>(rect_make(0, 0, 50 * ips, 50 * ips));
  arrow->setCenter({centreX, centreY});
  arrow->setContentEdgeInsets({10 * ips, 10 * ips, 10 * ips, 10 * ips});
  if (std::shared_ptr<UIImage> image = TDImage::imageNamed(picture))
    arrow->setImage(image->imageWithRenderingMode(ImageRenderingMode::Template), kControlStateNormal);
  // The resting colours are set in setHighlighted, so this call gives the arrow its look before
  // the first touch.
  arrow->setHighlighted(false);
  arrow->addTarget(
      {}, [this, action](Control&) { (this->*action)(); }, kControlEventTouchUpInside);
  addSubview(arrow);
  return arrow;
}

void PickControlsAlert::show() {
  const std::weak_ptr<View> self = weak_from_this();
  animateWithDuration(
      kFadeSeconds, [this] { setAlpha(1); },
      [this, self](bool) {
        // The alert may be gone when the fade ends; the weak pointer is checked before `this` is
        // used.
        if (self.lock()) next();
      });
}

void PickControlsAlert::next() {
  // Index -1 and the last card both lead to card 0, so with four cards the order is 0, 1, 2, 3, 0.
  showCard(currentOptionIndex_ < 0 || currentOptionIndex_ >= kOptionCount - 1 ? 0 : currentOptionIndex_ + 1);
}

void PickControlsAlert::previous() {
  // Wraps the other way: from card 0, or before a card is shown, it goes to the last card.
  showCard(currentOptionIndex_ <= 0 ? kOptionCount - 1 : currentOptionIndex_ - 1);
}

void PickControlsAlert::showCard(int index) {
  if (currentOptionIndex_ >= 0) {
    PickControlsItem* shown = items_[static_cast<size_t>(currentOptionIndex_)].get();
    animateWithDuration(kFadeSeconds, [shown] { shown->setAlpha(0); });
  }
  currentOptionIndex_ = index;
  PickControlsItem* card = items_[static_cast<size_t>(index)].get();
  // The new card starts 0.25 seconds into the old card's 0.3 second fade, so the two barely show
  // through each other. Beginning from the current state lets quick steps take over a fade that is
  // still running.
  animateWithDuration(kFadeSeconds, kCardDelay, kAnimationBeginFromCurrentState,
                      [card] { card->setAlpha(1); });
  button_->setEnabled(card->available());
}

void PickControlsAlert::hide() {
  // Repeats the availability check of the button's enabled state, since hide() can also be called
  // directly.
  if (currentOptionIndex_ < 0 || !items_[static_cast<size_t>(currentOptionIndex_)]->available()) return;
  selectOption(kOptions[currentOptionIndex_]);
  TDAlert::hide(true);
}

void PickControlsAlert::selectOption(int option) { ControlSettings::standard().setControlType(option); }

std::shared_ptr<View> PickControlsAlert::preferredFocusedView() { return button_; }

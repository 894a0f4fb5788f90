/*
 * Lays out the three choices and keeps them in step with the value held by ControlSettings. A tap
 * goes through buttonTap, which stores the value and calls update; update reads it back and sets
 * both the selection and the note. The display therefore follows the store and not the tap itself.
 */
#include "app/options/options_steering_sensitivity.h"

#include "app/options/controls/control_settings.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr int kCancelStyle = 3;

}  // namespace

OptionsSteeringSensitivity::OptionsSteeringSensitivity()
    : TDAlert(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                        static_cast<float>(TorvandaController::h()))) {
  showSound_ = false;
  setAlpha(0);
  const float w = bounds().size.width, h = bounds().size.height, ips = ips_;
  TDGUIHelper& helper = TDGUIHelper::sharedInstance();

  // Each control is placed from the one above. With ips at 1 the title ends at 65, LOW is centred
  // at 95 and ends at 115, MEDIUM is centred at 137 and HIGH at 179, leaving 2 between
  // neighbouring buttons.
  titleLabel_ = helper.labelWithFrame(rect_make(20 * ips, 15 * ips, w - 40 * ips, 50 * ips), kBoldFont,
                                      static_cast<int>(25 * ips), Color::white(1, 1), kNoShadow);
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setText(text_uppercase("Touch steering sensitivity"));
  addSubview(titleLabel_);

  lowButton_ =
      addChoice("LOW", titleLabel_->frame().maxY() + 30 * ips, &OptionsSteeringSensitivity::lowButton_);
  mediumButton_ =
      addChoice("MEDIUM", lowButton_->frame().maxY() + 22 * ips, &OptionsSteeringSensitivity::mediumButton_);
  highButton_ =
      addChoice("HIGH", mediumButton_->frame().maxY() + 22 * ips, &OptionsSteeringSensitivity::highButton_);

  noteLabel_ = helper.labelWithFrame(rect_make(0, 0, w - 40 * ips, 20 * ips), kRegularFont,
                                     static_cast<int>(13 * ips), Color::white(1, 1), kNoShadow);
  noteLabel_->setTextAlignment(TextAlignment::Center);
  noteLabel_->setCenter({w / 2, highButton_->center().y + 40 * ips});
  addSubview(noteLabel_);

  // The pointer names the base method, but cancel is virtual, so the call reaches this class's
  // override.
  cancelButton_ = makeButton(kCancelStyle, 0.6f * ips, 220 * ips, "CLOSE", &TDAlert::cancel);
  cancelButton_->setCenter({w / 2, h - 40 * ips});
  addSubview(cancelButton_);
  // Has to come last, as update uses all three buttons and the note.
  update();
}

// The slot is a pointer to the member that will hold the button. The tap callback is created
// before the button exists, so it reads the member only when tapped, by which time the constructor
// has assigned it.
std::shared_ptr<TDBlurredButton> OptionsSteeringSensitivity::addChoice(const char* title, float centreY,
                                                                       ChoiceSlot slot) {
  const float ips = ips_, width = 200 * ips, height = 40 * ips;
  const Rect frame = rect_make((bounds().size.width - width) / 2, centreY - height / 2, width, height);
  // The dialog owns its buttons, so it outlives their taps.
  auto button = TDBlurredButton::titledButton(frame, title, UIFont::fontWithName("EtelkaText-Bold", 12 * ips),
                                              5 * ips, false, [this, slot] { buttonTap(*(this->*slot)); });
  addSubview(button);
  return button;
}

void OptionsSteeringSensitivity::show() {
  animateWithDuration(kAnimationSeconds, [this] { setAlpha(1); });
}

void OptionsSteeringSensitivity::cancel() { hide(false); }

void OptionsSteeringSensitivity::update() {
  s_type_ = ControlSettings::standard().sensitivity();
  // A stored value that is neither kLow nor kMedium selects HIGH, and the note below falls back
  // the same way.
  const TDBlurredButton* chosen = s_type_ == kLow      ? lowButton_.get()
                                  : s_type_ == kMedium ? mediumButton_.get()
                                                       : highButton_.get();
  // All three are set, so the earlier choice is cleared along with marking the new one.
  for (const auto& button : {lowButton_, mediumButton_, highButton_})
    button->setSelected(button.get() == chosen);
  if (s_type_ == kLow) {
    noteLabel_->setText("Low sensitivity is default option, perfect for early game and rookies");
  } else if (s_type_ == kMedium) {
    noteLabel_->setText("Medium sensitivity is balanced option for most players");
  } else {
    noteLabel_->setText("High sensitivity for skilled drivers and fast-paced racing style");
  }
}

void OptionsSteeringSensitivity::buttonTap(const TDBlurredButton& button) {
  // The numbers fall as sensitivity rises: tapping MEDIUM stores 2, tapping HIGH stores 1. A
  // button that is neither of the first two counts as HIGH.
  const int value = &button == lowButton_.get() ? kLow : &button == mediumButton_.get() ? kMedium : kHigh;
  ControlSettings::standard().setSensitivity(value);
  update();
}

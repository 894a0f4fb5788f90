/*
 * Lays out a dialog over the whole screen with one button per track type. index_ is the single
 * source of the selection: a tap sets it, the delegate is told, and update() then brings every
 * button in line with it. The type buttons are stacked downwards from the caption, while CLOSE is
 * placed from the bottom edge.
 */
#include "app/editor/track_type_alert.h"

#include <cmath>

#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/utils/text.h"
#include "platform/foundation/bundle.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr int kCloseStyle = 3;

}  // namespace

std::string track_type_name(int type) {
  // Type 1 reads "OptionsType1", while -1 and 7 both read "OptionsType3".
  const int shown = type >= 0 && type <= 2 ? type : 3;
  return Bundle::mainBundle().localizedStringForKey(utils_format_string("OptionsType%d", shown), "",
                                                    "Editor");
}

TrackTypeAlert::TrackTypeAlert(int type)
    : TDAlert(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                        static_cast<float>(TorvandaController::h()))),
      index_(type) {
  const float s = ips_;
  const float w = static_cast<float>(TorvandaController::w());
  const float h = static_cast<float>(TorvandaController::h());
  const float middle = std::floor(w / 2);
  setAlpha(0);
  addDirtBackdrop();

  captionLabel_ = TDGUIHelper::sharedInstance().labelWithFrame(
      rect_make(0, 15 * s, w - 40 * s, 50 * s), kBoldFont, static_cast<int>(25 * s), Color::white(1, 1), 0);
  captionLabel_->setTextAlignment(TextAlignment::Center);
  captionLabel_->setText("SET TRACK TYPE");
  captionLabel_->setCenter({middle, captionLabel_->center().y});
  addSubview(captionLabel_);

  // Holds the centre of the next button, not its top. Each button is 36 high, so a centre 20 below
  // the previous bottom edge leaves a gap of 2 (times the scale).
  float centerY = captionLabel_->frame().maxY() + 30 * s;
  for (int i = 0; i < kTypeCount; ++i) {
    // typeButtons() hands out shared pointers, so a button can outlive the dialog. The callback
    // therefore checks the token before it touches `this`.
    const std::weak_ptr<int> owner = alive_;
    auto button = TDBlurredButton::titledButton(
        rect_make(0, 0, 200 * s, 36 * s), text_uppercase(track_type_name(i)),
        UIFont::fontWithName("EtelkaText-Bold", std::floor(14 * s)), 5 * s, false, [this, owner, i] {
          if (!owner.expired()) buttonTap(*buttons_[static_cast<size_t>(i)]);
        });
    button->setCenter({middle, std::floor(centerY)});
    addSubview(button);
    buttons_[static_cast<size_t>(i)] = button;
    centerY = button->frame().maxY() + 20 * s;
  }

  cancelButton_ = makeButton(kCloseStyle, 0.6f * s, 220 * s, "CLOSE", &TDAlert::cancel);
  const Size close = cancelButton_->bounds().size;
  cancelButton_->setCenter({middle, std::floor(h - close.height / 2 - 10 * s)});
  addSubview(cancelButton_);
  // Needs all the buttons in place, because update() dereferences each of them.
  update();
}

void TrackTypeAlert::buttonTap(const TDBlurredButton& sender) {
  if (!isDisplayed()) return;
  // Type 0 is the default and the loop looks only for the others, so a sender that matches none of
  // them selects type 0.
  index_ = 0;
  for (int i = 1; i < kTypeCount; ++i) {
    if (buttons_[static_cast<size_t>(i)].get() == &sender) index_ = i;
  }
  // Locking keeps the listener alive during the call. Tapping the type already selected tells it
  // again.
  if (std::shared_ptr<TrackTypeAlertDelegate> listener = typeDelegate_.lock()) {
    listener->trackTypeAlertDidSelectType(index_);
  }
  update();
}

void TrackTypeAlert::update() {
  for (int i = 0; i < kTypeCount; ++i) buttons_[static_cast<size_t>(i)]->setSelected(i == index_);
}

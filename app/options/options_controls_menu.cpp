/*
 * Shows one control scheme at a time and lets the player page through them. controlsType_ is the
 * scheme on display: show() loads it from the settings, step() moves it, updateType() redraws the
 * panel from it and save() stores it. A scheme that is not available can be looked at but is not
 * stored, so the display and the settings may differ until the next show(). The buttons lead on to
 * the layout editor through the delegate, and to two alerts through the root controller.
 */
#include "app/options/options_controls_menu.h"

#include <algorithm>
#include <cmath>

#include "app/options/controls/control_settings.h"
#include "app/options/controls/scheme_availability.h"
#include "app/options/game_controller_alert.h"
#include "app/options/options_steering_sensitivity.h"
#include "app/shell/default_control_layouts.h"
#include "app/shell/settings_keys.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "common/utils/device.h"
#include "platform/foundation/bundle.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"

OptionsControlsMenu::OptionsControlsMenu(const Rect& frame)
    : OptionsControlsMenu(frame, machine_has_tilt()) {}

// Takes the tilt support as an argument, so a caller can set it instead of asking the machine.
OptionsControlsMenu::OptionsControlsMenu(const Rect& frame, bool tiltAvailable)
    : View(frame), tiltAvailable_(tiltAvailable) {
  const float ips = TorvandaController::iphone_scale();
  const float width = frame.size.width, height = frame.size.height;
  // Both lists are indexed by the scheme number kept in the settings, so their order must match it
  // and each other.
  typeKeys_ = {"ControlsTypeClassic", "ControlsTypeOldschool", "ControlsTypeTilt", "ControlsTypeAutogas",
               "ControlsTypeWheel"};
  const char* pictures[] = {"options_layout_classic", "options_layout_oldschool", "options_layout_tilt",
                            "options_layout_autogas", "options_layout_wheel"};
  for (int i = 0; i < kSchemeCount; ++i)
    imageKeys_[i] = std::string(pictures[i]) + (is_ipad() ? "" : "_iphone");

  ControlSettings settings = ControlSettings::standard();
  // With no scheme chosen yet, scheme 0 is stored and all layouts get defaults for the current
  // screen size.
  if (settings.controlType() == kControlTypeNotChosen) {
    settings.setControlType(0);
    settings.resetDefaultLayouts(
        ControlSettings::kAllLayouts,
        ControlLayoutScreen::current(TorvandaController::w(), TorvandaController::h()));
  }

  const float top = is_phone() ? 5 : 40;
  typeSelect_ = std::make_shared<TDSelect>(rect_make(50, top, width - 100, 49));
  // Points at this menu but shares the count of alive_, so it does not own the menu.
  // weak_from_this() would still be empty inside a constructor.
  typeSelect_->setDelegate(std::shared_ptr<TDSelectDelegate>(alive_, static_cast<TDSelectDelegate*>(this)));
  addSubview(typeSelect_);

  // The picture, CUSTOMIZE LAYOUT and ADJUST SENSITIVITY one under the other with room between
  // them and below: the picture gives up height (keeping its shape) where the panel is short.
  const Size button = {200 * ips, 36 * ips};
  const float gap = 10 * ips;
  const Rect largest =
      is_ipad() ? rect_make(0, top + 60, 200, 170) : rect_make(0, top + 50 * ips, 200 * ips, 150 * ips);
  const float bottomMargin = gap;
  // Height left for the picture after two buttons, their gaps and the bottom margin. On a phone
  // with ips at 1 and a panel 257 high, room is 257 - 10 - 92 - 55 = 100, so shrink is 100 / 150
  // and the picture becomes about 133 by 100. The clamp stops it from growing past its full size
  // or turning negative.
  const float room = height - bottomMargin - 2 * (button.height + gap) - largest.minY();
  const float shrink = std::clamp(room / largest.size.height, 0.0f, 1.0f);
  const Size picture = {largest.size.width * shrink, largest.size.height * shrink};
  typeImage_ = std::make_shared<ImageView>(
      rect_make((width - picture.width) / 2, largest.minY(), picture.width, picture.height));
  typeImage_->setTintColor(Color::white(1, 1));
  addSubview(typeImage_);

  // Over the lower part of the picture, where it cannot be missed.
  unavailableNote_ = unavailable_scheme_note(ips);
  unavailableNote_->setCenter({width / 2, typeImage_->frame().maxY() - 11 * ips});
  unavailableNote_->setHidden(true);
  addSubview(unavailableNote_);

  adjustButton_ = addButton(
      "CUSTOMIZE LAYOUT",
      rect_make((width - button.width) / 2, typeImage_->frame().maxY() + gap, button.width, button.height),
      &OptionsControlsMenu::showHud);
  sensitivityButton_ = addButton(
      "ADJUST SENSITIVITY",
      rect_make((width - button.width) / 2, adjustButton_->frame().maxY() + gap, button.width, button.height),
      &OptionsControlsMenu::showSensitivity);
  if (is_ipad()) {
    const float controllerWidth = 150 * ips;
    controllerButton_ =
        addButton("GAME CONTROLLER",
                  rect_make((width - controllerWidth) / 2, height - 45 * ips, controllerWidth, button.height),
                  &OptionsControlsMenu::showControllerNotice);
  } else {
    // As wide as its word needs, at least the narrow corner button.
    const char* title = "CONTROLLER";
    // Measured with the same font addButton() uses; the extra 20 * ips leaves room at the sides.
    // The button sits at the right edge, level with CUSTOMIZE LAYOUT.
    const float controllerWidth = std::max(
        55 * ips,
        std::ceil(text_size(title, UIFont::fontWithName("EtelkaText-Bold", 12 * ips)).width + 20 * ips));
    controllerButton_ = addButton(
        title,
        rect_make(width - controllerWidth, adjustButton_->frame().minY(), controllerWidth, button.height),
        &OptionsControlsMenu::showControllerNotice);
  }
  // Must come last, because it touches the selector, picture, note and buttons created above.
  updateType();
}

std::shared_ptr<TDBlurredButton> OptionsControlsMenu::addButton(const char* title, const Rect& frame,
                                                                void (OptionsControlsMenu::*action)()) {
  const float ips = TorvandaController::iphone_scale();
  std::weak_ptr<int> alive = alive_;
  auto button = TDBlurredButton::titledButton(frame, title, UIFont::fontWithName("EtelkaText-Bold", 12 * ips),
                                              5 * ips, false, [this, alive, action] {
                                                // The callback holds a raw this, so it first checks
                                                // alive_, which ends with the menu; a button that
                                                // outlives the menu then does nothing.
                                                if (alive.lock()) (this->*action)();
                                              });
  addSubview(button);
  return button;
}

void OptionsControlsMenu::show() {
  const int stored = ControlSettings::standard().controlType();
  // A stored number outside the scheme range is shown as scheme 0, without writing that back to
  // the settings.
  controlsType_ = stored >= 0 && stored < kSchemeCount ? stored : 0;
  updateType();
}

void OptionsControlsMenu::step(int by) {
  // Adding kSchemeCount keeps the sum from going negative, so the list wraps both ways: with five
  // schemes, back from 0 gives (0 - 1 + 5) % 5 = 4, and forward from 4 gives 0.
  controlsType_ = (controlsType_ + by + kSchemeCount) % kSchemeCount;
  updateType();
  save();
}

void OptionsControlsMenu::plus() { step(1); }

void OptionsControlsMenu::minus() { step(-1); }

void OptionsControlsMenu::selectDidChangeValue(TDSelect&, int increment) {
  // Zero counts as a step back, the same as a negative increment.
  if (increment < 1) {
    minus();
  } else {
    plus();
  }
}

void OptionsControlsMenu::updateType() {
  const size_t index = static_cast<size_t>(controlsType_);
  typeSelect_->updateText(Bundle::mainBundle().localizedStringForKey(typeKeys_[index], "", "Options"));
  std::shared_ptr<UIImage> picture = TDImage::imageNamed(imageKeys_[index]);
  // Template mode makes the picture take the white tint set in the constructor. A picture that
  // fails to load clears the view, so the previous scheme's image does not remain.
  typeImage_->setImage(picture ? picture->imageWithRenderingMode(ImageRenderingMode::Template) : nullptr);
  const bool available = schemeAvailable(controlsType_);
  unavailableNote_->setHidden(available);
  typeImage_->setAlpha(available ? 1 : 0.4f);
  adjustButton_->setEnabled(available);
  // Tilt and wheel offer no steering sensitivity here, so the button is hidden, whereas CUSTOMIZE
  // LAYOUT is only disabled for an unavailable scheme.
  sensitivityButton_->setHidden(controlsType_ == kTilt || controlsType_ == kWheel);
}

void OptionsControlsMenu::save() {
  // Paging past an unavailable scheme leaves the last available choice in the settings.
  if (schemeAvailable(controlsType_)) ControlSettings::standard().setControlType(controlsType_);
}

void OptionsControlsMenu::showHud() {
  if (std::shared_ptr<OptionsControlsMenuDelegate> delegate = delegate_.lock()) delegate->showHudOptions();
}

void OptionsControlsMenu::showSensitivity() {
  // A new alert is made for each press, so no state carries over from an earlier opening.
  if (TorvandaController* root = TorvandaController::sharedInstance())
    root->showAlert(std::make_shared<OptionsSteeringSensitivity>(), 0);
}

void OptionsControlsMenu::showControllerNotice() {
  if (TorvandaController* root = TorvandaController::sharedInstance())
    root->showAlert(std::make_shared<GameControllerAlert>(), 0);
}

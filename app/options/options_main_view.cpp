/*
 * Lays out the options menu's five buttons and turns a tap into a submenu number. The constructor
 * works out the row positions for a phone or a tablet and has makeButton build each button. A tap
 * finds the menu through the button's parent view and reaches selectButton, which recognises the
 * button by its address. Four buttons send their number to the delegate; the fifth opens the
 * rating page and reports an event.
 */
#include "app/options/options_main_view.h"

#include <cmath>

#include "app/online/rating_prompt.h"
#include "app/player/database.h"
#include "app/player/td_player.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/button_icon.h"
#include "app/toolkit/td_blurred_button.h"
#include "common/utils/device.h"
#include "platform/base/json.h"
#include "platform/foundation/bundle.h"
#include "ui/text_layout.h"

namespace {

// These numbers are the contract with the delegate, which receives them as plain ints; they are
// not row positions, so reordering the buttons must not renumber them.
constexpr int kControlsSubmenu = 1;
constexpr int kSoundSubmenu = 2;
constexpr int kPlayerSubmenu = 4;
constexpr int kCreditsSubmenu = 6;

std::string options_text(const char* key) {
  return Bundle::mainBundle().localizedStringForKey(key, "", "Options");
}

}  // namespace

OptionsMainView::OptionsMainView(int activeScreen, const Rect& frame)
    : View(frame), activeScreen_(activeScreen) {
  const float ips = TorvandaController::iphone_scale(), ipds = TorvandaController::ipad_scale();
  const float menuWidth = frame.size.width;
  const bool ipad = is_ipad();
  const float top = is_phone() ? 0 : std::trunc(40 * ipds);
  // Cut to a whole number so that rows stay on whole points: on a phone at scale 1.25, 54 becomes
  // 67.5 and then 67, which puts the fourth row at 201.
  const float step = is_phone() ? std::trunc(54 * ips) : std::trunc(65 * ipds);
  const float x = 80 * ips, width = menuWidth - 160 * ips;
  auto row = [&](int index) { return top + static_cast<float>(index) * step; };

  controlsButton_ = makeButton(options_text("ControlsButton"), x, row(0), "options_icon_control", width);
  soundButton_ = makeButton(options_text("SoundButton"), x, row(1), "options_icon_sound", width);
  playerButton_ = makeButton(options_text("PlayerButton"), x, row(2), "options_icon_player", width);
  if (ipad) {
    creditsButton_ = makeButton(options_text("CreditsButton"), x, row(3), "options_icon_star", width);
    rateButton_ = makeButton("RATE US!", x, row(4), "icon_heart", width);
  } else {
    // Two halves with a gap of 5 fill the full width. At scale 1 with a width of 320, each is
    // 157.5; the second starts at 85 + 157.5 = 242.5 and ends at 400, level with the rows above.
    const float half = (width - 5 * ips) / 2;
    creditsButton_ = makeButton(options_text("CreditsButton"), x, row(3), nullptr, half);
    rateButton_ = makeButton("RATE US!", 85 * ips + half, row(3), nullptr, half);
  }
}

std::shared_ptr<TDBlurredButton> OptionsMainView::makeButton(const std::string& label, float x, float y,
                                                             const char* icon, float width) {
  const float ips = TorvandaController::iphone_scale();
  // On phones the icon decides the height: 50 with one, which leaves 4 of the 54-unit step as a
  // gap, and 36 without.
  const float height = is_ipad() ? 60 * TorvandaController::ipad_scale() : (icon ? 50 : 36) * ips;
  auto button = std::make_shared<TDBlurredButton>(rect_make(x, y, width, height));
  button->setContentEdgeInsets({0, 15 * ips, 0, 15 * ips});
  button->setTitle(text_uppercase(label), kControlStateNormal);
  button->setTitleColor(Color::white(1, 1), kControlStateNormal);
  button->setTitleColor(Color::white(0.1f, 1), kControlStateHighlighted);
  std::shared_ptr<UIImage> image = icon ? TDImage::imageNamed(icon) : nullptr;
  if (image) {
    button->setContentHorizontalAlignment(ContentHorizontalAlignment::Right);
    button->setImage(image->imageWithRenderingMode(ImageRenderingMode::Template), kControlStateNormal);
  }
  // The button stores this handler, so capturing the shared pointer would make the button own
  // itself and never be freed.
  Button* raw = button.get();
  button->addTarget(
      {},
      [raw](Control& sender) {
        // The menu is looked up at the time of the tap, so a button that has left its menu does
        // nothing.
        if (auto* menu = dynamic_cast<OptionsMainView*>(sender.superview())) menu->selectButton(*raw);
      },
      kControlEventTouchUpInside);
  // The backing built by the first setHighlighted changes the content's layout: the icon goes last.
  button->setHighlighted(false);
  if (image) button_place_icon_at_left_end(*button, ips);
  // The backing is dereferenced without a test, so this must also stay after setHighlighted.
  TDGUIHelper::sharedInstance().addRoudedCornersToView(*button->bgView(), 5 * ips);
  addSubview(button);
  return button;
}

// Comparing addresses keeps the choice independent of the translated titles. A button that isn't
// one of the five is ignored.
void OptionsMainView::selectButton(const Button& sender) {
  int submenu = 0;
  if (&sender == controlsButton_.get()) {
    submenu = kControlsSubmenu;
  } else if (&sender == soundButton_.get()) {
    submenu = kSoundSubmenu;
  } else if (&sender == playerButton_.get()) {
    submenu = kPlayerSubmenu;
  } else if (&sender == creditsButton_.get()) {
    submenu = kCreditsSubmenu;
  } else if (&sender == rateButton_.get()) {
    rateGame();
    return;
  } else {
    return;
  }
  // The locked pointer keeps the delegate alive during the call; if it is already gone, the tap
  // has no effect.
  if (std::shared_ptr<OptionsMainViewDelegate> delegate = delegate_.lock())
    delegate->mainSubmenuDidSelectButton(submenu);
}

// The page opens first and doesn't depend on the controller; without one, only the event is
// dropped.
void OptionsMainView::rateGame() {
  RatingPrompt::sharedInstance().openRateURL();
  TorvandaController* root = TorvandaController::sharedInstance();
  if (!root) return;
  const TDPlayer& player = TDPlayer::currentPlayer();
  root->registerFuseEvent("Rate App", "Rate App Reponse", "MenuRateButton",
                          {{"rallies_completed", player.getRalliesCompletedCount()},
                           {"total_sessions", player.getRetentionTotal()},
                           {"ugc_tracks_played", Database::sharedDatabase().getRecordsCount()}});
}

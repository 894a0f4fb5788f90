#include "app/options/options_view.h"

#include <string>

#include "app/options/controls/options_hud.h"
#include "app/options/options_credits_menu.h"
#include "app/options/options_player_menu.h"
#include "app/options/options_sound_menu.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/toolkit/td_icon_button.h"
#include "app/toolkit/td_ui_sounds.h"
#include "app/toolkit/td_zooming_button.h"
#include "ui/label.h"

namespace {

constexpr int kGreyStyle = 2;

// Where the options dialog puts a panel: in its container (460 by 320 phone points, centred, on
// phones; 400 points wide and the screen's height elsewhere), 40 points down, 50 points shorter.
Rect panel_frame(const Rect& screen, float ips) {
  const bool phone = alert_layout_is_phone();
  const float width = (phone ? 460 : 400) * ips;
  const float height = phone ? 320 * ips : screen.size.height;
  const float top = (screen.size.height - height) / 2;
  return rect_make((screen.size.width - width) / 2, top + 40 * ips, width, height - 50 * ips);
}

}  // namespace

OptionsView::OptionsView(int activeScreen, const Rect& frame)
    : StandInAlert("OptionsView", "Page " + std::to_string(activeScreen)), activeScreen_(activeScreen) {
  const float ips = ips_;
  const float row = frame.size.height * 0.68f;
  // The menu's rows take the place of the page line.
  if (label_) label_->setHidden(true);
  customizeButton_ = addMenuButton("CUSTOMIZE LAYOUT", {frame.size.width / 2 - 120 * ips, row});
  customizeButton_->addTarget(
      {}, [this](Control&) { showHudOptions(); }, kControlEventTouchUpInside);
  playerButton_ = addMenuButton("PLAYER", {frame.size.width / 2 + 120 * ips, row});
  playerButton_->addTarget(
      {}, [this](Control&) { showPlayerMenu(); }, kControlEventTouchUpInside);
  soundButton_ = addMenuButton("SOUND", {frame.size.width / 2 - 120 * ips, row - 58 * ips});
  soundButton_->addTarget(
      {}, [this](Control&) { showSoundMenu(); }, kControlEventTouchUpInside);
  creditsButton_ = addMenuButton("CREDITS", {frame.size.width / 2 + 120 * ips, row - 58 * ips});
  creditsButton_->addTarget(
      {}, [this](Control&) { showCreditsMenu(); }, kControlEventTouchUpInside);

  auto back = std::make_shared<TDIconButton>(rect_make(0, 0, 44 * ips, 44 * ips));
  back->setContentEdgeInsets({12 * ips, 12 * ips, 12 * ips, 12 * ips});
  if (std::shared_ptr<UIImage> icon = TDImage::imageNamed("editorn_icon_close"))
    back->setImage(icon->imageWithRenderingMode(ImageRenderingMode::Template), kControlStateNormal);
  back->setTintColor(Color::white(1, 0.8f));
  back->addTarget(
      {}, [](Control&) { TDUiSounds::smallButtonDown(); }, kControlEventTouchDown);
  back->addTarget(
      {}, [this](Control&) { leavePanel(); }, kControlEventTouchUpInside);
  back->setHidden(true);
  backButton_ = back;
  addSubview(backButton_);

  if (activeScreen == kPlayerPage) showPlayerMenu();
}

OptionsView::~OptionsView() = default;

std::shared_ptr<TDZoomingButton> OptionsView::addMenuButton(const char* title, Point centre) {
  std::shared_ptr<TDZoomingButton> button =
      TDGUIHelper::sharedInstance().buttonWithStyle(kGreyStyle, 0.7f * ips_, 220 * ips_);
  button->setTitle(title, kControlStateNormal);
  button->setCenter(centre);
  addSubview(button);
  return button;
}

void OptionsView::showHudOptions() {
  if (!hud_) hud_ = std::make_shared<OptionsHud>(bounds());
  addSubview(hud_);
  hud_->show();
}

void OptionsView::setMenuShown(bool shown) {
  for (View* view : {static_cast<View*>(captionLabel_.get()), static_cast<View*>(customizeButton_.get()),
                     static_cast<View*>(playerButton_.get()), static_cast<View*>(soundButton_.get()),
                     static_cast<View*>(creditsButton_.get()), static_cast<View*>(cancelButton_.get()),
                     static_cast<View*>(confirmButton_.get())})
    if (view) view->setHidden(!shown);
  backButton_->setHidden(shown);
}

void OptionsView::showPlayerMenu() {
  if (!playerMenu_) {
    playerMenu_ = std::make_shared<OptionsPlayerMenu>(panel_frame(bounds(), ips_));
    addSubview(playerMenu_);
  }
  playerMenu_->setHidden(false);
  setMenuShown(false);
  playerMenu_->show();
}

void OptionsView::hidePlayerMenu() {
  if (!playerMenu_ || playerMenu_->isHidden()) return;
  playerMenu_->hide();
  playerMenu_->setHidden(true);
  setMenuShown(true);
}

void OptionsView::showSoundMenu() {
  if (!soundMenu_) {
    soundMenu_ = std::make_shared<OptionsSoundMenu>(panel_frame(bounds(), ips_));
    addSubview(soundMenu_);
  }
  soundMenu_->setHidden(false);
  soundMenu_->setAlpha(1);
  setMenuShown(false);
  soundMenu_->show();
}

void OptionsView::hideSoundMenu() {
  if (!soundMenu_ || soundMenu_->isHidden()) return;
  soundMenu_->hide();
  soundMenu_->setHidden(true);
  setMenuShown(true);
}

void OptionsView::showCreditsMenu() {
  if (!creditsMenu_) {
    creditsMenu_ = std::make_shared<OptionsCreditsMenu>(panel_frame(bounds(), ips_));
    addSubview(creditsMenu_);
  }
  creditsMenu_->setHidden(false);
  setMenuShown(false);
}

bool OptionsView::leavePanel() {
  if (playerMenu_ && !playerMenu_->isHidden()) {
    hidePlayerMenu();
    return true;
  }
  if (soundMenu_ && !soundMenu_->isHidden()) {
    hideSoundMenu();
    return true;
  }
  if (creditsMenu_ && !creditsMenu_->isHidden()) {
    creditsMenu_->setHidden(true);
    setMenuShown(true);
    return true;
  }
  return false;
}

void OptionsView::back() {
  if (!leavePanel()) StandInAlert::back();
}

#pragma once

#include <memory>

#include "app/toolkit/stand_in_alert.h"

class Button;
class OptionsHud;
class OptionsCreditsMenu;
class OptionsPlayerMenu;
class OptionsSoundMenu;
class TDZoomingButton;

// Stands in for the options dialog opened at a page (0 the main menu, 1 the controls page only,
// 4 the player page); of the options it offers the on-screen layout editor, through its
// "CUSTOMIZE LAYOUT" button, the player panel, through "PLAYER" or opened on page 4, and the sound
// panel, through "SOUND", and the credits, through "CREDITS". A panel sits where the dialog's panels sit; its
// back button (or the back action) leaves it for the menu.
class OptionsView : public StandInAlert {
 public:
  static constexpr int kPlayerPage = 4;

  OptionsView(int activeScreen, const Rect& frame);
  ~OptionsView() override;

  int activeScreen() const { return activeScreen_; }
  // Slides the layout editor over the dialog; the editor is made once and kept.
  void showHudOptions();
  // Shows the player panel (made once) in place of the menu, and leaves it again.
  void showPlayerMenu();
  void hidePlayerMenu();
  // Shows the sound panel (made once) in place of the menu, and leaves it again (storing the volumes).
  void showSoundMenu();
  void hideSoundMenu();
  // Shows the credits (made once per dialog, so their entrance runs once) in place of the menu.
  void showCreditsMenu();
  void back() override;

  const std::shared_ptr<TDZoomingButton>& customizeButton() const { return customizeButton_; }
  const std::shared_ptr<TDZoomingButton>& playerButton() const { return playerButton_; }
  const std::shared_ptr<TDZoomingButton>& soundButton() const { return soundButton_; }
  const std::shared_ptr<TDZoomingButton>& creditsButton() const { return creditsButton_; }
  const std::shared_ptr<OptionsHud>& hud() const { return hud_; }
  // Null until the player panel was first shown.
  const std::shared_ptr<OptionsPlayerMenu>& playerMenu() const { return playerMenu_; }
  // Null until the sound panel was first shown.
  const std::shared_ptr<OptionsSoundMenu>& soundMenu() const { return soundMenu_; }
  // Null until the credits were first shown.
  const std::shared_ptr<OptionsCreditsMenu>& creditsMenu() const { return creditsMenu_; }
  const std::shared_ptr<Button>& backButton() const { return backButton_; }

 private:
  void setMenuShown(bool shown);
  std::shared_ptr<TDZoomingButton> addMenuButton(const char* title, Point centre);
  // Leaves whichever panel is shown; false when the menu is shown.
  bool leavePanel();

  int activeScreen_;
  std::shared_ptr<TDZoomingButton> customizeButton_;
  std::shared_ptr<TDZoomingButton> playerButton_;
  std::shared_ptr<TDZoomingButton> soundButton_;
  std::shared_ptr<TDZoomingButton> creditsButton_;
  std::shared_ptr<OptionsHud> hud_;
  std::shared_ptr<OptionsPlayerMenu> playerMenu_;
  std::shared_ptr<OptionsSoundMenu> soundMenu_;
  std::shared_ptr<OptionsCreditsMenu> creditsMenu_;
  std::shared_ptr<Button> backButton_;
};

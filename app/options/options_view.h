#pragma once

#include <memory>
#include <string>

#include "app/options/options_controls_menu.h"
#include "app/options/options_main_view.h"
#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_icon_button.h"

class Label;
class OptionsCreditsMenu;
class OptionsHud;
class OptionsPlayerMenu;
class OptionsSoundMenu;

// The options dialog's back button: a light icon that turns dark on white while pressed.
class OptionsBackButton : public TDIconButton {
 public:
  explicit OptionsBackButton(const Rect& frame);
};

// The options dialog: a container that slides in from the right with a caption, a back button and
// one panel at a time — the main menu, controls, sound, player or credits — each made on its first
// showing and kept. A panel enters from the right and pushes the one shown out to the left; the
// main menu comes back from the left. The panels that keep settings are told when they leave (the
// sound panel stores its volumes, the player panel its country). Opened on the controls panel (the
// race's pause menu) the dialog is that panel alone: back closes it. The on-screen layout editor
// slides up over the whole dialog. Main thread only.
class OptionsView : public TDAlert, public OptionsMainViewDelegate, public OptionsControlsMenuDelegate {
 public:
  // The submenus.
  static constexpr int kMainMenu = 0;
  static constexpr int kControlsPage = 1;
  static constexpr int kSoundPage = 2;
  static constexpr int kPlayerPage = 4;
  static constexpr int kCreditsPage = 6;
  static constexpr double kSlideSeconds = 0.3;

  OptionsView(int activeScreen, const Rect& frame);
  ~OptionsView() override;

  // Slides the dialog in on the submenu to show next (the one it was opened on, at first).
  void show() override;
  void showWithSubmenu(int submenu);
  // Shows the submenu's panel; direction 1 brings it in from the right (the main menu always
  // comes from the left). Numbers of no panel change nothing.
  void displaySubmenu(int submenu, int direction = 1);
  void mainSubmenuDidSelectButton(int submenu) override;
  // From the main menu, or the controls panel opened alone, closes the dialog; else the main menu.
  void back() override;
  // Slides the layout editor (made once) over the dialog.
  void showHudOptions() override;
  // Slides the dialog out and removes it; the panel shown is not told.
  void hide(bool confirmed) override;
  void hide() { hide(false); }

  int activeScreen() const { return activeScreen_; }
  bool limitSubpage() const { return limit_subpage_; }
  const std::shared_ptr<Label>& caption() const { return caption_; }
  const std::shared_ptr<OptionsBackButton>& backButton() const { return backButton_; }
  // The panel shown; null before the first.
  const std::shared_ptr<View>& displayedSubmenu() const { return displayedSubmenu_; }
  // Each null until first shown.
  const std::shared_ptr<OptionsMainView>& mainView() const { return mainView_; }
  const std::shared_ptr<OptionsControlsMenu>& controlsView() const { return controlsView_; }
  const std::shared_ptr<OptionsSoundMenu>& soundView() const { return soundView_; }
  const std::shared_ptr<OptionsPlayerMenu>& playerView() const { return playerView_; }
  const std::shared_ptr<OptionsCreditsMenu>& creditsView() const { return creditsView_; }
  const std::shared_ptr<OptionsHud>& hudView() const { return hudView_; }

 private:
  void createMain();
  void createControls();
  void createSound();
  void createPlayer();
  void createCredits();
  // The container's panel frame `top` points (scaled) down, `shorter` points (scaled) shorter.
  Rect panelFrame(float top, float shorter) const;
  // The panel of a submenu, made when missing, with its caption; null for a number of no panel.
  std::shared_ptr<View> panelFor(int submenu, std::string* caption);
  // Tells a leaving panel that keeps settings.
  void hidePanel(const std::shared_ptr<View>& panel);

  int activeScreen_;
  int showSubmenu_;
  bool limit_subpage_;
  std::shared_ptr<Label> caption_;
  std::shared_ptr<OptionsBackButton> backButton_;
  std::shared_ptr<View> displayedSubmenu_;
  std::shared_ptr<OptionsMainView> mainView_;
  std::shared_ptr<OptionsControlsMenu> controlsView_;
  std::shared_ptr<OptionsSoundMenu> soundView_;
  std::shared_ptr<OptionsPlayerMenu> playerView_;
  std::shared_ptr<OptionsCreditsMenu> creditsView_;
  std::shared_ptr<OptionsHud> hudView_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

#pragma once

#include <memory>
#include <string>

#include "ui/view.h"

class Button;
class TDBlurredButton;

// Told which panel the main menu's player chose.
class OptionsMainViewDelegate {
 public:
  virtual ~OptionsMainViewDelegate() = default;
  virtual void mainSubmenuDidSelectButton(int submenu) = 0;
};

// The options dialog's main menu: a column of large buttons to the controls, sound, player and
// credits panels and RATE US!. Tablets give every row a button and an icon of its own; phones put
// CREDITS and RATE US! side by side in the fourth row, without icons.
class OptionsMainView : public View {
 public:
  OptionsMainView(int activeScreen, const Rect& frame);

  void setDelegate(std::weak_ptr<OptionsMainViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // Every menu button's tap: the chosen panel to the delegate; RATE US! opens the store's page.
  void selectButton(const Button& sender);

  int activeScreen() const { return activeScreen_; }
  const std::shared_ptr<TDBlurredButton>& controlsButton() const { return controlsButton_; }
  const std::shared_ptr<TDBlurredButton>& soundButton() const { return soundButton_; }
  const std::shared_ptr<TDBlurredButton>& playerButton() const { return playerButton_; }
  const std::shared_ptr<TDBlurredButton>& creditsButton() const { return creditsButton_; }
  const std::shared_ptr<TDBlurredButton>& rateButton() const { return rateButton_; }

 private:
  std::shared_ptr<TDBlurredButton> makeButton(const std::string& label, float x, float y, const char* icon,
                                              float width);
  void rateGame();

  int activeScreen_;
  std::shared_ptr<TDBlurredButton> controlsButton_;
  std::shared_ptr<TDBlurredButton> soundButton_;
  std::shared_ptr<TDBlurredButton> playerButton_;
  std::shared_ptr<TDBlurredButton> creditsButton_;
  std::shared_ptr<TDBlurredButton> rateButton_;
  std::weak_ptr<OptionsMainViewDelegate> delegate_;
};

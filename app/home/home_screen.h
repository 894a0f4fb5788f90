#pragma once

#include <memory>

#include "app/toolkit/td_screen.h"

class Button;
class ImageView;
class TDBlurredButton;

// The main menu (screen id 1): the home background chosen at launch, the game's logo springing in
// at the top left and a row of menu buttons along the bottom edge, left to right "CAREER",
// "TRACKS", "EDITOR", then the multiplayer, garage, achievements and social sign-in icons, 1 point
// apart. The root controller builds it once and shows it every time home comes back; each show
// starts the menu music unless it plays already, refreshes the server rewards and ends the switch.
// Home does not handle the back action. Main thread only.
class HomeScreen : public TDScreen {
 public:
  explicit HomeScreen(const Rect& frame);

  void show() override;
  // Also hides the logo, so that it springs in at the next show.
  void hide() override;
  bool back() override { return false; }
  // Brings the touched button to the front of the row (so its pressed growth shows over its
  // neighbours).
  void menuDown(View& sender);

  const std::shared_ptr<ImageView>& logo() const { return logo_; }
  const std::shared_ptr<TDBlurredButton>& careerButton() const { return careerButton_; }
  const std::shared_ptr<TDBlurredButton>& tracksButton() const { return tracksButton_; }
  const std::shared_ptr<TDBlurredButton>& editorButton() const { return editorButton_; }
  const std::shared_ptr<TDBlurredButton>& multiplayerButton() const { return multiplayerButton_; }
  const std::shared_ptr<TDBlurredButton>& garageButton() const { return garageButton_; }
  const std::shared_ptr<TDBlurredButton>& statsButton() const { return statsButton_; }
  const std::shared_ptr<TDBlurredButton>& facebookButton() const { return facebookButton_; }

 private:
  // A menu button at `frame` sending `action` on a tap, added unhighlighted with rounded corners.
  std::shared_ptr<TDBlurredButton> addMenuButton(const Rect& frame, void (*action)());

  float ips_ = 1;
  std::shared_ptr<ImageView> logo_;
  std::shared_ptr<TDBlurredButton> careerButton_;
  std::shared_ptr<TDBlurredButton> tracksButton_;
  std::shared_ptr<TDBlurredButton> editorButton_;
  std::shared_ptr<TDBlurredButton> multiplayerButton_;
  std::shared_ptr<TDBlurredButton> garageButton_;
  std::shared_ptr<TDBlurredButton> statsButton_;
  std::shared_ptr<TDBlurredButton> facebookButton_;
};

#pragma once

#include <memory>

#include "ui/view.h"

class Label;
class TDBlurredButton;

// What the pause menu asks of the race that opened it.
class RacePauseMenuDelegate {
 public:
  virtual ~RacePauseMenuDelegate() = default;
  virtual void pauseMenuDidResume() = 0;
  virtual void pauseMenuDidRestart() = 0;
  virtual void pauseMenuDidQuit() = 0;
};

// The menu over a paused race: "GAME PAUSED" over a column of RESUME, RESTART (or BACK TO
// CHECKPOINT), CONTROLS and QUIT, the set chosen by the race type and, in hot seat, the party's
// restart rule. Covers the screen at alpha 0 until shown; its buttons act only once the slide-in
// has ended. Every choice but CONTROLS goes to the delegate. Main thread only.
class RacePauseMenu : public View {
 public:
  explicit RacePauseMenu(int raceType);

  void setDelegate(std::weak_ptr<RacePauseMenuDelegate> delegate) { delegate_ = std::move(delegate); }
  void show();
  void hide();
  bool isVisible() const { return isVisible_; }
  void setIsVisible(bool visible) { isVisible_ = visible; }

  int raceType() const { return raceType_; }
  const std::shared_ptr<Label>& caption() const { return caption_; }
  const std::shared_ptr<Label>& forbiddenNote() const { return forbiddenNote_; }
  const std::shared_ptr<TDBlurredButton>& resumeButton() const { return resumeButton_; }
  // Null where the button is absent (restarts forbidden; CONTROLS in hot seat).
  const std::shared_ptr<TDBlurredButton>& restartButton() const { return restartButton_; }
  const std::shared_ptr<TDBlurredButton>& optionsButton() const { return optionsButton_; }
  const std::shared_ptr<TDBlurredButton>& quitButton() const { return quitButton_; }

  // Taps beside the buttons fall through to the race's overlay below.
  std::shared_ptr<View> hitTest(Point point) override;

 private:
  std::shared_ptr<TDBlurredButton> makeButton(const char* title, const char* icon, float centreY);
  void activateButtons();
  void deactivateButtons();

  int raceType_;
  bool isVisible_ = false;
  // Owns the button actions and tells a pending slide-in whether this menu still exists.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::weak_ptr<RacePauseMenuDelegate> delegate_;
  std::shared_ptr<Label> caption_;
  std::shared_ptr<Label> forbiddenNote_;
  std::shared_ptr<TDBlurredButton> resumeButton_;
  std::shared_ptr<TDBlurredButton> restartButton_;
  std::shared_ptr<TDBlurredButton> optionsButton_;
  std::shared_ptr<TDBlurredButton> quitButton_;
};

#pragma once

#include <memory>

#include "ui/view.h"

class Button;

// What the pause menu asks of the race that opened it.
class RacePauseMenuDelegate {
 public:
  virtual ~RacePauseMenuDelegate() = default;
  virtual void pauseMenuDidResume() = 0;
  virtual void pauseMenuDidRestart() = 0;
  virtual void pauseMenuDidQuit() = 0;
};

// The menu over a paused race, standing in for the game's own until it exists: "PAUSED" over
// RESUME, RESTART and QUIT, each telling the delegate, in the middle of the screen; starts hidden.
// Main thread only.
class RacePauseMenu : public View {
 public:
  explicit RacePauseMenu(int raceType);

  void setDelegate(std::weak_ptr<RacePauseMenuDelegate> delegate) { delegate_ = std::move(delegate); }
  void show();
  void hide();

  int raceType() const { return raceType_; }
  const std::shared_ptr<Button>& resumeButton() const { return buttons_[0]; }
  const std::shared_ptr<Button>& restartButton() const { return buttons_[1]; }
  const std::shared_ptr<Button>& quitButton() const { return buttons_[2]; }

 private:
  int raceType_;
  std::weak_ptr<RacePauseMenuDelegate> delegate_;
  std::shared_ptr<Button> buttons_[3];
};

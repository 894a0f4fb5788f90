#pragma once

#include <memory>

class View;

// A GL screen that the root controller shows in its screen container (the race, the garage): paused
// while the application is not active, told to let go of its scene before the root controller drops
// it.
class GLScreenController {
 public:
  virtual ~GLScreenController() = default;
  virtual void activate() = 0;
  virtual void deactivate() = 0;
  // Stops observing and releases its scene; the root controller releases it next.
  virtual void cleanup() = 0;
  // The view that goes into the screen container.
  virtual std::shared_ptr<View> screenView() = 0;
};

// The garage also takes the back action while it is shown: it steps back inside itself, or leaves.
class GarageScreenController : public virtual GLScreenController {
 public:
  virtual void back() = 0;
};

// The race also tells whether the car is racing now (the countdown over, not yet finished) and
// whether its first frame's work is done, and answers the alerts that close it: it closes by the
// action its options name ("on_close_action": 1 back to the editor, else to the screen before),
// which the test race's exit alert may change first.
class RaceScreenController : public virtual GLScreenController {
 public:
  virtual bool isRaceInProgress() = 0;
  virtual bool getPreloaded() = 0;
  virtual int onCloseAction() const = 0;
  virtual void setOnCloseAction(int action) = 0;
  virtual void closeRace() = 0;
};

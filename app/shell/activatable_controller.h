#pragma once

// A GL screen the root controller pauses while the application is not active (the race, the
// garage): deactivate when the application resigns active, activate when it is active again.
class ActivatableController {
 public:
  virtual ~ActivatableController() = default;
  virtual void activate() = 0;
  virtual void deactivate() = 0;
};

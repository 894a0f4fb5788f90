#pragma once

// An alert in the root controller's alert container as the back action reaches it: the topmost
// alert gets it and closes as if cancelled.
class AlertBackTarget {
 public:
  virtual ~AlertBackTarget() = default;
  virtual void back() = 0;
};

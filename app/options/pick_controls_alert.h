#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ui/view.h"

class Button;

// The control-scheme picker, standing in for the options' own until it exists: "CHOOSE YOUR
// CONTROLS" over one button per scheme (classic, oldschool, tilt, autogas, wheel) and CLOSE. A
// scheme's button stores it under "iTorvandaControlType", posts "kGameControlsChangedNotification"
// and closes the picker as confirmed; CLOSE closes it as dismissed. `closed` is told once, after the
// picker left its superview. Main thread only.
class PickControlsAlert : public View {
 public:
  PickControlsAlert(const Rect& frame, std::function<void(bool confirmed)> closed);

  void show() { setHidden(false); }
  // The scheme buttons by ControlType 0 to 4, and CLOSE.
  const std::vector<std::shared_ptr<Button>>& schemeButtons() const { return schemes_; }
  const std::shared_ptr<Button>& closeButton() const { return close_; }

 private:
  void close(bool confirmed);

  std::vector<std::shared_ptr<Button>> schemes_;
  std::shared_ptr<Button> close_;
  std::function<void(bool)> closed_;
};

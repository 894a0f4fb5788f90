#pragma once

#include "app/toolkit/stand_in_screen.h"
#include "platform/foundation/json_fwd.h"

// Stands in for the career screen: shows its name and the event it was opened at.
class CareerScreen : public StandInScreen {
 public:
  explicit CareerScreen(const Rect& frame);

  // Shows the career without an event.
  void show() override;
  // Shows the career at the event (null: none), with its unlock when asked.
  void showWithEvent(const Json& event, bool showUnlock);

  bool showsUnlock() const { return showUnlock_; }

 private:
  bool showUnlock_ = false;
};

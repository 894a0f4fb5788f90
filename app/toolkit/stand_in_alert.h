#pragma once

#include <string>

#include "app/toolkit/td_alert.h"

// The common body of the dialogs that stand in for those the game does not have yet: a message
// alert captioned with the dialog's class name, a line of detail (what it was opened for) as its
// message, and "CLOSE" and "OK" buttons that close it as dismissed and confirmed.
class StandInAlert : public TDAlert {
 public:
  StandInAlert(const std::string& name, const std::string& detail);

  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

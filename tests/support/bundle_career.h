#pragma once

#include <memory>

#include "app/player/td_career.h"
#include "platform/foundation/notification_center.h"

// The bundle's own career ("career.data" as the build made it), loaded over a player who has no
// progress at all: no unlock tags, no medals, no rally results.
class BundleCareer {
 public:
  BundleCareer();
  TDCareer& career() { return *career_; }

 private:
  NotificationCenter center_;
  std::unique_ptr<TDCareer> career_;
};

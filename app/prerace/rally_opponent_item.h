#pragma once

#include <cstdint>

#include "platform/foundation/json_fwd.h"
#include "ui/view.h"

// One row of a rally's standings: position, flag, optional "Q", name, and either the car (thumbnail
// and title) or the time, with the difference to the leader beside it (none for the leader). With
// `showDiffOnly` the time column shows the difference instead. The player's row is blue. The row
// starts transparent and slides in from 50 points right, index x 0.1 s after it is made. All labels
// are the frame's height high. Main thread only.
class RaceRallyOpponentItem : public View {
 public:
  RaceRallyOpponentItem(const Rect& frame, const Json& racer, int32_t index, const Json& stage, bool showTime,
                        int32_t diff, bool showDiffOnly, bool showQualified);

  // Starts the entrance; the owner calls it once the row is in its superview.
  void slideIn();

 private:
  int32_t index_;
};

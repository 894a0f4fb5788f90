#pragma once

#include <memory>

#include "platform/foundation/json_fwd.h"
#include "ui/view.h"

class Label;

// One row of the tablet's split standings: place, name and time (the leader's) or gap to the leader;
// the player's row in light blue. Main thread only.
class RaceRallySplitRow : public View {
 public:
  explicit RaceRallySplitRow(const Rect& frame);

  // {"pos", "name", "time", "diff", "player"}: shows the row with them.
  void updateWithTimeData(const Json& data);

  const std::shared_ptr<Label>& posLabel() const { return posLabel_; }
  const std::shared_ptr<Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<Label>& timeLabel() const { return timeLabel_; }

 private:
  std::shared_ptr<Label> posLabel_;
  std::shared_ptr<Label> nameLabel_;
  std::shared_ptr<Label> timeLabel_;
};

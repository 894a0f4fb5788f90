#pragma once

#include <memory>

#include "platform/foundation/json_fwd.h"
#include "platform/services/game_center.h"
#include "ui/list_view.h"

class ImageView;
class Label;

// Which row of the leaderboard a line is: a career (game centre) row or the player's own score under
// it, a track row, or the player's position under the track rows.
enum class LeaderboardLine { CareerRow, OwnScore, TrackRow, PlayerPosition };

// One line of the leaderboard on its rounded panel: position, flag (track lines), name, time and
// the difference to the first, in the columns of the line's kind and the device.
class LeaderboardRowView : public View {
 public:
  // The panel's width and height for the kind on this device.
  static Size panelSize(LeaderboardLine line);

  explicit LeaderboardRowView(LeaderboardLine line);

  // `flagName` empty shows no flag; `difference` below 1 shows none.
  void setValues(int position, const std::string& flagName, const std::string& name, int time,
                 int difference);

  const std::shared_ptr<Label>& posLabel() const { return posLabel_; }
  const std::shared_ptr<Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<Label>& diffLabel() const { return diffLabel_; }
  // Null on career lines.
  const std::shared_ptr<ImageView>& flag() const { return flag_; }

 private:
  std::shared_ptr<Label> posLabel_;
  std::shared_ptr<Label> nameLabel_;
  std::shared_ptr<Label> timeLabel_;
  std::shared_ptr<Label> diffLabel_;
  std::shared_ptr<ImageView> flag_;
};

// A track row: {"position", "time", "player_alias", "player_country", "margin"}.
class LeaderboardCellUGC : public ListCell {
 public:
  static constexpr const char* kReuseIdentifier = "leadCellUGC";

  LeaderboardCellUGC();
  void setRowData(const Json& row);
  const std::shared_ptr<LeaderboardRowView>& v() const { return v_; }

 private:
  std::shared_ptr<LeaderboardRowView> v_;
};

// A career row: the score against the first score.
class LeaderboardCellGK : public ListCell {
 public:
  static constexpr const char* kReuseIdentifier = "leadCellGK";

  LeaderboardCellGK();
  void setScore(const LeaderboardScore& score, const LeaderboardScore& topScore);
  const std::shared_ptr<LeaderboardRowView>& v() const { return v_; }

 private:
  std::shared_ptr<LeaderboardRowView> v_;
};

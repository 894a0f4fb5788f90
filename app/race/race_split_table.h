#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/json_fwd.h"

// The opponents' times at each checkpoint, prepared before a race: one column per checkpoint, each
// sorted by time ({"a": name, "t": time}), and the prepared opponents themselves. The split overlays
// read it when the player passes a checkpoint. Times are hundredths of a second.
class SplitTable {
 public:
  SplitTable();
  ~SplitTable();

  // A fresh preparation: both lists emptied.
  void reset();
  // An opponent of the preparation, in order: its element of `opponents()`, its name and its
  // checkpoint times.
  void addOpponent(const Json& opponent, const std::string& name, const Json& checkpointTimes);
  // The number of times of the opponent added last (0 before any).
  size_t lastOpponentTimeCount() const;
  // Builds the columns: as many as the last opponent has times. An opponent with fewer times than
  // that is left out (logged), so every column holds every opponent.
  void build();
  // The duel's one opponent: each column holds its time alone.
  void buildSingle(const Json& opponent, const std::string& name, const Json& checkpointTimes);

  const Json& columns() const { return *columns_; }
  const Json& opponents() const { return *opponents_; }

 private:
  std::unique_ptr<Json> columns_;
  std::unique_ptr<Json> opponents_;
  std::unique_ptr<Json> pending_;
};

// What the phone's box shows at a split.
struct SplitBox {
  std::string split;     // "SPLIT 2"
  std::string position;  // "1"
  std::string suffix;    // "st", "nd", "rd", "th"
  std::string diff;      // the lead over the best opponent, or the gap to the one just ahead
  bool leading = false;  // green when leading, else red
};

// The player's 0-based place at checkpoint `index` with time `time`: an opponent with the same time
// ranks behind. Nothing for a table without that column.
std::optional<int> split_position(const SplitTable& table, int time, int index);
std::optional<SplitBox> split_box(const SplitTable& table, int time, int index);
// The tablet's three rows ({"pos", "name", "time", "diff", "player"}; null for a hidden row):
// the standings around the player with every gap to the leader.
std::optional<std::array<Json, 3>> split_rows(const SplitTable& table, int time, int index,
                                              const std::string& alias);

#pragma once

#include <array>
#include <memory>
#include <string>

#include "ui/view.h"

class RaceRallySplitRow;
class SplitTable;

// The tablet's split standings at the right of the race, tilted by 3 degrees: three rows around the
// player at the checkpoint. Each split fades it in over 0.2 s; it holds 2.6 s and fades out over
// 0.4 s (the third-generation tablet drops it at once after 2.7 s). Created hidden. Main thread only.
class RaceRallySplit : public View {
 public:
  RaceRallySplit();

  void setTable(std::weak_ptr<const SplitTable> table) { table_ = std::move(table); }
  // The name on the player's row; "YOU" until set.
  void setAlias(const std::string& alias) { alias_ = alias; }
  const std::string& alias() const { return alias_; }
  void showWithTime(int time, int index, int of);
  void hide();

  const std::array<std::shared_ptr<RaceRallySplitRow>, 3>& rows() const { return rows_; }

 private:
  std::weak_ptr<const SplitTable> table_;
  std::string alias_ = "YOU";
  std::array<std::shared_ptr<RaceRallySplitRow>, 3> rows_;
};

/*
 * Turns the opponents' checkpoint times into one sorted column per checkpoint and reads the
 * player's standing from them. Opponents wait in pending_ until build() turns their lists into
 * columns; buildSingle() fills the table directly for one opponent. split_position finds the
 * player's place in a column, and split_box and split_rows both start from it to make the phone's
 * box and the tablet's three rows.
 */
#include "app/race/race_split_table.h"

#include <algorithm>

#include "app/player/player_json.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

int time_of(const Json& entry) { return json_int32(json_member(entry, "t")); }

void sort_column(Json& column) {
  // Opponents with equal times keep the order in which they were added.
  std::stable_sort(column.begin(), column.end(),
                   [](const Json& a, const Json& b) { return time_of(a) < time_of(b); });
}

// A negative index, one past the last checkpoint and a column that is not an array all give null,
// which callers treat as no split.
const Json* column_at(const SplitTable& table, int index) {
  if (index < 0) return nullptr;
  const Json* column = json_element(table.columns(), static_cast<size_t>(index));
  return column && column->is_array() ? column : nullptr;
}

Json row(int pos, const std::string& name, int time, int diff) {
  return {{"pos", pos}, {"name", name}, {"time", time}, {"diff", diff}};
}

Json opponent_row(const Json& entry, int pos, int leader) {
  return row(pos, json_text(json_member(entry, "a")).value_or(""), time_of(entry), time_of(entry) - leader);
}

}  // namespace

SplitTable::SplitTable()
    : columns_(std::make_unique<Json>(Json::array())),
      opponents_(std::make_unique<Json>(Json::array())),
      pending_(std::make_unique<Json>(Json::array())) {}

SplitTable::~SplitTable() = default;

void SplitTable::reset() {
  *columns_ = Json::array();
  *opponents_ = Json::array();
  *pending_ = Json::array();
}

// Times that are not an array still queue the opponent, with an empty list of entries.
void SplitTable::addOpponent(const Json& opponent, const std::string& name, const Json& checkpointTimes) {
  Json entries = Json::array();
  if (checkpointTimes.is_array()) {
    for (const Json& time : checkpointTimes) entries.push_back({{"a", name}, {"t", time}});
  }
  pending_->push_back({{"opponent", opponent}, {"entries", std::move(entries)}});
}

size_t SplitTable::lastOpponentTimeCount() const {
  return pending_->empty() ? 0 : pending_->back()["entries"].size();
}

// The opponent added last sets the number of columns. With lists of 4, 2 and 3 times the count is
// 3: the first opponent gives its first three times, the second is left out and the third is used
// whole. Columns are appended, so a new set of opponents needs reset() first.
void SplitTable::build() {
  const size_t count = lastOpponentTimeCount();
  Json kept = Json::array();
  for (Json& item : *pending_) {
    if (item["entries"].size() < count) {
      LOG("split opponent %s has %zu checkpoint times of %zu; left out of the splits",
          item["opponent"].value("first_name", std::string("?")).c_str(), item["entries"].size(), count);
      continue;
    }
    // Names and times are kept together, so the opponent count matches the entries in each column
    // built here.
    opponents_->push_back(item["opponent"]);
    kept.push_back(std::move(item["entries"]));
  }
  for (size_t i = 0; i < count; ++i) {
    Json column = Json::array();
    for (const Json& entries : kept) column.push_back(entries[i]);
    sort_column(column);
    columns_->push_back(std::move(column));
  }
  *pending_ = Json::array();
}

// Each column holds a single entry and needs no sorting.
void SplitTable::buildSingle(const Json& opponent, const std::string& name, const Json& checkpointTimes) {
  reset();
  opponents_->push_back(opponent);
  if (!checkpointTimes.is_array()) return;
  for (const Json& time : checkpointTimes) columns_->push_back(Json::array({{{"a", name}, {"t", time}}}));
}

std::optional<int> split_position(const SplitTable& table, int time, int index) {
  const Json* column = column_at(table, index);
  if (!column) return std::nullopt;
  if (table.opponents().empty()) return 0;
  // The place is the number of opponents strictly faster. In a column of 4000, 4100 and 4300 a
  // time of 4100 gives 1, so a tie puts the player ahead, and 4500 gives 3, the column's length.
  const auto ahead =
      std::find_if(column->begin(), column->end(), [&](const Json& e) { return time_of(e) >= time; });
  return static_cast<int>(ahead - column->begin());
}

std::optional<SplitBox> split_box(const SplitTable& table, int time, int index) {
  const std::optional<int> position = split_position(table, time, index);
  if (!position) return std::nullopt;
  // This cannot be null: split_position has already found the same column.
  const Json& column = *column_at(table, index);
  const int p = *position;
  SplitBox box;
  box.split = "SPLIT " + std::to_string(index + 1);
  box.position = std::to_string(p + 1);
  box.leading = p == 0;
  static const char* const kSuffixes[] = {"st", "nd", "rd"};
  box.suffix = p < 3 ? kSuffixes[p] : "th";
  // The gap is measured to the opponent just ahead, or to the fastest one when the player leads.
  // Against 4000 and 4200, a time of 4100 gives 100 and a time of 3900 gives -100.
  const size_t reference = p == 0 ? 0 : static_cast<size_t>(p - 1);
  const Json* other = json_element(column, reference);
  box.diff = utils_make_time_diff_string(time - (other ? time_of(*other) : time));
  return box;
}

std::optional<std::array<Json, 3>> split_rows(const SplitTable& table, int time, int index,
                                              const std::string& alias) {
  const std::optional<int> position = split_position(table, time, index);
  if (!position) return std::nullopt;
  const Json& c = *column_at(table, index);
  // Taking the smaller of the two counts keeps the row indices below within the column.
  const int n = static_cast<int>(std::min(table.opponents().size(), c.size()));
  const int p = std::min(*position, n);
  // Gaps count from the fastest opponent unless the player leads; the leading case uses the
  // player's time instead.
  const int leader = c.empty() ? time : time_of(c[0]);
  auto player = [&](int pos, int diff) {
    Json r = row(pos, alias, time, diff);
    r["player"] = true;
    return r;
  };
  std::array<Json, 3> rows;
  if (p == 0) {
    rows[0] = player(1, 0);
    // Leading, each opponent shows how far behind the player it is.
    if (n >= 1) rows[1] = opponent_row(c[0], 2, time);
    if (n >= 2) rows[2] = opponent_row(c[1], 3, time);
  } else if (p < n) {
    // Between two opponents the player takes the middle row. With 4000, 4200 and 4300 and a time
    // of 4100, p is 1: place 1 with gap 0, the player at place 2 with 100, then place 3 with 200.
    rows[0] = opponent_row(c[static_cast<size_t>(p - 1)], p, leader);
    rows[1] = player(p + 1, time - leader);
    rows[2] = opponent_row(c[static_cast<size_t>(p)], p + 2, leader);
  } else if (n == 1) {
    // Behind a sole opponent there are only two rows to fill; the third stays null.
    rows[0] = opponent_row(c[0], 1, leader);
    rows[1] = player(2, time - leader);
  } else {
    // Last of all, with n at least 2 here, the player goes to the bottom row under the two slowest
    // opponents: with three opponents the rows show places 2, 3 and 4.
    rows[0] = opponent_row(c[static_cast<size_t>(n - 2)], n - 1, leader);
    rows[1] = opponent_row(c[static_cast<size_t>(n - 1)], n, leader);
    rows[2] = player(n + 1, time - leader);
  }
  return rows;
}

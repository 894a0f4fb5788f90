#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/json_fwd.h"
#include "ui/view.h"

class UIImage;

// The ranking of a single race or duel: one row per entry of the results' "sortedResults" (best
// first): place, picture, name, time (or top speed) and the gap to the leader, the player's row in
// blue with "PB!" beside it when the run beat the record. Rows slide up and fade in one after the
// other; rows past the table's height run on below it (nothing clips or scrolls). Main thread only.
class RacePostRaceTable : public View {
 public:
  explicit RacePostRaceTable(const Rect& frame) : View(frame) {}

  // Rebuilds the rows from `results` (RaceResults).
  void showWithResults(const Json& results, bool didBeatRecord);
  // Removes every row.
  void hide();

  const std::vector<std::shared_ptr<View>>& cells() const { return cells_; }

 private:
  std::vector<std::shared_ptr<View>> cells_;
};

// The picture of a results entry, by the first rule that holds: a career opponent's portrait
// ("picture", "picture_bg"), a cached photo ("cached_image_key", only a bare file name of the caches
// folder), a bundle image ("image_key", only a bare image name), the player's photo ("player_image",
// "isPlayer" or "is_player"); else none. `alpha` is 0.6 for the player's earlier best, else 1.
struct ResultsEntryPicture {
  std::shared_ptr<UIImage> image;
  bool aspectFill = true;
  float alpha = 1;
};
ResultsEntryPicture results_entry_picture(const Json& entry);

// Whether `name` is a plain file name: letters, digits, ".", "_" and "-" only, never "..".
bool results_is_bare_file_name(const std::string& name);

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/view.h"

class Label;
class SplitTable;

// The phone's split box at the top of the race: "SPLIT n", the player's place with its suffix, and
// the gap (green when leading). Each split fades it in over 0.2 s; it holds 2.6 s and fades out
// over 0.4 s. Created hidden, its left edge at `left` (points), right of the HUD's timer panel so
// that the time stays in sight; the race gives it its split table. Main thread only.
class RaceRallySplitIphone : public View {
 public:
  explicit RaceRallySplitIphone(float left);

  void setTable(std::weak_ptr<const SplitTable> table) { table_ = std::move(table); }
  void setAlias(const std::string& alias) { alias_ = alias; }
  const std::string& alias() const { return alias_; }
  // The split at checkpoint `index` with the player's time; nothing without that column.
  void showWithTime(int time, int index, int of);
  void hide();

  const std::shared_ptr<Label>& splitLabel() const { return splitLabel_; }
  const std::shared_ptr<Label>& posLabel() const { return posLabel_; }
  const std::shared_ptr<Label>& posTLabel() const { return posTLabel_; }
  const std::shared_ptr<Label>& diffLabel() const { return diffLabel_; }

 private:
  std::weak_ptr<const SplitTable> table_;
  std::string alias_;
  std::shared_ptr<Label> splitLabel_;
  std::shared_ptr<Label> posLabel_;
  std::shared_ptr<Label> posTLabel_;
  std::shared_ptr<Label> diffLabel_;
};

// The fade of both split overlays: in over 0.2 s from where it is, then `hide`.
void race_split_fade_in(View& overlay, std::function<void()> hide);

#pragma once

#include <memory>
#include <vector>

#include "app/prerace/pre_race_layout.h"

class ScrollView;

class RaceRallyPreRaceViewDelegate {
 public:
  virtual ~RaceRallyPreRaceViewDelegate() = default;
  // YES when the player has neither a time on the stage in the rally in progress nor a record on it.
  virtual void rallyOpponentsViewStartRaceFirstTime(bool firstTime) = 0;
};

// The view before a stage of a career rally: the event and "SPECIAL STAGE i / n", the stage's
// place, length and outline, and on the right either the starting grid (first stage: one card after
// the other, starting over after the last) or the overall standings after the stages driven. The
// first stage of a season championship whose next season is still closed shows the championship
// mission 0.65 s after update. Back closes the race. Used in this order: setStage, setRallyTimes,
// show, update, setDelegate. Main thread only.
class RaceRallyPreRaceView : public PreRaceLayout {
 public:
  explicit RaceRallyPreRaceView(const Rect& frame);
  ~RaceRallyPreRaceView() override;

  void setStage(const Json& stage);
  void setRallyTimes(const Json& rallyTimes);
  void setDelegate(std::weak_ptr<RaceRallyPreRaceViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const Json& rallyTimes() const { return *rallyTimes_; }

  // Reads the rally's times again, builds the standings or the showcase and runs the entrance.
  void show();
  // Fills the texts, the outline and the captions from the stage and its event.
  void update();
  void startRace() override;
  void back() override;

  void showChampionshipMission();
  void showNextShowcase();

  const std::shared_ptr<Label>& tableSubcaption() const { return tableSubcaption_; }
  const std::shared_ptr<ScrollView>& table() const { return table_; }
  const std::vector<std::shared_ptr<View>>& tableItems() const { return tableItems_; }
  int32_t showcaseIndex() const { return showcaseIndex_; }

 private:
  int32_t stageIndex() const;

  std::shared_ptr<Label> tableSubcaption_;
  std::shared_ptr<ScrollView> table_;
  std::vector<std::shared_ptr<View>> tableItems_;
  int32_t showcaseIndex_ = -1;
  std::weak_ptr<RaceRallyPreRaceViewDelegate> delegate_;
  std::unique_ptr<Json> stage_;
  std::unique_ptr<Json> event_;
  std::unique_ptr<Json> rallyTimes_;
};

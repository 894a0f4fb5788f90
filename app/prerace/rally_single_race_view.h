#pragma once

#include <memory>

#include "app/prerace/pre_race_layout.h"

class RaceRallySingleRaceViewDelegate {
 public:
  virtual ~RaceRallySingleRaceViewDelegate() = default;
  virtual void singleRaceViewStartRace() = 0;
};

// One round portrait of the single race's opponents: the driver's picture in a light disc, the first
// name ("PB" for the player) and the time under it. The caller places it by its centre.
class OpponentViewSingle : public View {
 public:
  OpponentViewSingle(const Json& opponent, bool isPlayer);
};

// The view before a career stage raced on its own: the layout of the rally stage view with
// "SINGLE RACE" as the stage number, and on the right, under "OPPONENTS", three of the rally's
// opponents with their times on the stage and the player with the best time (the stage's
// "best_time" when it has one, a single race of no career stage; no time line without a time).
// Back opens the career.
// Used in this order: setStage, setRallyTimes, show, update, setDelegate. Main thread only.
class RaceRallySingleRaceView : public PreRaceLayout {
 public:
  explicit RaceRallySingleRaceView(const Rect& frame);

  void setStage(const Json& stage);
  void setRallyTimes(const Json& rallyTimes);
  void setDelegate(std::weak_ptr<RaceRallySingleRaceViewDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // The entrance: the panels turn in, and after 0.4 s they and the start button fade in over 0.3 s.
  void show();
  void update();
  void startRace() override;
  void back() override;

  // The portraits now shown, the player's last.
  const std::vector<std::shared_ptr<OpponentViewSingle>>& portraits() const { return portraits_; }

 private:
  std::weak_ptr<RaceRallySingleRaceViewDelegate> delegate_;
  std::unique_ptr<Json> stage_;
  std::unique_ptr<Json> rallyTimes_;
  std::vector<std::shared_ptr<OpponentViewSingle>> portraits_;
};

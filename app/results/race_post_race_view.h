#pragma once

#include <memory>

#include "app/results/results_stand_in_view.h"
#include "platform/foundation/json_fwd.h"

// The results of a single race or duel, standing in for the game's own: the player's position among
// the results ("NEW RECORD" above it when the run beat the record) and the time, with RESTART
// (`postRaceAction` 1) and QUIT (the race closes; after an editor test race the alert asks where to).
class RacePostRaceView : public ResultsStandInView {
 public:
  explicit RacePostRaceView(const Rect& frame) : ResultsStandInView(frame) {}

  // `results` is the race's RaceResults.
  void showWithSuccess(bool success, bool didBeatRecord, const Json& results);
};

// The result of a rally stage, standing in for the game's own: the stage position (0 first) and the
// time, with RESTART (`postRaceAction` 1) and QUIT.
class RaceRallyPostRaceView : public ResultsStandInView {
 public:
  explicit RaceRallyPostRaceView(const Rect& frame) : ResultsStandInView(frame) {}

  void showWithPosition(int position, int time);
};

// The end of a hot-seat turn, standing in for the game's own: the player's time, or "NO RESULT"
// when the turn ended without one (quit, or a missed checkpoint). NEXT keeps the result for the
// player whose turn it was and hands over to the next player, or ends the session after the last.
class RaceHotSeatPreRaceView : public ResultsStandInView {
 public:
  explicit RaceHotSeatPreRaceView(const Rect& frame) : ResultsStandInView(frame) {}

  void setDelegate(std::weak_ptr<RaceResultsHost> delegate) { setRc(std::move(delegate)); }
  void setStage(const Json& stage);
  // `result` is the turn's FinishedRaceRecord, null without a result.
  void showWithResult(const Json& result);

 private:
  std::shared_ptr<const Json> stage_;
};

// "1st", "2nd", "3rd", "4th" ... "11th", "12th", "13th", "21st" of a 1-based position.
std::string results_ordinal(int position);

#pragma once

#include <memory>

#include "platform/foundation/json_fwd.h"
#include "platform/foundation/run_loop.h"
#include "ui/view.h"

class Label;
class PostRaceButton;
class RacePostRaceTable;
class RaceResultsHost;
class TDZoomingButton;

// The results of a single race or duel over the finished race: the caption "RESULTS", the ranking
// (RacePostRaceTable), RESTART and QUIT, and half a second after the show a column of round tools on
// the right edge: rate the track, mark it as favourite (neither for a career stage), its leaderboard
// and sharing the result. Showing it plays the results music and reports the finished race. The
// race screen owns it; a delayed step or animation never outlives it. Main thread only.
class RacePostRaceView : public View {
 public:
  // The tools come this long after the show.
  static constexpr double kToolsDelay = 0.5;
  static constexpr double kToolsFade = 0.3;

  explicit RacePostRaceView(const Rect& frame);
  ~RacePostRaceView() override;

  // The race screen the view reports to (held weakly).
  void setRc(std::weak_ptr<RaceResultsHost> rc) { rc_ = std::move(rc); }

  // Only `didBeatRecord` ("PB!" on the player's row) and `results` (RaceResults) count; the rest is
  // what the other results views take and is not shown here.
  void showWithSuccess(bool success, bool didGetMedal, bool didBeatRecord, int coins, int cash, int fame,
                       int tokens, int prevMedal, int newMedal, const Json& completedChallenges,
                       const Json& results, const Json& challenge);
  void showRaceTable();
  void showTools();

  // The buttons' actions.
  void restart();
  void quit();
  void showRating();
  void switchFavorite();
  void showLeaderboard();
  void showSharing();
  void updateFavorite();

  const std::shared_ptr<Label>& caption() const { return caption_; }
  const std::shared_ptr<TDZoomingButton>& restartButton() const { return restartButton_; }
  const std::shared_ptr<TDZoomingButton>& quitButton() const { return quitButton_; }
  // Null until the first results with rows.
  const std::shared_ptr<RacePostRaceTable>& resultsTable() const { return resultsTable_; }
  // Null until the tools came (the rate and favourite buttons also for a career stage).
  const std::shared_ptr<PostRaceButton>& rateButton() const { return rateButton_; }
  const std::shared_ptr<PostRaceButton>& favButton() const { return favButton_; }
  const std::shared_ptr<PostRaceButton>& leaderboardButton() const { return leaderboardButton_; }
  const std::shared_ptr<PostRaceButton>& shareButton() const { return shareButton_; }
  bool didBeatRecord() const { return didBeatRecord_; }

 private:
  std::shared_ptr<PostRaceButton> addTool(const char* image, Point centre,
                                          void (RacePostRaceView::*action)());
  // The track dictionary, else the career stage, else null.
  Json trackOrStage() const;
  void stopObservingBack();

  float ips_;
  std::weak_ptr<RaceResultsHost> rc_;
  std::unique_ptr<Json> raceResults_;
  bool didBeatRecord_ = false;
  std::shared_ptr<Label> caption_;
  std::shared_ptr<TDZoomingButton> restartButton_;
  std::shared_ptr<TDZoomingButton> quitButton_;
  std::shared_ptr<RacePostRaceTable> resultsTable_;
  std::shared_ptr<PostRaceButton> rateButton_;
  std::shared_ptr<PostRaceButton> favButton_;
  std::shared_ptr<PostRaceButton> leaderboardButton_;
  std::shared_ptr<PostRaceButton> shareButton_;
  RunLoopHandle toolsCall_;
};

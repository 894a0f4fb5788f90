#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/multiplayer/party_play.h"
#include "app/multiplayer/random_stage_alert.h"
#include "app/toolkit/td_alert.h"
#include "platform/foundation/json_fwd.h"
#include "platform/foundation/run_loop.h"
#include "ui/list_view.h"

class EmitterView;
struct EmitterCell;
class Label;
class RaceResultsHost;
class TDZoomingButton;

// One row of the turn view's table: the number on a small disc, the alias, the time ("--" without
// one) and, in the race results, the points won.
class RacePartyPlayerCell : public ListCell {
 public:
  static constexpr const char* kReuseIdentifier = "PartyCell";
  // A player of the order of play, the player whose turn it is, a row of the race results.
  enum Mode { kOrderOfPlay = 1, kCurrentPlayer = 2, kRaceResult = 3 };

  RacePartyPlayerCell();

  void setPlayer(const PartyPlayer& player) { player_ = player; }
  // Fills the row; `index` is its row (the number shown outside the results).
  void setMode(int mode, int index, bool isFinal);

  int mode() const { return mode_; }
  const std::shared_ptr<Label>& rankLabel() const { return rankLabel_; }
  const std::shared_ptr<Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<Label>& pointsLabel() const { return pointsLabel_; }

 private:
  PartyPlayer player_;
  int mode_ = kOrderOfPlay;
  std::shared_ptr<Label> rankLabel_;
  std::shared_ptr<Label> nameLabel_;
  std::shared_ptr<Label> timeLabel_;
  std::shared_ptr<Label> pointsLabel_;
};

// The view between the turns of a hot-seat race, over the paused race: before a turn (the order of
// play, whose turn it is, START NOW and SKIP PLAYER), after a turn (the time driven or "DNF", NEXT
// PLAYER or FINISH SESSION) and after the last turn (the winner with a burst, cheering and the
// results music, or "DNF" when nobody finished; the race results, NEXT RACE and CLOSE RACE). It drives the
// race session of the shared PartyPlay, which carries the state from one instance to the next: the race
// screen makes a new view for every face. Its delayed steps and animations never outlive it. Main thread
// only.
class RaceHotSeatPreRaceView : public View,
                               private ListViewDataSource,
                               private ListViewDelegate,
                               public RandomStageAlertDelegate,
                               public TDAlertDelegate {
 public:
  static constexpr double kButtonsFade = 0.5;
  static constexpr double kNameGrow = 0.3;
  static constexpr double kBurstSeconds = 0.15;
  // The pending confirmation.
  enum AlertAction { kNoAlert = 0, kQuitAlert = 954, kSkipAlert = 959 };

  // Built hidden behind its faces; shows itself (`show`) when the cover of a screen switch starts
  // to fade.
  explicit RaceHotSeatPreRaceView(const Rect& frame);
  ~RaceHotSeatPreRaceView() override;

  // The race screen, held weakly.
  void setDelegate(std::weak_ptr<RaceResultsHost> delegate) { delegate_ = std::move(delegate); }
  // The career stage raced ("title", "event_key", "stage_key").
  void setStage(const Json& stage);

  // Before a turn, or the final results once the session is over.
  void show();
  // After a turn: the turn's FinishedRaceRecord, null when it has no time.
  void showWithResult(const Json& result);

  // Keys and controllers start at the main action shown: START NOW, NEXT PLAYER or NEXT RACE, else
  // CLOSE RACE.
  std::shared_ptr<View> preferredFocusedView() override;

  // The buttons' actions.
  void startRace();
  void showSkip();
  void nextPlayer();
  void nextRace();
  void closeRace();
  // The status bar's back button: a quit question, or the way out after the race.
  void back();

  void alertConfirmed(TDAlert& alert) override;
  void alertDismissed(TDAlert& alert) override;
  void randomStageAlertStartStage(const Json& stage) override;

  void updatePlayers();
  void animateParticles();
  void stopEmitting();

  bool raceFinished() const { return raceFinished_; }
  bool uiEnabled() const { return uiEnabled_; }
  int alertAction() const { return alertAction_; }
  const std::vector<PartyPlayer>& players() const { return players_; }
  const std::shared_ptr<ListView>& table() const { return table_; }
  const std::shared_ptr<View>& tableContainer() const { return tableContainer_; }
  const std::shared_ptr<View>& playerContainer() const { return playerContainer_; }
  const std::shared_ptr<Label>& eventCaption() const { return eventCaption_; }
  const std::shared_ptr<Label>& stageCaption() const { return stageCaption_; }
  const std::shared_ptr<Label>& tableCaption() const { return tableCaption_; }
  const std::shared_ptr<Label>& playerCaption() const { return playerCaption_; }
  const std::shared_ptr<Label>& playerLabel() const { return playerLabel_; }
  const std::shared_ptr<Label>& winnerLabel() const { return winnerLabel_; }
  const std::shared_ptr<Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<TDZoomingButton>& startButton() const { return startButton_; }
  const std::shared_ptr<TDZoomingButton>& skipButton() const { return skipButton_; }
  const std::shared_ptr<TDZoomingButton>& nextPlayerButton() const { return nextPlayerButton_; }
  const std::shared_ptr<TDZoomingButton>& nextRaceButton() const { return nextRaceButton_; }
  const std::shared_ptr<TDZoomingButton>& closeButton() const { return closeButton_; }
  const std::shared_ptr<EmitterView>& emitterView() const { return emitterView_; }
  // The last stage dialog NEXT RACE opened, null before.
  const std::shared_ptr<RandomStageAlert>& randomStageAlert() const { return randomStageAlert_; }

 private:
  int numberOfItemsInSection(ListView& list, int section) override;
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) override;
  bool shouldHighlightItemAtIndexPath(ListView&, IndexPath) override { return false; }

  void buildPanels(bool phone);
  void buildButtons(bool phone);
  // "HOT SEAT" fitted to its text at the left edge, and the stage's title.
  void placeCaptions();
  // The party has no player for this turn: only CLOSE RACE.
  void showClosingOnly();
  void celebrateWinner();
  void observeBackOnly();
  bool skipAvailable() const;
  int partySize() const;
  std::shared_ptr<RaceHotSeatPreRaceView> self();

  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::weak_ptr<RaceResultsHost> delegate_;
  std::unique_ptr<Json> stage_;
  std::unique_ptr<Json> raceResult_;
  std::vector<PartyPlayer> players_;
  bool raceFinished_ = false;
  bool uiEnabled_ = false;
  bool skipAvailable_ = false;
  int alertAction_ = kNoAlert;
  float ips_ = 0;
  float ipds_ = 0;
  std::shared_ptr<View> container_;
  std::shared_ptr<View> tableContainer_;
  std::shared_ptr<View> playerContainer_;
  std::shared_ptr<Label> eventCaption_;
  std::shared_ptr<Label> stageCaption_;
  std::shared_ptr<Label> tableCaption_;
  std::shared_ptr<ListView> table_;
  std::shared_ptr<Label> playerCaption_;
  std::shared_ptr<Label> playerLabel_;
  std::shared_ptr<Label> winnerLabel_;
  std::shared_ptr<Label> timeLabel_;
  std::shared_ptr<TDZoomingButton> startButton_;
  std::shared_ptr<TDZoomingButton> skipButton_;
  std::shared_ptr<TDZoomingButton> nextPlayerButton_;
  std::shared_ptr<TDZoomingButton> nextRaceButton_;
  std::shared_ptr<TDZoomingButton> closeButton_;
  std::shared_ptr<RandomStageAlert> randomStageAlert_;
  std::shared_ptr<EmitterView> emitterView_;
  std::shared_ptr<EmitterCell> particle_;
  RunLoopHandle stopEmittingCall_;
};

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/online/leaderboard_cells.h"
#include "app/toolkit/td_alert.h"
#include "platform/foundation/json_fwd.h"
#include "platform/net/http_request_handle.h"
#include "platform/services/game_center.h"
#include "ui/list_view.h"

class Label;
class TDIconButton;
class TDLoaderView;
class TDZoomingButton;

// The best times of one leaderboard over the whole screen, with the player's own standing sliding in
// at the bottom. The career kind reads a career event's game-centre leaderboard (all time, global);
// the track kind asks the game server for a published track's or a career stage's official
// leaderboard ("track/leaderboard"). Loading starts at once, under a spinning loader; a failure
// says so over the empty table (the track kind that the game server could not be reached, with a
// TRY AGAIN button that asks again). It opens without a sound; an
// answer that comes after the dialog died is dropped. Main thread only.
class LeaderboardAlert : public TDAlert, private ListViewDataSource, private ListViewDelegate {
 public:
  // Escape and B press the X.
  std::shared_ptr<Control> escapeButton() const override;
  // The bottom panel's slide.
  static constexpr double kPanelSeconds = 0.3;

  // Career kind: the leaderboard's game-centre identifier (text) and the career event.
  LeaderboardAlert(const Json& leaderboard, const Json& event);
  // Track kind: a published track's information, or a career stage with "is_career".
  explicit LeaderboardAlert(const Json& trackInfo);
  ~LeaderboardAlert() override;

  // The close button: dismissed.
  void close();

  bool isCareerKind() const { return !leaderboard_.empty(); }
  const std::shared_ptr<Label>& caption() const { return caption_; }
  // The track's title under the caption (track kind), else null.
  const std::shared_ptr<Label>& subtitle() const { return subtitle_; }
  const std::shared_ptr<TDLoaderView>& loader() const { return loader_; }
  const std::shared_ptr<ListView>& table() const { return table_; }
  const std::shared_ptr<TDIconButton>& closeButton() const { return closeButton_; }
  const std::vector<LeaderboardScore>& leaderboardScores() const { return leaderboardScores_; }
  // The track rows as built from the server's rows.
  const Json& trackLeaderboard() const { return *trackLeaderboard_; }
  int player_record() const { return player_record_; }
  // The own-score or position panel, null until added.
  const std::shared_ptr<LeaderboardRowView>& bottomPanel() const { return bottomPanel_; }
  // The message box of showEmpty or showError, null until shown.
  const std::shared_ptr<Label>& messageLabel() const { return messageLabel_; }
  // The TRY AGAIN button under a failed track leaderboard's message; null until first offered.
  const std::shared_ptr<TDZoomingButton>& retryButton() const { return retryButton_; }

 private:
  void createUI();
  void update();
  void loadLeaderboard();
  void loadCareerLeaderboard();
  void loadTrackLeaderboard();
  void loadTrackLeaderboardWithParams(const std::string& stageKey, const std::string& trackId);
  void trackLeaderboardAnswered(const Json& reply);
  void updateTrackLeaderboard(const Json& rows);
  void showPlayerPos(const Json& position, const Json& rows);
  void addOwnScore(const LeaderboardScore& score);
  // Adds the panel below the screen and slides it up over the table's bottom.
  void slideInBottomPanel(const std::shared_ptr<LeaderboardRowView>& panel);
  void showEmpty();
  void showError();
  // The track kind's failure: the message and TRY AGAIN.
  void showTrackFailure();
  void retryTrackLeaderboard();
  void showMessage(const std::string& text);
  void hideLoader();

  int numberOfItemsInSection(ListView& list, int section) override;
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) override;
  float heightForRowAtIndexPath(ListView& list, IndexPath path) override;
  bool shouldHighlightItemAtIndexPath(ListView&, IndexPath) override { return false; }

  std::string leaderboard_;
  std::unique_ptr<Json> event_;
  std::unique_ptr<Json> trackInfo_;
  std::unique_ptr<Json> trackLeaderboard_;
  std::vector<LeaderboardScore> leaderboardScores_;
  int player_record_ = 0;
  std::shared_ptr<Label> caption_;
  std::shared_ptr<Label> subtitle_;
  std::shared_ptr<TDLoaderView> loader_;
  std::shared_ptr<ListView> table_;
  std::shared_ptr<TDIconButton> closeButton_;
  std::shared_ptr<LeaderboardRowView> bottomPanel_;
  std::shared_ptr<Label> messageLabel_;
  std::shared_ptr<TDZoomingButton> retryButton_;
  HttpRequestHandle request_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

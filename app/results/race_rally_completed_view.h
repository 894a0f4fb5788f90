#pragma once

#include <memory>

#include "platform/foundation/json_fwd.h"
#include "platform/foundation/run_loop.h"
#include "ui/view.h"

class ImageView;
class Label;
class PostRaceButton;
class RaceResultsHost;
class TDZoomingButton;

// The end of a career rally: "RALLY COMPLETED", the event, the final place with its big medal and a
// flare, and the rewards (cash, experience, points). About two seconds after the show the rewards are
// credited to the player and marked claimed in one save, then the level-up alert, the status bar's
// counters and a championship's season alert follow; CONTINUE leads to the career, the career with
// the event just unlocked, or the season's championships. Main thread only.
class RaceRallyCompletedView : public View {
 public:
  // The slide-in, the medal's drop, the flare, and the pause from the rewards to their crediting.
  static constexpr double kSlideIn = 0.3;
  static constexpr double kMedalDrop = 0.25;
  static constexpr double kFlare = 1.5;
  static constexpr double kCreditDelay = 1.5;

  explicit RaceRallyCompletedView(const Rect& frame);
  ~RaceRallyCompletedView() override;

  // The race screen (held weakly); null once it has gone.
  void setRc(std::weak_ptr<RaceResultsHost> rc) { rc_ = std::move(rc); }
  // The place in the rally's overall standings (0 first) and the career event.
  void showWithPosition(int position, const Json& event);

  void update();
  void showMedal();
  void showRewards();
  void getRewards();
  // CONTINUE and the leaderboard button.
  void hide();
  void showLeaderboard();

  const std::shared_ptr<View>& container() const { return container_; }
  const std::shared_ptr<Label>& resultLabel() const { return resultLabel_; }
  const std::shared_ptr<Label>& completedCaption() const { return completedCaption_; }
  const std::shared_ptr<Label>& eventCaption() const { return eventCaption_; }
  const std::shared_ptr<View>& rewardsView() const { return rewardsView_; }
  const std::shared_ptr<ImageView>& medal() const { return medal_; }
  const std::shared_ptr<ImageView>& flare() const { return flare_; }
  const std::shared_ptr<TDZoomingButton>& continueButton() const { return continueButton_; }
  // Null unless the event has a leaderboard.
  const std::shared_ptr<PostRaceButton>& leaderboardButton() const { return leaderboardButton_; }
  // The reward labels, null before showRewards.
  const std::shared_ptr<Label>& cashLabel() const { return cashLabel_; }
  const std::shared_ptr<Label>& xpLabel() const { return xpLabel_; }
  const std::shared_ptr<Label>& pointsLabel() const { return pointsLabel_; }
  bool didImproveResult() const { return didImproveResult_; }

 private:
  void showSeasonAlert();

  std::weak_ptr<RaceResultsHost> rc_;
  int position_ = 0;
  bool didImproveResult_ = false;
  std::unique_ptr<Json> event_;
  std::unique_ptr<Json> rewards_;
  std::shared_ptr<View> container_;
  std::shared_ptr<View> bg1_;
  std::shared_ptr<View> rewardsView_;
  std::shared_ptr<Label> resultLabel_;
  std::shared_ptr<Label> completedCaption_;
  std::shared_ptr<Label> eventCaption_;
  std::shared_ptr<ImageView> medalBg_;
  std::shared_ptr<ImageView> medal_;
  std::shared_ptr<ImageView> flare_;
  std::shared_ptr<TDZoomingButton> continueButton_;
  std::shared_ptr<PostRaceButton> leaderboardButton_;
  std::shared_ptr<Label> cashLabel_;
  std::shared_ptr<Label> xpLabel_;
  std::shared_ptr<Label> pointsLabel_;
  RunLoopHandle creditCall_;
};

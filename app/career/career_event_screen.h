#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_screen.h"
#include "platform/foundation/json_fwd.h"
#include "ui/list_view.h"

class ColoredCircle;
class ColoredQuad;
class DashedCircle;
class ImageView;
class Label;
class TDBlurredButton;
class TDZoomingButton;
struct ThemeColors;

// The screen of one unlocked career event (screen id 12): its title and facts, its place with the
// flag, the player's best result in the rally, a panel per stage with the road's outline, the rally
// button (START RALLY, or CONTINUE for the rally in progress) and, when the game centre has one, the
// event's leaderboard. Every race goes through the garage. The picture is built once when the screen
// is made; a stage panel reads its lock state each time it is shown. Main thread only.
class CareerEventScreen : public TDScreen,
                          public TDAlertDelegate,
                          private ListViewDataSource,
                          private ListViewDelegate {
 public:
  static constexpr int kScreenId = 12;
  static constexpr int kRallyStageRace = 8;
  static constexpr int kSingleRace = 2;

  CareerEventScreen(const Rect& frame, const Json& event);
  ~CareerEventScreen() override;

  // Ends the switch and begins the career music unless it plays.
  void show() override;
  void start() { startRallyEvent(); }
  // The rally button: asks before leaving another rally in progress, else starts this rally's stage
  // in progress or its first stage.
  void startRallyEvent();
  void startStage(const Json& stage);
  void startSingleRace(const Json& stage);
  void showLeaderboard();
  // A tap on a stage panel: its single race once the stage is unlocked, else the note why not.
  void didSelectStage(int item);
  std::shared_ptr<View> preferredFocusedView() override;

  // The question about another rally in progress.
  void alertConfirmed(TDAlert& alert) override;
  void alertDismissed(TDAlert& alert) override;

  const Json& event() const { return *event_; }
  const std::vector<Json>& stages() const { return stages_; }
  const std::shared_ptr<ListView>& colView() const { return colView_; }
  const std::shared_ptr<ImageView>& background() const { return background_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<Label>& subtitleLabel() const { return subtitleLabel_; }
  const std::shared_ptr<ImageView>& flag() const { return flag_; }
  const std::shared_ptr<Label>& locationLabel() const { return locationLabel_; }
  const std::shared_ptr<DashedCircle>& dashedCircle() const { return dashedCircle_; }
  const std::shared_ptr<ColoredCircle>& coloredCircle() const { return coloredCircle_; }
  const std::shared_ptr<ImageView>& smudge1() const { return smudge1_; }
  const std::shared_ptr<ImageView>& smudge2() const { return smudge2_; }
  const std::shared_ptr<ImageView>& medal() const { return medal_; }
  const std::shared_ptr<ImageView>& medalFlare() const { return medalFlare_; }
  const std::shared_ptr<ColoredQuad>& completedBg() const { return completedBg_; }
  const std::shared_ptr<Label>& completedLabel() const { return completedLabel_; }
  const std::shared_ptr<Label>& resultCaption() const { return resultCaption_; }
  const std::shared_ptr<Label>& resultLabel() const { return resultLabel_; }
  // Null when the event has no leaderboard.
  const std::shared_ptr<TDBlurredButton>& leaderboardButton() const { return leaderboardButton_; }
  const std::shared_ptr<TDZoomingButton>& rallyButton() const { return rallyButton_; }

 private:
  int numberOfItemsInSection(ListView& list, int section) override;
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) override;
  void didSelectItemAtIndexPath(ListView& list, IndexPath path) override;

  void buildHeader();
  void buildStageList();
  void buildLocation();
  void buildResultBadge();
  void fillResult(const Json& best);
  void fitTab(const std::string& text, const Color& textColor, const Color& tabColor);
  void buildButtons();
  void goToGarage(const Json& options);
  std::shared_ptr<CareerEventScreen> self();

  std::unique_ptr<Json> event_;
  const ThemeColors* colors_ = nullptr;
  std::vector<Json> stages_;
  bool phone_ = true;
  float unit_ = 1;
  // The circle's centre: the badge is laid out around it.
  Point badgeCentre_;
  std::shared_ptr<ImageView> background_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> subtitleLabel_;
  std::shared_ptr<ListView> colView_;
  std::shared_ptr<ImageView> flag_;
  std::shared_ptr<Label> locationLabel_;
  std::shared_ptr<DashedCircle> dashedCircle_;
  std::shared_ptr<ColoredCircle> coloredCircle_;
  std::shared_ptr<ImageView> smudge1_;
  std::shared_ptr<ImageView> smudge2_;
  std::shared_ptr<ImageView> medal_;
  std::shared_ptr<ImageView> medalFlare_;
  std::shared_ptr<ColoredQuad> completedBg_;
  std::shared_ptr<Label> completedLabel_;
  std::shared_ptr<Label> resultCaption_;
  std::shared_ptr<Label> resultLabel_;
  std::shared_ptr<TDBlurredButton> leaderboardButton_;
  std::shared_ptr<TDZoomingButton> rallyButton_;
  // The list's weak link to this screen as its data source and delegate dies with this token.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

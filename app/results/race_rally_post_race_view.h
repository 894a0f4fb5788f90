#pragma once

#include <memory>
#include <vector>

#include "app/toolkit/td_alert.h"
#include "platform/foundation/json_fwd.h"
#include "platform/foundation/run_loop.h"
#include "ui/view.h"

class ColoredQuad;
class ImageView;
class Label;
class RaceRallyCompletedView;
class RaceResultsHost;
class TDZoomingButton;

// A remark of another driver on the stage result: portrait, handle, name and the quote, on a dark
// card that slides in from the right.
class SocialQuoteView : public View {
 public:
  // `quote` is {"actor": {"id": opponent key}, "quote": text}; the index is not used.
  SocialQuoteView(const Json& quote, int index);

  // Plays the slide sound now and slides the card in after `delay` seconds.
  void show(double delay);
};

// The results of one stage of a career rally: a tilted banner with the place and the time, then the
// event and stage captions, the standings (stage results, then the overall standings, switchable),
// the quotes of other drivers (a rally) or the manager with the mission (a championship), and the
// buttons: NEXT STAGE (END RALLY on the last stage, which records the rally and opens the rally's
// completed view), RESTART and the switch. A rally found finished with its rewards unclaimed opens
// the completed view at once. The race screen owns the view; closing it (back, restart, the race
// going) leaves no timer or animation step to run. Main thread only.
class RaceRallyPostRaceView : public View, public TDAlertDelegate {
 public:
  // The banner's entrance, its drift to the middle, and the pauses before the two phases.
  static constexpr double kBannerIn = 0.25;
  static constexpr double kBannerDrift = 1.3;
  static constexpr double kBannerOut = 0.2;
  static constexpr double kBoardIn = 0.3;
  static constexpr double kPhase2Pause = 1.4;
  static constexpr double kButtonsIn = 0.3;

  explicit RaceRallyPostRaceView(const Rect& frame);
  ~RaceRallyPostRaceView() override;

  // The race screen the view reports to (held weakly).
  void setRc(std::weak_ptr<RaceResultsHost> rc) { rc_ = std::move(rc); }
  // The place on the stage as an index (0 first) and the stage time in hundredths.
  void showWithPosition(int position, int time);

  // The steps of the show and the table.
  void showPhase1();
  void showPhase2();
  void update();
  void updateTableCaption();
  void switchOverall();
  void updateNext();
  void finishRally();
  void restartConfirmed();

  // The buttons and the back action.
  void nextTap();
  void restart();
  void back();
  void alertConfirmed(TDAlert& alert) override;
  void alertDismissed(TDAlert& alert) override;

  const std::shared_ptr<View>& preContainer() const { return preContainer_; }
  const std::shared_ptr<View>& container() const { return container_; }
  const std::shared_ptr<Label>& positionLabel() const { return positionLabel_; }
  const std::shared_ptr<Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<Label>& tableCaption() const { return tableCaption_; }
  const std::shared_ptr<Label>& eventCaption() const { return eventCaption_; }
  const std::shared_ptr<Label>& stageNumber() const { return stageNumber_; }
  const std::shared_ptr<Label>& stageCaption() const { return stageCaption_; }
  const std::shared_ptr<View>& tableContainer() const { return tableContainer_; }
  const std::shared_ptr<View>& buttonsContainer() const { return buttonsContainer_; }
  const std::shared_ptr<TDZoomingButton>& nextButton() const { return nextButton_; }
  const std::shared_ptr<TDZoomingButton>& restartButton() const { return restartButton_; }
  const std::shared_ptr<TDZoomingButton>& switchButton() const { return switchButton_; }
  const std::shared_ptr<ImageView>& figureView() const { return figureView_; }
  const std::shared_ptr<Label>& figureLabel() const { return figureLabel_; }
  const std::vector<std::shared_ptr<View>>& tableItems() const { return tableItems_; }
  const std::vector<std::shared_ptr<SocialQuoteView>>& quoteItems() const { return quoteItems_; }
  // The completed view once the rally is over; null before.
  const std::shared_ptr<RaceRallyCompletedView>& completedView() const { return rrc_; }
  bool isOverall() const { return isOverall_; }
  int rallyPosition() const { return rally_position_; }

 private:
  // After `delay`, runs `step` unless the view has closed or gone.
  void runAfter(double delay, void (RaceRallyPostRaceView::*step)());
  // Nothing of the show runs any more: timers cancelled, animations stopped, back not observed.
  void close();
  void evaluateAchievements(bool rallyCompleted);
  void addQuotes(int position);
  void showChampionship();

  std::weak_ptr<RaceResultsHost> rc_;
  bool didCheckAchievements_ = false;
  bool closed_ = false;
  bool nextTapped_ = false;
  bool isOverall_ = false;
  int race_position_ = 0;
  int rally_position_ = 0;
  std::unique_ptr<Json> event_;
  std::unique_ptr<Json> stage_;
  std::unique_ptr<Json> standings_;
  std::unique_ptr<Json> rewards_;
  std::string theme_;
  std::shared_ptr<View> preContainer_;
  std::shared_ptr<View> container_;
  std::shared_ptr<Label> positionLabel_;
  std::shared_ptr<Label> timeLabel_;
  std::shared_ptr<Label> tableCaption_;
  std::shared_ptr<Label> stageCaption_;
  std::shared_ptr<Label> eventCaption_;
  std::shared_ptr<Label> stageNumber_;
  std::shared_ptr<View> tableContainer_;
  std::shared_ptr<View> buttonsContainer_;
  std::shared_ptr<TDZoomingButton> nextButton_;
  std::shared_ptr<TDZoomingButton> restartButton_;
  std::shared_ptr<TDZoomingButton> switchButton_;
  std::shared_ptr<ImageView> figureView_;
  std::shared_ptr<Label> figureLabel_;
  std::vector<std::shared_ptr<View>> tableItems_;
  std::vector<std::shared_ptr<SocialQuoteView>> quoteItems_;
  std::shared_ptr<RaceRallyCompletedView> rrc_;
  std::weak_ptr<TDAlert> restartAlert_;
  std::vector<RunLoopHandle> timers_;
};

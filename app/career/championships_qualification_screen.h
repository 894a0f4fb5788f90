#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/toolkit/td_screen.h"
#include "platform/foundation/json_fwd.h"
#include "ui/list_view.h"

class ImageView;
class KeyValueStore;
class Label;
class NotificationCenter;
class TDCircleProgressView;
class TDZoomingButton;

// How far the player is from the championship of one season (screen id 17): two rings, the events
// completed of those required and the points collected of those the championship asks, a line that
// says whether the player qualified, and on request the season's standings as a table. Showing runs
// the rings up and, 0.55 s later, unlocks the championship when the season qualifies for it: saved,
// posted, stored as the event visited last, announced, achievements evaluated and the analytics
// event sent. CONTINUE leaves for the career, on the event unlocked last when there is one.
//
// The root controller makes one per visit and drops it when it is replaced; the screen's delayed
// steps hold it weakly, so a dropped screen unlocks nothing. It saves to `settings` and posts on
// `center`; the rest goes through the AppShell. Main thread only.
class ChampionshipsQualificationScreen : public TDScreen,
                                         private ListViewDataSource,
                                         private ListViewDelegate {
 public:
  static constexpr int kScreenId = 17;
  // The rings' fill, the fade-in before it, the text's fade and the pause before the unlock.
  static constexpr double kRingSeconds = 0.55;
  static constexpr double kFadeInSeconds = 0.15;
  static constexpr double kTextFadeSeconds = 0.1;
  static constexpr double kPauseSeconds = 0.3;
  static constexpr double kDetailsSeconds = 0.3;
  static constexpr const char* kQualifiedText = "You are now qualified for season championships!";
  static constexpr const char* kRequirementsText =
      "Complete these requirements to qualify for season championships.";

  // `season` counts from 0; `completedEvent` is the key of the event just completed and
  // `unlockedEvent` the event it unlocked (null: none).
  ChampionshipsQualificationScreen(int season, const Json& completedEvent, const Json& unlockedEvent,
                                   KeyValueStore& settings, NotificationCenter& center);
  ~ChampionshipsQualificationScreen() override;

  // Reads the season's progress into the captions, rings and text and runs the sequence that ends
  // in checkUnlock; a later show takes over from an earlier one still running.
  void show() override;
  // Unlocks the season's championship when the player qualifies for it and it is still locked.
  void checkUnlock();
  // CONTINUE: the career on the event unlocked (announced, unless it is the championship this
  // screen announced already), else the career as it opens.
  void close();
  // The table closes (handled); on the summary the screen leaves as CONTINUE does (not handled).
  bool back() override;
  // DETAILS: the table instead of the summary, or back.
  void switchDetails();
  void showDetails();
  void hideDetails();

  // What a ring shows of `done` against `target`: the fraction, full for a target of 0 or less.
  static float ringFraction(int done, int target);

  int season() const { return season_; }
  const Json& completedEvent() const { return *completedEvent_; }
  const Json& unlockedEvent() const { return *unlockedEvent_; }
  const Json& seasonRallies() const { return *seasonRallies_; }
  bool detailDisplayed() const { return detailDisplayed_; }
  const std::shared_ptr<View>& container() const { return container_; }
  const std::shared_ptr<View>& baseView() const { return baseView_; }
  const std::shared_ptr<ListView>& table() const { return table_; }
  const std::shared_ptr<Label>& caption() const { return caption_; }
  const std::shared_ptr<Label>& seasonCaption() const { return seasonCaption_; }
  const std::shared_ptr<Label>& ralliesCaption() const { return ralliesCaption_; }
  const std::shared_ptr<Label>& pointsCaption() const { return pointsCaption_; }
  const std::shared_ptr<TDCircleProgressView>& ralliesProgress() const { return ralliesProgress_; }
  const std::shared_ptr<TDCircleProgressView>& pointsProgress() const { return pointsProgress_; }
  const std::shared_ptr<Label>& ralliesLabel() const { return ralliesLabel_; }
  const std::shared_ptr<Label>& pointsLabel() const { return pointsLabel_; }
  const std::shared_ptr<Label>& nqLabel() const { return nqLabel_; }
  const std::shared_ptr<TDZoomingButton>& continueButton() const { return continueButton_; }
  const std::shared_ptr<TDZoomingButton>& detailsButton() const { return detailsButton_; }
  const std::shared_ptr<ImageView>& figure() const { return figure_; }

 private:
  // ListViewDataSource and ListViewDelegate.
  int numberOfItemsInSection(ListView& list, int section) override;
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) override;
  float heightForRowAtIndexPath(ListView& list, IndexPath path) override;
  bool shouldHighlightItemAtIndexPath(ListView& list, IndexPath path) override;

  void addButtons(float width, float height);
  void addTitle(float width);
  // One column of the summary centred at `centreX`: caption strip, ring over its backdrop, number.
  void addColumn(float centreX, float numberWidth, std::shared_ptr<Label>& caption,
                 std::shared_ptr<TDCircleProgressView>& ring, std::shared_ptr<Label>& number);
  void addTable(float width, float height);
  void addFigure(float containerX, float height);
  // Slides `leaving` out to the panel's right edge while it fades, then `coming` in from there to
  // the middle; the table counts as shown from then on when `detailsShown`.
  void slideDetails(const std::shared_ptr<View>& leaving, const std::shared_ptr<View>& coming,
                    bool detailsShown);
  // The sequence's steps after the fade-in, each going on only while this show is the latest.
  void fillRings(uint64_t generation);
  std::weak_ptr<ChampionshipsQualificationScreen> weakSelf();

  KeyValueStore& settings_;
  NotificationCenter& center_;
  int season_ = 0;
  std::unique_ptr<Json> completedEvent_;
  std::unique_ptr<Json> unlockedEvent_;
  std::unique_ptr<Json> seasonRallies_;
  bool detailDisplayed_ = false;
  // Each show's sequence goes on only while no later show has begun.
  uint64_t showGeneration_ = 0;
  // Each step of the table's switch goes on only while no later switch has begun.
  uint64_t detailsGeneration_ = 0;
  float ips_ = 1;

  std::shared_ptr<View> container_;
  std::shared_ptr<View> baseView_;
  std::shared_ptr<ListView> table_;
  std::shared_ptr<Label> caption_;
  std::shared_ptr<Label> seasonCaption_;
  std::shared_ptr<Label> ralliesCaption_;
  std::shared_ptr<Label> pointsCaption_;
  std::shared_ptr<TDCircleProgressView> ralliesProgress_;
  std::shared_ptr<TDCircleProgressView> pointsProgress_;
  std::shared_ptr<Label> ralliesLabel_;
  std::shared_ptr<Label> pointsLabel_;
  std::shared_ptr<Label> nqLabel_;
  std::shared_ptr<TDZoomingButton> continueButton_;
  std::shared_ptr<TDZoomingButton> detailsButton_;
  std::shared_ptr<ImageView> figure_;
  // The table's weak link to this screen as its data source and delegate dies with this token.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/multiplayer/random_stage_alert.h"
#include "app/multiplayer/stage_picker_alert.h"
#include "app/toolkit/td_alert.h"
#include "platform/foundation/json_fwd.h"
#include "ui/list_view.h"

class HotSeatPlayerAlert;
class HotSeatRulesAlert;
class TDBlurredButton;
class TDZoomingButton;

// The hot-seat lobby: the party's players by score with their places and points, and the buttons
// that add, edit or delete a player, show the rules, reset the score and start a race on a stage
// drawn at random or chosen from the list (both from two players on). The players and rules belong
// to the shared PartyPlay; while shown the lobby follows its change notification. Each dialog kind is
// on screen at most once: a tap while it is still there does nothing.
class HotSeatView : public View,
                    private ListViewDataSource,
                    private ListViewDelegate,
                    public RandomStageAlertDelegate,
                    public StagePickerAlertDelegate,
                    public TDAlertDelegate {
 public:
  static constexpr double kFadeSeconds = 0.3;
  static constexpr const char* kMaxPlayersMessage = "Sorry, there can be maximum 8 players";

  // Builds the page at alpha 0 and the stage list of the events unlocked now.
  explicit HotSeatView(const Rect& frame);
  ~HotSeatView() override;

  // Fades in, reloads and follows the party's changes until hide.
  void show();
  void hide();
  // The table, and the two stage buttons enabled and acting from two players on.
  void reload();

  void showAddPlayer();
  void showResetScore();
  void showRules();
  void showEvents();
  void showRandom();
  // Opens the garage for a hot-seat race on the stage.
  void selectStage(const Json& stage);

  void randomStageAlertStartStage(const Json& stage) override { selectStage(stage); }
  void stagePickerAlertStartStage(const Json& stage) override { selectStage(stage); }
  // The reset question: confirmed, every score goes back to 0.
  void alertConfirmed(TDAlert& alert) override;
  void alertDismissed(TDAlert& alert) override;

  // Where the random stage dialog draws from; none: its own engine.
  void setRandomSource(std::function<uint32_t()> random) { random_ = std::move(random); }

  // Every stage of the events unlocked when the page was made, in career order.
  const std::shared_ptr<const Json>& stages() const { return stages_; }
  const std::shared_ptr<ListView>& table() const { return table_; }
  const std::shared_ptr<TDZoomingButton>& stageButton() const { return stageButton_; }
  const std::shared_ptr<TDZoomingButton>& randomButton() const { return randomButton_; }
  const std::shared_ptr<TDBlurredButton>& rulesButton() const { return rulesButton_; }
  const std::shared_ptr<TDBlurredButton>& resetButton() const { return resetButton_; }
  const std::shared_ptr<TDBlurredButton>& addPlayerButton() const { return addPlayerButton_; }
  const std::shared_ptr<View>& captionBox() const { return captionBox_; }
  const std::shared_ptr<View>& carView() const { return carView_; }
  // The last dialog of each kind opened here.
  const std::shared_ptr<RandomStageAlert>& randomStageAlert() const { return randomStageAlert_; }
  const std::shared_ptr<StagePickerAlert>& stagePickerAlert() const { return stagePickerAlert_; }
  const std::shared_ptr<HotSeatPlayerAlert>& playerAlert() const { return playerAlert_; }
  const std::shared_ptr<HotSeatRulesAlert>& rulesAlert() const { return rulesAlert_; }

 private:
  int numberOfItemsInSection(ListView& list, int section) override;
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) override;
  float heightForRowAtIndexPath(ListView& list, IndexPath path) override;
  bool shouldHighlightItemAtIndexPath(ListView& list, IndexPath path) override;
  void didSelectItemAtIndexPath(ListView& list, IndexPath path) override;

  void buildCaption(bool phone);
  void buildButtons(bool phone);
  void showPlayer(std::shared_ptr<Json> player);
  // The player dialog of the row's player (rows by score).
  void showPlayerAtRow(int row);
  // The dialog rule: false while the last dialog of the kind is on screen; else it is dropped.
  template <class Dialog>
  static bool mayOpen(std::shared_ptr<Dialog>& last);
  std::shared_ptr<HotSeatView> self();

  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  float ips_ = 0;
  float ipds_ = 0;
  std::shared_ptr<const Json> stages_;
  std::function<uint32_t()> random_;
  std::shared_ptr<ListView> table_;
  std::shared_ptr<View> captionBox_;
  std::shared_ptr<View> carView_;
  std::shared_ptr<TDZoomingButton> stageButton_;
  std::shared_ptr<TDZoomingButton> randomButton_;
  std::shared_ptr<TDBlurredButton> rulesButton_;
  std::shared_ptr<TDBlurredButton> resetButton_;
  std::shared_ptr<TDBlurredButton> addPlayerButton_;
  std::shared_ptr<RandomStageAlert> randomStageAlert_;
  std::shared_ptr<StagePickerAlert> stagePickerAlert_;
  std::shared_ptr<HotSeatPlayerAlert> playerAlert_;
  std::shared_ptr<HotSeatRulesAlert> rulesAlert_;
};

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/toolkit/preview_view.h"
#include "app/toolkit/td_alert.h"
#include "platform/foundation/json_fwd.h"
#include "ui/list_view.h"

class CareerCardFocus;
class Label;
class TDIconButton;
class TDZoomingButton;

// Receives the stage the players chose in a StagePickerAlert.
class StagePickerAlertDelegate {
 public:
  virtual ~StagePickerAlertDelegate() = default;
  virtual void stagePickerAlertStartStage(const Json& stage) = 0;
};

// A row of the stage list: the stage's name in a dark box that turns blue while touched, focused by
// the keyboard or a game controller, or chosen; a press of the focused row calls its press action.
class StagePickerAlertCell : public ListCell {
 public:
  static constexpr const char* kReuseIdentifier = "stageCell";

  StagePickerAlertCell();

  void setTitle(const std::string& title);
  void setSelected(bool selected) override;
  // Clicks when the finger comes down on the row.
  void setHighlighted(bool highlighted) override;
  void setOnPress(std::function<void()> press);

  const std::shared_ptr<View>& box() const { return v_; }
  const std::shared_ptr<Label>& label() const { return label_; }
  const std::shared_ptr<CareerCardFocus>& focus() const { return focus_; }

 private:
  void showChosen(bool chosen);

  std::shared_ptr<View> v_;
  std::shared_ptr<Label> label_;
  std::shared_ptr<CareerCardFocus> focus_;
};

// The hot-seat dialog that lists every unlocked career event with its stages; a chosen stage shows
// its road outline, name, length, car tier and surfaces, and RACE NOW (invisible until a first stage
// is chosen) hands it to the delegate and closes. It opens silently and is made anew for each opening.
class StagePickerAlert : public TDAlert,
                         private ListViewDataSource,
                         public ListViewDelegate,
                         private PreviewViewDelegate {
 public:
  // Escape and B press the X.
  std::shared_ptr<Control> escapeButton() const override;
  static constexpr double kDetailFadeSeconds = 0.2;
  static constexpr const char* kNoStageText = "No stage is unlocked yet";

  // Over the whole screen; the frame given is not used.
  explicit StagePickerAlert(const Rect& frame);
  ~StagePickerAlert() override;

  // Fades the details out, shows the chosen stage's, fades them in, then RACE NOW the first time.
  void updateStage();
  // Hands the chosen stage to the delegate and closes; nothing before a stage is chosen or while
  // the dialog is not fully shown.
  void race();
  void close() { hide(false); }

  void setSpdelegate(std::weak_ptr<StagePickerAlertDelegate> delegate) { spdelegate_ = std::move(delegate); }

  // Copies of the unlocked events in career order, each with its "sorted_stages".
  const Json& events() const { return *events_; }
  // Null before a row is chosen.
  const Json& stage() const { return *stage_; }
  const std::shared_ptr<ListView>& table() const { return table_; }
  const std::shared_ptr<PreviewView>& previewView() const { return previewView_; }
  const std::shared_ptr<Label>& detailsLabel() const { return detailsLabel_; }
  const std::shared_ptr<TDZoomingButton>& raceButton() const { return raceButton_; }
  const std::shared_ptr<TDIconButton>& closeButton() const { return closeButton_; }

  // A chosen row: its stage and event become the chosen ones, then updateStage.
  void didSelectItemAtIndexPath(ListView& list, IndexPath path) override;
  void previewViewAddMaterials(const std::vector<std::string>& materials) override;

 private:
  int numberOfSections(ListView& list) override;
  int numberOfItemsInSection(ListView& list, int section) override;
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) override;
  std::shared_ptr<View> viewForHeaderInSection(ListView& list, int section) override;
  // The stages of a section; null outside the list.
  const Json* sectionStages(int section) const;
  // The stage of a row; null outside the list.
  const Json* stageAt(IndexPath path) const;
  // Step 2 of updateStage: the chosen stage's name, details and road.
  void showChosenStage();

  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::unique_ptr<Json> events_;
  std::unique_ptr<Json> event_;
  std::unique_ptr<Json> stage_;
  // The length and tier of the details line, to which each drawing pass adds its surface shares.
  std::string fixedDetails_;
  // Counts updateStage calls: the steps of an update overtaken by a newer one are dropped.
  int update_ = 0;
  std::shared_ptr<ListView> table_;
  std::shared_ptr<PreviewView> previewView_;
  std::shared_ptr<Label> detailsLabel_;
  std::shared_ptr<TDZoomingButton> raceButton_;
  std::shared_ptr<TDIconButton> closeButton_;
  std::weak_ptr<StagePickerAlertDelegate> spdelegate_;
};

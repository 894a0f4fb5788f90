/*
 * Lets the players pick a stage from a sectioned list and start it. The constructor takes a
 * snapshot of the unlocked events; an event is a section and its "sorted_stages" are the rows. A
 * tap, or a press through a row's focus view, ends in didSelectItemAtIndexPath, which copies the
 * stage and its event and starts a fade-out, swap and fade-in of the details. The preview view
 * later reports the road's materials, which extend the details line. race passes the copied stage
 * to the delegate and closes; alive_ tells late callbacks whether the dialog still exists.
 */
#include "app/multiplayer/stage_picker_alert.h"

#include <cmath>

#include "app/career/career_card_focus.h"
#include "app/career/career_card_look.h"
#include "app/multiplayer/hot_seat_stages.h"
#include "app/multiplayer/stage_dialog_look.h"
#include "app/player/player_json.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_icon_button.h"
#include "app/toolkit/td_ui_sounds.h"
#include "app/toolkit/td_zooming_button.h"
#include "platform/base/json.h"
#include "ui/color.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr int kTextFont = 1;
constexpr int kRaceStyle = 1;
constexpr uint32_t kChosenBlue = 0x01D8FF;

}  // namespace

StagePickerAlertCell::StagePickerAlertCell() {
  const float s = TorvandaController::iphone_scale();
  setBackgroundColor(Color::clear());
  v_ = std::make_shared<View>(rect_make(0, 0, 200 * s, 39 * s));
  addSubview(v_);
  label_ =
      TDGUIHelper::sharedInstance().labelWithFrame(rect_make(15 * s, 0, 180 * s, 39 * s), kTextFont,
                                                   static_cast<int>(13 * s), Color::white(1, 1), kNoShadow);
  label_->setAdjustsFontSizeToFitWidth(true);
  addSubview(label_);
  focus_ = std::make_shared<CareerCardFocus>(v_->frame());
  // Losing the focus must not darken a row that is still selected or touched, so the other two
  // states are asked as well.
  focus_->setOnFocusChange([this](bool focused) { showChosen(focused || isSelected() || isHighlighted()); });
  addSubview(focus_);
  showChosen(false);
}

void StagePickerAlertCell::setOnPress(std::function<void()> press) { focus_->setOnPress(std::move(press)); }

void StagePickerAlertCell::setTitle(const std::string& title) { label_->setText(title); }

void StagePickerAlertCell::setSelected(bool selected) {
  ListCell::setSelected(selected);
  showChosen(selected || isHighlighted());
}

void StagePickerAlertCell::setHighlighted(bool highlighted) {
  // Compared before the base class takes the new value, so the sound marks the change to
  // highlighted and a repeated call with true stays silent.
  if (highlighted && !isHighlighted()) TDUiSounds::smallButtonDown();
  ListCell::setHighlighted(highlighted);
  showChosen(highlighted || isSelected());
}

// Box and text colour change together: near-black text on the blue, white text on the dark box, so
// the title stays readable in both states.
void StagePickerAlertCell::showChosen(bool chosen) {
  v_->setBackgroundColor(chosen ? colorWithHex(kChosenBlue) : Color::white(0, 0.4f));
  label_->setTextColor(chosen ? Color::white(0.1f, 1) : Color::white(1, 1));
}

// event_ and stage_ start as null JSON, and race takes a null stage_ as "nothing chosen yet".
StagePickerAlert::StagePickerAlert(const Rect&)
    : TDAlert(stage_dialog_screen_frame(), kStageDialogBlackOpacity),
      events_(std::make_unique<Json>(hot_seat_unlocked_events())),
      event_(std::make_unique<Json>()),
      stage_(std::make_unique<Json>()) {
  showSound_ = false;
  const float s = ips_;
  const float w = static_cast<float>(TorvandaController::w()),
              h = static_cast<float>(TorvandaController::h());
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  stage_dialog_add_dirt(*this);

  table_ = std::make_shared<ListView>(rect_make(0, 0, 200 * s, h), ListLayout::Table);
  table_->setSeparatorColor(Color::clear());
  table_->setBackgroundColor(Color::white(0, 0.2f));
  table_->setRowHeight(40 * s);
  table_->setSectionHeaderHeight(40 * s);
  table_->registerCellClass<StagePickerAlertCell>(StagePickerAlertCell::kReuseIdentifier);
  // These aliasing pointers share the count of alive_ but point at this, so handing them to the
  // table neither owns nor deletes the dialog.
  table_->setDataSource(std::shared_ptr<ListViewDataSource>(alive_, static_cast<ListViewDataSource*>(this)));
  table_->setDelegate(std::shared_ptr<ListViewDelegate>(alive_, static_cast<ListViewDelegate*>(this)));
  addSubview(table_);

  // The list takes the left 200 units; the preview gets the rest, less 50 units above for the two
  // labels and 50 below for the button. With s 1 on a 568 by 320 screen it measures 368 by 220.
  previewView_ = std::make_shared<PreviewView>(rect_make(200 * s, 50 * s, w - 200 * s, h - 100 * s));
  previewView_->setLineColor(Color::white(1, 1));
  previewView_->setLineColorAlpha(0.7f);
  previewView_->setLineWidth(3 * s);
  previewView_->setIconsScale(0.7f);
  previewView_->setStyle(1);
  previewView_->setDelegate(this);
  addSubview(previewView_);

  captionLabel_ = gui.labelWithFrame(rect_make(220 * s, 5 * s, w - 240 * s, 35 * s), kBoldFont,
                                     static_cast<int>(20 * s), Color::white(1, 1), kNoShadow);
  captionLabel_->setAdjustsFontSizeToFitWidth(true);
  captionLabel_->setMinimumScaleFactor(0.5f);
  addSubview(captionLabel_);
  detailsLabel_ = gui.labelWithFrame(rect_make(220 * s, 35 * s, w - 240 * s, 10 * s), kTextFont,
                                     static_cast<int>(9 * s), Color::white(1, 1), kNoShadow);
  addSubview(detailsLabel_);
  // Our own line where the list is empty, so the dialog does not look broken.
  if (events_->empty()) captionLabel_->setText(text_uppercase(kNoStageText));

  raceButton_ = stage_dialog_button(kRaceStyle, 180 * s, "RACE NOW", alive_, [this] { race(); });
  const Size size = raceButton_->frame().size;
  // Half the button's size plus a margin of 10 units in from the right and bottom edges, cut to
  // whole points. With s 1, a screen 568 wide and a button 180 wide, the centre is at x 568 - 90 -
  // 10 = 468.
  raceButton_->setCenter({std::trunc(w - size.width / 2 - 10 * s), std::trunc(h - size.height / 2 - 10 * s)});
  // Alpha 0 is also a mark: updateStage fades the button in when it still reads 0, so later
  // choices leave it as it is.
  raceButton_->setAlpha(0);
  addSubview(raceButton_);
  closeButton_ = stage_dialog_close_button(alive_, [this] { close(); });
  addSubview(closeButton_);
  setAlpha(0);
}

StagePickerAlert::~StagePickerAlert() = default;

int StagePickerAlert::numberOfSections(ListView&) { return static_cast<int>(events_->size()); }

const Json* StagePickerAlert::sectionStages(int section) const {
  const Json* event = json_element(*events_, static_cast<size_t>(section));
  return event ? json_member(*event, "sorted_stages") : nullptr;
}

// An event whose "sorted_stages" is missing or not an array becomes a section without rows.
int StagePickerAlert::numberOfItemsInSection(ListView&, int section) {
  const Json* stages = sectionStages(section);
  return stages && stages->is_array() ? static_cast<int>(stages->size()) : 0;
}

const Json* StagePickerAlert::stageAt(IndexPath path) const {
  const Json* stages = sectionStages(path.section);
  return stages ? json_element(*stages, static_cast<size_t>(path.item)) : nullptr;
}

std::shared_ptr<ListCell> StagePickerAlert::cellForItemAtIndexPath(ListView& list, IndexPath path) {
  // A reused cell may still carry another row's title and press action, so both are set again
  // below, with an empty title if the stage is not found.
  auto cell = list.dequeueReusableCell<StagePickerAlertCell>(StagePickerAlertCell::kReuseIdentifier);
  const Json* stage = stageAt(path);
  cell->setTitle(stage ? career_text(*stage, "title") : std::string());
  // The keyboard's and a controller's way to a stage: as a tap would, the row is chosen.
  cell->setOnPress([this, path] {
    // The table is told of the selection first, then the handler is called directly to load the
    // stage. The path is captured by value because the press comes long after this call returns.
    table_->selectItemAtIndexPath(path);
    didSelectItemAtIndexPath(*table_, path);
  });
  return cell;
}

std::shared_ptr<View> StagePickerAlert::viewForHeaderInSection(ListView&, int section) {
  const float s = ips_;
  auto header = std::make_shared<View>(rect_make(0, 0, 200 * s, 40 * s));
  header->setBackgroundColor(Color::white(0.7f, 1));
  std::shared_ptr<Label> title = TDGUIHelper::sharedInstance().labelWithFrame(
      rect_make(15 * s, 0, 180 * s, 40 * s), kBoldFont, static_cast<int>(13 * s), Color::white(0.1f, 1),
      kNoShadow);
  title->setAdjustsFontSizeToFitWidth(true);
  const Json* event = json_element(*events_, static_cast<size_t>(section));
  title->setText(text_uppercase(event ? career_text(*event, "title") : std::string()));
  header->addSubview(title);
  return header;
}

void StagePickerAlert::didSelectItemAtIndexPath(ListView&, IndexPath path) {
  const Json* stage = stageAt(path);
  if (!stage) return;
  *event_ = (*events_)[static_cast<size_t>(path.section)];
  // Removed from the copy alone: sectionStages still reads the rows from events_, which has to
  // keep its lists.
  event_->erase("sorted_stages");
  *stage_ = *stage;
  updateStage();
}

void StagePickerAlert::updateStage() {
  // Choosing stage A takes number 1, and choosing B during A's fade-out takes 2. A's completion
  // then finds 1 against 2 and stops, while B's goes on and shows stage_, which already holds B.
  const int update = ++update_;
  // The check below tests this handle before it reads update_, because update_ is part of the
  // dialog and may not be read once the dialog is gone.
  std::weak_ptr<int> alive = alive_;
  // The steps of an update overtaken by a newer choice are dropped.
  const auto current = [this, alive, update] { return !alive.expired() && update == update_; };
  const std::vector<View*> details = {previewView_.get(), detailsLabel_.get(), captionLabel_.get()};
  animateWithDuration(
      kDetailFadeSeconds, [details] { stage_dialog_set_alpha(details, 0); },
      [this, current, details](bool) {
        if (!current()) return;
        showChosenStage();
        animateWithDuration(
            kDetailFadeSeconds, [details] { stage_dialog_set_alpha(details, 1); },
            [this, current](bool) {
              // Tested after the details have faded back in, so on the first choice the button
              // appears last.
              if (!current() || raceButton_->alpha() != 0) return;
              animateWithDuration(kDetailFadeSeconds, [this] { raceButton_->setAlpha(1); });
            });
      });
}

void StagePickerAlert::showChosenStage() {
  captionLabel_->setText(career_text(*stage_, "title"));
  // Set before the road is handed to the preview, because previewViewAddMaterials builds its text
  // on this string.
  fixedDetails_ =
      hot_seat_stage_length_text(*stage_) + " / CAR TIER " + career_text(*event_, "car_class_allowed");
  detailsLabel_->setText(fixedDetails_);
  stage_dialog_show_road(*previewView_, *stage_);
}

// The line is rebuilt from fixedDetails_ instead of being added to the label's present text, so
// repeated reports do not pile up.
void StagePickerAlert::previewViewAddMaterials(const std::vector<std::string>& materials) {
  detailsLabel_->setText(hot_seat_stage_details(fixedDetails_, materials));
}

// The delegate gets a reference to the dialog's own copy of the stage, so it must copy what it
// wants to keep beyond the dialog's life. If the delegate is gone, the dialog just closes.
void StagePickerAlert::race() {
  if (stage_->is_null() || !isDisplayed()) return;
  if (std::shared_ptr<StagePickerAlertDelegate> delegate = spdelegate_.lock())
    delegate->stagePickerAlertStartStage(*stage_);
  close();
}

std::shared_ptr<Control> StagePickerAlert::escapeButton() const { return closeButton_; }

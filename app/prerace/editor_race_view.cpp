/*
 * Shows the screen before a test race by rearranging the pre-race layout it inherits. The
 * constructor moves and restyles the base class's labels and adds one for the record; update then
 * fills them from the two stored Json copies and from the delegate. show hands the entrance to the
 * base class, which enables the start button and the back handling when its fade ends. From there
 * startRace fades the view out and passes control to the delegate, while back only raises an alert
 * and leaves the view in place.
 */
#include "app/prerace/editor_race_view.h"

#include <cmath>

#include "app/editor/editor_screens.h"
#include "app/player/player_json.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/utils/json.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "ui/label.h"

namespace {

constexpr double kFadeDelay = 0.4;
constexpr double kFadeSeconds = 0.3;
const Color kCaptionText = colorWithHex(0x3C3C3C);

}  // namespace

RaceEditorRaceView::RaceEditorRaceView(const Rect& frame)
    : PreRaceLayout(frame),
      track_(std::make_unique<Json>(Json::object())),
      trackDict_(std::make_unique<Json>(Json::object())) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = TorvandaController::iphone_scale();
  const float p = TorvandaController::ipad_scale();
  const float w = static_cast<float>(TorvandaController::w());
  const float panelWidth = previewContainer_->bounds().size.width;
  const float panelHeight = previewContainer_->bounds().size.height;
  // A test race has no stage number and no flag.
  stageNumber_->removeFromSuperview();
  // Both remain members after removal, so the base class's fitCaptions can still measure the
  // number label.
  flag_->removeFromSuperview();
  if (isPhone()) {
    eventCaption_->setFrame(rect_make(15 * s, 50 * s, 150 * s, 20 * s));
    TDGUIHelper::styleLabel(*eventCaption_, 3, static_cast<int>(12 * s), kCaptionText, 0);
    TDGUIHelper::styleLabel(*stageCaption_, 3, isSmallPhone() ? static_cast<int>(26 * s) : 30,
                            Color::white(1, 1), 3);
    infoLabel_->setFrame(rect_make(0, panelHeight - 20, panelWidth - 15, 15));
    TDGUIHelper::styleLabel(*infoLabel_, 2, 11, Color::white(0.8f, 1), 0);
    tableCaption_->setFrame(rect_make(15 * s, 65 * s, panelWidth - 30 * s, 20 * s));
    recordLabel_ = gui.labelWithFrame(rect_make(0, 0, 250 * s, 30 * s), 3, static_cast<int>(25 * s),
                                      Color::white(1, 1), 0);
    // Needs the caption's new frame from above: its centre is at 65 + 10 = 75 times s, which puts
    // the record's centre at 105 times s.
    recordLabel_->setCenter({tableCaption_->center().x, tableCaption_->center().y + 30 * s});
    // The phone's start button is 150 points wide whatever the scale.
    auto button = gui.buttonWithStyle(1, 0.6f * s, 150);
    // 75 is half the fixed width of 150, so the right edge stays 15 * s short of w.
    button->setCenter({w - 15 * s - 75, 80 * s});
    // The new button serves only as a template: its geometry moves to the inherited start button,
    // which keeps its title and tap handler. The centre is copied last and so decides the
    // position.
    startButton_->setFrame(button->frame());
    startButton_->setTransform(button->transform());
    startButton_->setCenter(button->center());
  } else {
    eventCaption_->setFrame(rect_make(30 * p, 120 * p, 200 * p, 35 * p));
    tableCaption_->setFrame(rect_make(30 * p, 70 * p, panelWidth - 60 * p, 30));
    recordLabel_ = gui.labelWithFrame(rect_make(30 * p, 110 * p, panelWidth - 60 * p, 80 * p), 3,
                                      static_cast<int>(40 * p), Color::white(1, 1), 0);
  }
  eventCaption_->setBackgroundColor(Color::white(0.8f, 1));
  eventCaption_->setTextAlignment(TextAlignment::Center);
  infoLabel_->setTextAlignment(TextAlignment::Right);
  tableCaption_->setTextAlignment(TextAlignment::Center);
  tableCaption_->setText("PERSONAL BEST");
  recordLabel_->setTextAlignment(TextAlignment::Center);
  tableContainer_->addSubview(recordLabel_);
}

// Stores a copy, which reaches the screen only with the next update.
void RaceEditorRaceView::setTrack(const Json& track) { *track_ = track; }

void RaceEditorRaceView::setTrackDict(const Json& trackDict) { *trackDict_ = trackDict; }

void RaceEditorRaceView::update() {
  eventCaption_->setText("TEST RACE");
  stageCaption_->setText(textOf(*trackDict_, "title"));
  const auto delegate = delegate_.lock();
  // With the delegate gone the record counts as 0 and shows as "N/A".
  const int record = delegate ? delegate->editorRaceGetUserTrackRecord() : 0;
  recordLabel_->setText(record >= 1 ? utils_make_time_string(record) : "N/A");
  if (std::shared_ptr<EditorTutorial> tutorial = EditorTutorial::sharedInstance();
      tutorial && tutorial->isActive()) {
    // Other steps stay as they are; the move to 31 comes before the bubble is shown.
    if (tutorial->getStep() == 30) tutorial->setStep(31);
    // Over the road's outline: the view covers the screen from its top left corner.
    tutorial->showViewOver(previewContainer_->frame());
  }
  // Points into *track_, so it holds only until the next setTrack.
  const Json* document = json_member(*track_, "track_data");
  const std::string theme = document ? textOf(*document, "theme") : "";
  tableCaption_->setTextColor(TDGUIHelper::sharedInstance().colorsForThemeKey(theme).titleBgColor);
  previewContainer_->setAlpha(1);
  tableContainer_->setAlpha(1);
  const Json* length = json_member(*trackDict_, "length");
  // The row has metres and the base class takes kilometres: 3400 becomes 3.4 and shows as "3.4
  // km". A missing length shows as "0.0 km", and without a document the outline is not redrawn.
  fillLengthAndOutline(length && length->is_number() ? length->get<double>() / 1000 : 0.0,
                       document ? json_member(*document, "road") : nullptr, theme);
  // Comes last because it measures the texts set above and hides captions that are empty.
  fitCaptions();
}

void RaceEditorRaceView::show() {
  // The button starts from the alpha of 0 set at construction and works only when the fade ends,
  // about 0.4 + 0.3 = 0.7 s from here.
  fadeInStart(kFadeDelay, kFadeSeconds, {previewContainer_, tableContainer_, startButton_});
  turnPanelsIn();
}

void RaceEditorRaceView::startRace() {
  if (std::shared_ptr<EditorTutorial> tutorial = EditorTutorial::sharedInstance()) tutorial->hideView();
  // Back and the button are both switched off before the fade, so neither an exit question nor a
  // second start can come up during it.
  stopListeningForBack();
  startButton_->setEnabled(false);
  const std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kFadeSeconds, 0, 0,
      [weak] {
        if (auto self = weak.lock()) self->setAlpha(0);
      },
      [weak](bool) {
        auto self = std::static_pointer_cast<RaceEditorRaceView>(weak.lock());
        if (!self) return;
        // self keeps the view alive through both calls, even if the delegate lets go of it while
        // starting the race.
        if (auto delegate = self->delegate_.lock()) delegate->editorRaceViewStartRace();
        self->removeFromSuperview();
      });
}

void RaceEditorRaceView::back() {
  LOG("back");
  TorvandaController* root = TorvandaController::sharedInstance();
  // Without a root controller there is nothing to show the alert on, and the tap has no effect.
  if (!root) return;
  TDAlert::Content content;
  content.message = "Do you want to return to editor or to the menu?";
  content.cancelLabel = "EDITOR";
  content.confirmLabel = "MENU";
  // Returns without waiting for the choice; the view stays on screen and goes on listening for
  // back.
  root->showAlert(std::make_shared<TDAlert>(content), TorvandaController::kAlertTestRaceExit);
}

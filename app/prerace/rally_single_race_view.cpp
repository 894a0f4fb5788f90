/*
 * Builds the screen before a single race on top of the shared pre-race layout, which supplies the
 * panels, captions and start button. The constructor only moves and styles those parts. The
 * setters copy their JSON, and nothing of it is shown until update reads both copies, fills the
 * stage panel and builds the row of portraits afresh. Each portrait takes its picture and name
 * from the racer lookup and its time from the small entry that update composes. Starting hands
 * control to the delegate, while back goes to the career through the root controller.
 */
#include "app/prerace/rally_single_race_view.h"

#include <cmath>

#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/prerace/rally_racer_look.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/utils/device.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

constexpr double kFadeDelay = 0.4;
constexpr double kFadeSeconds = 0.3;
constexpr float kSmallPhonePortrait = 0.95f;

bool is_ipad_or_mini() { return isIPadEarly || isIPad3 || isIPad4 || isIPadLate || isIPadMini; }

}  // namespace

OpponentViewSingle::OpponentViewSingle(const Json& opponent, bool isPlayer) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = TorvandaController::iphone_scale();
  // The disc and its texts scale by u, the frame by s. On an iPad with ipad_scale 1 the disc is 55
  // * 1.8 = 99 points wide.
  const float u = is_ipad_or_mini() ? 1.8f * TorvandaController::ipad_scale() : s;
  setFrame(rect_make(0, 0, 200 * s, 300 * s));
  // Only the portrait and the first name of the look are used here, so an empty stage, which
  // matters only for choosing an opponent's car, is enough.
  const RallyRacerLook look =
      rally_racer_look(isPlayer ? Json{{"id", "player"}} : opponent, Json::object(), true);

  auto backing = std::make_shared<View>(rect_make(0, 0, 55 * u, 55 * u));
  backing->setBackgroundColor(Color::white(0.9f, 0.4f));
  // Half of the 55 * u side as the radius makes the square a circle, and clipping then cuts the
  // picture added below to it.
  gui.addRoudedCornersToView(*backing, 27.5f * u);
  backing->setClipsToBounds(true);
  addSubview(backing);
  // The disc's centre is at 27.5 * u, so the name is centred at 67.5 * u and the time at 82.5 * u
  // from the top.
  const Point middle = backing->center();
  if (isPlayer) {
    auto photo = std::make_shared<ImageView>(backing->bounds());
    photo->setContentMode(ContentMode::ScaleAspectFill);
    photo->setImage(look.portrait);
    backing->addSubview(photo);
  } else {
    // An opponent's picture is larger than the disc, 96 by 72 against 55, and is moved 5 * u to
    // the right. The disc's clipping hides what sticks out.
    auto portrait = std::make_shared<ImageView>(rect_make(0, 0, 96 * u, 72 * u));
    portrait->setCenter({backing->bounds().size.width / 2 + 5 * u, backing->bounds().size.height / 2});
    portrait->setImage(look.portrait);
    backing->addSubview(portrait);
  }
  auto name = gui.labelWithFrame(rect_make(0, 0, 60 * u, 15 * u), 2, static_cast<int>(12 * u),
                                 Color::white(0.9f, 1), 0);
  name->setTextAlignment(TextAlignment::Center);
  name->setCenter({middle.x, middle.y + 40 * u});
  name->setText(isPlayer ? "PB" : look.firstName);
  addSubview(name);
  auto time = gui.labelWithFrame(rect_make(0, 0, 60 * u, 20 * u), 3, static_cast<int>(10 * u),
                                 colorWithHex(0x3FD2F7), 0);
  time->setTextAlignment(TextAlignment::Center);
  time->setCenter({middle.x, name->center().y + 15 * u});
  const int best = json_int32(json_member(opponent, "time"));
  time->setText(utils_make_time_string(best));
  // No time yet: no line of zeros.
  time->setHidden(best <= 0);
  addSubview(time);
  if (PreRaceLayout::isSmallPhone())
    setTransform(AffineTransform::scale(kSmallPhonePortrait, kSmallPhonePortrait));
}

// The stage starts as an empty object, but the times start as JSON null, which update takes as "no
// opponents to show".
RaceRallySingleRaceView::RaceRallySingleRaceView(const Rect& frame)
    : PreRaceLayout(frame),
      stage_(std::make_unique<Json>(Json::object())),
      rallyTimes_(std::make_unique<Json>()) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = TorvandaController::iphone_scale();
  const float p = TorvandaController::ipad_scale();
  const float w = static_cast<float>(TorvandaController::w());
  if (isPhone()) {
    tableCaption_->setFrame(rect_make(15 * s, 15 * s, 170 * s, 20 * s));
    TDGUIHelper::styleLabel(*stageCaption_, 3, isSmallPhone() ? static_cast<int>(26 * s) : 30,
                            Color::white(1, 1), 3);
    stageCaption_->setMinimumScaleFactor(0.5f);
    // The phone's start button is 150 points wide whatever the scale.
    auto button = gui.buttonWithStyle(1, 0.6f * s, 150);
    // The temporary button is used only for its geometry, which is copied to the layout's start
    // button. Its centre is 75 points, half of the 150, plus a margin of 15 * s from the right
    // edge.
    button->setCenter({w - 15 * s - 75, std::trunc(80 * s)});
    startButton_->setFrame(button->frame());
    startButton_->setTransform(button->transform());
    startButton_->setCenter(button->center());
  } else {
    TDGUIHelper::styleLabel(*locationLabel_, 2, 16, Color::white(0.8f, 1), 0);
    tableCaption_->setFrame(rect_make(30 * p, 30 * p, 280 * p, 30 * p));
  }
  tableCaption_->setText("OPPONENTS");
}

void RaceRallySingleRaceView::setStage(const Json& stage) { *stage_ = stage; }

void RaceRallySingleRaceView::setRallyTimes(const Json& rallyTimes) { *rallyTimes_ = rallyTimes; }

void RaceRallySingleRaceView::show() {
  fadeInStart(kFadeDelay, kFadeSeconds, {previewContainer_, tableContainer_, startButton_});
  turnPanelsIn();
}

void RaceRallySingleRaceView::update() {
  const Json* found = json_member(TDCareer::career().events(), textOf(*stage_, "event_key"));
  // An event key the career doesn't know gives an empty object, so the code below needs no null
  // checks.
  const Json event = found ? *found : Json::object();
  const ThemeColors& colors = TDGUIHelper::sharedInstance().colorsForThemeKey(textOf(event, "theme"));
  tableCaption_->setTextColor(colors.titleBgColor);
  previewContainer_->setAlpha(1);
  tableContainer_->setAlpha(1);
  fillStage(*stage_, event);
  stageNumber_->setText("SINGLE RACE");
  stageNumber_->setBackgroundColor(colors.titleBgColor);
  stageNumber_->setTextColor(colors.titleTextColor);

  // Update may run again, so the old portraits leave the panel first; otherwise the new ones would
  // be laid over them.
  for (const auto& portrait : portraits_) portrait->removeFromSuperview();
  portraits_.clear();
  const float s = TorvandaController::iphone_scale();
  const float p = TorvandaController::ipad_scale();
  const bool phone = isPhone();
  const bool small = isSmallPhone();
  // Centres of the four slots: 0 to 2 for opponents, 3 for the player. They are 60 * s apart on a
  // phone, 55 * s on a small one and 110 * p on an iPad, before trunc drops the fractions.
  const float xs[4] = {std::trunc(phone ? (small ? 100 : 110) * s : 170 * p),
                       std::trunc(phone ? (small ? 155 : 170) * s : 280 * p),
                       std::trunc(phone ? (small ? 210 : 230) * s : 390 * p),
                       std::trunc(phone ? (small ? 265 : 290) * s : 500 * p)};
  const float y = std::trunc(phone ? 195 * s : 320 * p);
  const auto place = [&](const Json& entry, bool isPlayer, size_t slot) {
    auto portrait = std::make_shared<OpponentViewSingle>(entry, isPlayer);
    portrait->setCenter({xs[slot], y});
    tableContainer_->addSubview(portrait);
    portraits_.push_back(portrait);
  };
  if (!rallyTimes_->is_null()) {
    const Json* opponents = json_member(*rallyTimes_, "opponents");
    const Json* stageTimes = json_member(*rallyTimes_, "stage_times");
    const Json* times = stageTimes ? json_member(*stageTimes, textOf(*stage_, "stage_key")) : nullptr;
    // Opponents and times are parallel arrays: entry i of one belongs to entry i of the other. The
    // shorter one ends the loop, so three opponents with two times give two portraits.
    for (size_t i = 0; i < 3; ++i) {
      if (!opponents || !opponents->is_array() || i >= opponents->size()) break;
      if (!times || !times->is_array() || i >= times->size()) break;
      place(Json{{"id", (*opponents)[i]}, {"time", (*times)[i]}}, false, i);
    }
  }
  const Json* best = json_member(*stage_, "best_time");
  // The player keeps slot 3 even when opponents are missing. A "best_time" of 0 still takes
  // precedence over the stored record, and the portrait then hides its time.
  place(Json{{"id", "player"},
             {"time", best ? json_int32(best)
                           : TDPlayer::currentPlayer().getRecordForStageKey(textOf(*stage_, "stage_key"))}},
        true, 3);
  fitCaptions();
}

void RaceRallySingleRaceView::startRace() {
  // Leaving the superview may drop the last other reference to this view; keep holds it alive
  // until the delegate has been called.
  const auto keep = shared_from_this();
  removeFromSuperview();
  if (auto delegate = delegate_.lock()) delegate->singleRaceViewStartRace();
}

void RaceRallySingleRaceView::back() {
  LOG("back");
  TorvandaController* root = TorvandaController::sharedInstance();
  // Returning before the back listener is stopped lets a later back press still work once the
  // transition is over.
  if (!root || root->transitionActive()) return;
  stopListeningForBack();
  root->showCareer();
}

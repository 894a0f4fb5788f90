#include "app/prerace/rally_pre_race_view.h"

#include <cstdio>

#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/prerace/rally_opponent_item.h"
#include "app/prerace/rally_opponent_showcase.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_zooming_button.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "ui/label.h"
#include "ui/scroll_view.h"
#include "ui/ui_run_loop.h"

namespace {

constexpr double kFirstCardDelay = 0.4;
constexpr double kMissionDelay = 0.65;
constexpr double kStartFadeSeconds = 0.4;

}  // namespace

RaceRallyPreRaceView::RaceRallyPreRaceView(const Rect& frame)
    : PreRaceLayout(frame),
      stage_(std::make_unique<Json>(Json::object())),
      event_(std::make_unique<Json>(Json::object())),
      rallyTimes_(std::make_unique<Json>()) {
  const Color blue = colorWithHex(0x3FD2F7);
  const float p = TorvandaController::ipad_scale();
  tableSubcaption_ =
      isPhone() ? TDGUIHelper::sharedInstance().labelWithFrame(rect_make(15, 25, 170, 12), 2, 10, blue, 0)
                : TDGUIHelper::sharedInstance().labelWithFrame(rect_make(30 * p, 55 * p, 280 * p, 15 * p), 2,
                                                               static_cast<int>(12 * p), blue, 0);
  tableContainer_->addSubview(tableSubcaption_);
}

RaceRallyPreRaceView::~RaceRallyPreRaceView() {
  LOG("dealloc RaceRallyPreRaceView %p", static_cast<void*>(this));
}

void RaceRallyPreRaceView::setStage(const Json& stage) { *stage_ = stage; }

void RaceRallyPreRaceView::setRallyTimes(const Json& rallyTimes) { *rallyTimes_ = rallyTimes; }

int32_t RaceRallyPreRaceView::stageIndex() const { return json_int32(json_member(*stage_, "index")); }

void RaceRallyPreRaceView::show() {
  TDPlayer& player = TDPlayer::currentPlayer();
  *rallyTimes_ = player.loadRallyTimes(textOf(*stage_, "event_key"));
  const Json standings = player.getRallyStandings(*rallyTimes_, stageIndex() == 0);
  const Json* overall = json_member(standings, "overall_standings");
  static const Json none = Json::array();
  const Json& entries = overall && overall->is_array() ? *overall : none;

  for (const auto& item : tableItems_) item->removeFromSuperview();
  tableItems_.clear();
  const bool phone = isPhone();
  if (stageIndex() > 0) {
    const float s = TorvandaController::iphone_scale();
    const float p = TorvandaController::ipad_scale();
    if (table_) table_->removeFromSuperview();
    table_ = std::make_shared<ScrollView>(
        phone ? rect_make(5 * s, 45, 265 * s, tableContainer_->frame().size.height - 45)
              : rect_make(30 * p, 90 * p, 420 * p, 240 * p));
    table_->setShowsVerticalScrollIndicator(false);
    table_->setAlwaysBounceVertical(true);
    tableContainer_->addSubview(table_);
    int32_t leader = 0;
    const float rowHeight = phone ? 17 * s : 24 * p;
    for (size_t i = 0; i < entries.size(); ++i) {
      const int32_t time = json_int32(json_member(entries[i], "time"));
      if (leader == 0) leader = time;
      const auto index = static_cast<int32_t>(i);
      auto row = std::make_shared<RaceRallyOpponentItem>(
          rect_make(0, rowHeight * static_cast<float>(i), phone ? 250 * s : 420 * p, rowHeight), entries[i],
          index, *stage_, true, time - leader, phone && isSmallPhone() && i > 0, false);
      tableItems_.push_back(row);
      table_->addSubview(row);
      row->slideIn();
    }
    table_->setContentSize({phone ? 240 * s : 420 * p, rowHeight * static_cast<float>(entries.size())});
  } else {
    const auto self = std::static_pointer_cast<RaceRallyPreRaceView>(shared_from_this());
    for (const Json& entry : entries) {
      auto card = std::make_shared<RaceRallyOpponentShowcase>(entry, *stage_);
      card->setParent(self);
      card->setHidden(true);
      tableItems_.push_back(card);
      tableContainer_->addSubview(card);
    }
    showcaseIndex_ = -1;
    ui_run_loop().after(kFirstCardDelay, weak_from_this(), [this] { showNextShowcase(); });
  }
  turnPanelsIn();
  fadeInStart(0, kStartFadeSeconds, {startButton_});
}

void RaceRallyPreRaceView::showNextShowcase() {
  if (tableItems_.empty()) return;
  ++showcaseIndex_;
  if (showcaseIndex_ >= static_cast<int32_t>(tableItems_.size())) showcaseIndex_ = 0;
  if (auto card = std::dynamic_pointer_cast<RaceRallyOpponentShowcase>(
          tableItems_[static_cast<size_t>(showcaseIndex_)]))
    card->show();
}

void RaceRallyPreRaceView::update() {
  previewContainer_->setAlpha(1);
  tableContainer_->setAlpha(1);
  const Json* event = json_member(TDCareer::career().events(), textOf(*stage_, "event_key"));
  *event_ = event ? *event : Json::object();
  const ThemeColors& colors = TDGUIHelper::sharedInstance().colorsForThemeKey(textOf(*event_, "theme"));
  eventCaption_->setBackgroundColor(colors.rallyBgColor);
  eventCaption_->setTextColor(colors.rallyTextColor);
  fillStage(*stage_, *event_);
  const Json* stages = json_member(*event_, "stages");
  char number[64];
  std::snprintf(number, sizeof number, "SPECIAL STAGE %d / %d", stageIndex() + 1,
                stages ? static_cast<int>(stages->size()) : 0);
  stageNumber_->setText(number);
  stageNumber_->setBackgroundColor(colors.titleBgColor);
  stageNumber_->setTextColor(colors.titleTextColor);
  const int32_t index = stageIndex();
  if (index > 0) {
    tableCaption_->setText("OVERALL STANDINGS");
    char after[32];
    std::snprintf(after, sizeof after, "AFTER %d STAGES", index);
    tableSubcaption_->setText(index == 1 ? "AFTER FIRST STAGE" : after);
  } else {
    tableCaption_->setText("STARTING GRID");
    tableSubcaption_->setText("");
  }
  startButton_->setTitle("RACE NOW", kControlStateNormal);
  if (textOf(*event_, "type") == "CH" && index == 0 &&
      !TDPlayer::currentPlayer().isSeasonUnlocked(json_int32(json_member(*event_, "season_index")) + 1)) {
    ui_run_loop().after(kMissionDelay, weak_from_this(), [this] { showChampionshipMission(); });
  }
  fitCaptions();
}

void RaceRallyPreRaceView::startRace() {
  TDPlayer& player = TDPlayer::currentPlayer();
  const std::string stageKey = textOf(*stage_, "stage_key");
  bool firstTime = false;
  if (player.getPlayerTimeOnStageInProgress(stageKey) > 0) {
    player.restartStageInProgress();
  } else {
    firstTime = player.getRecordForStageKey(stageKey) <= 0;
  }
  // The delegate may drop this view: keep it for the call.
  const auto keep = shared_from_this();
  hide();
  if (auto delegate = delegate_.lock()) delegate->rallyOpponentsViewStartRaceFirstTime(firstTime);
}

void RaceRallyPreRaceView::back() {
  TorvandaController* root = TorvandaController::sharedInstance();
  if (!root || root->transitionActive()) return;
  root->closeRace();
}

void RaceRallyPreRaceView::showChampionshipMission() {
  const std::string theme = textOf(*event_, "theme");
  TDAlert::Content content;
  content.message = TDCareer::career().textForChampionshipMission(*event_, false, 0, false);
  content.caption = "Season championship";
  content.cancelLabel = "OK";
  content.figure = theme == "theme2" ? 2 : theme == "theme3" ? 3 : 1;
  if (TorvandaController* root = TorvandaController::sharedInstance())
    root->showAlert(std::make_shared<TDAlert>(content), 0);
}

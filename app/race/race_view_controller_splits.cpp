// The race's split times: the opponents' checkpoint times prepared by source before a race, the
// split overlay of the device made with the start menu, and the hand-over of each checkpoint the
// player passes.
#include "app/multiplayer/party_play.h"
#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/race/race_ghost_records.h"
#include "app/race/race_rally_split.h"
#include "app/race/race_rally_split_iphone.h"
#include "app/race/race_split_table.h"
#include "app/race/race_view_controller.h"
#include "common/race/race_state.h"
#include "common/race_view/race_hud.h"
#include "common/utils/device.h"
#include "platform/base/json.h"

namespace {

// Upper limits for the opponents looked up; entries without data are skipped, so the table may
// hold fewer.
constexpr int kRallyOpponents = 7;
constexpr int kSingleRaceOpponents = 3;
// The phone's split box: this far right of the HUD's timer panel, in points.
constexpr float kSplitBoxGap = 4;

std::string text_of(const Json& dictionary, const char* key) {
  return json_id_text(json_member(dictionary, key)).value_or("");
}

// The checkpoint times of a record; null when it has none (or is none).
Json checkpoints_of(const Json& record) {
  const Json* times = json_member(record, "checkpoints");
  return times ? *times : Json();
}

}  // namespace

// A duel has a single opponent, so buildSingle stands in for the reset, add and build sequence of
// the other sources. Without a record the table is emptied, and no times of an earlier race stay
// behind.
void RaceViewController::prepareSplitTimesDuel() {
  const Json record = getOpponentRecord();
  if (!record.is_object()) return splitTable_->reset();
  const std::string alias = text_of(*duel_, "from_player_alias");
  splitTable_->buildSingle({{"first_name", alias}}, alias, checkpoints_of(record));
}

// Opponents enter the table in the order of their times, between the reset and the final build.
void RaceViewController::prepareSplitTimesHotseat() {
  splitTable_->reset();
  for (const PartyPlayer& player : PartyPlay::sharedInstance().getPlayersOrderedByTime()) {
    // The pointer is tested before it is read. A player with a time below 1 has no finished run to
    // compare with.
    if (!player || json_int32(json_member(*player, "time")) < 1) continue;
    // Works on a copy, so adding "first_name" leaves the party's own player record unchanged.
    Json opponent = *player;
    opponent["first_name"] = text_of(*player, "alias");
    splitTable_->addOpponent(opponent, text_of(*player, "alias"), checkpoints_of(*player));
  }
  splitTable_->build();
}

// Opponents that are not an array leave the table empty, but it is still built.
void RaceViewController::prepareSplitTimesUGC() {
  splitTable_->reset();
  const Json opponents = getOpponents();
  if (opponents.is_array()) {
    for (const Json& entry : opponents) {
      splitTable_->addOpponent(entry, text_of(entry, "alias"), checkpoints_of(entry));
    }
  }
  splitTable_->build();
}

// Adds up to count opponents and leaves reset and build to the caller. The "opponents" keys and
// the stage's times are parallel lists: entry i of one belongs to entry i of the other.
void RaceViewController::addRallySplitOpponents(const Json& rallyTimes, int count, bool medalGhosts) {
  const RaceGhostRecords records = ghostRecords();
  const Json* keys = json_member(rallyTimes, "opponents");
  const Json* stageTimes = json_member(rallyTimes, "stage_times");
  const Json* times = stageTimes ? json_member(*stageTimes, text_of(*career_stage_, "stage_key")) : nullptr;
  for (int i = 0; i < count; ++i) {
    const auto index = static_cast<size_t>(i);
    const Json* key = keys ? json_element(*keys, index) : nullptr;
    const Json* opponent = key ? TDCareer::career().opponentForKey(json_id_text(key).value_or("")) : nullptr;
    const Json* time = times ? json_element(*times, index) : nullptr;
    // A gap is skipped and does not end the loop: with three asked for and entry 1 missing,
    // entries 0 and 2 are still added.
    if (!opponent || !time) continue;
    // With medal ghosts each opponent gets a ghost number of its own, 2, 3 and 4 for i = 0, 1 and
    // 2. Otherwise all of them use 2 and differ only by the time passed along.
    const int ghost = medalGhosts ? 2 + i : 2;
    const Json run = records.recordFromTrackData(ghost, kRaceRallyStage, json_int32(time));
    splitTable_->addOpponent(*opponent, text_of(*opponent, "first_name"), checkpoints_of(run));
  }
}

void RaceViewController::prepareSplitTimes(const Json& rallyTimes) {
  splitTable_->reset();
  addRallySplitOpponents(rallyTimes, kRallyOpponents, false);
  splitTable_->build();
}

// Compares with the medal ghosts and, where it fits, the player's own best run. The opponents must
// go in first, because the own run is checked against the last one added.
void RaceViewController::prepareSplitTimesSingle(const Json& rallyTimes) {
  splitTable_->reset();
  addRallySplitOpponents(rallyTimes, kSingleRaceOpponents, true);
  const Json* own = json_member(*userTrackRecord_, "checkpoints");
  // The own run joins only with as many checkpoint times as the last opponent: 4 against 4 is
  // added, 3 against 4 is left out, since its times would not line up checkpoint by checkpoint.
  if (own && own->is_array() && own->size() == splitTable_->lastOpponentTimeCount()) {
    splitTable_->addOpponent(
        {{"id", "player"}, {"first_name", "PB"}, {"alias", TDPlayer::currentPlayer().playerAlias()}}, "PB",
        *own);
  }
  splitTable_->build();
}

// Creates just one of the two overlays and leaves the other pointer as it is. An overlay from an
// earlier call is not taken down here; dropSplitOverlays does that.
void RaceViewController::makeSplitOverlay() {
  if (is_phone()) {
    // Beside the HUD's timer panel, which holds the time label across its width.
    const RaceHud* hud = race_state.track_loaded ? race_state.huds[0] : nullptr;
    // A label at x 10 with a width of 80 puts the box at 94. Without a loaded track there is no
    // HUD to measure and the box starts at 0.
    const float left = hud ? hud->time_label->x + hud->time_label->width + kSplitBoxGap : 0.0f;
    rallySplitViewIphone_ = std::make_shared<RaceRallySplitIphone>(left);
    rallySplitViewIphone_->setTable(splitTable_);
    GLViewController::view()->addSubview(rallySplitViewIphone_);
  } else {
    // Every device that is not a phone is laid out as a tablet.
    rallySplitView_ = std::make_shared<RaceRallySplit>();
    rallySplitView_->setTable(splitTable_);
    GLViewController::view()->addSubview(rallySplitView_);
  }
}

// Works with either, both or neither overlay present. Each is taken out of its superview before
// its pointer is cleared, as clearing alone would not remove it from the screen.
void RaceViewController::dropSplitOverlays() {
  if (rallySplitView_) rallySplitView_->removeFromSuperview();
  if (rallySplitViewIphone_) rallySplitViewIphone_->removeFromSuperview();
  rallySplitView_ = nullptr;
  rallySplitViewIphone_ = nullptr;
}

// Race types outside these four show no splits. The difference handed in is ignored; the overlay
// gets the time, the checkpoint's index and the total.
void RaceViewController::showSplit(int32_t time, int32_t /*diff*/, int32_t index, int32_t of) {
  if (race_type_ != kRaceSingle && race_type_ != kRaceDuel && race_type_ != kRaceHotSeat &&
      race_type_ != kRaceRallyStage)
    return;
  // Whichever overlay makeSplitOverlay created gets the call; before that, or after
  // dropSplitOverlays, nothing happens.
  if (rallySplitView_) rallySplitView_->showWithTime(time, index, of);
  if (rallySplitViewIphone_) rallySplitViewIphone_->showWithTime(time, index, of);
}

// After the finish: the results view of the race type, the single-race leaderboard, the restart from
// the results and the still of the finish for sharing.
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/race/race_results.h"
#include "app/race/race_view_controller.h"
#include "app/results/race_hot_seat_pre_race_view.h"
#include "app/results/race_post_race_view.h"
#include "app/results/race_rally_post_race_view.h"
#include "app/shell/torvanda_controller.h"
#include "common/race_view/pause_blur.h"
#include "common/race_view/race_render.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "ui/gl_view.h"
#include "ui/ui_run_loop.h"

namespace {

// Dimming passed to showModalOverlay for each of the results views.
constexpr float kResultsOverlay = 0.5f;
constexpr double kSnapshotDelay = 1.0;
// Applied to each side, so the still keeps about four ninths of the view's pixels.
constexpr float kSnapshotShare = 0.6666667f;
constexpr int kDuelSettled = 2;
constexpr int kNoGhost = 5;

// Falls back to an empty string, so a missing key can go straight into a lookup.
std::string text_of(const Json& dictionary, const char* key) {
  return json_id_text(json_member(dictionary, key)).value_or("");
}

}  // namespace

// Takes down the overlay on show, then builds the view that fits the race type and keeps it in
// displayedOverlay_. A type without a case here ends up with no overlay, as the old one is already
// gone by then.
void RaceViewController::showPostRace() {
  if (displayedOverlay_) displayedOverlay_->removeFromSuperview();
  displayedOverlay_ = nullptr;
  // The controller holds the view through displayedOverlay_, so the view is handed only a weak
  // reference back and no ownership cycle starts here.
  const std::weak_ptr<RaceResultsHost> rc = std::static_pointer_cast<RaceResultsHost>(self());
  const int time = json_int32(json_member(*finishedRaceRecord_, "time"));
  switch (race_type_) {
    case kRaceSingle:
    case kRaceDuel: {
      auto view = std::make_shared<RacePostRaceView>(GLViewController::view()->frame());
      view->setRc(rc);
      displayedOverlay_ = view;
      showModalOverlay(kResultsOverlay);
      guiView_->setHidden(false);
      guiView_->addSubview(view);
      // Shows raceResults_ as it stands, so makeRaceResults has to have run for this finish first.
      view->showWithSuccess(true, false, didBeatRecord_, 0, 0, 0, 0, 0, 0, nullptr, *raceResults_, nullptr);
      break;
    }
    case kRaceRallyStage: {
      auto view = std::make_shared<RaceRallyPostRaceView>(rect_make(
          0, 0, static_cast<float>(TorvandaController::w()), static_cast<float>(TorvandaController::h())));
      view->setRc(rc);
      displayedOverlay_ = view;
      showModalOverlay(kResultsOverlay);
      guiView_->setHidden(false);
      guiView_->addSubview(view);
      guiView_->bringSubviewToFront(*view);
      TDPlayer& player = TDPlayer::currentPlayer();
      const Json standings =
          player.getRallyStandings(player.loadRallyTimes(text_of(*career_stage_, "event_key")), false);
      // Either lookup can come back null. A stage without standings is passed on as a null value,
      // and the position is still worked out from it and the player's time.
      const Json* stages = json_member(standings, "stage_standings");
      const Json* stage = stages ? json_member(*stages, text_of(*career_stage_, "stage_key")) : nullptr;
      view->showWithPosition(rally_stage_position(stage ? *stage : Json(), time), time);
      break;
    }
    case kRaceHotSeat: {
      auto view = std::make_shared<RaceHotSeatPreRaceView>(GLViewController::view()->frame());
      view->setDelegate(rc);
      view->setStage(*career_stage_);
      displayedOverlay_ = view;
      showModalOverlay(kResultsOverlay);
      guiView_->setHidden(false);
      guiView_->addSubview(view);
      guiView_->bringSubviewToFront(*view);
      // A time below 1 counts as no run: 0 hands over a null value, 1 or more the finished record.
      view->showWithResult(time >= 1 ? *finishedRaceRecord_ : Json());
      break;
    }
    default:
      break;
  }
}

// Puts the player's own row and the opponents together into raceResults_, which showPostRace
// reads. The row's time is 0 when the finished record has none. The entry and the opponents are
// passed as pointers to locals, so they are valid only during the call.
void RaceViewController::makeRaceResults() {
  Json player = {
      {"isPlayer", true},
      {"alias", TDPlayer::currentPlayer().alias().value_or("")},
      {"time", json_member(*finishedRaceRecord_, "time") ? (*finishedRaceRecord_)["time"] : Json(0)}};
  const bool speed = isSpeedChallenge();
  if (speed) player["top_speed"] = finishedRaceRecord_->value("top_speed", Json(0));
  const Json opponents = getOpponents();
  *raceResults_ = make_race_results({.playerEntry = &player,
                                     .opponents = &opponents,
                                     .ghostType = ghost_type_,
                                     .raceType = race_type_,
                                     .speedChallenge = speed});
}

// Handles the restart button of the results view; action 1 is the only one acted on.
void RaceViewController::postRaceAction(int action) {
  if (action != 1) return;
  // Status 2 falls through to the plain restart below, which leaves the duel and its opponent in
  // place. Any other status, 0 or 1 for example, drops both.
  if (duel_->is_object() && !duel_->empty() && json_int32(json_member(*duel_, "status")) != kDuelSettled) {
    // A duel the player has not settled is driven again as a single race.
    *opponentRecord_ = nullptr;
    *duel_ = nullptr;
    // Type and ghost change before showStartMenu, so the menu is opened for a single race without
    // a ghost and not for the duel.
    race_type_ = kRaceSingle;
    ghost_type_ = kNoGhost;
    showStartMenu();
    return;
  }
  if (TorvandaController* root = TorvandaController::sharedInstance()) root->hideStatusBar();
  hideModalOverlay();
  displayedOverlay_ = nullptr;
  showStartMenu();
}

// The still is taken one second later on the UI run loop. The closure holds a bare this, which is
// why the controller's weak pointer goes along as the owner of the callback.
void RaceViewController::saveSnapshot() {
  if (race_type_ != kRaceSingle) return;
  ui_run_loop().after(kSnapshotDelay, weak_from_this(), [this] { takeSnapshot(); });
}

// Goes from points to pixels by the content scale, then down to the share, cutting off fractions.
// A view of 600 x 450 points at scale 2 has 1200 x 900 pixels and gives a still of 800 x 600.
void RaceViewController::takeSnapshot() {
  const std::shared_ptr<GLView> gl = glView();
  const float scale = gl->contentScaleFactor();
  const auto width = static_cast<unsigned>(gl->bounds().size.width * scale * kSnapshotShare);
  const auto height = static_cast<unsigned>(gl->bounds().size.height * scale * kSnapshotShare);
  snapshot_ =
      std::make_shared<RaceImage>(race_take_snapshot(static_cast<int>(width), static_cast<int>(height)));
  LOG("race: snapshot %dx%d", snapshot_->width, snapshot_->height);
}

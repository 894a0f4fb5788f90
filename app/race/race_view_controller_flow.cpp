// The race between its first frame and its results: the pre-race view of the race type, the start
// (after the control scheme is chosen), the start's analytics event, the restart rules, and the pause
// behind the darkening overlay with its menu.
#include "app/multiplayer/party_play.h"
#include "app/options/controls/control_settings.h"
#include "app/options/controls/pick_controls_alert.h"
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/prerace/pre_race_layout.h"
#include "app/race/race_rally_split.h"
#include "app/race/race_view_controller.h"
#include "app/results/race_hot_seat_pre_race_view.h"
#include "app/shell/app_shell.h"
#include "app/shell/settings_keys.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "common/race/race_cars.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race_view/pause_blur.h"
#include "common/sound/sound.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/date.h"
#include "platform/foundation/user_defaults.h"
#include "ui/button.h"
#include "ui/image_view.h"

namespace {

constexpr float kIdleEngineRpm = 1050;
constexpr double kOverlayFade = 0.3;
constexpr float kStartMenuOverlay = 0.5f;
constexpr float kPauseOverlay = 0.25f;
constexpr const char* kLastVisitedStageKey = "kGameLastVisitedStageKey";
constexpr const char* kLastVisitedEventKey = "kGameLastVisitedEventKey";

// An absent value reads as an empty text, so a race without a career stage yields empty stage and
// event keys.
std::string text_of(const Json& dictionary, const char* key) {
  return json_id_text(json_member(dictionary, key)).value_or("");
}

// The race as the picker's delegate: chosen or not, the start is asked again; it waits for a scheme.
class ControlPickerDelegate : public TDAlertDelegate {
 public:
  // The race owns this delegate through controlPickerDelegate_, so the way back has to be weak; a
  // shared pointer would keep both alive forever.
  explicit ControlPickerDelegate(std::weak_ptr<RaceViewController> race) : race_(std::move(race)) {}
  void alertConfirmed(TDAlert&) override { startAgain(); }
  void alertDismissed(TDAlert&) override { startAgain(); }

 private:
  void startAgain() {
    // The root is told first, so its alert state is settled even when the race has gone in the
    // meantime.
    if (TorvandaController* root = TorvandaController::sharedInstance()) root->alertHidden();
    std::shared_ptr<RaceViewController> race = race_.lock();
    if (!race) return;
    race->resume();
    race->startRace();
  }

  std::weak_ptr<RaceViewController> race_;
};

// A career stage's pre-race view as the race fills it: the stage, its rally's times, the entrance,
// the texts, then the race as its delegate.
template <class CareerView, class Delegate>
std::shared_ptr<CareerView> make_career_pre_race_view(const Rect& frame, const Json& stage,
                                                      const std::shared_ptr<Delegate>& delegate) {
  // The delegate is set last, so the view has no race to call while it is being filled and shown.
  // The callers add it to the layer afterwards, through addPreRaceView.
  auto view = std::make_shared<CareerView>(frame);
  view->setStage(stage);
  view->setRallyTimes(TDPlayer::currentPlayer().loadRallyTimes(text_of(stage, "event_key")));
  view->show();
  view->update();
  view->setDelegate(delegate);
  return view;
}

}  // namespace

// Null when there is no current player; the alias read from it is then empty.
Json RaceViewController::currentHotSeatPlayer() const {
  const PartyPlayer player = PartyPlay::sharedInstance().getCurrentPlayer();
  return player ? *player : Json();
}

// An unknown or missing theme counts as theme 1.
int RaceViewController::getTheme() const {
  const Json* document = json_member(*track_, "track_data");
  const std::string theme = document ? json_text(json_member(*document, "theme")).value_or("") : "";
  if (theme == "theme2") return 2;
  if (theme == "theme3") return 3;
  return 1;
}

// Entered before the first start and again after a quit or a finish without results, so it must
// work from any leftover state. Each branch builds what its race type needs; types without a
// branch get only the overlay.
void RaceViewController::showStartMenu() {
  showModalOverlay(kStartMenuOverlay);
  // The split overlay of the previous run goes before a new one is made below; otherwise they
  // would pile up with each return to the menu.
  dropSplitOverlays();
  if (race_type_ == kRaceEditorTest) {
    auto view = std::make_shared<RaceEditorRaceView>(GLViewController::view()->frame());
    view->setTrack(*track_);
    view->setTrackDict(*trackDict_);
    view->setDelegate(self());
    view->update();
    view->show();
    addPreRaceView(view);
  } else if (race_type_ == kRaceSingle && track_type_ == kTrackDownloaded) {
    auto view = std::make_shared<RaceUGCPreRaceView>(GLViewController::view()->frame());
    view->setTrack(*track_);
    view->setTrackDict(*trackDict_);
    view->setDelegate(self());
    addPreRaceView(view);
    view->update();
    view->show();
  } else if (race_type_ == kRaceSingle && track_type_ == kTrackBundle) {
    UserDefaults& settings = UserDefaults::standardUserDefaults();
    // The stage and event are remembered on showing the view, not on starting, so merely looking
    // at a stage makes it the last visited one.
    settings.setObject(text_of(*career_stage_, "stage_key"), kLastVisitedStageKey);
    settings.setObject(text_of(*career_stage_, "event_key"), kLastVisitedEventKey);
    prepareSplitTimesSingle(TDPlayer::currentPlayer().loadRallyTimes(text_of(*career_stage_, "event_key")));
    addPreRaceView(make_career_pre_race_view<RaceRallySingleRaceView>(GLViewController::view()->frame(),
                                                                      stageForPreRaceView(), self()));
  } else if (race_type_ == kRaceDuel) {
    // A duel has no view of its own before the start; its splits compare against the challenger.
    prepareSplitTimesDuel();
    makeSplitOverlay();
  } else if (race_type_ == kRaceHotSeat) {
    makeSplitOverlay();
    showHotSeatTurnView();
  } else if (race_type_ == kRaceRallyStage) {
    prepareSplitTimes(TDPlayer::currentPlayer().loadRallyTimes(text_of(*career_stage_, "event_key")));
    makeSplitOverlay();
    UserDefaults& settings = UserDefaults::standardUserDefaults();
    settings.setObject(text_of(*career_stage_, "stage_key"), kLastVisitedStageKey);
    settings.setObject(text_of(*career_stage_, "event_key"), kLastVisitedEventKey);
    addPreRaceView(make_career_pre_race_view<RaceRallyPreRaceView>(GLViewController::view()->frame(),
                                                                   stageForPreRaceView(), self()));
  }
  // Both kinds of single race get their split overlay here. A downloaded track has no split times
  // yet at this point; they are prepared when its view starts the race.
  if (race_type_ == kRaceSingle) makeSplitOverlay();
  guiView_->setHidden(false);
  // The pre-race views answer the status bar's back; the hot-seat view shows it itself.
  if (std::dynamic_pointer_cast<PreRaceLayout>(displayedOverlay_)) {
    shell_answer(&AppShell::showStatusBarAnimated, true);
  }
}

// Focus follows the overlay on top, be it a pre-race view or the pause menu; with none shown there
// is nothing to focus.
std::shared_ptr<View> RaceViewController::preferredFocusedView() {
  return displayedOverlay_ ? displayedOverlay_->preferredFocusedView() : nullptr;
}

// Works on a copy, so the additions for the view never end up in career_stage_, whose emptiness
// decides elsewhere whether this is a career race.
Json RaceViewController::stageForPreRaceView() {
  Json stage = career_stage_->is_object() ? *career_stage_ : Json::object();
  const Json* document = json_member(*track_, "track_data");
  const Json* road = document ? json_member(*document, "road") : nullptr;
  // Road data the stage already brings wins over the track's own, which is added as JSON text.
  if (!stage.contains("road_data") && road && (road->is_object() || road->is_array())) {
    stage["road_data"] = utils_json_to_string(*road).value_or("");
  }
  // A bundled track raced without a stage gets its texts from the track itself. The length goes
  // from metres to kilometres, 3400 becoming 3.4. Asking for the best time also reloads
  // userTrackRecord_, which raceStarted reads.
  if (race_type_ == kRaceSingle && !stage.contains("stage_key")) {
    if (const Json* title = json_member(*trackDict_, "title")) stage["title"] = *title;
    const Json* metadata = json_member(*track_, "metadata");
    const Json* length = metadata ? json_member(*metadata, "length") : nullptr;
    if (length && length->is_number()) stage["length"] = length->get<double>() / 1000;
    stage["best_time"] = json_int32(json_member(getUserTrackRecord(), "time"));
  }
  return stage;
}

// displayedOverlay_ is the one marker for "something covers the race": while it is set,
// togglePause does nothing.
void RaceViewController::addPreRaceView(const std::shared_ptr<View>& view) {
  guiView_->addSubview(view);
  displayedOverlay_ = view;
}

void RaceViewController::showHotSeatTurnView() {
  auto view = std::make_shared<RaceHotSeatPreRaceView>(GLViewController::view()->frame());
  view->setStage(*career_stage_);
  view->setDelegate(std::static_pointer_cast<RaceResultsHost>(self()));
  addPreRaceView(view);
  PartyPlay::sharedInstance().startRaceSession();
  // The view shows itself when the cover of the screen switch fades; without one it shows now.
  TorvandaController* root = TorvandaController::sharedInstance();
  if (!root || !root->transitionActive()) view->show();
}

// A test race takes the hot-seat split times. The car is set up before the controls are applied,
// and all of it before the shared start.
void RaceViewController::editorRaceViewStartRace() {
  race_setup_player_car();
  controlsChanged();
  prepareSplitTimesHotseat();
  startFromPreRaceView();
}

void RaceViewController::hotseatStartRace() {
  race_setup_player_car();
  controlsChanged();
  prepareSplitTimesHotseat();
  // Turns pass from player to player, so the split view gets the name of whoever drives now.
  if (rallySplitView_) rallySplitView_->setAlias(text_of(currentHotSeatPlayer(), "alias"));
  startFromPreRaceView();
}

void RaceViewController::singleRaceViewStartRace() {
  prepareSplitTimesUGC();
  startFromPreRaceView();
}

Json RaceViewController::UGCRaceGetOpponents() { return getOpponents(); }

void RaceViewController::UGCRaceViewStartRace() {
  prepareSplitTimesUGC();
  startFromPreRaceView();
}

void RaceViewController::rallyOpponentsViewStartRaceFirstTime(bool /*firstTime*/) {
  firstRideOnStage_ = true;
  const std::string alias = TDPlayer::currentPlayer().playerAlias();
  // An empty alias leaves the name in the split view as it was.
  if (rallySplitView_ && !alias.empty()) rallySplitView_->setAlias(alias);
  startFromPreRaceView();
}

// The common end of the pre-race views' start buttons. resume() lifts the pause that a quit to the
// menu leaves on, but hides the overlay only if a pause menu exists, so it is hidden here as well.
// The pre-race view is merely forgotten here, not removed, which lets togglePause work again.
void RaceViewController::startFromPreRaceView() {
  if (TorvandaController* root = TorvandaController::sharedInstance()) root->hideStatusBar();
  resume();
  displayedOverlay_ = nullptr;
  hideModalOverlay();
  startRace();
}

// May run twice for one start: without a chosen control scheme it shows the picker and returns,
// and the picker's delegate calls it again. The start time is then stamped anew, so choosing
// controls does not count as race time. A restart from the start also begins a new measurement.
void RaceViewController::startRace() {
  if (sound_bank.started) sound_check_result(sound_bank.effects[SOUND_UI_PASSES].stop());
  race_start_time_ = static_cast<int>(date_now());
  didBeatRecord_ = false;
  if (ControlSettings::standard().controlType() == kControlTypeNotChosen) {
    showControlPicker();
    return;
  }
  quit_ = false;
  race_start();
}

// Hides the menus and takes the values this run is measured against: the car's rating, 0 if
// unknown, and the record time before the run.
void RaceViewController::raceStarted() {
  sound_stop_music_prompts();
  guiView_->setHidden(true);
  car_damage_from_race_ = 0;
  const Json performance = getActiveCarPerformance();
  const Json* rating = json_member(performance, "rating");
  car_rating_at_start_ = rating && rating->is_number() ? rating->get<float>() : 0.0f;
  // For this type the profile holds the record; the other types use the record already loaded into
  // userTrackRecord_, so that must be filled before the start.
  if (race_type_ == kRaceCareerFame) {
    startRaceRecord_ = TDPlayer::currentPlayer().getRecordForStageKey(text_of(*career_stage_, "stage_key"));
  } else {
    startRaceRecord_ = json_int32(json_member(*userTrackRecord_, "time"));
  }
  // The players of a hot-seat round share one event, sent on the first player's turn.
  if (race_type_ == kRaceHotSeat && PartyPlay::sharedInstance().getCurrentPlayerIndex() != 0) return;
  reportRaceStarted();
}

// Test races outside a career stage are not reported, and a race type without a mode name is sent
// as null. Without a stage the event is "UGC" and the track is named by id and title: id 812 with
// the title Loop, driven reversed, gives "812-Loop [R]".
void RaceViewController::reportRaceStarted() {
  const bool stage = career_stage_->is_object() && !career_stage_->empty();
  if (!stage && race_type_ == kRaceEditorTest) return;
  const std::string mode = getGameplayModeString();
  const Json metrics = {
      {"cd1", getControlSchemeString()},
      {"cd2", text_of(getActiveCar(), "car_key")},
      {"cd3", mode.empty() ? Json() : Json(mode)},
      {"cm10", getPlayersCount()},
      {"cm11", restart_count_},
      {"cd4", stage ? text_of(*career_stage_, "event_key") : std::string("UGC")},
      {"cd5", stage ? text_of(*career_stage_, "stage_key") : track_id_ + "-" + getTrackTitle()},
  };
  shell_answer(&AppShell::registerEventCategory, std::string("gameplay"), std::string("race_started"),
               metrics);
}

// The delegate is made once and reused if the picker has to come back. Without a root controller
// the race wires up and shows the picker itself.
void RaceViewController::showControlPicker() {
  if (!controlPickerDelegate_) controlPickerDelegate_ = std::make_shared<ControlPickerDelegate>(self());
  auto picker = std::make_shared<PickControlsAlert>(GLViewController::view()->bounds());
  if (TorvandaController* root = TorvandaController::sharedInstance()) {
    root->showAlert(picker, controlPickerDelegate_);
    return;
  }
  picker->setDelegate(controlPickerDelegate_);
  GLViewController::view()->addSubview(picker);
  picker->show();
}

// Only hot-seat races have a choice of rule. A value that is neither of the two known restarts
// counts as forbidden.
int32_t RaceViewController::getRestartRule() {
  if (race_type_ != kRaceHotSeat) return PartyPlay::kRestartToStart;
  const int rule = PartyPlay::sharedInstance().getRestartRule();
  return rule == PartyPlay::kRestartToStart || rule == PartyPlay::kRestartToCheckpoint
             ? rule
             : PartyPlay::kRestartsForbidden;
}

// The count goes into the started event and the finish statistics; the returned rule tells the
// caller which restart to carry out.
int32_t RaceViewController::raceRestarted() {
  ++restart_count_;
  return getRestartRule();
}

// pause() is a toggle, so this opens the menu only while the race is running.
void RaceViewController::confirmRestartForbidden() { pause(); }

// Pausing does not silence the engine sound, so it is brought down to idle without load; otherwise
// it would hold the values of the moment of the pause.
void RaceViewController::idleEngineSound() {
  if (!sound_bank.started || sound_bank.sfx_volume == 0) return;
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
    sound_check_result(sound_bank.rpm.setValue(kIdleEngineRpm));
    sound_check_result(sound_bank.load.setValue(0));
  }
}

// A toggle: called while paused, it resumes. Before a track is loaded it does nothing.
void RaceViewController::pause() {
  if (!race_state.track_loaded) return;
  if (race_state.paused) {
    resume();
    return;
  }
  race_state.paused = 1;
  LOG("race paused");
  idleEngineSound();
  pause_blur_request();
  if (pauseMenu_ && displayedOverlay_ == pauseMenu_) return;
  // The menu is kept between pauses and built again only after dropPauseMenu.
  if (!pauseMenu_) {
    pauseMenu_ = std::make_shared<RacePauseMenu>(race_type_);
    pauseMenu_->setDelegate(std::static_pointer_cast<RacePauseMenuDelegate>(self()));
    guiView_->addSubview(pauseMenu_);
  }
  showModalOverlay(kPauseOverlay);
  guiView_->setHidden(false);
  // Views may have been added to the layer since the menu was made, so it has to be raised each
  // time.
  guiView_->bringSubviewToFront(*pauseMenu_);
  displayedOverlay_ = pauseMenu_;
  pauseMenu_->show();
}

// Also used where no pause menu exists, before a start. In that case displayedOverlay_ and the
// darkening stay as they are, and the caller has to clear them.
void RaceViewController::resume() {
  if (pauseMenu_) {
    pauseMenu_->hide();
    hideModalOverlay();
    displayedOverlay_ = nullptr;
  }
  // raceFinished requests the blur too, so it is cancelled even without a pause menu; otherwise
  // the next run would start behind the still of the last finish.
  pause_blur_cancel();
  if (race_state.paused) LOG("race goes on");
  race_state.paused = 0;
}

// Does nothing before the start or while any overlay is up. The open pause menu is such an
// overlay, so this opens it but does not close it.
void RaceViewController::togglePause() {
  if (race_state.state_code != RACE_PREPARED && !displayedOverlay_) pause();
}

void RaceViewController::showModalOverlay(float /*duration*/) {
  // A hide fade may still be running. Cutting it off makes its completion see an unfinished fade,
  // so it does not hide the layer that is about to be shown.
  modalOverlayView_->removeAllAnimations();
  dirt_->removeAllAnimations();
  guiView_->setHidden(false);
  modalOverlayView_->setHidden(false);
  modalOverlayView_->setUserInteractionEnabled(true);
  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  // The opacities depend on the theme, the daytime and the weather, not on the caller.
  const float overlay = helper.raceOverlayOpacityForTheme(getTheme(), daytime_, weather_);
  const float dirt = helper.dirtOpacityForTheme(getTheme(), daytime_, weather_);
  // The completion runs after the fade, when the race may have been closed; the weak pointer lets
  // it find that out.
  const std::weak_ptr<View> gui = guiView_;
  View::animateWithDuration(
      kOverlayFade, 0, kAnimationBeginFromCurrentState,
      [this, overlay, dirt] {
        modalOverlayView_->setAlpha(overlay);
        dirt_->setAlpha(dirt);
      },
      [gui](bool finished) {
        // A fade cut short by the hide must not bring the layer back over the race.
        auto view = gui.lock();
        if (view && finished) view->setHidden(false);
      });
}

void RaceViewController::hideModalOverlay() {
  const std::weak_ptr<View> gui = guiView_;
  View::animateWithDuration(
      kOverlayFade,
      [this] {
        modalOverlayView_->setAlpha(0);
        dirt_->setAlpha(0);
      },
      [gui](bool finished) {
        auto view = gui.lock();
        // The layer is hidden only after a full fade and only if the race is counting down or
        // running. In any other state a menu may be in it, and hiding the layer would take the
        // menu along.
        if (view && finished && race_state.track_loaded &&
            (race_state.state_code == RACE_COUNTDOWN || race_state.state_code == RACE_RUNNING)) {
          view->setHidden(true);
        }
      });
  // Input is switched off at once rather than after the fade, so a second tap within those 0.3
  // seconds does not land on the overlay.
  modalOverlayView_->setUserInteractionEnabled(false);
}

// Only the pause menu can be tapped away; a tap beside a pre-race view is ignored. The menu's
// resume and restart buttons also close it through here.
void RaceViewController::modalOverlayTap() {
  if (!pauseMenu_ || displayedOverlay_ != pauseMenu_) return;
  pauseMenu_->hide();
  resume();
  hideModalOverlay();
  displayedOverlay_ = nullptr;
}

void RaceViewController::pauseMenuDidResume() { modalOverlayTap(); }

// The menu is closed and the race resumed before the restart itself, so that the restart does not
// happen in a paused race. When restarts are forbidden, the race simply goes on.
void RaceViewController::pauseMenuDidRestart() {
  const int rule = raceRestarted();
  if (rule == PartyPlay::kRestartToCheckpoint) {
    modalOverlayTap();
    // Every slot goes back to its checkpoint, not just the first.
    for (uint32_t slot = 0; slot < race_slot_count(); ++slot) race_restart_from_checkpoint(slot);
  } else if (rule == PartyPlay::kRestartToStart) {
    modalOverlayTap();
    startRace();
  } else {
    modalOverlayTap();
  }
}

void RaceViewController::pauseMenuDidQuit() {
  quit_ = true;
  TDPlayer::currentPlayer().saveSkippedPlayerData();
  switch (race_type_) {
    case kRaceEditorTest:
    case kRaceSingle:
    case kRaceRallyStage:
      // The engine stays paused behind the pre-race view until the next start resumes it.
      dropPauseMenu();
      showStartMenu();
      break;
    case kRaceHotSeat:
      // The turn ends without a time.
      dropPauseMenu();
      // The valid flag has to be true: with false, raceFinished would show the missed-checkpoint
      // alert and add the turn to the car's statistics. A time of 0 leads to the results with an
      // empty record.
      raceFinished(0, Json::array(), "", 0, 0, 0, true);
      break;
    // Types without a pre-race view to return to, such as a duel, leave the race altogether.
    default:
      closeRace();
      break;
  }
}

// Unlike resume(), this leaves race_state.paused set. The comparison has to come before the reset,
// while pauseMenu_ still points to the menu.
void RaceViewController::dropPauseMenu() {
  if (!pauseMenu_) return;
  pauseMenu_->removeFromSuperview();
  if (displayedOverlay_ == pauseMenu_) displayedOverlay_ = nullptr;
  pauseMenu_.reset();
}

int RaceViewController::getPlayersCount() {
  if (race_type_ != kRaceHotSeat) return 1;
  const Json players = PartyPlay::sharedInstance().getPlayers();
  return players.is_array() ? static_cast<int>(players.size()) : 0;
}

std::string RaceViewController::getGameplayModeString() {
  switch (race_type_) {
    case kRaceSingle:
      return "single";
    case kRaceHotSeat:
      return "multi";
    case kRaceRallyStage:
      return "rally";
    default:
      return "";
  }
}

// A connected analog controller takes precedence over the chosen touch scheme.
std::string RaceViewController::getControlSchemeString() {
  if (isConnectedControllerAnalog()) return "gamepad";
  switch (getControlType()) {
    case 0:
      return "classic";
    case 1:
      return "oldschool";
    case 2:
      return "tilt";
    case 3:
      return "autogas";
    case 4:
      return "wheel";
    default:
      return "iOS";
  }
}

// Bundled tracks carry their title in the metadata, others in the track's dictionary. Finish
// records use this form, as they store the direction separately.
std::string RaceViewController::getTrackTitleIgnoreReversed() {
  if (track_type_ == kTrackBundle) {
    const Json* metadata = json_member(*track_, "metadata");
    return metadata ? text_of(*metadata, "title") : "";
  }
  return json_text(json_member(*trackDict_, "title")).value_or("n/a");
}

// Direction 2 is the reversed run, marked in the title: Loop becomes "Loop [R]".
std::string RaceViewController::getTrackTitle() {
  const std::string title = getTrackTitleIgnoreReversed();
  return race_direction_ == 2 ? title + " [R]" : title;
}

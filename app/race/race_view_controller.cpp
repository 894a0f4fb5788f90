/*
 * Carries a race screen from its options to its end. The constructor reads the options,
 * finishCreation registers the observers and loads the view and track, and the display's ticks
 * then take over. The first draw prepares the engine, and a later step in the draw path puts up
 * the start menu or a rally result. From then on update feeds time to the engine and drawInRect
 * shows its picture. The flags didUpdate_, didPreload_ and refused_ decide which of these stages a
 * tick or draw is in, while cleanup ends the run once, whichever path reaches it first.
 */
#include "app/race/race_view_controller.h"

#include "app/multiplayer/party_play.h"
#include "app/player/database.h"
#include "app/player/player_json.h"
#include "app/player/race_times_loader.h"
#include "app/player/td_player.h"
#include "app/race/race_close.h"
#include "app/race/race_ghost_records.h"
#include "app/race/race_rally_split.h"
#include "app/race/race_rally_split_iphone.h"
#include "app/race/race_split_table.h"
#include "app/race/restart_progress.h"
#include "app/shell/app_shell.h"
#include "app/shell/screen_container.h"
#include "app/shell/settings_keys.h"
#include "app/shell/td_image.h"
#include "common/gfx/gfx_state.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race_view/pause_blur.h"
#include "common/race_view/race_render.h"
#include "common/resources/daytime.h"
#include "common/resources/theme.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/date.h"
#include "platform/foundation/notification_center.h"
#include "platform/services/device_motion.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/gl_view.h"
#include "ui/image_view.h"
#include "ui/ui_run_loop.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr float kWindVolume = 0.7f;
constexpr float kRainVolume = 0.8f;
// The numbers match those that a duel's options and the weather notification carry, since these
// are stored in weather_ unconverted. Rain and snow share one value, so both get the rain sound.
constexpr int kWeatherRainOrSnow = 2;
constexpr int kWeatherFog = 3;

// The darkening overlay takes taps anywhere but is no stop of the keyboard's or pad's focus.
class OverlayButton : public Button {
 public:
  using Button::Button;
  bool canBecomeFocused() const override { return false; }
};

// A missing member and one of another type, such as a string, both become the shared null, so
// callers can assign the result without a test. The reference otherwise points into the caller's
// document, which is why the constructor copies it at once.
const Json& object_or_null(const Json* value) {
  static const Json none;
  return value && value->is_object() ? *value : none;
}

}  // namespace

int RaceViewController::daytimeForDaytimeID(const std::string& daytime) {
  if (daytime == "dusk") return 2;
  if (daytime == "night") return 3;
  return 1;
}

// Fields are filled in order of precedence: the general options first, then the career stage, then
// a duel's own settings, which overwrite the direction and conditions read before. Nothing here
// may use weak_from_this, because no shared pointer owns the object yet; that work waits for
// finishCreation.
RaceViewController::RaceViewController(ConstructionKey, const Json& options)
    : startOptions_(std::make_unique<Json>(options)),
      career_stage_(std::make_unique<Json>()),
      challenge_(std::make_unique<Json>()),
      duel_(std::make_unique<Json>()),
      trackDict_(std::make_unique<Json>()),
      track_(std::make_unique<Json>()),
      userTrackRecord_(std::make_unique<Json>()),
      finishedRaceRecord_(std::make_unique<Json>()),
      invalidRaceTimes_(std::make_unique<Json>(Json::array())),
      raceResults_(std::make_unique<Json>()),
      opponentRecord_(std::make_unique<Json>()),
      opponents_(std::make_unique<Json>()),
      friendsTimes_(std::make_unique<Json>()),
      liveTimes_(std::make_unique<Json>()),
      splitTable_(std::make_shared<SplitTable>()) {
  setPreferredFramesPerSecond(kFramesPerSecond);
  track_type_ = json_int32(json_member(options, "track_type"));
  track_id_ = json_id_text(json_member(options, "track_id")).value_or("");
  // Read only when present, so that a race without a database row keeps the default of -1.
  if (const Json* id = json_member(options, "id")) track_database_id_ = json_int32(id);
  race_type_ = json_int32(json_member(options, "race_type"));
  if (track_type_ == kTrackBundle) {
    data_file_ = json_text(json_member(options, "data_file")).value_or("");
    *career_stage_ = object_or_null(json_member(options, "career_stage"));
  }
  if (race_type_ == kRaceChallenge) *challenge_ = object_or_null(json_member(options, "challenge"));
  race_direction_ = json_int32(json_member(options, "race_direction"));
  // A stage that names no daytime leaves the default of 1, while one with an unknown name gets 1
  // from the conversion.
  if (json_member(*career_stage_, "daytime")) {
    daytime_ = daytimeForDaytimeID(json_text(json_member(*career_stage_, "daytime")).value_or(""));
  }
  // Only these two names change the weather; any other text, or none, leaves the default of 1.
  if (const std::optional<std::string> weather = json_text(json_member(*career_stage_, "weather"))) {
    if (*weather == "rain") {
      weather_ = kWeatherRainOrSnow;
    } else if (*weather == "fog") {
      weather_ = kWeatherFog;
    }
  }
  LOG("weather: %d", weather_);
  if (race_type_ == kRaceDuel) {
    *duel_ = object_or_null(json_member(options, "challenge"));
    // A duel's conditions are stored as numbers, not as names like the career stage's, so they are
    // taken over without conversion.
    if (const Json* duelOptions = json_member(*duel_, "options"); duelOptions && duelOptions->is_object()) {
      daytime_ = json_int32(json_member(*duelOptions, "daytime"));
      race_direction_ = json_int32(json_member(*duelOptions, "direction"));
      weather_ = json_int32(json_member(*duelOptions, "weather"));
    }
  }
  if (const Json* action = json_member(options, "on_close_action")) on_close_action_ = json_int32(action);
}

// Needs a living shared owner, so it can be called neither from the constructor nor from the
// destructor.
std::shared_ptr<RaceViewController> RaceViewController::self() {
  return std::static_pointer_cast<RaceViewController>(shared_from_this());
}

// The order matters here. The first call of view() runs viewDidLoad, which fills track_, and both
// getDirtImage and resetAmbience read the theme from track_. Moved above that call, they would
// find no theme: no dirt picture, and no wind on "theme2".
void RaceViewController::finishCreation() {
  NotificationCenter& center = NotificationCenter::defaultCenter();
  const std::weak_ptr<ViewController> weak = weak_from_this();
  if (race_type_ == kRaceSingle && track_type_ == kTrackDownloaded) {
    *userTrackRecord_ = Database::sharedDatabase().getRecordOnTrack(track_id_, race_direction_);
    reportGame();
    // The record has to be read before this, because the player's own time goes along with the
    // request.
    RaceTimesLoader::sharedInstance().loadTimesForTrack(track_id_,
                                                        json_int32(json_member(*userTrackRecord_, "time")));
  } else if (race_type_ == kRaceSingle && track_type_ == kTrackBundle && career_stage_->is_object()) {
    // Registered before the ghost is asked for, so that an answer posted during the call itself is
    // heard too.
    center.addObserver(weak, "playerGhostFetched", nullptr,
                       [this](const Notification& note) { playerGhostFetched(note.userInfo); });
    TDPlayer::currentPlayer().loadGhostForStage(*career_stage_);
  }
  center.addObserver(weak, kControlsChangedNotification, nullptr,
                     [this](const Notification&) { controlsChanged(); });
  center.addObserver(weak, kSensitivityChangedNotification, nullptr,
                     [this](const Notification&) { resetNullZoneAndSensitivity(); });
  center.addObserver(weak, "kGameChangedDaytimeNotification", nullptr,
                     [this](const Notification&) { didChangeDaytime(); });
  center.addObserver(weak, "kGameChangedWeatherNotification", nullptr,
                     [this](const Notification& note) { didChangeWeather(note.userInfo); });
  // The first use of the view loads it, and the track with it.
  const Rect bounds = GLViewController::view()->bounds();
  guiView_ = std::make_shared<View>(rect_make(0, 0, bounds.size.width, bounds.size.height));
  GLViewController::view()->addSubview(guiView_);
  if (!(race_type_ == kRaceHotSeat && getRestartRule() == PartyPlay::kRestartsForbidden)) {
    restartProgressView_ = std::make_shared<RestartProgress>();
    GLViewController::view()->addSubview(restartProgressView_);
  }
  const Rect screen = full_screen_frame();
  modalOverlayView_ = std::make_shared<OverlayButton>(screen);
  modalOverlayView_->setBackgroundColor(Color::white(0, 1));
  modalOverlayView_->setHidden(true);
  modalOverlayView_->setAlpha(0);
  modalOverlayView_->addTarget(
      weak_from_this(), [this](Control&) { modalOverlayTap(); }, kControlEventTouchUpInside);
  guiView_->addSubview(modalOverlayView_);
  dirt_ = std::make_shared<ImageView>(screen);
  dirt_->setImage(getDirtImage());
  dirt_->setAlpha(0);
  // The picture is added after the darkening overlay and so lies above it. Taking no touches, it
  // lets taps through to the overlay's button.
  dirt_->setUserInteractionEnabled(false);
  guiView_->addSubview(dirt_);
  controllerConnected_ = controllerConnectedIsAnalog_ = false;
  resetAmbience();
}

// The subclass part of the object is already gone here, so the virtual calls made by cleanup
// resolve to this class's versions. After a closeRace, cleanup returns at once.
RaceViewController::~RaceViewController() {
  LOG("dealloc %p", static_cast<void*>(this));
  cleanup();
  // The engine holds the race of the screen that prepared it.
  if (didUpdate_) race_shutdown();
  RaceTimesLoader::sharedInstance().stopLoading();
  // Posted last, so that listeners find the engine's race already shut down and the loader
  // stopped.
  NotificationCenter::defaultCenter().postNotificationName("raceDealloc");
}

void RaceViewController::viewDidLoad() {
  GLViewController::viewDidLoad();
  std::shared_ptr<GLView> gl = glView();
  gl->setDrawableMultisample(isPhoneLate || isIPadLate);
  // The first match decides where the track comes from. A document in the options beats every
  // track type, and the bundle is tested before the race type, so an editor test of a bundle track
  // still loads the bundle file. Whatever is left comes from the cache.
  if (startOptions_->contains("track_data")) {
    // A developer's race of a document of its own, with its author's run, title and author when
    // it has them.
    *track_ = {{"track_data", (*startOptions_)["track_data"]}};
    if (const Json* author = json_member(*startOptions_, "author_record"))
      (*track_)["author_record"] = *author;
    *trackDict_ = Json::object();
    for (const char* name : {"title", "author"}) {
      if (const Json* text = json_member(*startOptions_, name)) (*trackDict_)[name] = *text;
    }
  } else if (track_type_ == kTrackBundle) {
    *track_ = loadTrackFromBundle(data_file_);
  } else if (race_type_ == kRaceEditorTest) {
    *track_ = loadTrackFromDatabase();
  } else {
    *track_ = loadTrackFromCache(track_id_);
  }
  tilt_ = 0;
}

void RaceViewController::viewDidAppear(bool animated) {
  GLViewController::viewDidAppear(animated);
  // prev_time_ starts at 0, so without this the first difference would be the whole reading of the
  // clock: 12 seconds if the run loop stands at 12.0.
  prev_time_ = ui_run_loop().now();
}

void RaceViewController::viewWillDisappear(bool animated) { GLViewController::viewWillDisappear(animated); }

void RaceViewController::update() {
  // Every tick, the first included: the time since the last one goes to the engine, which runs it
  // in fixed steps (at most a quarter of a second of them) and ignores it before the start or while
  // paused.
  const double now = ui_run_loop().now();
  const double dt = now - prev_time_;
  // Moved on even when the tick returns early below, so the first race_step gets the time since
  // the previous tick and not the whole wait before preparation.
  prev_time_ = now;
  // Preparation happens inside a draw, so each tick asks for one until it has run. A refused track
  // asks for no more frames.
  if (!didUpdate_ || refused_) {
    if (!refused_) glView()->setNeedsDisplay();
    return;
  }
  race_step(dt);
  if (race_needs_frame()) glView()->setNeedsDisplay();
}

void RaceViewController::drawInRect(GLView& view, const Rect& /*rect*/) {
  // Cleared first, so a draw that returns early for a refused track does not report the previous
  // frame's answer.
  drewOpaqueFrame_ = false;
  gfx_set_viewport(view.pixelWidth(), view.pixelHeight(), view.contentScaleFactor());
  if (!didUpdate_) prepareRace();
  // Tested after prepareRace, which can itself refuse the track during this same draw.
  if (refused_) return;
  // afterPreparation clears didPreload_ itself, so the menu is asked for once per completed
  // preparation and before the frame is rendered.
  if (didPreload_) afterPreparation();
  drewOpaqueFrame_ = race_render();
  if (!raceFrameDrawn_ && race_state.state_code != RACE_PREPARED) {
    raceFrameDrawn_ = true;
    LOG("first race frame drawn %.3f s after launch", ui_run_loop().now());
  }
}

void RaceViewController::prepareRace() {
  // Set before anything can fail, so a refused track is not prepared again by the next draw.
  didUpdate_ = true;
  const Json* document = json_member(*track_, "track_data");
  if (!track_->is_object() || !document || !document->is_object()) {
    refuseTrack("the track holds no track document");
    return;
  }
  // The copy must be held by the member before race_prepare is called: the engine's reference is
  // weak and would not keep a temporary alive.
  trackData_ = std::make_shared<const Json>(*document);
  race_prepare(self(), trackData_);
  // The engine can turn the track down during the call above; a refused race needs no pause
  // backdrop.
  if (refused_) return;
  if (!pause_blur_has_targets()) pause_blur_request();
}

void RaceViewController::afterPreparation() {
  didPreload_ = false;
  isPreloaded_ = true;
  // Comes before the menus, which show the track's length.
  measureTrackWithoutLength();
  if (race_type_ == kRaceRallyStage) {
    TDPlayer& player = TDPlayer::currentPlayer();
    const std::string stageKey = json_text(json_member(*career_stage_, "stage_key")).value_or("");
    const std::string eventKey = json_text(json_member(*career_stage_, "event_key")).value_or("");
    player.startRallyStage(stageKey);
    const Json rewards = player.rewardsForFinishedRally(eventKey);
    const int time = player.getPlayerTimeOnStageInProgress(stageKey);
    // A time or a finished rally's rewards each suffice to show the result. With time 8350 and no
    // rewards the record becomes {"time": 8350}; with time 0 but rewards present the result still
    // opens, holding 0; with time 0 and null rewards the start menu comes up.
    if (time > 0 || !rewards.is_null()) {
      *finishedRaceRecord_ = {{"time", time}};
      showPostRace();
    } else {
      showStartMenu();
    }
  } else {
    showStartMenu();
  }
  // Last, so that the menu or result is already asked for when the transition uncovers the screen.
  shell_answer(&AppShell::hideTransition);
}

void RaceViewController::refuseTrack(const std::string& reason) {
  // From here on update requests no frames and drawInRect stops before race_render, until the
  // close queued below runs.
  refused_ = true;
  LOG("race: the track cannot be raced: %s", reason.c_str());
  shell_answer(&AppShell::showErrorMessage, std::string("This track could not be opened."));
  // Not from inside the frame: closing releases this screen.
  std::weak_ptr<ViewController> weak = weak_from_this();
  ui_run_loop().after(0, weak, [this] { closeRace(); });
}

// race_state.paused plays no part, so a race waiting behind its pause menu still counts as in
// progress.
bool RaceViewController::isRaceInProgress() {
  // A quit race stays paused in its running state behind the pre-race view.
  return !quit_ && race_state.track_loaded && race_state.state_code == RACE_RUNNING;
}

void RaceViewController::pauseRace() {
  // This is the engine's flag, separate from the screen's own setPaused. Without a loaded track it
  // is left alone.
  if (race_state.track_loaded) race_state.paused = 1;
}

void RaceViewController::activate() {
  LOG("activate");
  // The time spent inactive never reaches the engine.
  prev_time_ = ui_run_loop().now();
  // Lifts only the screen's pause. race_state.paused is not touched, so a race that was paused
  // stays paused.
  if (isPaused()) setPaused(false);
}

void RaceViewController::deactivate() {
  LOG("deactivate");
  setPaused(true);
  // pause() called on a paused race resumes it, so it is skipped while a menu or another view
  // already covers the race.
  if (!displayedOverlay_) pause();
}

// Reached from closeRace, from the root controller and from the destructor, in any combination, so
// the flag lets the work run once. Setting quit_ also makes isRaceInProgress answer false from
// here on.
void RaceViewController::cleanup() {
  if (cleanedUp_) return;
  cleanedUp_ = true;
  quit_ = true;
  TDPlayer::currentPlayer().saveSkippedPlayerData();
  endTiltControl();
  pauseRace();
  idleEngineSound();
  releaseControllers();
  NotificationCenter::defaultCenter().removeObserver(weak_from_this());
  if (sound_bank.started) {
    sound_check_result(sound_bank.effects[SOUND_AMBIENCE_WIND].stop());
    sound_check_result(sound_bank.effects[SOUND_AMBIENCE_RAIN].stop());
  }
  Application::sharedApplication().setIdleTimerDisabled(false);
  applyCarDamage();
  snapshot_.reset();
  setPaused(true);
}

void RaceViewController::closeRace() {
  cleanup();
  // A true answer means the editor has taken over, and the root controller must not be asked to
  // close the race as well.
  if (race_close_to_editor(on_close_action_, track_database_id_)) return;
  shell_answer(&AppShell::closeRace);
}

std::shared_ptr<UIImage> RaceViewController::getDirtImage() const {
  const Json* document = json_member(*track_, "track_data");
  const std::optional<std::string> theme =
      document ? json_text(json_member(*document, "theme")) : std::nullopt;
  const Json* area = document ? json_member(*document, "area") : nullptr;
  // The base surface is the third element of "area". Without it or the theme there is no picture
  // to look up.
  const std::optional<std::string> surface = area ? json_text(json_element(*area, 2)) : std::nullopt;
  if (!theme || !surface) return nullptr;
  const char* picture = res_dirt_image(theme->c_str(), surface->c_str());
  if (!picture) return nullptr;
  const std::string name = picture;
  // The image loader takes name and extension apart, split at the last dot: "mud.wet.png" gives
  // "mud.wet" and "png". The extension points into `name`, which therefore has to outlive the
  // call.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return TDImage::imageNamed(name);
  return TDImage::imageNamed(name.substr(0, dot), name.c_str() + dot + 1);
}

// The notification's content is not used: the new value is read from the engine's current_daytime.
// Unlike the weather, the daytime has no sound to restart.
void RaceViewController::didChangeDaytime() { daytime_ = current_daytime; }

void RaceViewController::didChangeWeather(const Json& userInfo) {
  weather_ = json_int32(json_member(userInfo, "weather"));
  resetAmbience();
}

void RaceViewController::resetAmbience() {
  // Without the sound system (a program that never started it) there is nothing to play.
  if (!sound_bank.started) return;
  Event& wind = sound_bank.effects[SOUND_AMBIENCE_WIND];
  Event& rain = sound_bank.effects[SOUND_AMBIENCE_RAIN];
  // Both stop before any decision is made, so a change from rain to fog ends in silence, and
  // effects turned down to 0 leave no old loop playing.
  sound_check_result(wind.stop());
  sound_check_result(rain.stop());
  if (sound_bank.sfx_volume == 0) return;
  const Json* document = json_member(*track_, "track_data");
  // The theme is tested before the weather, so rain on "theme2" plays the wind alone. A track
  // without a theme compares unequal and falls through to the weather.
  if (document && json_text(json_member(*document, "theme")) == "theme2") {
    sound_check_result(wind.setVolume(kWindVolume));
    sound_check_result(wind.start());
  } else if (weather_ == kWeatherRainOrSnow) {
    sound_check_result(rain.setVolume(kRainVolume));
    sound_check_result(rain.start());
  }
}

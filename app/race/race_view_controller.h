#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/prerace/editor_race_view.h"
#include "app/prerace/rally_pre_race_view.h"
#include "app/prerace/rally_single_race_view.h"
#include "app/prerace/user_track_pre_race_view.h"
#include "app/race/race_keys_and_pads.h"
#include "app/results/race_pause_menu.h"
#include "app/results/race_results_host.h"
#include "app/shell/gl_screen_controller.h"
#include "common/race/race_host.h"
#include "platform/foundation/json_fwd.h"
#include "ui/gl_view_controller.h"

class Button;
class DeviceMotion;
class ImageView;
class RaceGhostRecords;
class RaceRallySplit;
class RaceRallySplitIphone;
class SplitTable;
class RaceTouch;
struct RaceImage;
class RestartProgress;
class TDAlertDelegate;
class Touch;
class UIImage;

// RaceType: the kind of a race.
enum RaceType : int32_t {
  kRaceEditorTest = 1,
  kRaceSingle = 2,
  kRaceDuel = 3,
  kRaceCareerFame = 5,
  kRaceHotSeat = 6,
  kRaceChallenge = 7,
  kRaceRallyStage = 8,
  kRaceTwoPlayers = 11,
};

// TrackType: where the track comes from: 1 the bundle (a career track), 2 the downloaded tracks'
// cache, 0 the player's own tracks (a test race).
enum TrackType : int32_t { kTrackOwn = 0, kTrackBundle = 1, kTrackDownloaded = 2 };

// The screen of one race. The root controller makes it from a RaceOptions dictionary ("race_type",
// "track_type", "track_id", "id", "data_file", "career_stage", "race_direction", "challenge",
// "on_close_action"; a developer's race may hand its track document in "track_data", with its
// "title" and "author"), puts its view on screen and drops it when the race closes; its destruction posts
// "raceDealloc" once.
//
// Its view is the GL view the race engine draws in, with a layer of views over it (guiView). The
// display link calls update() once per refresh: the time since the frame before goes to race_step,
// and a frame is drawn while the race's picture changes. The first drawn frame prepares the engine
// with the track, starts the pause backdrop, asks for the start menu (a rally stage already driven:
// its result) and ends the switch that showed the screen. The engine asks the screen everything
// through RaceHost. Main (GL) thread only.
//
// The class is spread over files by concern: creation, frames and the end here, the engine's
// calls in race_view_controller_host.cpp, the track loading in race_view_controller_track.cpp and
// the player's input in race_view_controller_input.cpp.
class RaceViewController : public GLViewController,
                           public RaceHost,
                           public RaceScreenController,
                           public RacePauseMenuDelegate,
                           public RaceResultsHost,
                           public RaceRallyPreRaceViewDelegate,
                           public RaceRallySingleRaceViewDelegate,
                           public RaceEditorRaceViewDelegate,
                           public RaceUGCPreRaceViewDelegate {
 protected:
  struct ConstructionKey {};

 public:
  // initWithOptions: the options read, the view loaded and with it the track.
  static std::shared_ptr<RaceViewController> create(const Json& options) {
    return createAs<RaceViewController>(options);
  }
  // The same for a race screen of a subclass.
  template <typename Race>
  static std::shared_ptr<Race> createAs(const Json& options) {
    auto race = std::make_shared<Race>(ConstructionKey{}, options);
    race->finishCreation();
    return race;
  }
  RaceViewController(ConstructionKey, const Json& options);
  ~RaceViewController() override;

  // UIKit and the frame loop.
  void viewDidLoad() override;
  // What the view over the race (a pre-race view, the pause menu) names for keys and controllers.
  std::shared_ptr<View> preferredFocusedView() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void update() override;
  void drawInRect(GLView& view, const Rect& rect) override;
  bool drewOpaqueFrame() const override { return drewOpaqueFrame_; }

  // The root controller's calls.
  void activate() override;
  void deactivate() override;
  void cleanup() override;
  std::shared_ptr<View> screenView() override { return view(); }
  bool isRaceInProgress() override;
  bool getPreloaded() override { return isPreloaded_; }
  void setOnCloseAction(int action) override { on_close_action_ = action; }
  int onCloseAction() const override { return on_close_action_; }
  // Leaves the race: back to the editor after a test race that asks for it, else the root
  // controller closes the race.
  void closeRace() override;

  // The track: a bundle file, a downloaded track of the cache, the own track of the database.
  Json loadTrackFromBundle(const std::string& file);
  Json loadTrackFromCache(const std::string& trackId);
  Json loadTrackFromDatabase();
  // A single race's track with no stored length (the bundle's default track, a developer's document)
  // gets the length of its prepared race road in its "metadata", in metres.
  void measureTrackWithoutLength();

  // Getters of the options and the track.
  int32_t getRaceType() override { return race_type_; }
  int32_t getTrackType() const { return track_type_; }
  int32_t getRaceDirection() override { return race_direction_; }
  int32_t daytime() override { return daytime_; }
  int32_t weather() override { return weather_; }
  const std::string& getTrackId() const override { return track_id_; }
  int trackDatabaseId() const { return track_database_id_; }
  const Json& getTrackDict() const override { return *trackDict_; }
  const Json& getCareerStage() const override { return *career_stage_; }
  const Json& track() const { return *track_; }
  int ghostType() const { return ghost_type_; }
  std::shared_ptr<GLView> getGLViewController() { return glView(); }
  // The layer of views over the race, its darkening overlay, its dirt picture and the hold-to-restart
  // view (null in a hot-seat race whose rule forbids restarts).
  const std::shared_ptr<View>& guiView() const { return guiView_; }
  const std::shared_ptr<Button>& modalOverlayView() const { return modalOverlayView_; }
  const std::shared_ptr<ImageView>& dirt() const { return dirt_; }
  const std::shared_ptr<RestartProgress>& restartProgressView() const { return restartProgressView_; }
  // The view over the race that waits for the player (a pre-race view, the pause menu, results);
  // null while racing.
  const std::shared_ptr<View>& displayedOverlay() const { return displayedOverlay_; }
  bool didUpdate() const { return didUpdate_; }
  int getRestartCount() const override { return restart_count_; }
  bool firstRideOnStage() const override { return firstRideOnStage_; }

  // The dirt picture of the track's theme and base surface (null when they name none), and the wind
  // or rain of the race started afresh: wind on "theme2", rain in rain or snow, nothing while the
  // effects are off.
  std::shared_ptr<UIImage> getDirtImage() const;
  void resetAmbience();
  // The environment dialog changed the engine's daytime, or the weather (user info "weather").
  void didChangeDaytime();
  void didChangeWeather(const Json& userInfo);
  // "dusk" 2, "night" 3, anything else 1 (day).
  static int daytimeForDaytimeID(const std::string& daytime);

  // What the first frame asks for once the engine is ready: the menu before the start, or the
  // result of a rally stage that was already driven (its record holds the time).
  virtual void showStartMenu();
  virtual void showPostRace();

  // The finish and its records (race_view_controller_finish.cpp). The statistics of the active car
  // take a run: length in metres, race time and wall-clock time in seconds, top speed.
  void updatePlayerStatsByLength(float length, float time, float topSpeed, int medalBefore, int medalAfter,
                                 int restartCount, int totalTime);
  // Stores a record where the race kind keeps it (a test race its own track, a single race, duel or
  // fame stage the local records: `id` below 0 a new row); answers the local row it stored, -1 for
  // none. The record kept for the race is read again after it.
  int64_t setUserTrackRecord(const Json& record, int64_t id);
  // The player's record on the track for this race kind, null when none; kept for the race.
  Json getUserTrackRecord();
  int editorRaceGetUserTrackRecord() override;
  Json getRecordFromDuel();
  // The cloud ghost of the stage arrived: the race compares against it from now on.
  void playerGhostFetched(const Json& ghost);
  std::string getTrackAuthor();
  // A new record to the game server (signed in with the social service, never a test race); the
  // local row `rowId` is marked uploaded once the server stored it.
  void uploadRecordToServer(const Json& record, int64_t rowId);
  // A single race on a downloaded track counts as a game on it.
  void reportGame();
  // GhostRecord text of a record, with the active car.
  std::string createGhostFromRecord(const Json& record);

  // The results (race_view_controller_results.cpp). makeRaceResults builds the single-race
  // leaderboard; postRaceAction 1 drives again (a duel not settled becomes a single race); the still
  // for sharing is taken a second after the finish.
  void makeRaceResults();
  void postRaceAction(int action) override;
  void takeSnapshot();
  const Json& raceResults() const { return *raceResults_; }
  bool didBeatRecord() const { return didBeatRecord_; }
  int currentRecordTime() const { return currentRecordTime_; }
  int64_t currentRecordId() const { return current_record_id_; }
  const Json& userTrackRecord() const { return *userTrackRecord_; }
  const std::shared_ptr<RaceImage>& snapshot() const override { return snapshot_; }

  // Start, restart and pause (race_view_controller_flow.cpp). The start callbacks of the pre-race
  // views; each ends in startRace, which waits for a control scheme to be chosen first.
  void editorRaceViewStartRace() override;
  void singleRaceViewStartRace() override;
  void UGCRaceViewStartRace() override;
  Json UGCRaceGetOpponents() override;
  void hotseatStartRace() override;
  void rallyOpponentsViewStartRaceFirstTime(bool firstTime) override;
  void startRace();
  // The race stops behind the pause menu; resume takes the menu away and goes on. pause while paused
  // resumes; togglePause (a controller's pause button) acts only once the countdown began and while
  // nothing is shown over the race.
  void resume();
  void togglePause();
  // The darkening overlay and the dirt picture over the race, faded in to the theme's opacities.
  void showModalOverlay(float duration);
  void hideModalOverlay();
  void modalOverlayTap();
  void pauseMenuDidResume() override;
  void pauseMenuDidRestart() override;
  void pauseMenuDidQuit() override;
  const std::shared_ptr<RacePauseMenu>& pauseMenu() const { return pauseMenu_; }
  // For analytics and the results: the hot-seat players (1 otherwise), "single", "multi", "rally"
  // (empty for other races), and the scheme ("gamepad" with an analog controller).
  int getPlayersCount() override;
  std::string getGameplayModeString() override;
  std::string getControlSchemeString() override;
  // The track's title, with " [R]" when raced reversed.
  std::string getTrackTitleIgnoreReversed();
  std::string getTrackTitle() override;
  // What the run started from: the record to beat and the car's rating.
  int startRaceRecord() const { return startRaceRecord_; }
  float carRatingAtStart() const { return car_rating_at_start_; }

  // The dictionary of the hot-seat player whose turn it is; null without one.
  Json currentHotSeatPlayer() const;
  // The theme number: 2 for "theme2", 3 for "theme3", 1 for any other.
  int getTheme() const;
  const Json& finishedRaceRecord() const { return *finishedRaceRecord_; }

  // Opponents and ghosts (race_view_controller_opponents.cpp). The opponent list of the race kind
  // (the editor's single own best and a career track's list are remembered); "the" opponent record
  // of a ghost type in a race type, null when none; the track's and the stage's ghost rules.
  Json getOpponentRecord();
  Json getOpponentRecordForGhostType(int ghostType, int raceType);
  RaceGhostRecords ghostRecords() const;

  // Split times (race_view_controller_splits.cpp): the opponents' checkpoint times by source (the
  // last preparation wins), and the split overlay of the device (phone box or tablet rows).
  void prepareSplitTimesDuel();
  void prepareSplitTimesHotseat();
  void prepareSplitTimesUGC();
  void prepareSplitTimes(const Json& rallyTimes);
  void prepareSplitTimesSingle(const Json& rallyTimes);
  const SplitTable& splitTable() const { return *splitTable_; }
  const std::shared_ptr<RaceRallySplit>& rallySplitView() const { return rallySplitView_; }
  const std::shared_ptr<RaceRallySplitIphone>& rallySplitViewIphone() const { return rallySplitViewIphone_; }

  // RaceHost: the engine's questions and reports (race_view_controller_host.cpp).
  Json getActiveCar() override;
  Json getActiveCarPaint() override;
  Json getActiveCarPerformance() override;
  float getNormalizedCarCondition() override;
  Json getOpponents() override;
  Json getCarModelAndPaintWithOpponent(const Json& opponent) override;
  bool isSpeedChallenge() override;
  int32_t getSpeedChallengeMax() override;
  bool isJumpChallenge() override;
  int32_t getJumpChallengeMax() override;
  Json invalidRaceTimes() override;
  int32_t getControlType() override;
  Json getControlSettings() override;
  float getSteeringSensitivity() override;
  void startTiltControl() override;
  void endTiltControl() override;
  float getTilt() override;
  bool isGameControllerConnected() override;
  bool isConnectedControllerAnalog() override;
  float controllerGetAnalogGas() override;
  float controllerGetAnalogBrake() override;
  float controllerGetAnalogSteering() override;
  bool controllerGetDpadLeft() override;
  bool controllerGetDpadRight() override;
  bool controllerGetButtonA() override;
  bool controllerGetButtonX() override;
  void* raceView() override;
  int32_t raceRestarted() override;
  int32_t getRestartRule() override;
  void confirmRestartForbidden() override;
  void pause() override;
  void showRestartProgress() override;
  void updateRestartProgress(float progress) override;
  void hideRestartProgressDelayed(bool delayed) override;
  float addCarDamage(float amount) override;
  void applyCarDamage() override;
  void racePrepareCompleted() override;
  void racePrepareFailed(const std::string& reason) override;
  void raceStarted() override;
  void showSplit(int32_t time, int32_t diff, int32_t index, int32_t of) override;
  void raceFinished(int32_t time, const Json& checkpointTimes, const std::string& replayRecord,
                    float topSpeed, float jumpMax, float jumpTotal, bool valid) override;
  void saveSnapshot() override;
  void* getGLView() override;

  // Driving input (race_view_controller_input.cpp): the scheme or its layout changed (the engine lays
  // the controls out again), the steering sensitivity changed (a running race's cars steer by it at
  // once), the game controllers changed (from a connect or disconnect notice: `fromNotification`).
  void controlsChanged();
  void resetNullZoneAndSensitivity();
  void setupControllers(bool fromNotification);
  void setupControllerDiscovery();
  // The game controller's restart button held and released.
  void startRestartCounter();
  void stopRestartCounter();
  // The controllers' handlers go with the race.
  void releaseControllers();
  bool controllerConnected() const { return controllerConnected_; }
  // The player's input (race_view_controller_input.cpp): keys and game controllers drive the car,
  // the back press pauses and resumes (before and after the race it is the status bar's back arrow),
  // touches press the race's on-screen controls.
  void pressesBegan() override;
  void keyDown(int scancode) override;
  void keyUp(int scancode) override;
  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;

 protected:
  // The friends' and live times of the track that RaceTimesLoader holds (null until loaded).
  virtual Json loadedFriendsTimes();
  virtual Json loadedLiveTimes();
  // The profile's damage of the car and its addition, answering the new total.
  virtual float storedDamageForCar(const std::string& carKey);
  virtual float addStoredDamage(float damage, const std::string& carKey);
  // Stops the race where it is (no menu of its own yet).
  void pauseRace();
  // The rest of the creation, which needs the view.
  void finishCreation();

 private:
  std::shared_ptr<RaceViewController> self();
  // The first drawn frame: the engine prepared with the track, and what follows its preparation.
  void prepareRace();
  void afterPreparation();
  // A track the race cannot run: the player is told and the race closes, from the run loop.
  void refuseTrack(const std::string& reason);
  // The fleet's dictionary of the active car; null without a fleet.
  Json activeFleetCar();
  // CarData of the active car: {"model", "paint", "rating"}.
  Json activeCarData();
  // The opponent list by source; at most this many entries come from the server's times.
  Json careerOpponents();
  Json duelOpponents();
  Json hotSeatOpponents();
  Json generalOpponents();
  int serverTimesLimit() const;
  // The career opponents of rally times as split opponents: each drives the gold run stretched to
  // its stage time, or with `medalGhosts` the gold, silver and bronze runs in turn.
  void addRallySplitOpponents(const Json& rallyTimes, int count, bool medalGhosts);
  void makeSplitOverlay();
  void dropSplitOverlays();
  // Start and pause helpers (race_view_controller_flow.cpp): the hot-seat turn view, the tail every
  // start callback ends in, the engine's sound idling, the start's analytics event.
  void showHotSeatTurnView();
  void startFromPreRaceView();
  // The career stage as the pre-race views read it: its road from the track when it names none; a
  // single race of no career stage takes the track's title, length and the player's best there.
  Json stageForPreRaceView();
  void addPreRaceView(const std::shared_ptr<View>& view);
  void idleEngineSound();
  void reportRaceStarted();
  void dropPauseMenu();
  // The control-scheme picker, as an alert of the root controller (over the race's view when there
  // is none); the start is asked again once it closes.
  void showControlPicker();
  // The race's fingers for the touches, made for those that begin and dropped for those that end.
  std::vector<std::shared_ptr<RaceTouch>> raceTouches(const TouchSet& touches, bool began);
  void endTouches(const TouchSet& touches);

  // Options and track.
  std::unique_ptr<Json> startOptions_;
  int32_t race_type_ = 0;
  int32_t track_type_ = 0;
  std::string track_id_;
  int track_database_id_ = -1;
  std::string data_file_;
  std::unique_ptr<Json> career_stage_;
  std::unique_ptr<Json> challenge_;
  std::unique_ptr<Json> duel_;
  int32_t race_direction_ = 0;
  int32_t daytime_ = 1;
  int32_t weather_ = 1;
  int ghost_type_ = 5;
  int on_close_action_ = 2;
  std::unique_ptr<Json> trackDict_;
  std::unique_ptr<Json> track_;
  // The document handed to the engine, which keeps a weak reference to it.
  std::shared_ptr<const Json> trackData_;
  std::unique_ptr<Json> userTrackRecord_;
  std::unique_ptr<Json> finishedRaceRecord_;
  std::unique_ptr<Json> invalidRaceTimes_;
  std::unique_ptr<Json> raceResults_;
  std::unique_ptr<Json> opponentRecord_;
  std::unique_ptr<Json> opponents_;
  std::unique_ptr<Json> friendsTimes_;
  std::unique_ptr<Json> liveTimes_;
  std::shared_ptr<RaceImage> snapshot_;

  // Views.
  std::shared_ptr<View> guiView_;
  std::shared_ptr<View> displayedOverlay_;
  std::shared_ptr<RacePauseMenu> pauseMenu_;
  std::shared_ptr<Button> modalOverlayView_;
  std::shared_ptr<ImageView> dirt_;
  std::shared_ptr<RestartProgress> restartProgressView_;
  std::shared_ptr<TDAlertDelegate> controlPickerDelegate_;
  std::shared_ptr<SplitTable> splitTable_;
  std::shared_ptr<RaceRallySplit> rallySplitView_;
  std::shared_ptr<RaceRallySplitIphone> rallySplitViewIphone_;

  // Frame loop.
  bool didUpdate_ = false;
  bool didPreload_ = false;
  bool isPreloaded_ = false;
  bool refused_ = false;
  bool quit_ = false;             // QUIT left the race; the next start clears it
  bool raceFrameDrawn_ = false;   // once the first frame of a started race is drawn
  bool drewOpaqueFrame_ = false;  // the last drawInRect's frame, opaque over all its pixels
  double prev_time_ = 0;

  // Run.
  int restart_count_ = 0;
  int race_start_time_ = 0;
  int startRaceRecord_ = 0;
  float car_rating_at_start_ = 0;
  int64_t current_record_id_ = -1;
  int currentRecordTime_ = 0;
  bool didBeatRecord_ = false;
  bool didGetMedal_ = false;
  bool race_success_ = false;
  bool firstRideOnStage_ = false;
  bool cleanedUp_ = false;

  // Car.
  float car_damage_at_start_ = 0;
  float car_damage_from_race_ = 0;

  // Input.
  float tilt_ = 0;
  float steering_sensitivity_ = -1;
  std::unique_ptr<DeviceMotion> motion_;
  bool observesControllers_ = false;
  bool controllerConnected_ = false;
  bool controllerConnectedIsAnalog_ = false;
  RaceKeysAndPads keysAndPads_;
  std::unordered_map<const Touch*, std::shared_ptr<RaceTouch>> touches_;
};

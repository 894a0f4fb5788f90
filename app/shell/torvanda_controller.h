#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/options/player_registration_delegate.h"
#include "app/shell/shell_services.h"
#include "app/toolkit/td_alert.h"
#include "platform/foundation/json_fwd.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/notification_center.h"
#include "ui/view_controller.h"

// Posted (no object) at every change of the social sign-in state.
inline constexpr const char* kFacebookUpdate = "kFacebookUpdate";

class AchievementsScreen;
struct AnalyticsContext;
struct ServerReply;
struct SocialLoginResult;
class AppShell;
class CareerEventScreen;
class CareerScreen;
class ChampionshipsQualificationScreen;
class EditorBrowserScreen;
class EditorDetailScreen;
class GLScreenController;
class GarageScreenController;
class HomePlayerRegistration;
class HomeScreen;
class KeyValueStore;
class LeaderboardAlert;
class MultiplayerScreen;
class OptionsView;
class RaceScreenController;
class RunLoopHandle;
class ShellReachability;
class UnsentRecords;
class SocialSignIn;
class SplashScreen;
class TDModalLoaderView;
class TDStatusBar;
class TDScreen;
class TorvandaClient;
class TrackBrowserScreen;
class TrackDetailScreen;
class UIImage;
class View;

// The window's root view controller and the one owner of every full screen: it shows the splash,
// then home, and switches screens on request behind a fading cover that the new screen removes when
// it is ready. It answers the screen metrics every view lays itself out by, records which screen is
// shown, routes the back action and the platform's back press, and passes the application's
// activity on to the GL screen it shows. It is the program's AppShell from its creation on.
//
// The class is spread over files by concern: the initialiser and lifecycle here, the menu switches
// (torvanda_controller_switching.cpp), the cover (torvanda_controller_transition.cpp), the back
// action and presses (torvanda_controller_back.cpp), the alert container
// (torvanda_controller_alerts.cpp), the status bar (torvanda_controller_status_bar.cpp) and the
// AppShell side (torvanda_controller_shell.cpp). Main thread only.
class TorvandaController : public ViewController, public TDAlertDelegate, public PlayerRegistrationDelegate {
  struct ConstructionKey {};

 public:
  // ActiveScreenId: what the controller shows.
  enum ActiveScreenId {
    kScreenNone = 0,
    kScreenHome = 1,
    kScreenEditor = 2,
    kScreenRace = 3,
    kScreenGarage = 8,
    kScreenCareer = 11,
    kScreenCareerEvent = 12,
    kScreenTrackBrowser = 13,
    kScreenMultiplayer = 14,
    kScreenEditorBrowser = 15,
    kScreenChampionships = 17,
    kScreenAchievements = 19,
    kScreenTrackDetail = 20,
    kScreenEditorDetail = 21,
  };
  // TransitionStyle: the look of a switch's cover.
  enum TransitionStyle { kTransitionMenu = 1, kTransitionEditor = 2, kTransitionRace = 3 };

  // The initialiser: keeps the screen awake, notes the launch time, becomes the shared instance,
  // takes the landscape screen size, allows analytics when the terms and the age were confirmed,
  // picks the home background by the player's launches and makes the rating prompt; then, with the
  // controller made, the screen container, a transparent cover and the splash above it, and the
  // controller registers as the AppShell.
  static std::shared_ptr<TorvandaController> create(const ShellServices& services);
  TorvandaController(ConstructionKey, const ShellServices& services);
  ~TorvandaController() override;

  // The root controller; null before its initialiser ran and after it is gone.
  static TorvandaController* sharedInstance();

  // Screen metrics: the larger and the smaller side of the screen in points (0 before the
  // initialiser), the tablet scale h / 768, and the phone scale: the tablet scale x 1.45 on a
  // tablet, 1 on a zoomed display (native scale above scale), else h / 320. The scales are
  // computed on every call.
  static int w();
  static int h();
  static float ipad_scale();
  static float iphone_scale();

  // Writes the default layout of ControlType 0 to 4, all five for 99, none for anything else, then
  // writes the settings store to disk.
  void resetDefaultControls(int type);

  // The cloud copy of the profile: a fresh installation switches the player to the cloud; one
  // that made its profile with the cloud off keeps it off and stops here. Otherwise the store's
  // outside changes go to the profile from now on (observed once however often this runs) and the
  // store is synchronised.
  void initICloud();

  // From the application delegate: the shown race and garage are paused while the application is
  // not active; becoming active also counts a launch of the player and, with analytics allowed,
  // tells the social service.
  void applicationWillResignActive();
  void applicationDidBecomeActive();

  // The game server's reachability (torvanda_controller_reachability.cpp). The monitor is made once
  // by the initialiser; getNetworkReachable asks it afresh. A change (from the one seen last) posts
  // "kServerReachabilityChangedNotification" and, when the server is now reachable, starts a send of
  // the unsent records and registers a player the server does not know yet. checkUnsentRecords
  // starts that send while the server is reachable (one at a time: a send under way goes on).
  void initReachability();
  void reachabilityChanged();
  bool getNetworkReachable() const;
  bool isNetworkReachable() const { return isNetworkReachable_; }
  void setIsNetworkReachable(bool reachable) { isNetworkReachable_ = reachable; }
  void checkUnsentRecords();
  const UnsentRecords& unsentRecords() const { return *unsentRecords_; }

  // Menu switches. Each (but showSplash and showCareer) fades the cover in over 0.3 s and then swaps
  // the screens; the new screen fades the cover out. showEventDetail, showMultiplayer and
  // showAchievements are ignored while a switch is under way. Event and track arguments are
  // dictionaries (null: none).
  void showSplash();
  void showHome();
  // The career at the rally in progress, else at the event visited last.
  void showCareer();
  void showCareerWithUnlockedEvent(const Json& event);
  void showCareerWithUnlockedEvent(const Json& event, bool showUnlock);
  void showEventDetail(const Json& event);
  void showChampionshipsScreen(int season, const Json& completedEvent, const Json& unlockedEvent);
  void showAchievements();
  void showMultiplayer();
  void showTrackBrowser();
  void showTrackDetail(const Json& track);
  void showEditorBrowser();
  void showEditorDetail(const Json& track);

  // The back action: to the topmost alert, the garage or the active screen first, then back to the
  // screen before; nothing during a switch or a race.
  void back();
  // The platform's back press (Escape, a controller's B): the topmost dialog's close button where it
  // has one; the race's and the editor's own; where the status bar shows its back, that back;
  // nothing anywhere else (at home) and during a switch.
  void pressesBegan() override;
  // The status bar's back arrow as a tap on it, where the bar shows it; false where it does not.
  bool pressStatusBarBack();
  // The first focus of a controller or the keyboard: the one the active screen names (during a race,
  // what the race's view names).
  std::shared_ptr<View> preferredFocusedView() override;
  // Keys go on to the race while one is shown (its keyboard controller) and to the editor while it is
  // the active screen under no alert (its shortcut keys).
  void keyDown(int scancode) override;
  void keyUp(int scancode) override;
  int getActiveScreen() const { return active_screen_id_; }

  // The cover. setupTransition makes sure one exists (a second request keeps the first unchanged)
  // and marks a switch under way; hideTransition posts "kGameTransitionWillHideNotification", fades
  // it out and removes it, unless a switch was requested since. Nothing without a cover.
  void setupTransition(int style);
  void hideTransition();
  bool transitionActive() const { return transitionActive_; }
  void setTransitionActive(bool active) { transitionActive_ = active; }

  // AlertAction: what the controller does when an alert it was given with the code closes.
  enum AlertAction {
    kAlertNone = 0,
    kAlertIcloudDisabled = 955,
    kAlertReportProblemDone = 960,
    kAlertProblemReport = 961,
    kAlertTrackPublished = 962,
    kAlertPublish = 963,
    kAlertWelcomeToTheTeam = 967,
    kAlertTestRaceExit = 971,
    kAlertQuitTutorial = 972,
    kAlertUpgradeRequired = 979,
    kAlertSwitchCars = 983,
    kAlertDowngradeCar = 984,
    kAlertCarPurchase = 988,
    // The game's own: the reset's confirmation.
    kAlertResetGame = 990,
    // The game's own: a problem report the server did not take (closes as the report does).
    kAlertProblemNotSent = 991,
  };
  // The cash of the welcome to the team, paid once.
  static constexpr int kWelcomeFunds = 105000;

  // The alert container: the view goes on top of the alerts, under the cover of a switch under way.
  void addAlert(const std::shared_ptr<View>& alert);
  // Shows the alert on top of the others, the controller acting on it by the code when it closes;
  // each alert keeps its own code, so a later alert never changes what an earlier one does.
  void showAlert(const std::shared_ptr<TDAlert>& alert, int action);
  // Shows the alert with the caller's delegate; the controller does not act on it.
  void showAlert(const std::shared_ptr<TDAlert>& alert, std::weak_ptr<TDAlertDelegate> delegate);
  // An alert the player data asks for, made and shown as showAlert does once a first screen is shown
  // with no cover over it: an alert blurs the screen under it, and before that there is none (a save
  // that fails during the launch). Those asked for earlier wait, in order.
  void showAlertOnScreen(const TDAlert::Content& content, int action);
  // The delegate side: the closed alert's action, then alertHidden.
  void alertConfirmed(TDAlert& alert) override;
  void alertDismissed(TDAlert& alert) override;
  // Hides the container once its last alert has gone.
  void alertHidden();

  // The dialogs several screens open. The options (0 the main menu, 1 the controls page only) and
  // the registration go over the screens, not into the alert container; each replaces the one shown
  // before. A leaderboard asked for while one is open is refused.
  void showSettings();
  void showSettingsWithActiveScreen(int activeScreen);
  void showLeaderboard(const Json& leaderboard, const Json& event);
  void showLeaderboardForTrackInfo(const Json& track);
  void showRatingAlert(const Json& track);
  void showProblemAlert(const Json& track);
  void showPublishAlert(const Json& track);
  void showSharingAlertWithImage(const std::shared_ptr<UIImage>& image, const Json& trackDict,
                                 const Json& raceResults);
  // The registration needs a signed-in game centre player; without one an alert says so.
  void showPlayerRegistration();
  void showPlayerRegistrationWithPlayerId(int playerId);
  void playerRegistrationDismissed(bool registered) override;
  void playerRegistrationShowCountryPickerWithCountry(const std::string& country) override;
  const std::shared_ptr<OptionsView>& optionsView() const { return optionsView_; }
  const std::shared_ptr<LeaderboardAlert>& leaderboardAlert() const { return leaderboardAlert_; }
  const std::shared_ptr<HomePlayerRegistration>& playerRegistration() const { return playerRegistration_; }

  // This device's identifier: a random UUID made on first use and kept in the settings.
  std::string getDeviceId();
  KeyValueStore& settings() const { return *services_.settings; }
  // The game-server client the screens send their requests through.
  TorvandaClient& client() const;
  // The social sign-in service of the run.
  SocialSignIn& socialSignIn() const { return *services_.social; }

  // The featured tracks (track dictionaries of the server) as the last successful "tracks/featured"
  // answered them, kept for the run; an empty array before.
  const Json& featuredTracks() const { return *featuredTracks_; }
  void setFeaturedTracks(const Json& tracks);

  // The screen shown last, and the one to return to after a garage, race or detail screen; both
  // read null once their screen was released.
  std::shared_ptr<TDScreen> active_screen() const { return active_screen_.lock(); }
  void setActive_screen(const std::shared_ptr<TDScreen>& screen) { active_screen_ = screen; }
  std::shared_ptr<TDScreen> previous_screen() const { return previous_screen_.lock(); }

  // The menu status bar, made on the first show and kept for the run. A show adds it on top of
  // everything and slides it in (after `delay` seconds); hide slides it out. The updates count its
  // figures up to the player's, except while the race is shown. Before the first show the bar's
  // operations change nothing.
  void showStatusBarAnimated(bool animated, float delay);
  void showStatusBarAnimated(bool animated);
  void showStatusBar();
  void hideStatusBar();
  void updateStatusBarAnimated();
  void updateStatusBar();
  const std::shared_ptr<TDStatusBar>& status_bar() const { return status_bar_; }

  // The standard alerts, each with no action: a new level (the three figures before the levels are
  // not used), an unlocked event, an error (also logged) and not enough cash.
  void showLevelupAlertWithTokens(int tokens, int coins, int fuel, int levelBefore, int levelAfter,
                                  int upgrades);
  void showEventUnlockedAlert(const std::string& eventKey);
  void showErrorMessage(const std::string& message);
  void offerCashRefill();
  // The social button of home: the player's options when signed in with the social service, else
  // the sign-in offer to a game centre player, else the note that game centre comes first.
  void showFacebookUpsell();

  // The social sign-in (torvanda_controller_sign_in.cpp). fbLoginViewTap starts the kit's sign-in
  // with the read permissions; its end comes to loginButtonDidComplete: an error signs the player
  // out, a token signs them in, a cancel changes nothing. Each change posts "kFacebookUpdate".
  void fbLoginViewTap();
  void loginButtonDidComplete(const SocialLoginResult& result);
  void loginButtonDidLogOut();
  // Signed in with the kit: the profile checks whether the account is new to this device (then the
  // server is asked), loads the picture and the friends.
  void facebookLogin();
  // Signed out: the profile forgets the signed-in account but keeps its server id and key.
  void facebookLogout();
  // The friends the social graph's "me" answers; an empty list or an error keeps the stored ones.
  void loadFacebookFriends();
  // The game server's check of the signed-in account, only while the server is reachable, behind
  // the modal loader. sendPlayerCheck is the check itself.
  void checkPlayerOnServer();
  void sendPlayerCheck();
  // Code 104 opens the registration; code 0 restores the account's server identity on this device
  // ("WELCOME BACK"), taken only whole and only for this account; anything else is ignored.
  void getRemotePlayerResult(const ServerReply& reply);

  // The full-screen wait, made on first use and put on top of everything by each show.
  void showModalLoaderWithCaption(const std::string& caption);
  void hideModalLoader();
  const std::shared_ptr<TDModalLoaderView>& modalLoader() const { return modalLoader_; }

  // The bundle's marketing version ("1.0.0"), and "Dustrek, v1.0.0".
  std::string versionString() const;
  std::string appNameAndVersionNumberDisplayString() const;

  // Lowers the music to 0.15 for a jingle of `seconds` (never raising a quieter one), then raises it
  // in steps of 0.01 every 0.05 s back to the volume before the first of overlapping mutes.
  void muteMusicForTime(float seconds);
  // One step of raising it again.
  void resetMusic();

  // The race, editor and garage: GL controllers, each replaced only after the one before it was
  // destroyed (torvanda_controller_gl_switching.cpp). A request that finds one of them shown hides
  // it at once, keeps the cover up, stores its options and repeats itself a turn of the loop after
  // that controller's "raceDealloc", "editorDealloc" or "garageDealloc"; a repeat runs once, with
  // the options of the latest request of its kind. Options are dictionaries (null: none).
  void showGarage();
  void showGarageWithOptions(const Json& options);
  void showRaceWithOptions(const Json& options);
  void showEditorWithOptions(const Json& options);
  void editorBrowserStartEditorWithAreaWidth(int width, int height, const std::string& theme);
  void editorBrowserStartEditorWithId(int id);
  void editorBrowserStartRaceWithId(int id);
  // Back from the race, the garage or the editor to the screen before it (or the career, home, the
  // own-track browser).
  void closeRace();
  void closeGarage();
  void closeEditor();
  std::shared_ptr<RaceScreenController> getRaceInstance() const { return race_; }
  bool isRaceInProgress() const;
  // A developer's start straight into a screen: the splash goes at once and never asks for home.
  void skipSplash();

  // What makes the GL controllers: the game's own by default; tests put in their own.
  struct GLScreenMakers {
    std::function<std::shared_ptr<RaceScreenController>(const Json& options)> race;
    std::function<std::shared_ptr<GarageScreenController>(const Json& options)> garage;
    std::function<std::shared_ptr<ViewController>(const Json& options)> editor;
  };
  void setGLScreenMakers(GLScreenMakers makers) { makers_ = std::move(makers); }

  // The race, editor and garage controllers while they are shown (null: none).
  void setRace(std::shared_ptr<RaceScreenController> race) { race_ = std::move(race); }
  void setGarage(std::shared_ptr<GarageScreenController> garage) { garage_ = std::move(garage); }
  const std::shared_ptr<GarageScreenController>& garage() const { return garage_; }
  const std::shared_ptr<ViewController>& editor() const { return editor_; }
  // Tests only: what the race, editor and garage switches record.
  void setActiveScreenIdForTesting(int id) { active_screen_id_ = id; }

  const std::shared_ptr<View>& screen_view() const { return screen_view_; }
  const std::shared_ptr<View>& transitionBg() const { return transitionBg_; }
  const std::shared_ptr<View>& alertsView() const { return alertsView_; }
  const std::shared_ptr<SplashScreen>& splash() const { return splash_; }

  bool canUseAnalytics() const { return canUseAnalytics_; }
  void setCanUseAnalytics(bool allowed) { canUseAnalytics_ = allowed; }
  // Analytics (torvanda_controller_analytics.cpp). An event goes to the analytics service only while
  // analytics are allowed and the player has an id: the fixed parameters, the player's level, session
  // length and retention, each overridden by an entry of `metrics` of the same name (null: none). A
  // hit that fails is logged and dropped.
  void registerEventCategory(const std::string& category, const std::string& action, const Json& metrics);
  // The plain and the action hits of the same service, under the same consent and player id.
  void registerEvent(const std::string& event);
  void registerEvent(const std::string& event, const std::string& action, const std::string& label,
                     const Json& value);
  // The older events: two log lines while analytics are allowed, nothing sent.
  void registerFuseEvent(const std::string& event, const std::string& paramName,
                         const std::string& paramValue, const Json& variables);
  std::string getAnalyticsTid() const;
  // The player's answer to the age and terms question: yes allows analytics (kept in the settings),
  // announces the launch and starts the game centre sign-in and the cloud warning; no forbids them.
  void ageVerificationCriteriaMet();
  void ageVerificationCriteriaNotMet();
  void ageVerificationPendingDialogDisplay();
  // Each show of home: with the player's own yes already stored it counts as that yes; otherwise
  // analytics stay off and only the game centre sign-in starts and the cloud warning is scheduled.
  void homeShownTermsCheck();
  // The cloud warning of a device without a cloud account, unless the player asked not to see it.
  void checkICLOUD();
  // A profile from the cloud replaced this one (torvanda_controller_cloud.cpp). A career race that
  // has finished preparing and the garage are left behind the cover for home, without their alerts;
  // the career, event and championship screens go home; home shows itself again; any other screen
  // and race keep going. Leaving a screen brings the banner 0.6 s later.
  void gameSaveLoaded();
  // "iCloud Progress Synced" slides down from the top edge, stays about 3 s and slides away.
  void showMessageAfterGameSaveLoaded();
  // The game centre's banner of an achievement just earned: as the synced banner, but over the
  // screens without taking their touches; banners earned together show one after another.
  void showAchievementBanner(const std::string& title);
  // Asks before the whole game is reset; only "Reset game" resets it.
  void resetGame();
  // The name of the home screen's background, chosen at launch, and its picture, decoded when first
  // asked for (the large JPEG would cost the launch a tenth of its time).
  const std::string& homeBackgroundName() const { return home_bg_name_; }
  const std::shared_ptr<UIImage>& home_bg();
  // Wall-clock seconds since 1970, and the run loop's clock, when the controller was made.
  int32_t launchTimestamp() const { return launchTimestamp_; }
  double launch_time() const { return launch_time_; }
  // The centre the root's views post to (the status bar's back among them).
  NotificationCenter& notificationCenter() const { return *services_.center; }
  // The locale that names countries: always US English.
  const Locale& default_locale() const { return default_locale_; }

 protected:
  void loadView() override;

 private:
  // A banner of one line of text above the top edge; slid down, held about 3 s and slid away, after
  // which `gone` runs.
  std::shared_ptr<View> makeTopBanner(const std::string& text) const;
  void slideTopBanner(const std::shared_ptr<View>& banner,
                      std::function<void(TorvandaController& controller)> gone);
  // The game's own GL controllers (torvanda_controller_gl_screens.cpp).
  static GLScreenMakers gameGLScreenMakers(KeyValueStore& settings);
  // The AppShell that answers for this controller (torvanda_controller_shell.cpp).
  static std::unique_ptr<AppShell> makeShell(TorvandaController& controller);
  // The switching pattern: a cover of the style (showHome asks for none while a switch is under
  // way), faded in over 0.3 s, at whose end `change` runs.
  void requestSwitch(int style, bool newCover, std::function<void()> change);
  // Hides the active screen, remembering it as the previous one when asked.
  void hideActiveScreen(bool remember);
  // Shows the screen in the container and makes it the active one with the id.
  void presentScreen(const std::shared_ptr<TDScreen>& screen, int id);
  // Removes the race's or the garage's view, tells it to let go and drops it; the editor's view is
  // removed and the editor dropped.
  void dropRace();
  void dropGarage();
  void dropEditor();
  // Clears the alerts and, behind a new cover, drops the race or the garage and goes home.
  void leaveForHomeAfterSync(void (TorvandaController::*drop)());
  // The table's id of a screen the controller returns to.
  int idForScreen(const std::shared_ptr<TDScreen>& screen) const;
  // Back to the remembered screen after a race or garage: it becomes the active one and shows itself.
  void returnToScreen(const std::shared_ptr<TDScreen>& screen);

  // The deferred re-requests and the destruction notification each waits for.
  enum DeferredRequest {
    kRaceAfterRace,
    kRaceAfterGarage,
    kGarageAfterRace,
    kGarageAfterEditor,
    kEditorAfterRace,
    kEditorAfterGarage,
    kDeferredRequestCount
  };
  // Waits (once, however often asked) for the notification and then, a turn of the loop later,
  // runs the re-request.
  void awaitDestruction(DeferredRequest request);
  void repeatRequest(DeferredRequest request);
  void switchToGarage(const Json& options);
  void switchToRace(const Json& options);
  void switchToEditor(const Json& options);
  void switchAfterRace();
  void switchAfterGarage();
  void switchAfterEditor();
  // Drops the screens made per visit and the cached browsers and career (returning home).
  void dropCachedScreens();
  void setStatusBarBackShown(bool shown);
  // The alerts' actions by code.
  void confirmAction(int action);
  void dismissAction(int action);
  // The message that a problem report was sent, or that it was not.
  void showReportProblemDone(bool sent);
  std::weak_ptr<TorvandaController> weakSelf();
  // Who an analytics hit comes from now.
  AnalyticsContext analyticsContext() const;

  void switchToHome();
  void switchToCareer(const Json& event, bool showUnlock);
  void switchToEventDetail(const Json& event);
  void switchToChampionships(int season, const Json& completedEvent, const Json& unlockedEvent);
  // The multiplayer and achievements menus: a new screen on every visit, remembering the one left.
  template <typename Screen>
  void switchToNewMenu(std::shared_ptr<Screen>& screen, int id);
  // The browsers of published and own tracks: made on the first visit and kept.
  template <typename Screen>
  void switchToBrowser(std::shared_ptr<Screen>& browser, int id);
  // The detail screens of a published or own track: a new one for each track, remembering the
  // screen left.
  template <typename Screen>
  void switchToDetail(std::shared_ptr<Screen>& detail, int id, const Json& track);

  ShellServices services_;
  std::unique_ptr<AppShell> shell_;

  std::shared_ptr<View> screen_view_;
  std::shared_ptr<View> transitionBg_;
  std::shared_ptr<View> alertsView_;
  // Set once the first screen showed without its cover; the alerts asked for before then.
  bool screenShown_ = false;
  std::vector<std::pair<TDAlert::Content, int>> waitingAlerts_;
  int active_screen_id_ = kScreenNone;
  int transitionStyle_ = 0;
  std::shared_ptr<SplashScreen> splash_;
  std::shared_ptr<HomeScreen> home_;
  std::shared_ptr<CareerScreen> careerScreen_;
  std::shared_ptr<CareerEventScreen> careerEventScreen_;
  std::shared_ptr<ChampionshipsQualificationScreen> championshipsScreen_;
  std::shared_ptr<RaceScreenController> race_;
  // Whether the race shown is a rally or career stage (the cloud profile leaves it).
  bool careerRaceShown_ = false;
  std::shared_ptr<GarageScreenController> garage_;
  std::shared_ptr<ViewController> editor_;
  GLScreenMakers makers_;
  // The options of a deferred race or garage request, and of a deferred editor request.
  std::unique_ptr<Json> raceOptions_;
  std::unique_ptr<Json> testEditorOptions_;
  std::unique_ptr<Json> featuredTracks_;
  ObserverToken deferred_[kDeferredRequestCount] = {};
  std::shared_ptr<MultiplayerScreen> multiplayerScreen_;
  std::shared_ptr<AchievementsScreen> achievementsScreen_;
  std::shared_ptr<TrackBrowserScreen> trackBrowserScreen_;
  std::shared_ptr<TrackDetailScreen> trackDetailScreen_;
  std::shared_ptr<EditorBrowserScreen> editorBrowserScreen_;
  std::shared_ptr<EditorDetailScreen> editorDetailScreen_;
  std::shared_ptr<OptionsView> optionsView_;
  std::shared_ptr<LeaderboardAlert> leaderboardAlert_;
  std::shared_ptr<HomePlayerRegistration> playerRegistration_;
  std::shared_ptr<TDStatusBar> status_bar_;
  // The "iCloud Progress Synced" banner while it shows: the status bar stays under it.
  std::weak_ptr<View> syncedBanner_;
  // The achievement banner while it shows, and the titles of those waiting for their turn.
  std::weak_ptr<View> achievementBanner_;
  std::vector<std::string> waitingAchievements_;
  std::shared_ptr<TDModalLoaderView> modalLoader_;
  // The music volume a mute returns to, while a mute or its ramp runs; the one scheduled step.
  std::optional<float> musicTarget_;
  std::shared_ptr<RunLoopHandle> musicStep_;
  bool transitionActive_ = false;
  // Goes up with every switch request and every fade-out: a fade-out's end removes the cover only
  // when nothing came after it began.
  uint64_t coverGeneration_ = 0;
  int32_t launchTimestamp_ = 0;
  std::weak_ptr<TDScreen> active_screen_;
  std::weak_ptr<TDScreen> previous_screen_;
  double launch_time_ = 0;
  std::string home_bg_name_;
  std::shared_ptr<UIImage> home_bg_;
  Locale default_locale_{"en_US"};
  bool canUseAnalytics_ = false;
  std::unique_ptr<ShellReachability> reach_;
  bool isNetworkReachable_ = false;
  std::unique_ptr<UnsentRecords> unsentRecords_;
};

// The home background of a player with `retention` counted launches: "home_bg_outback" below 3,
// then by the two low bits: winter, autumn, outback, outback.
const char* home_background_for_retention(int retention);

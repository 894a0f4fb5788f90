#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/foundation/json_fwd.h"

class TDAlert;
class TDAlertDelegate;
class TDScreen;
class View;

// An alert as the shell shows it. An empty confirm label makes a single-button alert; `figure`
// chooses its picture; `action` is the code remembered for its answer (0: nothing).
struct ShellAlert {
  std::string message;
  std::string caption;
  std::string cancelLabel;
  std::string confirmLabel;
  int figure = 0;
  int action = 0;
};

// The root controller's operations that the player data and the editor rely on. The root controller
// implements it and registers itself with setSharedInstance; the rest of the program holds it
// weakly, so a shell that is gone answers zero (see shell_answer).
class AppShell {
 public:
  virtual ~AppShell() = default;

  // The registered shell, or null when none is registered or it is gone.
  static std::shared_ptr<AppShell> sharedInstance();
  static void setSharedInstance(std::weak_ptr<AppShell> shell);

  // Screen size in points (`w` the larger side) and the layout scales.
  virtual int w() = 0;
  virtual int h() = 0;
  virtual float iphone_scale() = 0;
  virtual float ipad_scale() = 0;

  // Screens and transitions.
  // The screen shown last: every screen registers itself when shown (a shell that shows no screens
  // ignores it).
  virtual void setActive_screen(const std::shared_ptr<TDScreen>& /*screen*/) {}
  // The ActiveScreenId of what the root controller shows (0 for a shell that shows no screens).
  virtual int getActiveScreen() { return 0; }
  // The root controller's view, above every screen; null for a shell without one.
  virtual std::shared_ptr<View> rootView() { return nullptr; }
  virtual void hideTransition() = 0;
  virtual void closeEditor() = 0;
  // Opens the editor with the options (after the screen it replaces has gone).
  virtual void showEditorWithOptions(const Json& options) = 0;
  virtual void showGarageWithOptions(const Json& options) = 0;
  // The race of the race options (after the screen it replaces has gone), and the ways back from the
  // race and the garage (a shell that shows neither ignores them).
  virtual void showRaceWithOptions(const Json& /*options*/) {}
  virtual void closeRace() {}
  virtual void closeGarage() {}
  // The career event screen of the event, and the championship qualification screen of the season
  // (positions from 0) with the event just completed and the event just unlocked (null: none).
  virtual void showEventDetail(const Json& /*event*/) {}
  virtual void showChampionshipsScreen(int /*season*/, const Json& /*completedEvent*/,
                                       const Json& /*unlockedEvent*/) {}
  // The career at the rally in progress or the event visited last, and the career showing an event
  // just unlocked (a shell that shows no screens ignores them).
  virtual void showCareer() {}
  virtual void showCareerWithUnlockedEvent(const Json& /*event*/) {}
  // The career opened on the event, announcing it only when `showUnlock` allows.
  virtual void showCareerWithEvent(const Json& /*event*/, bool /*showUnlock*/) {}
  // Whether a screen switch is under way (its cover is up).
  virtual bool transitionActive() { return false; }
  // The own tracks' screens: the detail of an own track or of a published one, the own-track
  // browser, and the editor on a new track of the area (in cells) and theme (a shell that shows no
  // screens ignores them).
  virtual void showEditorDetail(const Json& /*track*/) {}
  virtual void showEditorBrowser() {}
  virtual void showTrackDetail(const Json& /*track*/) {}
  virtual void editorBrowserStartEditorWithAreaWidth(int /*width*/, int /*height*/,
                                                     const std::string& /*theme*/) {}
  virtual bool isRaceInProgress() = 0;
  virtual void gameSaveLoaded() = 0;
  virtual void showStatusBarAnimated(bool animated) = 0;
  // The status bar's back button (a shell without one ignores it).
  virtual void showStatusBarBack() {}
  virtual void hideStatusBarBack() {}
  // A tap on the status bar's back button where the bar shows it (the back press of the views that
  // answer it); false where it does not.
  virtual bool pressStatusBarBack() { return false; }
  // The status bar's counters run to the player's figures.
  virtual void updateStatusBarAnimated() {}
  // Lowers the music for a jingle of that many seconds.
  virtual void muteMusicForTime(float /*seconds*/) {}
  virtual void updateStatusBar() = 0;
  virtual void showModalLoaderWithCaption(const std::string& caption) = 0;
  virtual void hideModalLoader() = 0;
  virtual std::string default_locale() = 0;
  virtual std::string versionString() = 0;

  // Alerts.
  virtual void showAlert(const ShellAlert& alert) = 0;
  virtual void alertConfirmed() = 0;
  // Dialogs that are views of their own: addAlert puts one above every screen and alertHidden is
  // told when it has gone; a TDAlert is shown with the action code acted on when it closes, or with
  // a delegate told instead (a shell that shows no alerts ignores them).
  virtual void addAlert(const std::shared_ptr<View>& /*alert*/) {}
  virtual void alertHidden() {}
  virtual void showAlertView(const std::shared_ptr<TDAlert>& /*alert*/, int /*action*/) {}
  virtual void showAlertViewWithDelegate(const std::shared_ptr<TDAlert>& /*alert*/,
                                         std::weak_ptr<TDAlertDelegate> /*delegate*/) {}
  virtual void showErrorMessage(const std::string& message) = 0;
  virtual void showLevelupAlertWithTokens(int tokens, int coins, int fuel, int levelBefore, int levelAfter,
                                          int upgrades) = 0;
  virtual void showEventUnlockedAlert(const std::string& eventKey) = 0;
  // The game centre leaderboard (its identifier) of the career event.
  virtual void showLeaderboard(const Json& /*leaderboard*/, const Json& /*event*/) {}

  // Network, analytics and social sign-in.
  virtual bool getNetworkReachable() = 0;
  virtual void reachabilityChanged(bool reachable) = 0;
  virtual void checkPlayerOnServer() = 0;
  virtual void facebookLogin() = 0;
  // The offer to sign in with the social service.
  virtual void showFacebookUpsell() {}
  virtual bool canUseAnalytics() = 0;
  virtual void setCanUseAnalytics(bool allowed) = 0;
  virtual std::string getAnalyticsTid() = 0;
  virtual void registerEvent(const std::string& event, const Json& dict) = 0;
  virtual void registerEvent(const std::string& event, const std::string& action, const std::string& label,
                             const Json& value) = 0;
  virtual void registerEventCategory(const std::string& category, const std::string& action,
                                     const Json& metrics) = 0;
  // Only logs the named event with its parameter and variables while analytics is allowed.
  virtual void logNamedEvent(const std::string& event, const std::string& paramName,
                             const std::string& paramValue, const Json& variables) = 0;
  // The featured track list kept for the run (empty until the first answer).
  virtual Json featuredTracks() = 0;
  virtual void setFeaturedTracks(const Json& tracks) = 0;
};

// Calls `operation` on the registered shell and returns its answer; with no shell, the zero value of
// the answer's type (and nothing happens).
template <class Result, class... Params, class... Args>
Result shell_answer(Result (AppShell::*operation)(Params...), Args&&... args) {
  std::shared_ptr<AppShell> shell = AppShell::sharedInstance();
  if constexpr (std::is_void_v<Result>) {
    if (shell) ((*shell).*operation)(std::forward<Args>(args)...);
  } else {
    if (!shell) return Result{};
    return ((*shell).*operation)(std::forward<Args>(args)...);
  }
}

// The root controller as the rest of the program reaches it through AppShell. The controller's
// metrics are class methods with the interface's names, so a small object of its own answers for it.
// The operations of services the controller does not offer yet answer as a gone shell does: nothing
// happens and the answer is zero.
#include "app/shell/app_shell.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_status_bar.h"
#include "platform/base/json.h"

namespace {

// Adapts the root controller to the AppShell interface, so that screens can call it without
// knowing its class. Calls pass straight through to one controller held by reference, and no state
// is kept here. A few are translated on the way: a ShellAlert becomes the content of a TDAlert,
// the locale becomes its identifier, and some operations go to a controller method of another name
// or drop an argument it does not take. A new operation of the interface needs its forwarding here
// as well as the controller's method.
class TorvandaShell : public AppShell {
 public:
  explicit TorvandaShell(TorvandaController& controller) : controller_(controller) {}

  int w() override { return TorvandaController::w(); }
  int h() override { return TorvandaController::h(); }
  float iphone_scale() override { return TorvandaController::iphone_scale(); }
  float ipad_scale() override { return TorvandaController::ipad_scale(); }

  void setActive_screen(const std::shared_ptr<TDScreen>& screen) override {
    controller_.setActive_screen(screen);
  }
  int getActiveScreen() override { return controller_.getActiveScreen(); }
  std::shared_ptr<View> rootView() override { return controller_.view(); }
  void hideTransition() override { controller_.hideTransition(); }
  void showStatusBarAnimated(bool animated) override { controller_.showStatusBarAnimated(animated); }
  // The status bar is asked for anew on each call and may be absent; then showing or hiding its
  // back button does nothing.
  void showStatusBarBack() override {
    if (controller_.status_bar()) controller_.status_bar()->showBack();
  }
  void hideStatusBarBack() override {
    if (controller_.status_bar()) controller_.status_bar()->hideBack();
  }
  bool pressStatusBarBack() override { return controller_.pressStatusBarBack(); }
  void updateStatusBarAnimated() override { controller_.updateStatusBarAnimated(); }
  void muteMusicForTime(float seconds) override { controller_.muteMusicForTime(seconds); }
  void showCareer() override { controller_.showCareer(); }
  // This form leaves the controller's second argument at its default, while showCareerWithEvent
  // below reaches the same method and passes the flag explicitly.
  void showCareerWithUnlockedEvent(const Json& event) override {
    controller_.showCareerWithUnlockedEvent(event);
  }
  void showCareerWithEvent(const Json& event, bool showUnlock) override {
    controller_.showCareerWithUnlockedEvent(event, showUnlock);
  }
  bool transitionActive() override { return controller_.transitionActive(); }
  void showLeaderboard(const Json& leaderboard, const Json& event) override {
    controller_.showLeaderboard(leaderboard, event);
  }
  void showEditorDetail(const Json& track) override { controller_.showEditorDetail(track); }
  void showEditorBrowser() override { controller_.showEditorBrowser(); }
  void showTrackDetail(const Json& track) override { controller_.showTrackDetail(track); }
  void editorBrowserStartEditorWithAreaWidth(int width, int height, const std::string& theme) override {
    controller_.editorBrowserStartEditorWithAreaWidth(width, height, theme);
  }
  void addAlert(const std::shared_ptr<View>& alert) override { controller_.addAlert(alert); }
  void alertHidden() override { controller_.alertHidden(); }
  // Two interface names lead to the overloads of the controller's showAlert: this one carries an
  // action code, showAlertViewWithDelegate a delegate to answer to. Both take an alert the caller
  // has already built.
  void showAlertView(const std::shared_ptr<TDAlert>& alert, int action) override {
    controller_.showAlert(alert, action);
  }
  void showAlertViewWithDelegate(const std::shared_ptr<TDAlert>& alert,
                                 std::weak_ptr<TDAlertDelegate> delegate) override {
    // The delegate stays weak all the way through, so showing an alert does not by itself keep the
    // screen that asked for it alive.
    controller_.showAlert(alert, std::move(delegate));
  }
  void showFacebookUpsell() override { controller_.showFacebookUpsell(); }
  // Callers get the identifier as plain text and need not know the controller's locale type.
  std::string default_locale() override { return controller_.default_locale().localeIdentifier(); }
  bool canUseAnalytics() override { return controller_.canUseAnalytics(); }
  // For callers that describe an alert by its texts and figure and do not build a TDAlert
  // themselves. The fields are copied one by one, so a field added to ShellAlert has no effect
  // until it is also copied here. The action travels beside the content, not inside it.
  void showAlert(const ShellAlert& alert) override {
    controller_.showAlertOnScreen(TDAlert::Content{.message = alert.message,
                                                   .caption = alert.caption,
                                                   .cancelLabel = alert.cancelLabel,
                                                   .confirmLabel = alert.confirmLabel,
                                                   .figure = alert.figure},
                                  alert.action);
  }
  void setCanUseAnalytics(bool allowed) override { controller_.setCanUseAnalytics(allowed); }
  void updateStatusBar() override { controller_.updateStatusBar(); }
  void showModalLoaderWithCaption(const std::string& caption) override {
    controller_.showModalLoaderWithCaption(caption);
  }
  void hideModalLoader() override { controller_.hideModalLoader(); }
  std::string versionString() override { return controller_.versionString(); }
  std::string getAnalyticsTid() override { return controller_.getAnalyticsTid(); }
  void registerEventCategory(const std::string& category, const std::string& action,
                             const Json& metrics) override {
    controller_.registerEventCategory(category, action, metrics);
  }
  // The controller's one-argument registerEvent takes no values, so the Json is dropped here.
  // Callers with values to report use the overload with action and label, or
  // registerEventCategory.
  void registerEvent(const std::string& event, const Json&) override { controller_.registerEvent(event); }
  void registerEvent(const std::string& event, const std::string& action, const std::string& label,
                     const Json& value) override {
    controller_.registerEvent(event, action, label, value);
  }
  // Named events go to the controller's registerFuseEvent, a separate path from the registerEvent
  // calls above. The level-up report uses it with "Level Number" as the parameter and the new
  // level as its text.
  void logNamedEvent(const std::string& event, const std::string& paramName, const std::string& paramValue,
                     const Json& variables) override {
    controller_.registerFuseEvent(event, paramName, paramValue, variables);
  }
  void facebookLogin() override { controller_.facebookLogin(); }
  void showErrorMessage(const std::string& message) override { controller_.showErrorMessage(message); }
  void showLevelupAlertWithTokens(int tokens, int coins, int fuel, int levelBefore, int levelAfter,
                                  int upgrades) override {
    controller_.showLevelupAlertWithTokens(tokens, coins, fuel, levelBefore, levelAfter, upgrades);
  }
  void showEventUnlockedAlert(const std::string& eventKey) override {
    controller_.showEventUnlockedAlert(eventKey);
  }

  void closeEditor() override { controller_.closeEditor(); }
  void showEditorWithOptions(const Json& options) override { controller_.showEditorWithOptions(options); }
  void showGarageWithOptions(const Json& options) override { controller_.showGarageWithOptions(options); }
  void showRaceWithOptions(const Json& options) override { controller_.showRaceWithOptions(options); }
  void closeRace() override { controller_.closeRace(); }
  void closeGarage() override { controller_.closeGarage(); }
  void showEventDetail(const Json& event) override { controller_.showEventDetail(event); }
  void showChampionshipsScreen(int season, const Json& completedEvent, const Json& unlockedEvent) override {
    controller_.showChampionshipsScreen(season, completedEvent, unlockedEvent);
  }
  bool isRaceInProgress() override { return controller_.isRaceInProgress(); }
  Json featuredTracks() override { return controller_.featuredTracks(); }
  void setFeaturedTracks(const Json& tracks) override { controller_.setFeaturedTracks(tracks); }
  // The same answer the controller uses for itself, so it is false until initReachability has made
  // the monitor.
  bool getNetworkReachable() override { return controller_.getNetworkReachable(); }
  // The reported flag is ignored: the controller reads the monitor again and compares that with
  // the state it stored, so a late or repeated report cannot put a stale value in its place.
  void reachabilityChanged(bool) override { controller_.reachabilityChanged(); }
  void checkPlayerOnServer() override { controller_.checkPlayerOnServer(); }

  void gameSaveLoaded() override { controller_.gameSaveLoaded(); }

  // Not offered yet.
  void alertConfirmed() override {}

 private:
  // Not owned. The controller has to outlive this object, as the calls go through the reference
  // without a check.
  TorvandaController& controller_;
};

}  // namespace

// Returns the adapter as a plain AppShell, which keeps TorvandaShell private to this file. The
// caller owns the result and must let go of it before the controller is destroyed.
std::unique_ptr<AppShell> TorvandaController::makeShell(TorvandaController& controller) {
  return std::make_unique<TorvandaShell>(controller);
}

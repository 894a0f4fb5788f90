#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/shell/app_shell.h"

// A shell that records every call as "name(arguments)" and answers from its public fields.
class FakeAppShell : public AppShell {
 public:
  int width = 1136;
  int height = 640;
  float phoneScale = 1.0f;
  float tabletScale = 1.0f;
  bool raceInProgress = false;
  std::string locale = "en_US";
  std::string version = "1.0";
  bool networkReachable = false;
  bool analyticsAllowed = false;
  std::string trackingId;
  std::string featured = "[]";  // JSON text of the featured list
  int activeScreen = 0;
  bool transitionUnderWay = false;
  std::shared_ptr<View> root;

  // Called by showEditorWithOptions after it is recorded (a test opens the editor there).
  std::function<void(const Json& options)> onShowEditor;

  // The dialogs shown through showAlertView, in order, and the views given to addAlert (also added
  // to `root` when there is one).
  std::vector<std::shared_ptr<TDAlert>> alertViews;
  std::vector<std::shared_ptr<View>> addedAlerts;

  std::vector<std::string> calls;
  // How many recorded calls begin with `name` followed by "(".
  int count(const std::string& name) const;
  // The argument of the last recorded call of `name` read as JSON; null when there is none or it is
  // not JSON.
  Json lastArgument(const std::string& name) const;

  int w() override;
  int h() override;
  float iphone_scale() override;
  float ipad_scale() override;
  void setActive_screen(const std::shared_ptr<TDScreen>& screen) override;
  int getActiveScreen() override { return activeScreen; }
  std::shared_ptr<View> rootView() override { return root; }
  void hideTransition() override;
  void closeEditor() override;
  void showEditorWithOptions(const Json& options) override;
  void showGarageWithOptions(const Json& options) override;
  void showRaceWithOptions(const Json& options) override;
  void closeRace() override;
  void closeGarage() override;
  void showEventDetail(const Json& event) override;
  void showChampionshipsScreen(int season, const Json& completedEvent, const Json& unlockedEvent) override;
  void showCareer() override;
  void showCareerWithUnlockedEvent(const Json& event) override;
  // Recorded as {"event", "showUnlock"}.
  void showCareerWithEvent(const Json& event, bool showUnlock) override;
  bool transitionActive() override { return transitionUnderWay; }
  void showEditorDetail(const Json& track) override;
  void showEditorBrowser() override;
  void showTrackDetail(const Json& track) override;
  void editorBrowserStartEditorWithAreaWidth(int width, int height, const std::string& theme) override;
  void showStatusBarBack() override;
  void hideStatusBarBack() override;
  bool pressStatusBarBack() override;
  void updateStatusBarAnimated() override;
  void muteMusicForTime(float seconds) override;
  void showLeaderboard(const Json& leaderboard, const Json& event) override;
  void addAlert(const std::shared_ptr<View>& alert) override;
  void alertHidden() override;
  // Recorded with the action (or "delegate") and the alert's caption and message when it has them.
  void showAlertView(const std::shared_ptr<TDAlert>& alert, int action) override;
  void showAlertViewWithDelegate(const std::shared_ptr<TDAlert>& alert,
                                 std::weak_ptr<TDAlertDelegate> delegate) override;
  void showFacebookUpsell() override;
  bool isRaceInProgress() override;
  void gameSaveLoaded() override;
  void showStatusBarAnimated(bool animated) override;
  void updateStatusBar() override;
  void showModalLoaderWithCaption(const std::string& caption) override;
  void hideModalLoader() override;
  std::string default_locale() override;
  std::string versionString() override;
  void showAlert(const ShellAlert& alert) override;
  void alertConfirmed() override;
  void showErrorMessage(const std::string& message) override;
  void showLevelupAlertWithTokens(int tokens, int coins, int fuel, int levelBefore, int levelAfter,
                                  int upgrades) override;
  void showEventUnlockedAlert(const std::string& eventKey) override;
  bool getNetworkReachable() override;
  void reachabilityChanged(bool reachable) override;
  void checkPlayerOnServer() override;
  void facebookLogin() override;
  bool canUseAnalytics() override;
  void setCanUseAnalytics(bool allowed) override;
  std::string getAnalyticsTid() override;
  void registerEvent(const std::string& event, const Json& dict) override;
  void registerEvent(const std::string& event, const std::string& action, const std::string& label,
                     const Json& value) override;
  void registerEventCategory(const std::string& category, const std::string& action,
                             const Json& metrics) override;
  void logNamedEvent(const std::string& event, const std::string& paramName, const std::string& paramValue,
                     const Json& variables) override;
  Json featuredTracks() override;
  void setFeaturedTracks(const Json& tracks) override;

 private:
  void record(const std::string& name, const std::string& arguments = "");
  void presentAlert(const std::shared_ptr<TDAlert>& alert, const Json& how);
};

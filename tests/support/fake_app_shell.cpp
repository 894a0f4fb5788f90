/*
 * Stands in for the app's shell in tests: a call is turned into one line of text by record() and
 * appended to `calls`, and queries then answer from public fields the test can set beforehand.
 * Tests read the log back through count() and lastArgument(), which rely on the exact shape
 * record() writes. Structured arguments are logged as JSON, while plain strings go in as bare
 * text, which reads back as null unless it happens to be valid JSON. Dialog views are also kept as
 * objects and attached to `root` when the test supplies one.
 */
#include "tests/support/fake_app_shell.h"

#include <nlohmann/json.hpp>

#include "app/toolkit/td_alert.h"
#include "ui/label.h"

int FakeAppShell::count(const std::string& name) const {
  int n = 0;
  // rfind with position 0 can only match at the start, so this is a prefix test whose bool adds 0
  // or 1. The "(" keeps "showCareer" from also counting "showCareerWithEvent(...)".
  for (const auto& call : calls) n += call.rfind(name + "(", 0) == 0;
  return n;
}

Json FakeAppShell::lastArgument(const std::string& name) const {
  // Searches from the newest call backwards, so the first match is the latest one.
  for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
    if (call->rfind(name + "(", 0) == 0) {
      // Cuts off the name, the "(" and the final ")". For "showTrackDetail({"a":1})" the name has
      // 15 characters and the call 24, so 24 - 15 - 2 = 7 characters are taken from index 16. The
      // false argument makes bad JSON come back as a discarded value instead of throwing.
      Json argument =
          Json::parse(call->substr(name.size() + 1, call->size() - name.size() - 2), nullptr, false);
      // A call logged without arguments gives empty text, which does not parse either, so it ends
      // up as null just like a call that was never made. Use count() to tell the two apart.
      return argument.is_discarded() ? Json() : argument;
    }
  }
  return nullptr;
}

// The one place that writes `calls`. count() and lastArgument() take this layout apart again, so
// the three must change together.
void FakeAppShell::record(const std::string& name, const std::string& arguments) {
  calls.push_back(name + "(" + arguments + ")");
}

// Queries are logged too, so a test comparing the whole of `calls` has to expect them. The getters
// defined inline in the header leave no entry.
int FakeAppShell::w() {
  record("w");
  return width;
}

int FakeAppShell::h() {
  record("h");
  return height;
}

float FakeAppShell::iphone_scale() {
  record("iphone_scale");
  return phoneScale;
}

float FakeAppShell::ipad_scale() {
  record("ipad_scale");
  return tabletScale;
}

void FakeAppShell::setActive_screen(const std::shared_ptr<TDScreen>& screen) {
  // Only the presence of a screen is logged. Neither word yields a value from lastArgument(), so a
  // test has to look at the text in `calls`; `activeScreen` does not change here.
  record("setActive_screen", screen ? "screen" : "null");
}

void FakeAppShell::hideTransition() { record("hideTransition"); }
void FakeAppShell::closeEditor() { record("closeEditor"); }
void FakeAppShell::showEditorWithOptions(const Json& options) {
  record("showEditorWithOptions", options.dump());
  // Runs after the recording, so the callback already finds this call in the log. The check is
  // needed because calling an empty std::function throws.
  if (onShowEditor) onShowEditor(options);
}
void FakeAppShell::showRaceWithOptions(const Json& options) { record("showRaceWithOptions", options.dump()); }
void FakeAppShell::closeRace() { record("closeRace"); }
void FakeAppShell::closeGarage() { record("closeGarage"); }
void FakeAppShell::showEventDetail(const Json& event) { record("showEventDetail", event.dump()); }
void FakeAppShell::showChampionshipsScreen(int season, const Json& completedEvent,
                                           const Json& unlockedEvent) {
  // Several arguments are folded into one JSON object so that lastArgument() can return them
  // together, to be picked out by key.
  record("showChampionshipsScreen",
         Json{{"season", season}, {"completed", completedEvent}, {"unlocked", unlockedEvent}}.dump());
}
void FakeAppShell::showCareer() { record("showCareer"); }
void FakeAppShell::showCareerWithUnlockedEvent(const Json& event) {
  record("showCareerWithUnlockedEvent", event.dump());
}
void FakeAppShell::showCareerWithEvent(const Json& event, bool showUnlock) {
  record("showCareerWithEvent", Json{{"event", event}, {"showUnlock", showUnlock}}.dump());
}
void FakeAppShell::hideStatusBarBack() { record("hideStatusBarBack"); }
void FakeAppShell::updateStatusBarAnimated() { record("updateStatusBarAnimated"); }
// Going through Json gives the number's JSON spelling, so 1.5f is logged as
// "muteMusicForTime(1.5)".
void FakeAppShell::muteMusicForTime(float seconds) { record("muteMusicForTime", Json(seconds).dump()); }
void FakeAppShell::showLeaderboard(const Json& leaderboard, const Json& event) {
  record("showLeaderboard", Json{{"leaderboard", leaderboard}, {"event", event}}.dump());
}
void FakeAppShell::showGarageWithOptions(const Json& options) {
  record("showGarageWithOptions", options.dump());
}

bool FakeAppShell::isRaceInProgress() {
  record("isRaceInProgress");
  return raceInProgress;
}

void FakeAppShell::gameSaveLoaded() { record("gameSaveLoaded"); }
void FakeAppShell::showStatusBarAnimated(bool animated) {
  // Flags are logged as 1 or 0, so lastArgument() returns a number here and not a JSON boolean.
  record("showStatusBarAnimated", animated ? "1" : "0");
}
void FakeAppShell::updateStatusBar() { record("updateStatusBar"); }
void FakeAppShell::showModalLoaderWithCaption(const std::string& caption) {
  // The caption is logged without quotes. Text such as "Loading" is therefore not JSON, and
  // lastArgument() gives null for it.
  record("showModalLoaderWithCaption", caption);
}
void FakeAppShell::hideModalLoader() { record("hideModalLoader"); }

std::string FakeAppShell::default_locale() {
  record("default_locale");
  return locale;
}

std::string FakeAppShell::versionString() {
  record("versionString");
  return version;
}

void FakeAppShell::showAlert(const ShellAlert& alert) {
  // This alert is plain data, so it is only logged; `alertViews` and `addedAlerts` stay as they
  // are.
  record("showAlert", Json{{"message", alert.message},
                           {"caption", alert.caption},
                           {"cancel", alert.cancelLabel},
                           {"confirm", alert.confirmLabel},
                           {"figure", alert.figure},
                           {"action", alert.action}}
                          .dump());
}

void FakeAppShell::alertConfirmed() { record("alertConfirmed"); }
void FakeAppShell::showErrorMessage(const std::string& message) { record("showErrorMessage", message); }

void FakeAppShell::showLevelupAlertWithTokens(int tokens, int coins, int fuel, int levelBefore,
                                              int levelAfter, int upgrades) {
  // A list of plain values becomes a JSON array in parameter order, so tests pick the values by
  // index: levelBefore is element 3 and levelAfter element 4.
  record("showLevelupAlertWithTokens", Json{tokens, coins, fuel, levelBefore, levelAfter, upgrades}.dump());
}

void FakeAppShell::showEventUnlockedAlert(const std::string& eventKey) {
  record("showEventUnlockedAlert", eventKey);
}

bool FakeAppShell::getNetworkReachable() {
  record("getNetworkReachable");
  return networkReachable;
}

void FakeAppShell::reachabilityChanged(bool reachable) {
  // Only logs the news. `networkReachable` keeps its value, so a test that wants
  // getNetworkReachable() to agree must set the field itself.
  record("reachabilityChanged", reachable ? "1" : "0");
}
void FakeAppShell::checkPlayerOnServer() { record("checkPlayerOnServer"); }
void FakeAppShell::facebookLogin() { record("facebookLogin"); }

bool FakeAppShell::canUseAnalytics() {
  record("canUseAnalytics");
  return analyticsAllowed;
}

void FakeAppShell::setCanUseAnalytics(bool allowed) {
  record("setCanUseAnalytics", allowed ? "1" : "0");
  // Stored so that later canUseAnalytics() calls give the new answer.
  analyticsAllowed = allowed;
}

std::string FakeAppShell::getAnalyticsTid() {
  record("getAnalyticsTid");
  return trackingId;
}

void FakeAppShell::registerEvent(const std::string& event, const Json& dict) {
  // Both overloads log under the same name and count() adds them together. The array length tells
  // them apart: two elements here, four in the other.
  record("registerEvent", Json{event, dict}.dump());
}

void FakeAppShell::registerEvent(const std::string& event, const std::string& action,
                                 const std::string& label, const Json& value) {
  record("registerEvent", Json{event, action, label, value}.dump());
}

void FakeAppShell::registerEventCategory(const std::string& category, const std::string& action,
                                         const Json& metrics) {
  record("registerEventCategory", Json{category, action, metrics}.dump());
}

void FakeAppShell::logNamedEvent(const std::string& event, const std::string& paramName,
                                 const std::string& paramValue, const Json& variables) {
  record("logNamedEvent", Json{event, paramName, paramValue, variables}.dump());
}

Json FakeAppShell::featuredTracks() {
  record("featuredTracks");
  // Parsed afresh on each call, and without the non-throwing flag used in lastArgument(), so
  // `featured` must hold valid JSON or this throws.
  return Json::parse(featured);
}

void FakeAppShell::setFeaturedTracks(const Json& tracks) {
  record("setFeaturedTracks", tracks.dump());
  // Kept as text, so the next featuredTracks() returns the list as it was at this moment, whatever
  // the caller does to its own copy.
  featured = tracks.dump();
}

void FakeAppShell::showEditorDetail(const Json& track) { record("showEditorDetail", track.dump()); }
void FakeAppShell::showEditorBrowser() { record("showEditorBrowser"); }
void FakeAppShell::showTrackDetail(const Json& track) { record("showTrackDetail", track.dump()); }
void FakeAppShell::editorBrowserStartEditorWithAreaWidth(int width, int height, const std::string& theme) {
  record("editorBrowserStartEditorWithAreaWidth", Json{width, height, theme}.dump());
}
bool FakeAppShell::pressStatusBarBack() {
  record("pressStatusBarBack");
  return true;
}

void FakeAppShell::showStatusBarBack() { record("showStatusBarBack"); }
void FakeAppShell::showFacebookUpsell() { record("showFacebookUpsell"); }

void FakeAppShell::addAlert(const std::shared_ptr<View>& alert) {
  record("addAlert");
  // The list shares ownership, so a test can still inspect the view after it has left the view
  // tree.
  addedAlerts.push_back(alert);
  if (root) root->addSubview(alert);
}

void FakeAppShell::alertHidden() { record("alertHidden"); }

namespace {

// Collects the texts for the log entry. A label the alert lacks leaves its key out, so an alert
// with neither gives an empty object.
Json alert_texts(const TDAlert& alert) {
  Json texts = Json::object();
  if (alert.captionLabel()) texts["caption"] = alert.captionLabel()->text();
  if (alert.label()) texts["message"] = alert.label()->text();
  return texts;
}

}  // namespace

void FakeAppShell::showAlertView(const std::shared_ptr<TDAlert>& alert, int action) {
  // Set before presenting, so the action is in place by the time show() runs.
  alert->setAlertAction(action);
  presentAlert(alert, action);
}

void FakeAppShell::showAlertViewWithDelegate(const std::shared_ptr<TDAlert>& alert,
                                             std::weak_ptr<TDAlertDelegate> delegate) {
  // The delegate is held weakly in this call, so whoever passes it must keep it alive.
  alert->setDelegate(std::move(delegate));
  presentAlert(alert, "delegate");
}

void FakeAppShell::presentAlert(const std::shared_ptr<TDAlert>& alert, const Json& how) {
  // Both ways of showing an alert are logged as "showAlertView", and the first element tells them
  // apart: the action number, or "delegate". Action 3 with only a caption "Quit" gives
  // [3,{"caption":"Quit"}]. The alert must not be null, since it is dereferenced here.
  record("showAlertView", Json{how, alert_texts(*alert)}.dump());
  alertViews.push_back(alert);
  // Attached before show(), so the alert already has its parent when it starts to appear.
  if (root) root->addSubview(alert);
  alert->show();
}

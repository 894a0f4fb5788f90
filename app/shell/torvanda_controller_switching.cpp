// The menu switches: each request fades the cover in, and its switch swaps the screens when the fade
// ends. Requests are not queued: overlapping ones switch in the order they were made, so the last
// decides what is shown.
#include <optional>
#include <string>

#include "app/career/achievements_screen.h"
#include "app/career/career_event_screen.h"
#include "app/career/career_screen.h"
#include "app/career/championships_qualification_screen.h"
#include "app/editor/editor_browser_screen.h"
#include "app/editor/editor_detail_screen.h"
#include "app/home/home_screen.h"
#include "app/home/splash_screen.h"
#include "app/multiplayer/multiplayer_screen.h"
#include "app/online/track_browser_screen.h"
#include "app/online/track_detail_screen.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/shell/gl_screen_controller.h"
#include "app/shell/screen_container.h"
#include "app/shell/torvanda_controller.h"
#include "platform/base/json.h"
#include "platform/foundation/key_value_store.h"

namespace {

// The settings key showCareer falls back on when the player has no rally event in progress.
constexpr const char* kLastVisitedEventSetting = "kGameLastVisitedEventKey";

}  // namespace

Rect full_screen_frame() {
  return rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                   static_cast<float>(TorvandaController::h()));
}

// The splash goes straight into the controller's view, not into screen_view_, and is not recorded
// as the active screen. It stays until switchToHome removes it.
void TorvandaController::showSplash() {
  splash_ = std::make_shared<SplashScreen>(view()->bounds());
  view()->addSubview(splash_);
  splash_->show();
}

// active_screen_ is held weakly, so a screen released meanwhile counts as none and nothing is
// hidden. The pointer is left set on purpose for callers: switchToCareer still compares it after
// this call. With remember false, previous_screen_ keeps its earlier value.
void TorvandaController::hideActiveScreen(bool remember) {
  std::shared_ptr<TDScreen> active = active_screen_.lock();
  if (!active) return;
  active->hide();
  if (remember) previous_screen_ = active;
}

// Callers run hideActiveScreen first, because this overwrites the pointer it works from. A kept
// screen already in screen_view_ is not added twice. Showing is left to the caller, once the
// screen is attached.
void TorvandaController::presentScreen(const std::shared_ptr<TDScreen>& screen, int id) {
  if (screen->superview() != screen_view_.get()) screen_view_->addSubview(screen);
  active_screen_ = screen;
  active_screen_id_ = id;
}

// The view leaves the hierarchy before cleanup, so nothing is on screen while the race is torn
// down; the pointer goes last. Without a race this does nothing.
void TorvandaController::dropRace() {
  if (!race_) return;
  if (std::shared_ptr<View> shown = race_->screenView()) shown->removeFromSuperview();
  race_->cleanup();
  race_.reset();
}

void TorvandaController::dropGarage() {
  if (!garage_) return;
  if (std::shared_ptr<View> shown = garage_->screenView()) shown->removeFromSuperview();
  garage_->cleanup();
  garage_.reset();
}

// The two detail screens are not in this list: switchToDetail replaces them each time it runs.
// Home is kept as well.
void TorvandaController::dropCachedScreens() {
  drop_screen(careerScreen_);
  drop_screen(multiplayerScreen_);
  drop_screen(trackBrowserScreen_);
  drop_screen(editorBrowserScreen_);
  drop_screen(championshipsScreen_);
  drop_screen(careerEventScreen_);
  drop_screen(achievementsScreen_);
}

void TorvandaController::showHome() {
  // The cover the initialiser put up under the splash (or any cover still up) is reused.
  requestSwitch(kTransitionMenu, !transitionActive_, [this] { switchToHome(); });
}

// Runs under the cover, so the splash can go without a visible jump.
void TorvandaController::switchToHome() {
  if (splash_) {
    splash_->removeFromSuperview();
    splash_.reset();
  }
  screen_view_->setHidden(false);
  // The active screen is taken out by hand because it may be one that dropCachedScreens does not
  // list, such as a track detail. With no active screen, the cached ones are kept.
  if (std::shared_ptr<TDScreen> active = active_screen_.lock()) {
    active->hide();
    active->removeFromSuperview();
    active_screen_.reset();
    dropCachedScreens();
  }
  if (!home_) home_ = std::make_shared<HomeScreen>(screen_view_->frame());
  if (home_->superview() != screen_view_.get()) screen_view_->addSubview(home_);
  active_screen_id_ = kScreenHome;
  home_->show();
  showStatusBarAnimated(true);
  setStatusBarBackShown(false);
}

// Picks the event to open on: the rally in progress first, then the last visited one. A career
// screen that already exists skips the search and is shown with a null event.
void TorvandaController::showCareer() {
  if (careerScreen_) {
    showCareerWithUnlockedEvent(nullptr, false);
    return;
  }
  std::optional<std::string> key = TDPlayer::currentPlayer().getRallyEventInProgress();
  if (!key && services_.settings->hasKey(kLastVisitedEventSetting)) {
    key = services_.settings->stringForKey(kLastVisitedEventSetting);
  }
  // Stays null when there is no key or the career has no event under it; switchToCareer then calls
  // the plain show() instead of showWithEvent().
  Json event;
  if (key) {
    const Json& events = TDCareer::career().events();
    if (events.is_object() && events.contains(*key)) event = events[*key];
  }
  showCareerWithUnlockedEvent(event, false);
}

void TorvandaController::showCareerWithUnlockedEvent(const Json& event) {
  showCareerWithUnlockedEvent(event, true);
}

// The event is captured by value because the switch runs 0.3 s later, when the caller's reference
// may be gone.
void TorvandaController::showCareerWithUnlockedEvent(const Json& event, bool showUnlock) {
  requestSwitch(kTransitionMenu, true, [this, event, showUnlock] { switchToCareer(event, showUnlock); });
}

// Order matters: the outgoing screen is hidden while it still exists, then dropped if it is the
// event or championships screen. The career screen itself is built once and reused until
// dropCachedScreens.
void TorvandaController::switchToCareer(const Json& event, bool showUnlock) {
  screen_view_->setHidden(false);
  hideActiveScreen(false);
  std::shared_ptr<TDScreen> active = active_screen_.lock();
  // The null test is needed: with no active screen and no event screen, two null pointers would
  // compare equal and enter the branch.
  if (active && active == careerEventScreen_) {
    drop_screen(careerEventScreen_);
    active_screen_.reset();
  } else if (active && active == championshipsScreen_) {
    drop_screen(championshipsScreen_);
    active_screen_.reset();
  }
  // active_screen_id_ still names the outgoing screen here, so both checks must come before it is
  // set to kScreenCareer.
  if (active_screen_id_ == kScreenRace) dropRace();
  if (active_screen_id_ == kScreenGarage) dropGarage();
  if (!careerScreen_) {
    careerScreen_ =
        std::make_shared<CareerScreen>(screen_view_->frame(), *services_.settings, *services_.center);
    screen_view_->addSubview(careerScreen_);
  }
  active_screen_id_ = kScreenCareer;
  if (!event.is_null()) {
    careerScreen_->showWithEvent(event, showUnlock);
  } else {
    careerScreen_->show();
  }
  setStatusBarBackShown(true);
}

// Ignored while a cover is up, which lasts until its fade-out has ended, so a second tap cannot
// start another switch.
void TorvandaController::showEventDetail(const Json& event) {
  if (transitionActive_) return;
  requestSwitch(kTransitionMenu, true, [this, event] { switchToEventDetail(event); });
}

// The screen takes its event in the constructor, so each visit drops the old one and builds
// another.
void TorvandaController::switchToEventDetail(const Json& event) {
  hideActiveScreen(false);
  drop_screen(careerEventScreen_);
  careerEventScreen_ = std::make_shared<CareerEventScreen>(full_screen_frame(), event);
  presentScreen(careerEventScreen_, kScreenCareerEvent);
  careerEventScreen_->show();
  setStatusBarBackShown(true);
}

void TorvandaController::showChampionshipsScreen(int season, const Json& completedEvent,
                                                 const Json& unlockedEvent) {
  requestSwitch(kTransitionMenu, true, [this, season, completedEvent, unlockedEvent] {
    switchToChampionships(season, completedEvent, unlockedEvent);
  });
}

// Remembers the outgoing screen, and drops the race while the id still says kScreenRace. The
// status bar is hidden here, where the other menus keep it.
void TorvandaController::switchToChampionships(int season, const Json& completedEvent,
                                               const Json& unlockedEvent) {
  screen_view_->setHidden(false);
  hideActiveScreen(true);
  if (active_screen_id_ == kScreenRace) dropRace();
  drop_screen(championshipsScreen_);
  championshipsScreen_ = std::make_shared<ChampionshipsQualificationScreen>(
      season, completedEvent, unlockedEvent, *services_.settings, *services_.center);
  presentScreen(championshipsScreen_, kScreenChampionships);
  championshipsScreen_->show();
  hideStatusBar();
}

// For menus rebuilt on each visit. `screen` refers to the controller's own member, so the
// assignment below also updates what dropCachedScreens releases.
template <typename Screen>
void TorvandaController::switchToNewMenu(std::shared_ptr<Screen>& screen, int id) {
  screen_view_->setHidden(false);
  hideActiveScreen(true);
  // The kept screen may not be the active one, so hideActiveScreen alone would not cover it before
  // the drop.
  if (screen) screen->hide();
  drop_screen(screen);
  screen = std::make_shared<Screen>(full_screen_frame());
  presentScreen(screen, id);
  screen->show();
  setStatusBarBackShown(true);
}

// Browsers are kept between visits, unlike the menus above: the second visit shows the same
// object. previous_screen_ is left alone.
template <typename Screen>
void TorvandaController::switchToBrowser(std::shared_ptr<Screen>& browser, int id) {
  hideActiveScreen(false);
  if (!browser) browser = std::make_shared<Screen>(full_screen_frame());
  presentScreen(browser, id);
  browser->show();
}

// Built anew for the given track, with the outgoing screen stored in previous_screen_.
template <typename Screen>
void TorvandaController::switchToDetail(std::shared_ptr<Screen>& detail, int id, const Json& track) {
  hideActiveScreen(true);
  drop_screen(detail);
  detail = std::make_shared<Screen>(track);
  presentScreen(detail, id);
  detail->show();
}

void TorvandaController::showMultiplayer() {
  if (transitionActive_) return;
  requestSwitch(kTransitionMenu, true, [this] { switchToNewMenu(multiplayerScreen_, kScreenMultiplayer); });
}

void TorvandaController::showAchievements() {
  if (transitionActive_) return;
  requestSwitch(kTransitionMenu, true, [this] { switchToNewMenu(achievementsScreen_, kScreenAchievements); });
}

void TorvandaController::showTrackBrowser() {
  requestSwitch(kTransitionMenu, true, [this] { switchToBrowser(trackBrowserScreen_, kScreenTrackBrowser); });
}

void TorvandaController::showEditorBrowser() {
  requestSwitch(kTransitionMenu, true,
                [this] { switchToBrowser(editorBrowserScreen_, kScreenEditorBrowser); });
}

void TorvandaController::showTrackDetail(const Json& track) {
  requestSwitch(kTransitionMenu, true,
                [this, track] { switchToDetail(trackDetailScreen_, kScreenTrackDetail, track); });
}

void TorvandaController::showEditorDetail(const Json& track) {
  requestSwitch(kTransitionMenu, true,
                [this, track] { switchToDetail(editorDetailScreen_, kScreenEditorDetail, track); });
}

// The race, editor and garage switches. These three screens are GL controllers that own engine state
// (the race and the editor engines are single module-level records), so a new one is only made once
// the one it replaces has been destroyed: the request hides the old one, stores its options and
// repeats itself after the old one's destruction notification.
#include <optional>
#include <string>

#include "app/career/achievements_screen.h"
#include "app/career/career_event_screen.h"
#include "app/career/career_screen.h"
#include "app/career/championships_qualification_screen.h"
#include "app/editor/editor_browser_screen.h"
#include "app/editor/editor_detail_screen.h"
#include "app/editor/editor_view_controller.h"
#include "app/home/home_screen.h"
#include "app/home/splash_screen.h"
#include "app/multiplayer/multiplayer_screen.h"
#include "app/online/track_browser_screen.h"
#include "app/online/track_detail_screen.h"
#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/race/race_view_controller.h"
#include "app/shell/gl_screen_controller.h"
#include "app/shell/screen_container.h"
#include "app/shell/torvanda_controller.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"
#include "ui/ui_run_loop.h"
#include "ui/view.h"

namespace {

// Setting with the key of an event, which switchAfterRace falls back on when no rally is in
// progress.
constexpr const char* kLastVisitedEventSetting = "kGameLastVisitedEventKey";
// This and the next are values of "race_type" in the race options.
constexpr int kRallyStageRace = 8;
constexpr int kSingleRace = 2;
constexpr int kEditorNewTrack = 1;
// Value of "on_close_action" in the options of a test race started from the editor browser.
constexpr int kTestRaceBackToBrowser = 5;
constexpr int kEditorBrowserUnderConstruction = 2;

// What a postponed request waits for, and whether repeatRequest resets active_screen_id_ before it
// runs the request again. The table below is indexed by the enum value, so its rows must keep the
// enum's order.
struct DeferredRequestRule {
  const char* notification;
  bool clearsScreenId;
};

// By TorvandaController::DeferredRequest.
constexpr DeferredRequestRule kDeferredRules[] = {
    {"raceDealloc", true},   {"garageDealloc", true}, {"raceDealloc", true},
    {"editorDealloc", true}, {"raceDealloc", false},  {"garageDealloc", false},
};

bool flag(const Json& options, const char* key) { return json_int32(json_member(options, key)) != 0; }

// A rally stage, or a single race of a career stage.
bool is_career_race(const Json& options) {
  // A race_type of 8 is enough by itself. A race_type of 2 counts only with a career_stage that is
  // an object, so a single race with a null stage is no career race.
  const int type = json_int32(json_member(options, "race_type"));
  const Json* stage = json_member(options, "career_stage");
  return type == kRallyStageRace || (type == kSingleRace && stage && stage->is_object());
}

// A copy of the options without the key.
Json without(const Json& options, const char* key) {
  // Options that are no object become an empty one, so there is always an object to erase from.
  Json copy = options.is_object() ? options : Json::object();
  copy.erase(key);
  return copy;
}

}  // namespace

// Letting go of the controller can run its destructor, which posts the notification
// awaitDestruction listens for. An observer therefore has to be in place before this is called.
// Without an editor it does nothing.
void TorvandaController::dropEditor() {
  if (!editor_) return;
  if (editor_->isViewLoaded()) editor_->view()->removeFromSuperview();
  editor_.reset();
}

// Screens are made and released over time, so the table is built from the current pointers on each
// call.
int TorvandaController::idForScreen(const std::shared_ptr<TDScreen>& screen) const {
  const std::pair<std::shared_ptr<TDScreen>, int> screens[] = {
      {std::static_pointer_cast<TDScreen>(home_), kScreenHome},
      {std::static_pointer_cast<TDScreen>(careerScreen_), kScreenCareer},
      {std::static_pointer_cast<TDScreen>(careerEventScreen_), kScreenCareerEvent},
      {std::static_pointer_cast<TDScreen>(trackBrowserScreen_), kScreenTrackBrowser},
      {std::static_pointer_cast<TDScreen>(multiplayerScreen_), kScreenMultiplayer},
      {std::static_pointer_cast<TDScreen>(editorBrowserScreen_), kScreenEditorBrowser},
      {std::static_pointer_cast<TDScreen>(championshipsScreen_), kScreenChampionships},
      {std::static_pointer_cast<TDScreen>(achievementsScreen_), kScreenAchievements},
      {std::static_pointer_cast<TDScreen>(trackDetailScreen_), kScreenTrackDetail},
      {std::static_pointer_cast<TDScreen>(editorDetailScreen_), kScreenEditorDetail},
  };
  for (const auto& [known, id] : screens) {
    // Screens not made yet are null here. Without the first test a null argument would match one
    // of them instead of giving kScreenNone.
    if (known && known == screen) return id;
  }
  return kScreenNone;
}

// The screen must not be null. The active screen and its ID are set together and before show, so
// code that runs from show already sees the new state.
void TorvandaController::returnToScreen(const std::shared_ptr<TDScreen>& screen) {
  active_screen_ = screen;
  active_screen_id_ = idForScreen(screen);
  screen->show();
}

// Call this before dropping the old controller: the notification comes from its destructor, and an
// observer added afterwards would miss it. Each kind of request has one slot in deferred_, where 0
// means that nothing is waiting.
void TorvandaController::awaitDestruction(DeferredRequest request) {
  // The GL controllers post on the program's centre.
  NotificationCenter& center = NotificationCenter::defaultCenter();
  // A later request of the same kind only replaces the stored options: the repeat runs once.
  if (deferred_[request]) center.removeObserver(deferred_[request]);
  // Given to both the observer and the run loop, as their callbacks use a bare this.
  std::weak_ptr<ViewController> weak = weak_from_this();
  deferred_[request] = center.addObserver(
      weak, kDeferredRules[request].notification, nullptr, [this, request, weak](const Notification&) {
        NotificationCenter::defaultCenter().removeObserver(deferred_[request]);
        deferred_[request] = 0;
        // Posted from the old controller's destructor: the
        // request repeats once that has returned.
        ui_run_loop().after(0, weak, [this, request] { repeatRequest(request); });
      });
}

// Runs the stored request again from the start, through requestSwitch, now that the old controller
// has gone. Race and garage requests share raceOptions_, while the editor has testEditorOptions_.
void TorvandaController::repeatRequest(DeferredRequest request) {
  // When the garage replaces a race, the ID is still kScreenRace at this point. Left so,
  // switchToGarage would take its race branch again and wait for a race that no longer exists.
  // Editor requests keep the ID, which switchToEditor has already set to kScreenEditor.
  if (kDeferredRules[request].clearsScreenId) active_screen_id_ = kScreenNone;
  // A copy, because the switch started below may replace the stored options.
  const Json options = request == kEditorAfterRace || request == kEditorAfterGarage
                           ? (testEditorOptions_ ? *testEditorOptions_ : Json())
                           : (raceOptions_ ? *raceOptions_ : Json());
  switch (request) {
    case kRaceAfterRace:
    case kRaceAfterGarage:
      showRaceWithOptions(options);
      break;
    case kGarageAfterRace:
    case kGarageAfterEditor:
      showGarageWithOptions(options);
      break;
    case kEditorAfterRace:
    case kEditorAfterGarage:
      showEditorWithOptions(options);
      break;
    case kDeferredRequestCount:
      break;
  }
}

// A plain request for the garage is dropped while a switch is running. showGarageWithOptions
// leaves that decision to requestSwitch.
void TorvandaController::showGarage() {
  if (transitionActive_) return;
  showGarageWithOptions(nullptr);
}

void TorvandaController::showGarageWithOptions(const Json& options) {
  // The options are copied into the switch, so it does not rely on the caller's object still
  // existing when it runs.
  requestSwitch(kTransitionMenu, true, [this, options] { switchToGarage(options); });
}

// Makes the garage at once only if neither the editor nor the race is active. Otherwise it stores
// the options, drops the old controller and returns; repeatRequest then comes back here with the
// ID cleared.
void TorvandaController::switchToGarage(const Json& options) {
  hideActiveScreen(true);
  if (active_screen_id_ == kScreenEditor) {
    // The options are stored before the old controller goes: its destruction may repeat the request.
    raceOptions_ = std::make_unique<Json>(options);
    awaitDestruction(kGarageAfterEditor);
    dropEditor();
    return;
  }
  if (active_screen_id_ == kScreenRace) {
    raceOptions_ = std::make_unique<Json>(options);
    awaitDestruction(kGarageAfterRace);
    dropRace();
    return;
  }
  if (garage_) {
    // The garage clears the cover only when it comes on screen, which it already did.
    hideTransition();
    return;
  }
  // From here on the garage counts as the active screen, which back and switchToRace go by.
  active_screen_id_ = kScreenGarage;
  garage_ = makers_.garage(options);
  std::shared_ptr<View> view = garage_->screenView();
  view->setFrame(full_screen_frame());
  screen_view_->addSubview(view);
  setStatusBarBackShown(true);
}

void TorvandaController::showRaceWithOptions(const Json& options) {
  requestSwitch(kTransitionRace, true, [this, options] { switchToRace(options); });
}

// With a race or garage active, this only stores the options and drops the old controller; the
// race itself is made on the second pass, in the last branch.
void TorvandaController::switchToRace(const Json& options) {
  if (active_screen_id_ == kScreenRace) {
    raceOptions_ = std::make_unique<Json>(options);
    awaitDestruction(kRaceAfterRace);
    dropRace();
  } else if (active_screen_id_ == kScreenGarage) {
    raceOptions_ = std::make_unique<Json>(options);
    awaitDestruction(kRaceAfterGarage);
    dropGarage();
  } else {
    std::shared_ptr<TDScreen> active = active_screen_.lock();
    // Of the screens, only multiplayer is hidden here.
    if (active && active == multiplayerScreen_) hideActiveScreen(true);
    // Both career screens are released for the race. If one of them was the previous screen and
    // nothing else holds it, switchAfterRace finds previous_screen_ expired and rebuilds the
    // career from an event key.
    drop_screen(careerEventScreen_);
    drop_screen(careerScreen_);
    active_screen_id_ = kScreenRace;
    race_ = makers_.race(options);
    // Remembered for gameSaveLoaded, which leaves a running race for home only if it is a career
    // race.
    careerRaceShown_ = is_career_race(options);
    if (json_int32(json_member(options, "race_type")) == kRallyStageRace) {
      const Json* stage = json_member(options, "career_stage");
      const std::optional<std::string> eventKey =
          stage ? json_text(json_member(*stage, "event_key")) : std::nullopt;
      TDPlayer& player = TDPlayer::currentPlayer();
      // Starts the rally only if it is not the one in progress. With "a" in progress, a stage of
      // "a" carries on, while a stage of "b", or of "a" with no rally in progress, starts the
      // event.
      if (eventKey && player.getRallyEventInProgress() != eventKey) player.startRallyEvent(*eventKey);
    }
    std::shared_ptr<View> view = race_->screenView();
    view->setFrame(full_screen_frame());
    screen_view_->addSubview(view);
  }
  setStatusBarBackShown(true);
}

void TorvandaController::showEditorWithOptions(const Json& options) {
  LOG("EDITOR OPTIONS: %s", options.dump().c_str());
  hideStatusBar();
  requestSwitch(kTransitionEditor, true, [this, options] { switchToEditor(options); });
}

// The two test race flags mean that a race or garage must go first, so those branches only store
// the options and wait. Without a flag the editor is made right away.
void TorvandaController::switchToEditor(const Json& options) {
  if (flag(options, "test_race")) {
    // A test race ends: the editor reopens once the race has gone.
    dropGarage();
    active_screen_id_ = kScreenEditor;
    // The flag is taken out so that the repeat gets past this branch: {"test_race": 1, "id": 7} is
    // stored as {"id": 7}. With the flag kept, the repeat would wait for another race to end.
    testEditorOptions_ = std::make_unique<Json>(without(options, "test_race"));
    awaitDestruction(kEditorAfterRace);
    dropRace();
    return;
  }
  if (flag(options, "test_race_cancelled")) {
    // The player left the garage of a test race.
    dropRace();
    // Set by hand because the rule for this request leaves the ID alone when it is repeated.
    active_screen_id_ = kScreenEditor;
    testEditorOptions_ = std::make_unique<Json>(without(options, "test_race_cancelled"));
    awaitDestruction(kEditorAfterGarage);
    dropGarage();
    return;
  }
  // Notes which editor screen to return to. On a repeat after a test race the ID is already
  // kScreenEditor, so neither branch applies and previous_screen_ is left as it was.
  if (active_screen_id_ == kScreenEditorBrowser && editorBrowserScreen_) {
    editorBrowserScreen_->hide();
    previous_screen_ = editorBrowserScreen_;
  } else if (active_screen_id_ == kScreenEditorDetail && editorDetailScreen_) {
    editorDetailScreen_->hide();
    previous_screen_ = editorDetailScreen_;
  }
  // All three go before the new editor is made, so that it does not meet the engine state of an
  // old one.
  dropEditor();
  dropRace();
  dropGarage();
  editor_ = makers_.editor(options);
  active_screen_id_ = kScreenEditor;
  std::shared_ptr<View> view = editor_->view();
  view->setFrame(full_screen_frame());
  screen_view_->addSubview(view);
  // The editor shows the container again when its first update ends the switch.
  screen_view_->setHidden(true);
}

void TorvandaController::editorBrowserStartEditorWithAreaWidth(int width, int height,
                                                               const std::string& theme) {
  showEditorWithOptions(
      {{"start_type", kEditorNewTrack}, {"width", width}, {"height", height}, {"theme", theme}});
}

void TorvandaController::editorBrowserStartEditorWithId(int id) {
  showEditorWithOptions({{"start_type", kEditorStartDatabase}, {"id", id}});
}

// A test race starts in the garage: the race options travel nested under "race_options".
void TorvandaController::editorBrowserStartRaceWithId(int id) {
  showGarageWithOptions(
      {{"race_options",
        {{"race_type", kRaceEditorTest}, {"on_close_action", kTestRaceBackToBrowser}, {"id", id}}}});
}

void TorvandaController::closeRace() {
  requestSwitch(kTransitionMenu, true, [this] { switchAfterRace(); });
}

// Returns to the previous screen if it still exists. Otherwise it looks for an event key, first
// the rally in progress, then the last visited event, and opens the career there, or home if there
// is neither.
void TorvandaController::switchAfterRace() {
  screen_view_->setHidden(false);
  dropRace();
  if (std::shared_ptr<TDScreen> previous = previous_screen_.lock()) {
    returnToScreen(previous);
    return;
  }
  // The race start released the career screens: back to the career at the rally or the event.
  std::optional<std::string> key = TDPlayer::currentPlayer().getRallyEventInProgress();
  if (!key && services_.settings->hasKey(kLastVisitedEventSetting)) {
    key = services_.settings->stringForKey(kLastVisitedEventSetting);
  }
  if (!key) {
    showHome();
    return;
  }
  // A key that the career's events don't hold gives null options, and the career is still shown.
  const Json* event = json_member(TDCareer::career().events(), *key);
  showCareerWithUnlockedEvent(event && event->is_object() ? *event : Json(), false);
}

void TorvandaController::closeGarage() {
  requestSwitch(kTransitionMenu, true, [this] { switchAfterGarage(); });
}

// Unlike after a race, there is no search for a career event: if the previous screen has gone,
// home is shown.
void TorvandaController::switchAfterGarage() {
  screen_view_->setHidden(false);
  dropGarage();
  std::shared_ptr<TDScreen> previous = previous_screen_.lock();
  if (!previous) {
    showHome();
    return;
  }
  returnToScreen(previous);
}

void TorvandaController::closeEditor() {
  requestSwitch(kTransitionMenu, true, [this] { switchAfterEditor(); });
}

// Drops whatever a test race may have left along with the editor, then shows the container that
// switchToEditor hid.
void TorvandaController::switchAfterEditor() {
  dropRace();
  dropEditor();
  dropGarage();
  screen_view_->setHidden(false);
  // The existing browser is reused only if the editor was opened from it. Its list type is set
  // before it shows. In other cases, such as an editor opened from the detail screen,
  // showEditorBrowser does the switch.
  if (editorBrowserScreen_ && previous_screen_.lock() == editorBrowserScreen_) {
    active_screen_ = editorBrowserScreen_;
    active_screen_id_ = kScreenEditorBrowser;
    editorBrowserScreen_->setListType(kEditorBrowserUnderConstruction);
    editorBrowserScreen_->show();
    return;
  }
  showEditorBrowser();
}

// False when there is no race controller at all.
bool TorvandaController::isRaceInProgress() const { return race_ && race_->isRaceInProgress(); }

// Can be called again without effect, since the first call lets go of the splash.
void TorvandaController::skipSplash() {
  if (!splash_) return;
  splash_->removeFromSuperview();
  splash_.reset();
}

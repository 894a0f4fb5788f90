/*
 * Starts the game straight in the race or the editor and tells the caller when that screen appears
 * and when the editor is left. parse must run first, as it decides which of the two is wanted and
 * loads the race's track; start then registers its observers and only afterwards asks the root
 * controller for the screen. From there the notifications drive everything, with shown_ separating
 * the wait for the screen from the watch for its end.
 */
#include "app/shell/developer_start.h"

#include <cstring>

#include "app/editor/editor_window.h"
#include "app/shell/developer_race.h"
#include "app/shell/torvanda_controller.h"
#include "platform/base/log.h"
#include "platform/foundation/notification_center.h"

namespace {

constexpr const char* kTransitionWillHideNotification = "kGameTransitionWillHideNotification";

// Whether the arguments ask for the race; path is the named track or null.
bool developer_race_arguments(int argc, char** argv, const char** path) {
  // The first --race decides. In `--race --headless` the next argument starts with a dash, so the
  // path is null and the default track is raced.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--race") != 0) continue;
    *path = i + 1 < argc && argv[i + 1][0] != '-' ? argv[i + 1] : nullptr;
    return true;
  }
  return false;
}

bool is_editor_flow_screen(int screen) {
  return screen == TorvandaController::kScreenEditor || screen == TorvandaController::kScreenGarage ||
         screen == TorvandaController::kScreenRace;
}

}  // namespace

DeveloperStart::DeveloperStart() : observer_(std::make_shared<int>(0)) {}

DeveloperStart::~DeveloperStart() = default;

bool DeveloperStart::parse(int argc, char** argv) {
  const char* path = nullptr;
  race_ = developer_race_arguments(argc, argv, &path);
  if (race_) {
    bool failed = false;
    raceTrack_ = developer_race_track(path, &failed);
    if (failed) return false;
  }
  // The race wins when both are asked for: the editor's arguments are then not read at all.
  editor_ = !race_ && editor_window_arguments(argc, argv, &editorTheme_);
  return true;
}

void DeveloperStart::start(TorvandaController& root, std::function<void()> shown,
                           std::function<void(bool shown)> left) {
  if (!wanted()) return;
  NotificationCenter& center = NotificationCenter::defaultCenter();
  const int screen = race_ ? TorvandaController::kScreenRace : TorvandaController::kScreenEditor;
  // Two observers can report the end of the editor, so they share one callback.
  auto leave = std::make_shared<std::function<void(bool)>>(std::move(left));
  // Registered before the screen is requested, so that its first appearance cannot be missed. The
  // callback keeps `this` and a reference to root, and both must still exist whenever the
  // notification arrives.
  center.addObserver(observer_, kTransitionWillHideNotification, nullptr,
                     [this, &root, screen, shown = std::move(shown), leave](const Notification&) {
                       const int active = root.getActiveScreen();
                       // Until the wanted screen is the active one, other screens are ignored. The
                       // return after shown() keeps that same notification from also being judged
                       // as a departure.
                       if (!shown_) {
                         if (active != screen) return;
                         shown_ = true;
                         shown();
                         return;
                       }
                       // The editor's test race goes through the garage and back; any other screen
                       // is a menu, and the developer's editor has none to go to.
                       if (editor_ && !is_editor_flow_screen(active)) {
                         LOG("closing the editor");
                         (*leave)(true);
                       }
                     });
  root.skipSplash();
  if (race_) {
    root.showRaceWithOptions(developer_race_options(raceTrack_));
    return;
  }
  // Covers an editor that goes away before it was ever shown, which the observer above would not
  // report. Once it has been shown, only a change to a menu counts as leaving.
  center.addObserver(observer_, "editorDealloc", nullptr, [this, leave](const Notification&) {
    if (shown_) return;
    LOG("closing the editor");
    (*leave)(false);
  });
  root.showEditorWithOptions(editor_window_options(editorTheme_));
}

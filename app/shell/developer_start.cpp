#include "app/shell/developer_start.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/editor/editor_window.h"
#include "app/race/race_view_controller.h"
#include "app/shell/torvanda_controller.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/notification_center.h"

namespace {

constexpr const char* kTransitionWillHideNotification = "kGameTransitionWillHideNotification";
constexpr size_t kMaxTrackBytes = 64u << 20;

// The track of `--race [track]`: the named track document, else null for the bundle's default
// track; a file that cannot be read or is no track document fails (with a message on stderr).
std::shared_ptr<const Json> developer_race_track(const char* path, bool* failed) {
  *failed = false;
  if (!path) return nullptr;
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (text.empty() || text.size() > kMaxTrackBytes) {
    std::fprintf(stderr, "race: cannot read the track %s\n", path);
    *failed = true;
    return nullptr;
  }
  std::optional<Json> parsed = utils_json_from_string(text);
  if (!parsed || !parsed->is_object()) {
    std::fprintf(stderr, "race: %s is not a track document\n", path);
    *failed = true;
    return nullptr;
  }
  return std::make_shared<const Json>(std::move(*parsed));
}

// A single race of the document, else of the bundle's default track. A document wrapped with its
// author's record is raced as a downloaded track, against the author's run.
Json developer_race_options(const std::shared_ptr<const Json>& document) {
  Json options = {{"race_type", kRaceSingle}, {"track_type", kTrackBundle}, {"race_direction", 1}};
  if (document) {
    options["track_data"] = document->contains("track_data") ? (*document)["track_data"] : *document;
    if (document->contains("track_data") && document->contains("author_record")) {
      options["track_type"] = kTrackDownloaded;
      options["author_record"] = (*document)["author_record"];
    }
  } else {
    options["data_file"] = "default_track.json";
  }
  return options;
}

// Whether the arguments ask for the race; path is the named track or null.
bool developer_race_arguments(int argc, char** argv, const char** path) {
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
  editor_ = !race_ && editor_window_arguments(argc, argv, &editorTheme_);
  return true;
}

void DeveloperStart::start(TorvandaController& root, std::function<void()> shown,
                           std::function<void(bool shown)> left) {
  if (!wanted()) return;
  NotificationCenter& center = NotificationCenter::defaultCenter();
  const int screen = race_ ? TorvandaController::kScreenRace : TorvandaController::kScreenEditor;
  auto leave = std::make_shared<std::function<void(bool)>>(std::move(left));
  center.addObserver(observer_, kTransitionWillHideNotification, nullptr,
                     [this, &root, screen, shown = std::move(shown), leave](const Notification&) {
                       const int active = root.getActiveScreen();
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
  center.addObserver(observer_, "editorDealloc", nullptr, [this, leave](const Notification&) {
    if (shown_) return;
    LOG("closing the editor");
    (*leave)(false);
  });
  root.showEditorWithOptions(editor_window_options(editorTheme_));
}

#include "tests/e2e/game_walk.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>

#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "platform/base/paths.h"
#include "tests/e2e/headless_game.h"
#include "tests/e2e/race_picture.h"

namespace {

constexpr const char* kPictureFolder = "game_walk";

// Lines a clean walk never logs: the reports of --walk-report but the alerts (their captions and
// messages decide), the program's own complaints, and the error alerts' texts.
const char* const kErrorTexts[] = {
    "missing picture",           "missing text",  "cannot be read", "cannot write",
    "the track cannot be raced", "is not a JSON", "request failed",
};

// Alert captions and messages that tell of an error.
const std::regex kErrorAlert(
    R"(alert shown: "(error|ERROR)|alert shown: .*(error|failed|unreachable|cannot|try again))",
    std::regex::icase);

}  // namespace

GameWalk::GameWalk(std::string route, double step) : route_(std::move(route)), step_(step) {}

void GameWalk::tap(double at, int x, int y) { event({{"at", at}, {"type", "tap"}, {"x", x}, {"y", y}}); }

void GameWalk::key(double at, const std::string& key) { event({{"at", at}, {"type", "key"}, {"key", key}}); }

void GameWalk::text(double at, const std::string& text) {
  event({{"at", at}, {"type", "text"}, {"text", text}});
}

void GameWalk::padPress(double at, const std::string& button) {
  event({{"at", at}, {"type", "pad_press"}, {"button", button}});
}

void GameWalk::awaitReplies(double at) { event({{"at", at}, {"type", "await_replies"}}); }

void GameWalk::event(const Json& event) { events_.push_back(event); }

void GameWalk::picture(double at, const std::string& screen) {
  const std::string file = std::string(kPictureFolder) + "/" + route_ + "_" + screen + ".png";
  pictures_.push_back(file);
  event({{"at", at}, {"type", "picture"}, {"file", file}});
}

ProgramOutput GameWalk::run(double seconds, const std::string& arguments, const std::string& home,
                            const std::string& kill_at) const {
  path_make_dirs(kPictureFolder);
  for (const std::string& file : pictures_) std::remove(file.c_str());
  const std::string script = home + "/walk_" + route_ + ".json";
  std::ofstream(script) << Json(events_).dump();
  const int frames = static_cast<int>(std::lround(seconds / step_));
  return run_headless_game("--walk-report --frame-step " + std::to_string(step_) + " --frames " +
                               std::to_string(frames) + " --input-script '" + script + "' " + arguments,
                           home, kill_at);
}

void walk_first_car_and_race(GameWalk& walk, double at) {
  walk.picture(at, "garage_welcome");
  walk.tap(at + 0.5, walk_places::kContinueX, walk_places::kContinueY);
  walk.tap(at + 2, walk_places::kBuyCarX, walk_places::kBuyCarY);
  walk.tap(at + 3.5, walk_places::kConfirmX, walk_places::kConfirmY);
  walk.tap(at + 5.5, walk_places::kRaceX, walk_places::kRaceY);
}

void walk_published_track_race(GameWalk& walk, bool newPlayer) {
  walk.picture(3.5, "home");
  walk.tap(4, walk_places::kTracksX, walk_places::kHomeRowY);
  walk.awaitReplies(5);
  walk.picture(7, "browser");
  walk.tap(8, walk_places::kTrackCardX, walk_places::kTrackCardY);
  walk.awaitReplies(9);
  walk.picture(11, "detail");
  walk.tap(12, walk_places::kStartNowX, walk_places::kStartNowY);
  if (newPlayer) {
    walk_first_car_and_race(walk, 16);
  } else {
    walk.picture(16, "garage");
    walk.tap(21.5, walk_places::kRaceX, walk_places::kRaceY);
  }
  walk.picture(23.5, "prerace");
  walk.event({{"at", 24}, {"type", "pad_attach"}});
  walk.padPress(26, "a");
  walk.padPress(26.5, "a");
  walk.event({{"at", 27}, {"type", "pad_driver"}});
  walk.picture(35, "race");
  walk.picture(68, "results");
  walk.tap(70, walk_places::kResultsQuitX, walk_places::kResultsQuitY);
  walk.awaitReplies(71);
  walk.picture(73, "detail_after_race");
}

std::vector<std::string> game_walk_faults(const std::string& log) {
  std::vector<std::string> faults;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    start = end + 1;
    bool fault = std::regex_search(line, kErrorAlert);
    for (const char* text : kErrorTexts) fault = fault || line.find(text) != std::string::npos;
    if (fault) faults.push_back(line);
  }
  return faults;
}

std::string game_walk_picture_fault(const std::string& file) {
  // Reading a file that is not there stops the program.
  if (!path_exists(file)) return "no picture at " + file;
  std::optional<Image> picture = image_decode(utils_read_file(file), file.c_str());
  if (!picture) return "no picture at " + file;
  // A screen shows its pictures and text; a cover, a blank or a half-drawn frame a few colours.
  const int colours = race_picture_colours(*picture);
  if (colours < 40) return file + " shows " + std::to_string(colours) + " colours: a plain screen";
  return "";
}

std::string game_walk_tail(const std::string& log, size_t count) {
  return log.substr(log.size() > count ? log.size() - count : 0);
}

std::string GameWalk::writeScript(const std::string& home) const {
  path_make_dirs(kPictureFolder);
  for (const std::string& file : pictures_) std::remove(file.c_str());
  const std::string script = home + "/walk_" + route_ + ".json";
  std::ofstream(script) << Json(events_).dump();
  return script;
}

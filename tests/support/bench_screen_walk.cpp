#include "tests/support/bench_screen_walk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <utility>

#include "app/shell/torvanda_controller.h"

namespace {

// In the 1280 x 720 window of the default phone (667 x 375 points): home's menu row along the bottom
// (CAREER, TRACKS, EDITOR, then the multiplayer, garage and achievements icons), its career-start
// panel, the status bar's back and settings buttons; the options dialog's back; the own-track
// browser's CREATE; in the garage the welcome alert's "Continue", BUY CAR, the confirmation's
// "PURCHASE" and RACE; the pre-race view's START.
struct Spot {
  int x, y;
};
constexpr Spot kCareer{131, 650}, kTracks{364, 650}, kEditor{598, 650}, kMultiplayer{782, 650},
    kGarage{919, 650}, kAchievements{1055, 650};
constexpr Spot kCareerStart{325, 495};
constexpr Spot kBack{40, 30}, kSettings{1235, 34}, kOptionsBack{50, 49};
constexpr Spot kContinue{638, 645}, kBuyCar{1065, 645}, kPurchase{850, 655}, kRace{1145, 641};
constexpr Spot kCreate{1008, 621};
constexpr Spot kStart{1102, 178};

// Seconds a menu screen is looked at, from the tap that opens it to the back that leaves it, and the
// pause at home after it.
constexpr double kLook = 5;
constexpr double kAtHome = 2;

Json tap(double at, Spot spot) { return {{"at", at}, {"type", "tap"}, {"x", spot.x}, {"y", spot.y}}; }

Json drag(double at, Spot from, Spot to) {
  return {{"at", at},     {"type", "drag"}, {"x", from.x},     {"y", from.y},
          {"to_x", to.x}, {"to_y", to.y},   {"duration", 1.0}, {"steps", 20}};
}

void add_step(BenchWalk& walk, std::string name, int screen, double from, double to, std::string marker = "",
              double seconds_from_marker = 0) {
  walk.steps.push_back({std::move(name), screen, from, to, std::move(marker), seconds_from_marker});
}

BenchWalk make_walk() {
  BenchWalk walk;
  Json script = Json::array({{{"at", 0}, {"type", "pad_attach"}}});
  // The splash's logo springs in, holds and goes; home comes about 2.8 s in, after the cover.
  add_step(walk, "splash", TorvandaController::kScreenNone, 0, 2.5);
  add_step(walk, "home", TorvandaController::kScreenHome, 2.5, 8);
  double at = 8;
  const struct {
    const char* name;
    int screen;
    Spot opener;
  } menus[] = {
      {"career", TorvandaController::kScreenCareer, kCareer},
      {"online tracks", TorvandaController::kScreenTrackBrowser, kTracks},
      {"hot seat", TorvandaController::kScreenMultiplayer, kMultiplayer},
      {"achievements", TorvandaController::kScreenAchievements, kAchievements},
  };
  for (const auto& menu : menus) {
    script.push_back(tap(at, menu.opener));
    // A swipe across the middle: lists scroll, cards lean toward the pointer.
    script.push_back(drag(at + 2, {900, 380}, {300, 380}));
    script.push_back(tap(at + kLook, kBack));
    add_step(walk, menu.name, menu.screen, at, at + kLook);
    at += kLook + kAtHome;
  }
  // The own tracks, then a new track in the editor, left with the back press (saved among them).
  script.push_back(tap(at, kEditor));
  script.push_back(tap(at + kLook, kCreate));
  add_step(walk, "own tracks", TorvandaController::kScreenEditorBrowser, at, at + kLook);
  at += kLook;
  script.push_back(drag(at + 3, {700, 300}, {500, 500}));
  script.push_back({{"at", at + 6}, {"type", "key"}, {"key", "Escape"}});
  add_step(walk, "editor", TorvandaController::kScreenEditor, at, at + 6);
  at += 6;
  script.push_back(tap(at + 3, kBack));
  at += 3 + kAtHome;

  script.push_back(tap(at, kSettings));
  script.push_back(tap(at + kLook, kOptionsBack));
  add_step(walk, "options", TorvandaController::kScreenNone, at, at + kLook);
  at += kLook + kAtHome;

  // The garage from home: the welcome funds taken, the car turned by a drag.
  script.push_back(tap(at, kGarage));
  script.push_back(tap(at + 3.5, kContinue));
  script.push_back(drag(at + 4.5, {400, 380}, {900, 380}));
  script.push_back(tap(at + 7, kBack));
  add_step(walk, "garage", TorvandaController::kScreenGarage, at, at + 7);
  at += 7 + kAtHome;

  // The career's start: the garage again, the event's first car bought and raced.
  script.push_back(tap(at, kCareerStart));
  script.push_back(tap(at + 3, kBuyCar));
  script.push_back(tap(at + 4.5, kPurchase));
  script.push_back(tap(at + 6.5, kRace));
  at += 6.5;
  script.push_back(tap(at + 4, kStart));
  add_step(walk, "pre-race view", TorvandaController::kScreenRace, at, at + 4);
  at += 4;
  // The race loads for about 4 s and counts down before the reference driver takes the 1.2 km stage
  // in about 62 s; its results follow, looked at for 6 s whenever they come.
  script.push_back({{"at", at + 0.1}, {"type", "pad_driver"}});
  add_step(walk, "race", TorvandaController::kScreenNone, at, at + 50, "first race frame drawn");
  add_step(walk, "results", TorvandaController::kScreenNone, at + 50, at + 85, "show rally post race", 6);
  walk.seconds = at + 85;
  walk.script = script.dump();
  return walk;
}

// The number after `label` in the line into `number`; false without one.
bool number_after(const std::string& line, const char* label, double* number) {
  const size_t found = line.find(label);
  if (found == std::string::npos) return false;
  const char* start = line.c_str() + found + std::char_traits<char>::length(label);
  char* end = nullptr;
  *number = std::strtod(start, &end);
  return end != start;
}

// The message of a logged line, after the "<file:line> " it may begin with.
std::string message_of(const std::string& line) {
  const size_t end = line.starts_with('<') ? line.find("> ") : std::string::npos;
  return end == std::string::npos ? line : line.substr(end + 2);
}

}  // namespace

const BenchWalk& bench_screen_walk() {
  static const BenchWalk walk = make_walk();
  return walk;
}

std::vector<BenchLoggedFrame> bench_logged_frames(const std::string& printed) {
  std::vector<BenchLoggedFrame> frames;
  std::istringstream lines(printed);
  std::string line;
  while (std::getline(lines, line)) {
    BenchLoggedFrame frame;
    const std::string message = message_of(line);
    if (!message.starts_with("frame ") || !number_after(message, " drawn ", &frame.at) ||
        !number_after(message, " after launch in ", &frame.ms) ||
        !number_after(message, " ms, ", &frame.cpu_ms) ||
        !number_after(message, " of CPU, ", &frame.pixels)) {
      continue;
    }
    frames.push_back(frame);
  }
  return frames;
}

std::vector<double> bench_screen_shown_times(const std::string& printed, int screen) {
  std::vector<double> times;
  const std::string label = "screen " + std::to_string(screen) + " shown ";
  std::istringstream lines(printed);
  std::string line;
  while (std::getline(lines, line)) {
    double at = 0;
    const std::string message = message_of(line);
    if (message.starts_with(label) && number_after(message, label.c_str(), &at)) times.push_back(at);
  }
  return times;
}

namespace {

// The time of the first frame drawn after the step's marker; none without the marker or such a frame.
std::optional<double> marked_frame(const std::string& printed, const BenchWalkStep& step) {
  const size_t marked = printed.find(step.marker);
  if (marked == std::string::npos) return std::nullopt;
  const std::vector<BenchLoggedFrame> after = bench_logged_frames(printed.substr(marked));
  if (after.empty()) return std::nullopt;
  return after.front().at;
}

}  // namespace

bool bench_walk_step_reached(const std::string& printed, const BenchWalkStep& step, double first_frame) {
  const double from = first_frame + step.from, to = first_frame + step.to;
  if (step.screen != TorvandaController::kScreenNone) {
    const std::vector<double> shown = bench_screen_shown_times(printed, step.screen);
    return std::any_of(shown.begin(), shown.end(), [&](double at) { return at >= from && at < to; });
  }
  if (step.marker.empty()) return true;
  const std::optional<double> marked = marked_frame(printed, step);
  return marked && *marked < to;
}

BenchStretch bench_walk_step_stretch(const std::string& printed, const BenchWalkStep& step,
                                     double first_frame) {
  const BenchStretch whole{first_frame + step.from, first_frame + step.to};
  if (step.marker.empty() || step.seconds_from_marker <= 0) return whole;
  const std::optional<double> marked = marked_frame(printed, step);
  if (!marked) return whole;
  return {*marked, std::min(whole.to, *marked + step.seconds_from_marker)};
}

BenchFrameFigures bench_frame_figures(const std::vector<BenchLoggedFrame>& frames, double from, double to) {
  std::vector<double> millis, cpu, pixels;
  for (const BenchLoggedFrame& frame : frames) {
    if (frame.at < from || frame.at >= to) continue;
    millis.push_back(frame.ms);
    cpu.push_back(frame.cpu_ms);
    pixels.push_back(frame.pixels);
  }
  BenchFrameFigures figures;
  figures.frames = static_cast<int>(millis.size());
  if (millis.empty()) return figures;
  for (std::vector<double>* figure : {&millis, &cpu, &pixels}) std::sort(figure->begin(), figure->end());
  const size_t middle = millis.size() / 2;
  figures.median_ms = millis[middle];
  figures.worst_ms = millis.back();
  figures.median_cpu_ms = cpu[middle];
  figures.worst_cpu_ms = cpu.back();
  figures.median_pixels = pixels[middle];
  return figures;
}

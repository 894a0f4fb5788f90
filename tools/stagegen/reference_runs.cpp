/*
 * Finds a reference run for each career stage by racing it in the headless game and reading what
 * that prints. The stages are collected first with their car, conditions and leg lengths; then one
 * script per stage and driving style is written to a temporary folder. A few threads run the
 * races, and only after all have ended are the results judged, on one thread. The outcome is all
 * or nothing: a single stage without a clean run turns the whole answer into null with an error.
 */
#include "tools/stagegen/reference_runs.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/base/json.h"
#include "tools/stagegen/run_legs.h"
#include "tools/stagegen/stage_targets.h"

namespace {

// Each worker thread waits on one game process, so this is also the number of processes running
// together.
constexpr unsigned kRacesAtOnce = 4;
constexpr uint32_t kMaxFrames = 60000;  // over 16 minutes of race: a stuck driver ends there

// The driver's styles, careful first: the share of the car's yaw the bends may ask for, and the slip
// angle under which the gas joins a turning wheel.
struct DriverStyle {
  double bend_yaw_share, gas_slip;
};
constexpr DriverStyle kStyles[] = {{0.5, 0.1}, {0.7, 0.1}, {0.7, 0.15}};

// Gathers a stage's inputs and, through judge, its results. A fastest of 0 means that no run has
// finished yet. The first five fields are filled by position in stage_races, so their order
// matters.
struct StageRace {
  std::string stage_key, track, car;
  int daytime = 1, weather = 1;
  std::vector<double> legs;
  Json best;          // the fastest clean run so far
  std::string fault;  // what kept the fastest run from being clean, while none is
  int fastest = 0;    // time of the fastest run
};

// The text in single quotes for the shell; none when it holds a quote itself.
bool quoted(const std::string& text, std::string* out) {
  // Inside single quotes the shell takes every character literally except the quote itself, which
  // would end the text early.
  if (text.find('\'') != std::string::npos) return false;
  *out = "'" + text + "'";
  return true;
}

// Everything the headless race printed.
std::string read_all(FILE* printed) {
  std::string text;
  char chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, printed)) > 0;) text.append(chunk, n);
  return text;
}

// Null when a path cannot be quoted, the process cannot be started or its output holds no finished
// run. The exit status is not looked at; the printed text decides.
Json race(const std::string& game, const std::string& track, const std::string& script) {
  std::string command, game_arg, track_arg, script_arg;
  if (!quoted(game, &game_arg) || !quoted(track, &track_arg) || !quoted(script, &script_arg)) return nullptr;
  command = game_arg + " --race-headless " + track_arg + " " + script_arg + " 2>/dev/null";
  FILE* printed = popen(command.c_str(), "r");
  if (!printed) return nullptr;
  // The output is read to its end before pclose waits for the process; waiting first could block
  // both on a full pipe.
  Json run = reference_run_from_output(read_all(printed));
  pclose(printed);
  return run;
}

Json read_json(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // Bad or missing text gives a discarded value instead of an exception, and the caller's
  // is_object test then fails.
  return Json::parse(text.str(), nullptr, false);
}

// The stage's races, one for each stage of the career, or empty (with `error`) when an event's class
// has no car on sale.
std::vector<StageRace> stage_races(const Json& career, const Json& fleet, const std::string& bundle,
                                   std::string& error) {
  std::vector<StageRace> races;
  for (const auto& [event_key, event] : career.at("events").items()) {
    if (!event.contains("stages")) continue;
    const std::string car_class = event.at("car_class_allowed");
    const std::string car = starter_car_of_class(fleet, car_class);
    if (car.empty()) {
      error = "no car of class " + car_class + " is on sale for " + event_key;
      return {};
    }
    for (const auto& [stage_key, stage] : event["stages"].items()) {
      StageRace entry{stage_key, bundle + "/" + stage.at("file").get<std::string>(), car,
                      stage_daytime_code(stage), stage_weather_code(stage)};
      const Json document = read_json(entry.track);
      // Empty legs make reference_run_fault reject every run, so an unreadable track shows up as a
      // stage without a clean run.
      entry.legs = document.is_object() ? stage_leg_metres(document) : std::vector<double>();
      races.push_back(std::move(entry));
    }
  }
  return races;
}

// Keeps the run when it is the stage's fastest clean one.
void judge(StageRace& stage, Json run) {
  if (run.is_null()) {
    if (stage.best.is_null() && stage.fastest == 0) stage.fault = "not finished";
    return;
  }
  const int time = run.at("time").get<int>();
  const std::string fault = reference_run_fault(run, stage.legs);
  if (!fault.empty()) {
    // The fault kept is that of the fastest finished run, and only while no run is clean. After
    // faulty runs of 9000 and 8800 it describes the 8800 one; a clean 9500 then still becomes
    // best.
    if (stage.best.is_null() && (stage.fastest == 0 || time < stage.fastest)) stage.fault = fault;
  } else if (stage.best.is_null() || time < stage.best.at("time").get<int>()) {
    stage.best = std::move(run);
  }
  // Updated last, because the test above compares with the fastest of the earlier runs.
  if (stage.fastest == 0 || time < stage.fastest) stage.fastest = time;
}

}  // namespace

Json reference_run_from_output(const std::string& printed) {
  std::istringstream lines(printed);
  Json checkpoints = Json::array(), replay;
  int time = 0;
  float top_speed = 0, condition = 0;
  bool finished = false;
  for (std::string line; std::getline(lines, line);) {
    int split = 0;
    if (std::sscanf(line.c_str(), "call showSplit(%d,", &split) == 1) {
      checkpoints.push_back(split);
    } else if (std::sscanf(line.c_str(), "call raceFinished(%d,", &time) == 1) {
      // The top speed follows a bracketed list of varying length, so the scan resumes at the first
      // closing bracket. The line counts as a finish only if that number is read too.
      const size_t after = line.find(']');
      finished = after != std::string::npos && std::sscanf(line.c_str() + after, "],%f,", &top_speed) == 1;
    } else if (line.rfind("record ", 0) == 0) {
      replay = Json::parse(line.substr(7), nullptr, false);
    } else {
      // Lines that do not match leave condition alone. It starts at 0, so output without a
      // condition line is rejected below like a wreck.
      std::sscanf(line.c_str(), "condition %f", &condition);
    }
  }
  if (!finished || condition <= 0) return nullptr;
  Json run = {{"time", time},
              {"top_speed", std::round(top_speed * 10.0) / 10.0},
              {"condition", std::round(condition * 100.0) / 100.0}};
  // The driven line, for the stage's opponents to race as ghosts.
  if (replay.is_array() && !replay.empty()) {
    // Splits are stored only together with a replay; without one, reference_run_fault counts no
    // checkpoints as passed.
    run["checkpoints"] = std::move(checkpoints);
    run["replay"] = std::move(replay);
  }
  return run;
}

int stage_daytime_code(const Json& stage) {
  const std::string daytime = stage.value("daytime", "");
  return daytime == "dusk" ? 2 : daytime == "night" ? 3 : 1;
}

int stage_weather_code(const Json& stage) {
  const std::string weather = stage.value("weather", "");
  return weather == "rain" ? 2 : weather == "fog" ? 3 : 1;
}

Json reference_runs(const std::string& game, const Json& career, const Json& fleet, const std::string& bundle,
                    std::string& error) {
  namespace fs = std::filesystem;
  std::vector<StageRace> stages = stage_races(career, fleet, bundle, error);
  if (stages.empty()) return nullptr;
  std::string folder = (fs::temp_directory_path() / "stagegen_XXXXXX").string();
  // mkdtemp replaces the X's in place, so folder holds the real name from here on.
  if (!mkdtemp(folder.data())) {
    error = "no temporary folder for the race scripts";
    return nullptr;
  }
  // Every stage in every style, each with a script of its own.
  struct Race {
    size_t stage;
    std::string script;
  };
  std::vector<Race> races;
  for (size_t i = 0; i < stages.size(); ++i) {
    for (size_t s = 0; s < std::size(kStyles); ++s) {
      const std::string script = folder + "/" + stages[i].stage_key + "_" + std::to_string(s) + ".json";
      // The temporary stream closes at the end of this statement, so the script is written out
      // before any race starts.
      std::ofstream(script) << Json{{"max_frames", kMaxFrames},
                                    {"driver", "reference"},
                                    {"bend_yaw_share", kStyles[s].bend_yaw_share},
                                    {"gas_slip", kStyles[s].gas_slip},
                                    {"car", stages[i].car},
                                    {"daytime", stages[i].daytime},
                                    {"weather", stages[i].weather}}
                                   .dump();
      races.push_back({i, script});
    }
  }
  std::vector<Json> driven(races.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < kRacesAtOnce; ++w) {
    workers.emplace_back([&] {
      // The atomic counter gives each index to one worker, and each worker writes only that
      // element of the presized vector, so no lock is needed.
      for (size_t i = next++; i < races.size(); i = next++)
        driven[i] = race(game, stages[races[i].stage].track, races[i].script);
    });
  }
  for (std::thread& worker : workers) worker.join();
  // The games read their scripts from this folder, so it can go only after the join.
  fs::remove_all(folder);

  // Judging in list order makes the result independent of which race ended first; on equal times
  // the earlier, more careful style stays.
  for (size_t i = 0; i < races.size(); ++i) judge(stages[races[i].stage], std::move(driven[i]));
  Json runs = Json::object();
  for (StageRace& stage : stages) {
    if (stage.best.is_null()) {
      error += (error.empty() ? "" : "; ") + stage.stage_key + " (" + stage.fault + ")";
      continue;
    }
    stage.best["car"] = stage.car;
    stage.best["daytime"] = stage.daytime;
    stage.best["weather"] = stage.weather;
    runs[stage.stage_key] = std::move(stage.best);
  }
  // Any text counts as failure, so the caller must pass error in empty.
  if (!error.empty()) {
    error = "no clean reference run on " + error;
    return nullptr;
  }
  return runs;
}

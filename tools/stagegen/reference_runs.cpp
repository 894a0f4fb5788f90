#include "tools/stagegen/reference_runs.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/base/json.h"
#include "tools/stagegen/stage_targets.h"

namespace {

constexpr unsigned kRacesAtOnce = 4;
constexpr uint32_t kMaxFrames = 60000;  // over 16 minutes of race: a stuck driver ends there

struct StageRace {
  std::string stage_key, track, car;
  Json run;  // reference_run_from_output's answer
};

// The text in single quotes for the shell; none when it holds a quote itself.
bool quoted(const std::string& text, std::string* out) {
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

void drive(const std::string& game, const std::string& script, StageRace* race) {
  std::string command, game_arg, track_arg, script_arg;
  if (!quoted(game, &game_arg) || !quoted(race->track, &track_arg) || !quoted(script, &script_arg)) return;
  command = game_arg + " --race-headless " + track_arg + " " + script_arg + " 2>/dev/null";
  FILE* printed = popen(command.c_str(), "r");
  if (!printed) return;
  race->run = reference_run_from_output(read_all(printed));
  pclose(printed);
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
      const size_t after = line.find(']');
      finished = after != std::string::npos && std::sscanf(line.c_str() + after, "],%f,", &top_speed) == 1;
    } else if (line.rfind("record ", 0) == 0) {
      replay = Json::parse(line.substr(7), nullptr, false);
    } else {
      std::sscanf(line.c_str(), "condition %f", &condition);
    }
  }
  if (!finished || condition <= 0) return nullptr;
  Json run = {{"time", time}, {"top_speed", std::round(top_speed * 10.0) / 10.0}};
  // The driven line, for the stage's opponents to race as ghosts.
  if (replay.is_array() && !replay.empty()) {
    run["checkpoints"] = std::move(checkpoints);
    run["replay"] = std::move(replay);
  }
  return run;
}

Json reference_runs(const std::string& game, const Json& career, const Json& fleet, const std::string& bundle,
                    std::string& error) {
  namespace fs = std::filesystem;
  std::string folder = (fs::temp_directory_path() / "stagegen_XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    error = "no temporary folder for the race scripts";
    return nullptr;
  }
  std::vector<StageRace> races;
  std::vector<std::string> cars;
  for (const auto& [event_key, event] : career.at("events").items()) {
    if (!event.contains("stages")) continue;
    const std::string car_class = event.at("car_class_allowed");
    const std::string car = starter_car_of_class(fleet, car_class);
    if (car.empty()) {
      fs::remove_all(folder);
      error = "no car of class " + car_class + " is on sale for " + event_key;
      return nullptr;
    }
    for (const auto& [stage_key, stage] : event["stages"].items())
      races.push_back({stage_key, bundle + "/" + stage.at("file").get<std::string>(), car});
    if (std::find(cars.begin(), cars.end(), car) == cars.end()) cars.push_back(car);
  }
  for (const std::string& car : cars) {
    std::ofstream(folder + "/" + car + ".json")
        << Json{{"max_frames", kMaxFrames}, {"driver", "reference"}, {"car", car}}.dump();
  }

  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < kRacesAtOnce; ++w) {
    workers.emplace_back([&] {
      for (size_t i = next++; i < races.size(); i = next++)
        drive(game, folder + "/" + races[i].car + ".json", &races[i]);
    });
  }
  for (std::thread& worker : workers) worker.join();
  fs::remove_all(folder);

  Json runs = Json::object();
  for (StageRace& race : races) {
    if (race.run.is_null()) {
      error += (error.empty() ? "" : ", ") + race.stage_key;
      continue;
    }
    race.run["car"] = race.car;
    runs[race.stage_key] = std::move(race.run);
  }
  if (!error.empty()) {
    error = "the reference driver did not finish " + error;
    return nullptr;
  }
  return runs;
}

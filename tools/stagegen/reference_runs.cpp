#include "tools/stagegen/reference_runs.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "tools/stagegen/stage_targets.h"

namespace {

constexpr unsigned kRacesAtOnce = 4;
constexpr uint32_t kMaxFrames = 60000;  // over 16 minutes of race: a stuck driver ends there

struct StageRace {
  std::string stage_key, track, car;
  bool finished = false;
  ReferenceRun run;
  float condition = 0;
};

// The text in single quotes for the shell; none when it holds a quote itself.
bool quoted(const std::string& text, std::string* out) {
  if (text.find('\'') != std::string::npos) return false;
  *out = "'" + text + "'";
  return true;
}

// Reads what the headless race printed: the finish's time and top speed, and the car's condition.
void read_race(FILE* printed, StageRace* race) {
  char line[4096];
  while (std::fgets(line, sizeof line, printed)) {
    int time = 0;
    float top_speed = 0;
    if (std::sscanf(line, "call raceFinished(%d,", &time) == 1) {
      const char* after = std::strchr(line, ']');
      if (after && std::sscanf(after, "],%f,", &top_speed) == 1) {
        race->finished = true;
        race->run = {time, top_speed};
      }
    }
    std::sscanf(line, "condition %f", &race->condition);
  }
}

void drive(const std::string& game, const std::string& script, StageRace* race) {
  std::string command, game_arg, track_arg, script_arg;
  if (!quoted(game, &game_arg) || !quoted(race->track, &track_arg) || !quoted(script, &script_arg)) return;
  command = game_arg + " --race-headless " + track_arg + " " + script_arg + " 2>/dev/null";
  FILE* printed = popen(command.c_str(), "r");
  if (!printed) return;
  read_race(printed, race);
  pclose(printed);
}

}  // namespace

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
    const std::string car = starter_car_of_class(fleet, event.at("car_class_allowed"));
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
  for (const StageRace& race : races) {
    if (!race.finished || race.condition <= 0) {
      error += (error.empty() ? "" : ", ") + race.stage_key;
      continue;
    }
    runs[race.stage_key] = {{"car", race.car},
                            {"time", race.run.time},
                            {"top_speed", std::round(race.run.top_speed * 10.0) / 10.0}};
  }
  if (!error.empty()) {
    error = "the reference driver did not finish " + error;
    return nullptr;
  }
  return runs;
}

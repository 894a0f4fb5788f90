#include "tests/e2e/headless_game.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

// LeakSanitizer stops every thread to read their stacks; its tracer can crash while another thread
// of the game is in the middle of changing what the scan reads (seen about once in a hundred ends of
// a long walk). That is no finding: the check did not run, and the run is made once more from the same
// start.
bool leak_check_did_not_run(const ProgramOutput& run) {
  return run.printed.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
}

void copy_folder(const std::string& from, const std::string& to) {
  std::filesystem::remove_all(to);
  std::filesystem::create_directories(to);
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

}  // namespace

ProgramOutput run_headless_game(const std::string& arguments, const std::string& home,
                                const std::string& kill_at, LeakCheck leaks, const std::string& launcher) {
  TempDir own_home("headless_game_");
  const std::string root = home.empty() ? own_home.path() : home;
  TempDir start_state("headless_game_start_");
  if (leaks == LeakCheck::kOn) copy_folder(root, start_state.path());
  ScopedEnv config("XDG_CONFIG_HOME", root + "/config");
  ScopedEnv data("XDG_DATA_HOME", root + "/data");
  ScopedEnv cache("XDG_CACHE_HOME", root + "/cache");
  ScopedEnv asan("ASAN_OPTIONS", leaks == LeakCheck::kOn ? "detect_leaks=1" : "detect_leaks=0");
  ScopedEnv lsan("LSAN_OPTIONS", "suppressions=" DUSTREK_LSAN_SUPPRESSIONS);
  // Through env, so that only the game gets the libraries kept loaded for its leak check.
  const std::string preload = DUSTREK_LEAK_CHECK_PRELOAD;
  const std::string start =
      leaks == LeakCheck::kOn && !preload.empty() ? "env LD_PRELOAD='" + preload + "' " : std::string();
  const std::string command = launcher + start + DUSTREK_PROGRAM + " --headless " + arguments + " 2>&1";
  const auto run = [&] {
    return kill_at.empty() ? program_output(command) : program_output_killed_at(command, kill_at);
  };
  ProgramOutput output = run();
  if (leaks == LeakCheck::kOn && leak_check_did_not_run(output)) {
    copy_folder(start_state.path(), root);
    output = run();
  }
  return output;
}

std::optional<int> frames_drawn(const std::string& printed) {
  std::smatch summary;
  if (!std::regex_search(printed, summary, std::regex(R"(run ended after [0-9.]+ s: (\d+) frames drawn)")))
    return std::nullopt;
  return std::stoi(summary[1]);
}

bool printed_in_order(const std::string& printed, const std::vector<std::string>& texts) {
  size_t from = 0;
  for (const std::string& text : texts) {
    from = printed.find(text, from);
    if (from == std::string::npos) return false;
    from += text.size();
  }
  return true;
}

size_t count_of(const std::string& printed, const std::string& text) {
  size_t count = 0;
  for (size_t at = printed.find(text); at != std::string::npos; at = printed.find(text, at + 1)) ++count;
  return count;
}

Json saved_profile(const std::string& home) {
  std::ifstream file(home + "/config/dustrek/settings.json");
  const Json settings = Json::parse(file, nullptr, false);
  if (!settings.is_object() || !settings.contains("sgs") || !settings["sgs"].is_string()) return nullptr;
  const Json record = Json::parse(settings["sgs"].get<std::string>(), nullptr, false);
  return record.is_object() ? record : Json();
}

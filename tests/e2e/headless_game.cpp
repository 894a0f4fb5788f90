#include "tests/e2e/headless_game.h"

#include <regex>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

ProgramOutput run_headless_game(const std::string& arguments, const std::string& home) {
  TempDir own_home("headless_game_");
  const std::string root = home.empty() ? own_home.path() : home;
  ScopedEnv config("XDG_CONFIG_HOME", root + "/config");
  ScopedEnv data("XDG_DATA_HOME", root + "/data");
  ScopedEnv cache("XDG_CACHE_HOME", root + "/cache");
  ScopedEnv asan("ASAN_OPTIONS", "detect_leaks=0");
  return program_output(std::string(DUSTREK_PROGRAM) + " --headless " + arguments + " 2>&1");
}

std::optional<int> frames_drawn(const std::string& printed) {
  std::smatch summary;
  if (!std::regex_search(printed, summary, std::regex(R"(run ended after [0-9.]+ s: (\d+) frames drawn)")))
    return std::nullopt;
  return std::stoi(summary[1]);
}

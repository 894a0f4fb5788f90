#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "platform/base/paths.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/catalogue_bundle.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_world.h"
#include "tests/support/temp_dir.h"

namespace {

std::string read_file(const std::string& path) {
  std::string text;
  return path_read_file(path, &text) ? text : std::string();
}

// Runs `body` in a child process that ends with std::exit, so the stores write what is pending as at a
// normal end of the game; true when it ended with status 0.
bool run_in_child(const std::function<void()>& body) {
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    body();
    std::exit(0);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The profile's saved fields as a save at a fixed time writes them.
void write_saved_fields(const std::string& path) {
  std::ofstream(path) << TDPlayer::currentPlayer().saveRecord(1234).dump();
}

TEST(PlayerPersistence, AProfileChangedInEverySavedFieldIsEqualAfterARestart) {
  // The game's profile loads the car catalogue when it is made; the children inherit this one.
  test_install_fixture_fleet();
  TempDir folder("player_restart_");
  const std::string& root = folder.path();
  auto in_game_folders = [&] {
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  };
  bool saved = run_in_child([&] {
    in_game_folders();
    TDPlayer& player = TDPlayer::currentPlayer();
    player.saveCareerMilestone("gotFunds");
    player.adjustCash(105000);
    player.adjustCoins(12);
    player.adjustFame(3400);
    player.adjustTokens(3);
    player.setServerID("4711");
    player.setServerAuth("auth-SECRET-restart");
    player.setTeamID("9");
    player.setTeamName("Dust Devils");
    player.setActiveCar("car-2");
    player.setAlias("Zden\u011bk");
    player.setCountry("CZ");
    player.saveMedal(3, 6123, "stage-1");
    player.saveStageUnlock("stage-2");
    player.saveEventUnlock("event-1");
    player.garage()["car-2"] = {{"paint", 4}, {"upgrades", {"engine-1"}}};
    player.stats()["car-2"] = {{"races", 17}, {"distance", 12.5}};
    player.savePlayerDataAndSyncToCloud(true);
    RunLoop::main().runOnce(0.0);
    write_saved_fields(root + "/before.json");
  });
  ASSERT_TRUE(saved);
  bool loaded = run_in_child([&] {
    in_game_folders();
    write_saved_fields(root + "/after.json");
  });
  ASSERT_TRUE(loaded);
  Json before = Json::parse(read_file(root + "/before.json"), nullptr, false);
  Json after = Json::parse(read_file(root + "/after.json"), nullptr, false);
  ASSERT_TRUE(before.is_object());
  EXPECT_EQ(after, before);
  EXPECT_EQ(after["kGameStateCash"], 105000);
  EXPECT_EQ(after["kGameStateCareer"]["evlock"].size(), 1u);
  TDFleet::resetFleetForTesting();
}

// The states the saving child goes through: every field follows from the state's number.
void set_state(TDPlayer& player, int n) {
  player.adjustFame(n - player.getFame(), false);
  player.adjustCoins(2 * n - player.getCoins(), false);
  player.adjustCash(3 * n - player.getCash(), false);
  player.setAlias("state-" + std::to_string(n));
  player.saveMedal(n % 4, n, "stage");
  player.garage()["car"] = {{"state", n}};
}

bool holds_state(TDPlayer& player, int n) {
  return player.getCoins() == 2 * n && player.getCash() == 3 * n &&
         player.alias() == "state-" + std::to_string(n) && player.getRecordForStageKey("stage") == n &&
         player.getMedalForStageKey("stage") == n % 4 && player.garage() == Json{{"car", {{"state", n}}}};
}

// Saves state after state through the game's own save request until killed, writing each state's
// number to `saved` once its save has returned. Nothing here synchronises the stores.
[[noreturn]] void save_until_killed(const std::string& root, int saved) {
  ManualClockLoop loop;
  PlayerWorld world(loop, "", root);
  TDPlayer& player = world.makePlayer();
  int n = player.getFame();
  if (!holds_state(player, n)) _exit(3);
  constexpr int kMaxSaves = 200000;
  for (int i = 0; i < kMaxSaves; ++i) {
    set_state(player, ++n);
    world.now += 1.0;
    player.savePlayerDataAndSyncToCloud(true);
    // The queued save runs as the loop's next task, as it does in the game.
    loop.advance(0.0);
    if (write(saved, &n, sizeof n) != sizeof n) _exit(5);
  }
  _exit(0);
}

// A child process on a pipe: the parent reads what it reports and kills it.
struct KilledChild {
  pid_t pid = -1;
  int reports = -1;
  int status = 0;

  template <typename Body>
  explicit KilledChild(Body body) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      body(fds[1]);
    }
    close(fds[1]);
    reports = fds[0];
  }
  // Waits up to `seconds` for the child's first report.
  bool reported_within(double seconds) {
    pollfd waiting = {reports, POLLIN, 0};
    return poll(&waiting, 1, static_cast<int>(seconds * 1000)) == 1;
  }
  // Kills the child and returns every number it reported, in order.
  std::vector<int> kill_now() {
    ::kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    std::vector<int> numbers;
    int n = 0;
    while (read(reports, &n, sizeof n) == sizeof n) numbers.push_back(n);
    close(reports);
    return numbers;
  }
};

TEST(PlayerPersistence, EverySaveThatReturnedSurvivesAKillAtAnyInstant) {
  TempDir folder("player_kill_");
  const std::string& root = folder.path();
  std::string player_id;
  {
    ManualClockLoop loop;
    PlayerWorld world(loop, "", root);
    TDPlayer& player = world.makePlayer();
    player_id = player.playerID().value_or("");
    player.saveCareerMilestone("gotFunds");
    set_state(player, 1);
    player.secureSavePlayerData();
  }
  unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_us(0, 20000);
  constexpr int kKills = 200;
  int last_returned = 1;
  int in_flight = 0;  // kills that found the save after the last one returned
  for (int round = 0; round < kKills && !HasFailure(); ++round) {
    KilledChild child([&](int saved) { save_until_killed(root, saved); });
    ASSERT_GE(child.pid, 0);
    child.reported_within(20.0);
    usleep(static_cast<useconds_t>(delay_us(random)));
    const std::vector<int> reported = child.kill_now();
    ASSERT_FALSE(reported.empty()) << "round " << round << ": the saving child did not start (status "
                                   << child.status << ")";
    ASSERT_TRUE(WIFSIGNALED(child.status)) << "round " << round << ": the child ended on its own";
    last_returned = reported.back();

    LogCapture log;
    ManualClockLoop loop;
    PlayerWorld world(loop, "", root);
    TDPlayer& player = world.makePlayer();
    const int n = player.getFame();
    EXPECT_EQ(world.postedCount(kGameSaveLoaded), 1) << "round " << round;
    EXPECT_FALSE(log.contains("checksum not valid")) << "round " << round;
    EXPECT_EQ(player.playerID(), player_id) << "round " << round;
    EXPECT_GE(n, last_returned) << "round " << round << ": save " << last_returned << " had returned";
    EXPECT_LE(n, last_returned + 1) << "round " << round;
    EXPECT_TRUE(holds_state(player, n)) << "round " << round << ": state " << n << " is a mix";
    in_flight += n == last_returned + 1;
  }
  RecordProperty("kills", kKills);
  RecordProperty("kills_finding_the_save_in_flight", in_flight);
}

// Resets a profile that holds state 5 and a paint mark, reporting 0 once resetGame has returned.
[[noreturn]] void reset_until_killed(const std::string& root, int done) {
  ManualClockLoop loop;
  PlayerWorld world(loop, "", root);
  TDPlayer& player = world.makePlayer();
  if (!holds_state(player, 5)) _exit(3);
  player.resetGame();
  const int returned = 0;
  if (write(done, &returned, sizeof returned) != sizeof returned) _exit(5);
  for (;;) pause();
}

TEST(PlayerPersistence, AResetKilledAtAnyInstantIsWholeOrNotDoneAtAll) {
  TempDir folder("player_reset_kill_");
  const std::string& root = folder.path();
  unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_us(0, 30000);
  constexpr int kKills = 40;
  constexpr const char* kPaintMark = "paintShowT1C2gold";
  int whole = 0;
  for (int round = 0; round < kKills && !HasFailure(); ++round) {
    {
      ManualClockLoop loop;
      PlayerWorld world(loop, "", root);
      TDPlayer& player = world.makePlayer();
      player.saveCareerMilestone("gotFunds");
      set_state(player, 5);
      world.settings->setBool(true, kPaintMark);
      player.secureSavePlayerData();
      ASSERT_TRUE(world.settings->synchronize() && world.cloud->synchronize());
    }
    KilledChild child([&](int done) { reset_until_killed(root, done); });
    ASSERT_GE(child.pid, 0);
    usleep(static_cast<useconds_t>(delay_us(random)));
    const bool returned = !child.kill_now().empty();
    ASSERT_TRUE(WIFSIGNALED(child.status)) << "round " << round << ": status " << child.status;

    ManualClockLoop loop;
    PlayerWorld world(loop, "", root);
    TDPlayer& player = world.makePlayer();
    const bool progress_gone = player.getCash() == 0 && player.getFame() == 0;
    const bool marks_gone = !world.settings->hasKey(kPaintMark);
    EXPECT_EQ(progress_gone, marks_gone) << "round " << round << ": half a reset";
    if (returned) {
      EXPECT_TRUE(progress_gone) << "round " << round << ": the reset had returned";
    }
    if (!progress_gone) {
      EXPECT_TRUE(holds_state(player, 5)) << "round " << round;
    }
    whole += returned;
  }
  RecordProperty("reset_kills_after_it_returned", whole);
}

}  // namespace

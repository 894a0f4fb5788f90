// The online tracks' walk played again and again on one profile against the test server, which
// misbehaves in each round as the table of rounds says: slow replies, refused ones, connections
// dropped in the middle of a reply, or the game killed between two steps and launched again by the
// next round. The game must stay up through all of it, and afterwards the profile must hold exactly
// what the walk's finished races earned: nothing lost, nothing counted twice.
//
// One pass of the table by default; DUSTREK_SOAK_SECONDS passes it again until that long has gone
// by (make soak).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/game_walk.h"
#include "tests/e2e/headless_game.h"
#include "tests/e2e/published_track.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_game_server.h"

namespace {
namespace game_soak_e2e {

constexpr double kStep = 0.2;
constexpr const char* kTrackId = "9001";
// The walk's detail shows again at 73 s and its leaderboard by 78 s; the rest leaves room for the
// waits on slow replies.
constexpr double kRoundSeconds = 100;
constexpr double kSlowReply = 3.0;

// The requests of the walk, which a round's fault hits.
struct Route {
  const char* method;
  const char* path;
};
const Route kRoutes[] = {
    {"GET", "tracks/featured"},   {"GET", "tracks/newest"},        {"GET", "track/get"},
    {"GET", "track/leaderboard"}, {"GET", "track/get_live_times"}, {"POST", "player/add_player"},
};

struct Round {
  const char* name;
  std::optional<ScriptedAnswer::Kind> fault;
  // Killed as soon as the walk has pictured this screen (between two steps), to be launched again by
  // the next round.
  const char* killed_after;
};
const Round kRounds[] = {
    {"clean", std::nullopt, nullptr},
    {"killed", std::nullopt, "results"},
    {"refused", ScriptedAnswer::Kind::ServerError, nullptr},
    {"slow", ScriptedAnswer::Kind::Delay, nullptr},
    {"dropped", ScriptedAnswer::Kind::Drop, nullptr},
};

double soak_seconds() {
  const char* seconds = std::getenv("DUSTREK_SOAK_SECONDS");
  return seconds ? std::atof(seconds) : 0.0;
}

void inject(TestGameServer& server, const Round& round) {
  server.clearScripts();
  if (!round.fault) return;
  ScriptedAnswer answer;
  answer.kind = *round.fault;
  answer.delay = kSlowReply;
  for (const Route& route : kRoutes) server.script(route.method, route.path, answer);
}

// The times of the races the log tells were finished, in hundredths.
std::vector<int> finished_races(const std::string& log) {
  std::vector<int> times;
  const std::regex finished(R"(race finished: time (\d+), valid)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), finished); it != std::sregex_iterator(); ++it)
    times.push_back(std::stoi((*it)[1]));
  return times;
}

// What the round showed of its faults: the alerts, one line.
std::string alerts_of(const std::string& log) {
  std::string alerts;
  const std::regex alert(R"(alert shown: ([^\n]*))");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), alert); it != std::sregex_iterator(); ++it)
    alerts += (alerts.empty() ? "" : "; ") + (*it)[1].str();
  return alerts.empty() ? "none" : alerts;
}

TEST(GameSoak, TheTracksWalkThroughServerFaultsAndAKillKeepsWhatItEarned) {
  TempDir home("game_soak");
  TestGameServer server;
  ASSERT_TRUE(serve_published_track(server, kTrackId)) << "the bundle's track1.json";
  const std::string arguments =
      "--setting iTorvandaControlType=0 --setting kTorvandaServerAddress=" + server.baseAddress();
  const auto start = std::chrono::steady_clock::now();
  const double seconds = soak_seconds();
  std::vector<int> times;
  std::optional<Json> cash_after_purchase;
  int pass = 0;
  do {
    ++pass;
    for (const Round& round : kRounds) {
      inject(server, round);
      const std::string route = std::string("soak_") + round.name;
      GameWalk walk(route, kStep);
      walk_published_track_race(walk, !cash_after_purchase);
      walk.tap(74, walk_places::kLeaderboardX, walk_places::kDetailRowY);
      walk.awaitReplies(75);
      walk.picture(77, "leaderboard");
      const std::string kill_at =
          round.killed_after ? route + "_" + round.killed_after + ".png taken" : std::string();
      const ProgramOutput run = walk.run(kRoundSeconds, arguments, home.path(), kill_at);
      const std::string& log = run.printed;
      std::ofstream("game_walk/soak_" + std::to_string(pass) + "_" + round.name + ".log") << log;
      if (round.killed_after) {
        EXPECT_NE(log.find(kill_at), std::string::npos) << game_walk_tail(log);
      } else {
        EXPECT_EQ(run.exit_code, 0) << round.name << "\n" << game_walk_tail(log);
      }
      for (const std::string& fault : game_walk_faults(log)) {
        // The server's faults may alert the player; nothing excuses a lack or a leak.
        const bool lack = fault.find("missing") != std::string::npos;
        const bool leak =
            fault.find("Sanitizer") != std::string::npos || fault.find("leak of") != std::string::npos;
        if (lack || leak || !round.fault) ADD_FAILURE() << round.name << ": " << fault;
      }
      const std::vector<int> round_times = finished_races(log);
      times.insert(times.end(), round_times.begin(), round_times.end());
      std::printf("soak pass %d, %s: %zu race(s) finished, alerts: %s\n", pass, round.name,
                  round_times.size(), alerts_of(log).c_str());
      if (!cash_after_purchase) {
        const Json profile = saved_profile(home.path());
        ASSERT_TRUE(profile.is_object()) << "no profile saved after the first round";
        cash_after_purchase = profile.value("kGameStateCash", Json());
      }
      if (HasFailure()) return;
    }
  } while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds);
  ASSERT_FALSE(times.empty()) << "no race finished";

  // The profile as the last run left it: the cash the first car left (no race of an online track
  // pays), the finished races counted once each in the car's statistics, and one record of the
  // track, the best time.
  const Json profile = saved_profile(home.path());
  ASSERT_TRUE(profile.is_object()) << "no profile saved";
  const std::string dump = profile.dump();
  EXPECT_EQ(profile.value("kGameStateCash", Json()), *cash_after_purchase) << dump;
  const std::string car = profile.value("kGameStateActiveCar", "");
  const Json stats = profile.value("kGameStateStats", Json::object()).value(car, Json::object());
  EXPECT_EQ(stats.value("race_count", 0), static_cast<int>(times.size())) << dump;
  const auto records = SqliteFile(home.path() + "/data/dustrek/db.sqlite3")
                           .rows("SELECT track, reversed, time FROM local_records");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], (std::vector<std::string>{
                            kTrackId, "1", std::to_string(*std::min_element(times.begin(), times.end()))}));
}

}  // namespace game_soak_e2e
}  // namespace

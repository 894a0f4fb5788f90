// Online on one machine, as the README's "How to play" tells it: the game server program started
// on its own data folder, and two profiles of the game (two players' folders) taking turns against
// it by taps and a controller only, the server restarted between them. The first player signs in,
// registers, builds a track in the editor and publishes it; the second signs in, registers, finds
// the track under NEWEST, downloads it, races it against its author's ghost, uploads the record and
// opens the track's leaderboard. Each screen is pictured as "game_walk/online_<player>_<screen>.png".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "tests/e2e/game_walk.h"
#include "tests/support/server_program.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_dir.h"

namespace {
namespace online_one_machine_e2e {

constexpr double kStep = 0.2;
constexpr const char* kTrackTitle = "Quarry Loop";

using Rows = std::vector<std::vector<std::string>>;

// The game's arguments against the server, its local player named `name`.
std::string game_arguments(const ServerProgram& server, const std::string& name) {
  return server.settingsLine() +
         " --setting iTorvandaControlType=0 --setting kTorvandaLocalPlayerName=" + name;
}

// The first player: home, the sign-in and registration, the track built, test-raced and published.
GameWalk author_walk() {
  GameWalk walk("online_author", kStep);
  walk.picture(3.5, "home");
  const double registered = walk_sign_in_and_register(walk, 4);
  walk_build_and_publish_track(walk, registered + 1, kTrackTitle);
  return walk;
}

// The second player: home, the sign-in and registration, TRACKS, the list menu's NEWEST, its first
// card's detail (the download), START NOW into the garage where the first car is bought, the race
// driven by the reference driver against the ghosts, the results, QUIT back to the detail and its
// leaderboard.
GameWalk racer_walk() {
  namespace places = walk_places;
  GameWalk walk("online_racer", kStep);
  walk.picture(3.5, "home");
  const double t = walk_sign_in_and_register(walk, 4) + 1;
  walk.tap(t, places::kTracksX, places::kHomeRowY);
  walk.awaitReplies(t + 1);
  walk.picture(t + 3, "browser");
  walk.tap(t + 4, places::kBrowserMenuX, places::kBrowserMenuY);
  walk.picture(t + 6, "list_menu");
  walk.tap(t + 6.5, places::kListMenuX, places::kNewestY);
  walk.awaitReplies(t + 7.5);
  walk.picture(t + 9.5, "newest");
  walk.tap(t + 10.5, places::kTrackCardX, places::kTrackCardY);
  walk.awaitReplies(t + 11.5);
  walk.picture(t + 13.5, "detail");
  walk.tap(t + 14.5, places::kStartNowX, places::kStartNowY);
  walk_first_car_and_race(walk, t + 18.5);
  walk.picture(t + 26.5, "prerace");
  walk.event({{"at", t + 27}, {"type", "pad_attach"}});
  walk.padPress(t + 29, "a");
  walk.padPress(t + 29.5, "a");
  walk.event({{"at", t + 30}, {"type", "pad_driver"}});
  walk.picture(t + 40, "race");
  walk.picture(t + 72, "results");
  walk.awaitReplies(t + 72.5);
  walk.tap(t + 73, places::kResultsQuitX, places::kResultsQuitY);
  walk.awaitReplies(t + 74);
  walk.picture(t + 76, "detail_after_race");
  walk.tap(t + 77, places::kLeaderboardX, places::kDetailRowY);
  walk.awaitReplies(t + 78);
  walk.picture(t + 80.5, "leaderboard");
  return walk;
}

TEST(OnlineOneMachine, OnePlayerPublishesATrackAndAnotherRacesItAgainstTheServerProgram) {
  TempDir root("online_one_machine");
  const std::string data = root.path() + "/server";
  const std::string authorHome = root.path() + "/author";
  const std::string racerHome = root.path() + "/racer";
  ASSERT_TRUE(path_make_dirs(authorHome) && path_make_dirs(racerHome));
  int port = 0;
  {
    ServerProgram server(data, 0);
    ASSERT_TRUE(server.started()) << server.output();
    port = server.port();
    const GameWalk walk = author_walk();
    const std::string log = walk_and_check(walk, 142, game_arguments(server, "Ann"), authorHome);
    EXPECT_NE(log.find("race finished: time"), std::string::npos) << game_walk_tail(log);
    EXPECT_NE(log.find("Published track id:"), std::string::npos) << game_walk_tail(log);
    ASSERT_EQ(server.stop(), 0) << server.output();
  }
  SqliteFile afterAuthor(data + "/game_server.sqlite3");
  ASSERT_EQ(afterAuthor.rows(
                "SELECT t.title, t.author, COUNT(r.id) FROM tracks t JOIN records r ON r.track_id = t.id "
                "WHERE t.player_id > 0 GROUP BY t.id"),
            (Rows{{kTrackTitle, "Ann", "1"}}))
      << "the track and its author's run are on the server";

  // The server starts again on its folder and port: what the first player left is there.
  ServerProgram server(data, port);
  ASSERT_TRUE(server.started()) << server.output();
  const GameWalk walk = racer_walk();
  const std::string log = walk_and_check(walk, 106, game_arguments(server, "Bob"), racerHome);
  EXPECT_NE(log.find("race finished: time"), std::string::npos) << game_walk_tail(log);
  EXPECT_NE(log.find("set track record:"), std::string::npos)
      << "the record went up: " << game_walk_tail(log);
  EXPECT_EQ(log.find("server ghost"), std::string::npos)
      << "the author's ghost was raced: " << game_walk_tail(log);
  ASSERT_EQ(server.stop(), 0) << server.output();
  const std::string output = server.output();
  for (const char* asked : {"GET tracks/newest: code 0", "GET track/get: code 0", "POST record: code 0",
                            "GET track/leaderboard: code 0"}) {
    EXPECT_NE(output.find(asked), std::string::npos) << asked << "\n" << output;
  }

  SqliteFile state(data + "/game_server.sqlite3");
  EXPECT_EQ(
      state.rows("SELECT alias, country, social_id IS NOT NULL FROM players WHERE alias <> '' ORDER BY id"),
      (Rows{{"Ann", "AL", "1"}, {"Bob", "AL", "1"}}));
  EXPECT_EQ(state.rows("SELECT p.alias, r.time > 0, length(r.ghost) > 100 FROM records r JOIN players p ON "
                       "p.id = r.player_id JOIN tracks t ON t.id = r.track_id WHERE t.title = 'Quarry Loop' "
                       "ORDER BY p.id"),
            (Rows{{"Ann", "1", "1"}, {"Bob", "1", "1"}}))
      << "both runs with their ghosts, on the leaderboard the racer opened";
  EXPECT_EQ(state.value("SELECT COUNT(*) FROM tracks"), "5") << "the four default tracks and the player's";
}

}  // namespace online_one_machine_e2e
}  // namespace

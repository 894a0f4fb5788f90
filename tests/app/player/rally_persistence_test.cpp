// A rally in progress saved in one process is finished in the next with the same standings.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/player/td_player.h"
#include "tests/support/child_process.h"
#include "tests/support/rally_world.h"
#include "tests/support/temp_dir.h"

TEST(RallyPersistence, ARallyInProgressIsFinishedAfterARestartWithTheSameStandings) {
  TempDir folder("rally_restart_");
  // Both children work on the same root, so the second finds what the first saved. They also hand
  // their results to the parent as files there, since a child's memory is not the parent's.
  const std::string root = folder.path();
  const std::string before = root + "/before.json";
  const std::string after = root + "/after.json";
  ASSERT_TRUE(run_in_child([&] {
    RallyWorld rally([](Json&) {}, root);
    rally.drive("E1", {{"E1S1", 6000}, {"E1S2", 9000}, {"E1S3", 7100}});
    Json standings = rally.player.getRallyStandings(rally.player.loadRallyTimes("E1"), false);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the child ends.
    std::ofstream(before) << standings.dump();
    rally.settle();
  }));
  ASSERT_TRUE(run_in_child([&] {
    RallyWorld rally([](Json&) {}, root);
    TDPlayer& player = rally.player;
    EXPECT_EQ(player.getRallyEventInProgress(), "E1");
    // The last stage driven remains the stage in progress, even though its time is already
    // recorded.
    EXPECT_EQ(player.getRallyStageInProgress(), "E1S3");
    EXPECT_EQ(player.getPlayerTimeOnStageInProgress("E1S2"), 9000);
    Json standings = player.getRallyStandings(player.loadRallyTimes("E1"), false);
    // The position comes from the standings rebuilt after the restart, so the history entry checks
    // them too.
    player.finishRallyInProgressPosition(standings["player_overall"].get<int>(), true);
    rally.settle();
    std::ofstream(after) << Json{{"standings", standings}, {"history", player.getRallyHistory("E1")}}.dump();
  }));
  Json expected = Json::parse(std::ifstream(before));
  Json finished = Json::parse(std::ifstream(after));
  EXPECT_EQ(finished["standings"], expected);
  ASSERT_EQ(finished["history"].size(), 1u);
  EXPECT_EQ(finished["history"][0]["position"], expected["player_overall"]);
  // 22100 in all, from stages driven before the restart.
  EXPECT_EQ(finished["history"][0]["total_time"], 6000 + 9000 + 7100);
}

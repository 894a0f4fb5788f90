// The rally in progress from its start to the claimed rewards, its standings, history and
// leaderboard report.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "tests/support/log_capture.h"
#include "tests/support/rally_world.h"

namespace {

// Rallies run here on small test events, from the draw of seven opponents through driven stages to
// the claimed rewards. A rally must be started before stage times are saved; finishing it writes a
// history entry with its rewards and ends the rally in progress, and claiming pays that entry
// afterwards. Positions count from 0, so 0 is a win and 7 is last behind all seven opponents. The
// player's career record holds the times, history and progress, which is why some tests edit it
// directly to set up a case. Each test, and some of the rounds within one, builds its own
// RallyWorld so that no unlock or result carries over.
const std::vector<std::string> kE1Stages = {"E1S1", "E1S2", "E1S3", "E1S4"};

// Hand-made times of seven opponents "o0".."o6" on two stages.
Json two_stage_times(const Json& player) {
  // An opponent has the same slot in every list, and its total is the sum over the stages: "o2"
  // has 300 + 30 = 330.
  Json times = {
      {"stage_times", {{"A", {100, 200, 300, 400, 500, 600, 700}}, {"B", {10, 20, 30, 40, 50, 60, 70}}}},
      {"opponents", {"o0", "o1", "o2", "o3", "o4", "o5", "o6"}},
      {"total", {110, 220, 330, 440, 550, 660, 770}}};
  // Without a "player" entry the times stand for a rally with no stage driven yet.
  if (!player.is_null()) times["player"] = player;
  return times;
}

// Keeps the order of the entries, so the result can be compared as a ranking.
std::vector<std::string> ids(const Json& entries) {
  std::vector<std::string> out;
  for (const Json& entry : entries) out.push_back(entry["id"].get<std::string>());
  return out;
}

// The stage times of every E1 stage at `time`.
Json e1_times(int time) {
  Json times = Json::object();
  for (const std::string& stage : kE1Stages) times[stage] = time;
  return times;
}

}  // namespace

TEST(Rally, StartDrawsSevenOpponentsAndSaves) {
  RallyWorld rally;
  TDPlayer& player = rally.player;
  EXPECT_EQ(player.getRallyEventInProgress(), std::nullopt);
  player.startRallyEvent("E1");
  // The start is saved with a delay, and the stored profile is checked below.
  rally.settle();
  Json times = player.loadRallyTimes("E1");
  ASSERT_EQ(times["opponents"].size(), 7u);
  // A set drops duplicates, so seven left means that no opponent was drawn twice.
  EXPECT_EQ(std::set<Json>(times["opponents"].begin(), times["opponents"].end()).size(), 7u);
  EXPECT_EQ(times["stage_times"].size(), 4u);
  EXPECT_EQ(player.getRallyEventInProgress(), "E1");
  EXPECT_EQ(rally.world.storedRecord(*rally.world.settings)["kGameStateCareer"]["kGameRallyEventInProgress"],
            "E1");
  EXPECT_EQ(rally.world.shell->count("logNamedEvent"), 1);

  player.startRallyEvent("E1");
  EXPECT_NE(player.loadRallyTimes("E1"), times);  // drawn anew
  // No rally of E4 was ever started, so there are no times to load.
  EXPECT_EQ(player.loadRallyTimes("E4"), Json());
  // Starting again without finishing counts as another start.
  EXPECT_EQ(player.getEventStartsCount("E1"), 2);
}

TEST(Rally, EveryFinishIsCountedAndTheFirstAnnounced) {
  RallyWorld rally;
  for (int round = 0; round < 2; ++round) {
    rally.player.startRallyEvent("E1");
    rally.player.finishRallyInProgressPosition(1, false);
  }
  // Both finishes count towards the total, while the first-time event must be logged only once.
  EXPECT_EQ(rally.player.getRalliesCompletedCount(), 2);
  int announced = 0;
  for (const std::string& call : rally.world.shell->calls)
    announced += call.find("First Time Rally Complete") != std::string::npos;
  EXPECT_EQ(announced, 1);
}

TEST(Rally, StageStandings) {
  RallyWorld rally;
  TDPlayer& player = rally.player;
  // A tie ranks the player after the opponent; slower than all is 7th with 0 points.
  Json standings = player.getRallyStandings(two_stage_times({{"A", 300}, {"B", 999}}), false);
  EXPECT_EQ(ids(standings["stage_standings"]["A"]),
            (std::vector<std::string>{"o0", "o1", "o2", "player", "o3", "o4", "o5", "o6"}));
  // Three opponents are ahead, including "o2" with the same time of 300, so the position is 3.
  EXPECT_EQ(standings["player_positions"]["A"], 3);
  EXPECT_EQ(standings["stage_standings"]["A"][3]["points"], TDPlayer::pointsForPosition(3));
  // 999 is slower than the slowest opponent's 70, which puts the player behind all seven.
  EXPECT_EQ(standings["player_positions"]["B"], 7);
  EXPECT_EQ(standings["stage_standings"]["B"][7], Json({{"id", "player"}, {"time", 999}, {"points", 0}}));

  // Before the first stage: the opponents by all stages, the player at 0 first.
  Json before = player.getRallyStandings(two_stage_times(Json()), true);
  EXPECT_EQ(before["overall_standings"][0], Json({{"id", "player"}, {"time", 0}}));
  // An opponent's time is its total over both stages, 100 + 10.
  EXPECT_EQ(before["overall_standings"][1], Json({{"id", "o0"}, {"time", 110}}));
  EXPECT_EQ(before["overall_standings"][7], Json({{"id", "o6"}, {"time", 770}}));
  EXPECT_EQ(before["player_overall"], 0);

  // Later on, opponents count only the stages the player drove in the rally in progress.
  rally.drive("E1", {{"E1S1", 6000}});
  // Loaded after the stage was driven, so it contains the player's time.
  Json live = player.loadRallyTimes("E1");
  Json partial = player.getRallyStandings(live, false);
  for (const Json& entry : partial["overall_standings"]) {
    if (entry["id"] == "player") continue;
    // Standings are sorted by time, so the opponent's slot in the unsorted lists has to be looked
    // up by id.
    auto slot = std::find(live["opponents"].begin(), live["opponents"].end(), entry["id"]) -
                live["opponents"].begin();
    // Only E1S1 was driven, so the overall time of each opponent is its time on that one stage.
    EXPECT_EQ(entry["time"], live["stage_times"]["E1S1"][slot]);
  }
  EXPECT_EQ(partial["player_overall"], 0);
}

TEST(Rally, FromStartToClaimedRewards) {
  RallyWorld rally;
  TDPlayer& player = rally.player;
  rally.drive("E1", e1_times(6000));
  // The last stage driven stays in progress until the rally is finished.
  EXPECT_EQ(player.getRallyStageInProgress(), "E1S4");
  EXPECT_EQ(player.getPlayerTimeOnStageInProgress("E1S4"), 6000);
  // Restarting clears the time of the current stage only; the other three stages keep their 6000.
  player.restartStageInProgress();
  EXPECT_EQ(player.getPlayerTimeOnStageInProgress("E1S4"), 0);
  player.savePlayerTimeOnStageInProgress("E1S4", 30000);  // slower than all there

  Json standings = player.getRallyStandings(player.loadRallyTimes("E1"), false);
  EXPECT_EQ(standings["player_positions"]["E1S1"], 0);
  EXPECT_EQ(standings["player_positions"]["E1S4"], 7);
  // Taken from the standings, because it depends on the opponents drawn and can't be a fixed
  // number.
  int overall = standings["player_overall"].get<int>();
  player.finishRallyInProgressPosition(overall, true);

  EXPECT_EQ(player.getRallyEventInProgress(), std::nullopt);
  EXPECT_EQ(player.getRallyStageInProgress(), std::nullopt);
  Json history = player.getRallyHistory("E1");
  ASSERT_EQ(history.size(), 1u);
  const Json& result = history[0];
  EXPECT_EQ(result["position"], overall);
  // 48000: the restarted stage counts with its new time alone.
  EXPECT_EQ(result["total_time"], 3 * 6000 + 30000);
  EXPECT_EQ(result["date"], static_cast<int>(rally.world.now));
  EXPECT_EQ(result["rewards_claimed"], false);
  // Three stage wins and one last place; coins are worth 2200 cash each.
  int coins = 3 * TDPlayer::coinsForStagePosition(0) + TDPlayer::coinsForStagePosition(7) +
              TDPlayer::coinsForRallyPosition(overall);
  // Cash is worked out per stage from the time driven, so the slow last stage needs its own time
  // here.
  int cash = 0;
  for (const std::string& stage : kE1Stages)
    cash += TDPlayer::cashForTime(stage == "E1S4" ? 30000 : 6000,
                                  TDCareer::career().event("E1")->at("stages").at(stage));
  EXPECT_EQ(result["rewards"]["coins"], coins);
  // The coins are also turned into cash and added to what the stage times earned.
  EXPECT_EQ(result["rewards"]["cash"], coins * 2200 + cash);
  EXPECT_EQ(result["rewards"]["unlocked_event"], true);
  EXPECT_EQ(result["rewards"]["points"], TDPlayer::pointsForPosition(overall));
  EXPECT_TRUE(player.isEventUnlocked("E2"));
  EXPECT_EQ(rally.world.postedCount(kGameEventUnlockedNotification), 1);
  EXPECT_EQ(rally.world.postedCount(kGameRallyFinishedNotification), 1);

  // Until they are claimed, the rewards answered are those recorded in the history.
  EXPECT_EQ(player.rewardsForFinishedRally("E1"), result["rewards"]);
  EXPECT_TRUE(player.setRewardsClaimedForFinishedRally("E1"));
  // After the claim there is nothing left to pay, although the history entry remains.
  EXPECT_EQ(player.rewardsForFinishedRally("E1"), Json());
  EXPECT_EQ(player.getRallyHistory("E1")[0]["rewards_claimed"], true);
}

TEST(Rally, PerksDoubleTheRallyRewards) {
  RallyWorld plain;
  plain.drive("E1", e1_times(6000));
  plain.player.finishRallyInProgressPosition(0, false);
  Json base = plain.player.rewardsForFinishedRally("E1");

  RallyWorld perked;
  // Set before the finish, because the finish is what works out the rewards; 600 seconds ahead
  // keeps the perk running until then.
  perked.player.setPerkActive("agent", static_cast<int32_t>(perked.world.now) + 600);
  perked.drive("E1", e1_times(6000));
  perked.player.finishRallyInProgressPosition(0, false);
  Json doubled = perked.player.rewardsForFinishedRally("E1");
  // The same times and position as in the plain world, so the perk is the only difference between
  // the two.
  EXPECT_EQ(doubled["cash"], 2 * base["cash"].get<int>());
  EXPECT_EQ(doubled["coins"], 2 * base["coins"].get<int>());
  EXPECT_EQ(base["unlocked_event"], false);  // not asked to unlock
}

TEST(Rally, QuittingDropsUnclaimedResultsAndKeepsClaimedOnes) {
  RallyWorld rally;
  TDPlayer& player = rally.player;
  rally.drive("E1", e1_times(6000));
  player.finishRallyInProgressPosition(0, false);
  // Marks the first result as claimed, which is what lets it survive the quit below.
  player.setRewardsClaimedForFinishedRally("E1");
  rally.drive("E1", e1_times(7000));
  player.finishRallyInProgressPosition(2, false);
  // Quitting needs a rally in progress; it then drops the unclaimed second place result of the
  // same event as well.
  player.startRallyEvent("E1");
  player.quitRallyInProgress();
  Json history = player.getRallyHistory("E1");
  ASSERT_EQ(history.size(), 1u);
  // The claimed win is the one left, not the later result with position 2.
  EXPECT_EQ(history[0]["position"], 0);
  EXPECT_EQ(player.getRallyEventInProgress(), std::nullopt);
  EXPECT_FALSE(player.loadRallyTimes("E1").is_null());  // the times stay

  // Turns the remaining result back into an unclaimed one, so the next quit has to remove the last
  // entry.
  player.career()["events"]["E1"]["completed"][0]["rewards_claimed"] = false;
  player.startRallyEvent("E1");
  player.quitRallyInProgress();
  EXPECT_EQ(player.getRallyHistory("E1"), Json());
  // The list itself is removed once it is empty, not left behind as an empty array.
  EXPECT_FALSE(player.career()["events"]["E1"].contains("completed"));
}

TEST(Rally, AClaimImprovesOnlyOnAStrictlyBetterPosition) {
  RallyWorld rally;
  const struct {
    int position;
    bool improved;
  } claims[] = {{3, true}, {3, false}, {4, false}, {1, true}, {2, false}, {0, true}};
  // All rounds share one world, so each claim is measured against the best one so far: after the
  // claim of 1, a 2 no longer improves, but a 0 does.
  for (const auto& claim : claims) {
    rally.player.startRallyEvent("E1");
    rally.player.finishRallyInProgressPosition(claim.position, false);
    EXPECT_EQ(rally.player.setRewardsClaimedForFinishedRally("E1"), claim.improved) << claim.position;
  }
}

// A rally recorded whose rewards were never claimed (the game ended before its completed view paid)
// is found to be offered, unless that event's rally is under way again; claiming it keeps another
// event's rally in progress.
TEST(Rally, TheUnpaidRallyIsFoundAndItsClaimKeepsAnotherRallyInProgress) {
  RallyWorld rally;
  TDPlayer& player = rally.player;
  EXPECT_EQ(player.unpaidRallyEvent(), std::nullopt);
  rally.drive("E1", e1_times(6000));
  // Driving all the stages is not enough; only a finished rally has rewards to pay.
  EXPECT_EQ(player.unpaidRallyEvent(), std::nullopt) << "still driven";
  player.finishRallyInProgressPosition(1, true);
  EXPECT_EQ(player.unpaidRallyEvent(), "E1");

  // Another event's rally is now under way, which does not hide the unpaid one.
  player.startRallyEvent("E2");
  player.startRallyStage("E2S1");
  EXPECT_EQ(player.unpaidRallyEvent(), "E1");
  // Taken before the claim, to show that the claim itself pays.
  const int cash = player.getCash();
  EXPECT_FALSE(player.claimRewardsForFinishedRally("E1").is_null());
  EXPECT_GT(player.getCash(), cash);
  EXPECT_EQ(player.unpaidRallyEvent(), std::nullopt);
  // The claim was for E1, so both the event and the stage in progress of E2 have to stay.
  EXPECT_EQ(player.getRallyEventInProgress(), "E2");
  EXPECT_EQ(player.getRallyStageInProgress(), "E2S1");
  // Clears the way for the second part, where E1 itself is driven again.
  player.quitRallyInProgress();

  // Under way again, the race's own results pay it.
  rally.drive("E1", e1_times(6000));
  player.finishRallyInProgressPosition(1, true);
  player.startRallyEvent("E1");
  EXPECT_EQ(player.unpaidRallyEvent(), std::nullopt);
  // The rewards can still be claimed directly although the event is no longer offered as unpaid.
  EXPECT_FALSE(player.claimRewardsForFinishedRally("E1").is_null());
  // Claiming for the very event that is under way also ends its rally in progress.
  EXPECT_EQ(player.getRallyEventInProgress(), std::nullopt);
}

TEST(Rally, BestResultPrefersTheLowerTotalAndUntimedLast) {
  // The lower total wins even with a worse position (800 over 900), a total of 0 counts as untimed
  // and loses to 800, and without totals the better position decides.
  const struct {
    Json history;
    int bestPosition;
  } cases[] = {
      {Json::array({{{"position", 1}, {"total_time", 900}}, {{"position", 4}, {"total_time", 800}}}), 4},
      {Json::array({{{"position", 0}, {"total_time", 0}}, {{"position", 5}, {"total_time", 800}}}), 5},
      {Json::array({{{"position", 3}}, {{"position", 2}}}), 2},
      {Json::array({{{"total_time", 700}}, {{"position", 2}, {"total_time", 701}}}), 0},  // no position: 0
  };
  RallyWorld rally;
  for (const auto& row : cases) {
    // The history is written directly, since finished rallies would not give such incomplete
    // entries.
    rally.player.career()["events"]["E1"]["completed"] = row.history;
    Json best = rally.player.getRallyBestResult("E1");
    EXPECT_EQ(best.value("position", 0), row.bestPosition) << row.history;
  }
  // An empty history gives null, the same as an event with no history at all.
  rally.player.career()["events"]["E1"]["completed"] = Json::array();
  EXPECT_EQ(rally.player.getRallyBestResult("E1"), Json());
  EXPECT_EQ(rally.player.getRallyBestResult("E4"), Json());
}

TEST(Rally, AChampionshipUnlocksTheNextEventOnlyForARequiredPlace) {
  // Gives E5 a following event, so that there is something to unlock.
  auto chained = [](Json& source) { source["events"]["E5"]["next_event"] = "E6"; };
  for (int position = 0; position <= 4; ++position) {
    // A fresh world for each position, as an unlock from an earlier round would otherwise remain.
    RallyWorld rally(chained);
    rally.player.startRallyEvent("E5");
    rally.player.finishRallyInProgressPosition(position, true);
    // Positions 0, 1 and 2 open the next event; 3 and 4 do not.
    EXPECT_EQ(rally.player.isEventUnlocked("E6"), position < 3) << position;
    EXPECT_EQ(rally.player.getRallyHistory("E5")[0]["rewards"]["unlocked_event"], position < 3) << position;
  }
}

TEST(Rally, ADuelIsWonOnEachStageDrivenUnderItsDuelTimeAndOpensTheNextEventOnceWonOnAll) {
  // Puts the same duel time of 6200 on each stage of E2.
  auto duels = [](Json& source) {
    for (auto& [key, stage] : source["events"]["E2"]["stages"].items())
      stage["target_times"]["duel"] = {{"time", 6200}, {"driver", "drv1"}};
  };
  RallyWorld rally(duels);
  TDPlayer& player = rally.player;
  // The position is 3 on both tries, so the differing outcome can come only from the stage times.
  auto finish = [&](int first, int second) {
    player.startRallyEvent("E2");
    player.savePlayerTimeOnStageInProgress("E2S1", first);
    player.savePlayerTimeOnStageInProgress("E2S2", second);
    player.finishRallyInProgressPosition(3, true);
    rally.settle();
  };
  finish(6100, 6200);  // a tie does not beat the duel
  // 6100 is below 6200, which wins the duel and gives medal 6; the second stage at exactly 6200
  // gets none.
  EXPECT_EQ(player.getMedalForStageKey("E2S1"), 6);
  EXPECT_EQ(player.getMedalForStageKey("E2S2"), 0);
  // One duel won out of two leaves the next event closed.
  EXPECT_FALSE(player.isEventUnlocked("E3"));
  EXPECT_FALSE(player.getRallyHistory("E2")[0]["rewards"]["unlocked_event"]);

  // The next try wins the second stage; the first stays won from before.
  finish(6900, 6150);
  // The slower 6900 does not take back the duel won on the first try.
  EXPECT_EQ(player.getMedalForStageKey("E2S1"), 6);
  EXPECT_EQ(player.getMedalForStageKey("E2S2"), 6);
  EXPECT_TRUE(player.isEventUnlocked("E3"));
  // Index 1 is the second try; the unlock is recorded with the result that completed the set.
  EXPECT_TRUE(player.getRallyHistory("E2")[1]["rewards"]["unlocked_event"]);
}

TEST(Rally, TheBestTotalGoesToTheEventsLeaderboardOnlyWhenSignedIn) {
  RallyWorld signedOut;
  // The leaderboard exists here too, so the missing sign-in alone keeps the result from being
  // sent.
  signedOut.gameCenter.leaderboards = {"board.E1"};
  signedOut.player.initGameCenter();
  signedOut.drive("E1", e1_times(6000));
  signedOut.player.finishRallyInProgressPosition(0, true);
  EXPECT_TRUE(signedOut.gameCenter.reported.empty());

  RallyWorld rally;
  rally.gameCenter.leaderboards = {"board.E1"};
  rally.player.initGameCenter();
  // Signing in follows initGameCenter(), and the result goes out from the finish without a
  // separate call.
  rally.gameCenter.signIn("Ace");
  rally.drive("E1", e1_times(6000));
  LogCapture log;
  rally.player.finishRallyInProgressPosition(0, true);
  ASSERT_EQ(rally.gameCenter.reported.size(), 1u);
  EXPECT_EQ(rally.gameCenter.reported[0].leaderboard, "board.E1");
  // The total of four stages at 6000 each.
  EXPECT_EQ(rally.gameCenter.reported[0].value, 24000);
  EXPECT_TRUE(log.contains("score reported"));

  // A failed report is only logged; an event without a leaderboard sends nothing.
  rally.gameCenter.failRequests = true;
  rally.player.reportRallyResultToLeaderboard("E1");
  rally.player.startRallyEvent("E4");
  rally.player.finishRallyInProgressPosition(0, true);
  // Still the single report from before: the failed one was not recorded and E4 sent none.
  EXPECT_EQ(rally.gameCenter.reported.size(), 1u);
}

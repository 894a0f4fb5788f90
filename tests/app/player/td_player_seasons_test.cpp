// A season's progress towards its championship.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "tests/support/rally_world.h"

namespace {

// Season one of three rallies (E1, E3, E4), the duel E2 and the championship E5 listed in between,
// which asks for a win and a second place.
void three_rallies_and_a_duel(Json& source) {
  // Other tests here use E3 as a time trial, which cannot be completed; as a rally it can count
  // towards the season.
  source["events"]["E3"]["type"] = "R";
  source["events"]["E5"]["points_to_qualify"] = 18;
  // The championship sits in the middle on purpose, so that code which expects it at the end of
  // the list would fail.
  source["seasons"][0]["events"] = {"E1", "E2", "E5", "E3", "E4"};
}

// Positions count from 0, so 0 is the win. The finish call takes no event key and applies to the
// rally in progress, which is why the start must come first.
void finish(TDPlayer& player, const std::string& eventKey, int position) {
  player.startRallyEvent(eventKey);
  player.finishRallyInProgressPosition(position, false);
}

}  // namespace

TEST(Seasons, ThreeRalliesAndAWonDuelQualifyForTheChampionship) {
  RallyWorld rally(three_rallies_and_a_duel);
  TDPlayer& player = rally.player;
  // Five events are listed, but the championship itself does not count: E1, E3, E4 and the duel E2
  // make 4.
  EXPECT_EQ(player.requiredRalliesInSeason(0), 4);
  EXPECT_EQ(player.completedRalliesInSeason(0), 0);

  finish(player, "E1", 0);
  finish(player, "E3", 5);  // counts, with 0 points
  // The duel adds to the completed events but brings no points, so the sum below is still that of
  // the win in E1.
  player.saveMedal(6, 5000, "E2S1");
  EXPECT_TRUE(player.isDuelEventCompleted("E2"));
  EXPECT_EQ(player.completedRalliesInSeason(0), 3);
  EXPECT_EQ(player.pointsAwardedInSeason(0), TDPlayer::pointsForPosition(0));
  EXPECT_FALSE(player.shouldUnlockChampionshipInSeason(0));

  // Second place in E4 completes the fourth event and lifts the points to the 18 asked for.
  finish(player, "E4", 1);
  EXPECT_EQ(player.completedRalliesInSeason(0), 4);
  EXPECT_EQ(player.pointsAwardedInSeason(0), TDPlayer::pointsForPosition(0) + TDPlayer::pointsForPosition(1));
  EXPECT_TRUE(player.shouldUnlockChampionshipInSeason(0));
  // The career's season progress follows the best results.
  EXPECT_GT(TDCareer::career().seasons()[0]["completion"].get<float>(), 0.0f);

  // Once the championship is unlocked there is nothing left to unlock, so the answer turns false
  // although events and points still suffice.
  player.saveEventUnlock("E5");
  EXPECT_FALSE(player.shouldUnlockChampionshipInSeason(0));
}

// Both conditions must hold. With a target of 10 a win unlocks E7 and a second place does not;
// with a target of 0 an unfinished E6 still keeps it locked.
TEST(Seasons, TheChampionshipNeedsEveryEventAndItsPoints) {
  // Season two: the rally E6 and the championship E7.
  const struct {
    const char* name;
    std::optional<int> position;  // of E6; none: not finished
    Json target;                  // E7's "points_to_qualify"; null: missing
    bool unlocks;
  } cases[] = {
      {"points reached", 0, 10, true},           {"points short", 1, 10, false},
      {"event missing", std::nullopt, 0, false}, {"no points asked", 5, 0, true},
      {"points not given", 5, nullptr, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    RallyWorld rally([&row](Json& source) {
      // A null target removes the key altogether, and the missing key then has the effect of a
      // target of 0.
      if (row.target.is_null()) {
        source["events"]["E7"].erase("points_to_qualify");
      } else {
        source["events"]["E7"]["points_to_qualify"] = row.target;
      }
    });
    if (row.position) finish(rally.player, "E6", *row.position);
    EXPECT_EQ(rally.player.shouldUnlockChampionshipInSeason(1), row.unlocks);
  }
}

// Medal values from 6 up win the duel, 5 and below do not. The rows share one player and rise from
// 0 to 7, so none relies on a lower medal replacing a higher one.
TEST(Seasons, ABronzeIsNoWonDuel) {
  RallyWorld rally;
  const struct {
    int medal;
    bool completed;
  } cases[] = {{0, false}, {3, false}, {5, false}, {6, true}, {7, true}};
  for (const auto& row : cases) {
    rally.player.saveMedal(row.medal, 5000, "E2S1");
    EXPECT_EQ(rally.player.isDuelEventCompleted("E2"), row.completed) << row.medal;
  }
  EXPECT_FALSE(rally.player.isDuelEventCompleted("E9"));  // no stages
}

TEST(Seasons, ATimeTrialIsRequiredButNeverCompleted) {
  RallyWorld rally;  // season one lists the time trial E3
  // The medal 7, which wins a duel, leaves the time trial uncompleted, so 3 of the 4 required
  // events is the most this season can reach.
  rally.player.saveMedal(7, 5000, "E3S1");
  EXPECT_EQ(rally.player.requiredRalliesInSeason(0), 4);
  EXPECT_EQ(rally.player.completedRalliesInSeason(0), 0);
}

// E5 is third in the season's list but gets no row, so E3 moves up to index 2 and E4 to 3.
TEST(Seasons, RowsAreNumberedWithoutAGapAroundTheChampionship) {
  RallyWorld rally(three_rallies_and_a_duel);
  TDPlayer& player = rally.player;
  finish(player, "E3", 2);
  player.saveMedal(6, 5000, "E2S1");
  player.saveEventUnlock("E2");
  Json rows = player.getRalliesStandingsForSeason(0);
  ASSERT_EQ(rows.size(), 4u);
  // The whole object is compared, so an unfinished rally must carry no position or points at all,
  // not zeros.
  EXPECT_EQ(
      rows[0],
      Json({{"index", 0}, {"type", "R"}, {"title", "Event E1"}, {"event_key", "E1"}, {"unlocked", false}}));
  EXPECT_EQ(rows[1], Json({{"index", 1},
                           {"type", "D"},
                           {"title", "Event E2"},
                           {"event_key", "E2"},
                           {"unlocked", true},
                           {"completed", true}}));
  EXPECT_EQ(rows[2]["index"], 2);
  EXPECT_EQ(rows[2]["event_key"], "E3");
  EXPECT_EQ(rows[2]["position"], 2);
  EXPECT_EQ(rows[2]["points"], TDPlayer::pointsForPosition(2));
  EXPECT_EQ(rows[3]["index"], 3);
  EXPECT_FALSE(rows[3].contains("position"));
}

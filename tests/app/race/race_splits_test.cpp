// Split times: the table of the opponents' checkpoint times, the place and gap the phone's box shows,
// the tablet's rows around the player, the preparations by race kind, and the overlays' timing on
// the hand-driven clock.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/multiplayer/party_play.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/race/race_rally_split.h"
#include "app/race/race_rally_split_iphone.h"
#include "app/race/race_rally_split_row.h"
#include "app/race/race_split_table.h"
#include "app/race/race_view_controller.h"
#include "common/race/replay.h"
#include "common/utils/text.h"
#include "tests/support/player_world.h"
#include "tests/support/scoped_device.h"
#include "tests/support/temp_bundle.h"
#include "tests/support/ui_screen_test.h"
#include "ui/color.h"
#include "ui/label.h"

namespace {
namespace race_splits {

// A table of opponents named by their times at one checkpoint.
std::shared_ptr<SplitTable> table_of(const std::vector<int>& times) {
  // Each time becomes its own opponent, so {1000, 1200} gives "O1000" and "O1200", and a row's
  // name tells which time it came from.
  auto table = std::make_shared<SplitTable>();
  for (int time : times) {
    const std::string name = "O" + std::to_string(time);
    // Json{time} is an array of one element, so these tables have a single checkpoint column,
    // index 0.
    table->addOpponent({{"first_name", name}}, name, Json{time});
  }
  // The columns are made from the opponents added so far, so build comes after the last of them.
  table->build();
  return table;
}

Color diff_colour(uint32_t hex) { return colorByChangingAlphaTo(0.9f, colorWithHex(hex)); }

class RaceSplitsTest : public UiScreenTest {
 protected:
  RaceSplitsTest() {
    // The members are constructed before this body runs, so the world's services already exist
    // when the player is installed.
    player = &TDPlayer::installCurrentPlayerForTesting(world.services());
    TDFleet::resetFleetForTesting();
  }
  ~RaceSplitsTest() override { PartyPlay::resetSharedInstanceForTesting(); }

  PlayerWorld world{loop};
  TDPlayer* player = nullptr;
  // Declared after world because its initializer uses the world's settings and center; members are
  // built in declaration order.
  PartyPlay& party = PartyPlay::installSharedInstanceForTesting(*world.settings, world.center);
};

// A is behind B at the first checkpoint and ahead at the second, so each column must be sorted by
// itself. Short has one time where the others have two and is dropped whole: its 100 would
// otherwise lead the first column.
TEST_F(RaceSplitsTest, ColumnsAreSortedAndAShorterRunIsLeftOut) {
  SplitTable table;
  table.addOpponent({{"first_name", "A"}}, "A", Json{300, 900});
  table.addOpponent({{"first_name", "Short"}}, "Short", Json{100});
  table.addOpponent({{"first_name", "B"}}, "B", Json{200, 1000});
  table.build();
  EXPECT_EQ(table.opponents().size(), 2u) << "the opponent with too few times is left out";
  EXPECT_EQ(table.columns(), (Json{Json::array({{{"a", "B"}, {"t", 200}}, {{"a", "A"}, {"t", 300}}}),
                                   Json::array({{{"a", "A"}, {"t", 900}}, {{"a", "B"}, {"t", 1000}}})}));
  // The position counts from 0 and is the number of opponents strictly faster. In the column 200,
  // 300 a time of 300 has only the 200 ahead of it, giving 1, while 301 has both ahead, giving 2.
  EXPECT_EQ(split_position(table, 300, 0), 1) << "an equal time ranks the player ahead";
  EXPECT_EQ(split_position(table, 301, 0), 2);
  // An index outside the columns, on either side, gives no value instead of a place.
  EXPECT_FALSE(split_position(table, 300, 2)) << "a checkpoint past the columns";
  EXPECT_FALSE(split_position(table, 300, -1));
  EXPECT_FALSE(split_position(SplitTable(), 300, 0)) << "an empty table";
}

TEST_F(RaceSplitsTest, ThePhoneBoxShowsThePlaceAndTheGap) {
  const auto table = table_of({1000, 1200, 1400, 1600});
  struct Case {
    int time;
    const char* position;
    const char* suffix;
    int gap;
    bool leading;
  };
  // Times are in hundredths of a second. The gap is taken to the opponent just ahead, so 1300
  // against 1200 gives 100, and 1700 in fifth place is measured against 1600. A leader has nobody
  // ahead and is measured against the best opponent: 900 against 1000 gives -100. A tie at 1000
  // counts as leading with gap 0.
  const Case cases[] = {
      {900, "1", "st", -100, true},  {1000, "1", "st", 0, true},    {1100, "2", "nd", 100, false},
      {1300, "3", "rd", 100, false}, {1500, "4", "th", 100, false}, {1700, "5", "th", 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    const std::optional<SplitBox> box = split_box(*table, c.time, 0);
    ASSERT_TRUE(box);
    // The checkpoint index starts at 0 but the title counts from 1.
    EXPECT_EQ(box->split, "SPLIT 1");
    EXPECT_EQ(box->position, c.position);
    EXPECT_EQ(box->suffix, c.suffix);
    EXPECT_EQ(box->diff, utils_make_time_diff_string(c.gap));
    EXPECT_EQ(box->leading, c.leading);
  }

  RaceRallySplitIphone box(0.0f);
  box.setTable(table);
  box.showWithTime(1300, 0, 3);
  EXPECT_EQ(box.posLabel()->text(), "3");
  EXPECT_EQ(box.posTLabel()->text(), "rd");
  EXPECT_EQ(box.diffLabel()->text(), "+01.00");
  EXPECT_EQ(box.diffLabel()->backgroundColor(), diff_colour(0xD1440D));
  box.showWithTime(1000, 0, 3);
  // A tie takes the minus sign and the leader's colour, though the gap itself is zero.
  EXPECT_EQ(box.diffLabel()->text(), "-00.00");
  EXPECT_EQ(box.diffLabel()->backgroundColor(), diff_colour(0x9CC50F));
}

TEST_F(RaceSplitsTest, TheTabletRowsShowTheStandingsAroundThePlayer) {
  // Flattens each row to "place name time gap", with " *" for the player and "-" for an empty row.
  // When split_rows gives no value the list is empty, which no prepared table here produces.
  auto rows_of = [](const SplitTable& table, int time) {
    std::vector<std::string> out;
    const auto rows = split_rows(table, time, 0, "Me");
    if (!rows) return out;
    for (const Json& row : *rows) {
      out.push_back(row.is_null() ? "-"
                                  : row["pos"].dump() + " " + row["name"].get<std::string>() + " " +
                                        row["time"].dump() + " " + row["diff"].dump() +
                                        (row.contains("player") ? " *" : ""));
    }
    return out;
  };
  // Gaps in these rows are measured from the leader, not from the neighbour as on the phone: O1200
  // stands 200 behind the player's 1000.
  EXPECT_EQ(rows_of(*table_of({1200}), 1000),
            (std::vector<std::string>{"1 Me 1000 0 *", "2 O1200 1200 200", "-"}))
      << "leading one opponent";
  // There are three rows for four drivers. The player in last place takes the bottom row, the
  // leader drops out of view, and the gaps still count from that leader's 1000.
  EXPECT_EQ(rows_of(*table_of({1000, 1100, 1200}), 1500),
            (std::vector<std::string>{"2 O1100 1100 100", "3 O1200 1200 200", "4 Me 1500 500 *"}))
      << "last of three";
  // With drivers on both sides the player sits in the middle row.
  EXPECT_EQ(rows_of(*table_of({1000, 1100, 1200}), 1050),
            (std::vector<std::string>{"1 O1000 1000 0", "2 Me 1050 50 *", "3 O1100 1100 100"}))
      << "between opponents";
  // Two drivers fill two rows; the third is null so the count stays at three.
  EXPECT_EQ(rows_of(*table_of({1000}), 1500),
            (std::vector<std::string>{"1 O1000 1000 0", "2 Me 1500 500 *", "-"}));
  EXPECT_TRUE(rows_of(SplitTable(), 1000).empty()) << "none prepared: nothing shown";

  RaceRallySplit split;
  const auto oneOpponent = table_of({1200});
  split.setTable(oneOpponent);
  split.showWithTime(1000, 0, 2);
  const auto& rows = split.rows();
  EXPECT_EQ(rows[0]->nameLabel()->text(), " YOU");
  EXPECT_EQ(rows[0]->timeLabel()->text(), " 00:10.00") << "the leader's row shows its time";
  EXPECT_EQ(rows[0]->posLabel()->backgroundColor(), colorWithHex(0x25D0F5));
  EXPECT_EQ(rows[1]->timeLabel()->text(), " +02.00");
  // The opponent's place has a plain dark background, so only the player's row carries the bright
  // colour.
  EXPECT_EQ(rows[1]->posLabel()->backgroundColor(), Color::white(0, 0.65f));
  EXPECT_FALSE(rows[1]->isHidden());
  // This is the null row of a two-driver standing; the view hides it.
  EXPECT_TRUE(rows[2]->isHidden());
}

TEST_F(RaceSplitsTest, OverlaysFadeInHoldAndFadeOutOnTheClock) {
  struct Case {
    const char* model;
    bool tablet;
    float afterHold;  // opacity 0.2 s past the hold
  };
  // The first two devices fade out after the hold, while the last one cuts the overlay off at
  // once, hence 0 where the others are at half.
  const Case cases[] = {{"iPhone8,1", false, 0.5f}, {"iPad6,3", true, 0.5f}, {"iPad3,1", true, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    // The model is set before the overlay is made and shown, so both happen under the device being
    // tested.
    ScopedDevice device(c.model);
    const auto table = table_of({1000});
    std::shared_ptr<View> overlay;
    if (c.tablet) {
      auto split = std::make_shared<RaceRallySplit>();
      split->setTable(table);
      split->showWithTime(900, 0, 1);
      overlay = split;
    } else {
      auto box = std::make_shared<RaceRallySplitIphone>(0.0f);
      box->setTable(table);
      box->showWithTime(900, 0, 1);
      overlay = box;
    }
    // Reads the animated opacity at the loop's present time, not the final value the animation is
    // heading for.
    auto alpha = [&] { return overlay->presentation().alpha; };
    EXPECT_NEAR(alpha(), 0, 0.01);
    loop.advance(0.1);
    EXPECT_NEAR(alpha(), 0.5, 0.1) << "half way in";
    loop.advance(0.1);
    EXPECT_NEAR(alpha(), 1, 0.01);
    // This reaches 2.75 s after showing, just before the hold ends at 2.8 s. The next step lands
    // at 3.0 s, halfway through a fade of 0.4 s, and the last at 3.25 s, after its end.
    loop.advance(2.55);
    EXPECT_NEAR(alpha(), 1, 0.01) << "held";
    loop.advance(0.25);  // 2.8 s after reaching full opacity: half way out, or 0.1 s after the cut
    EXPECT_NEAR(alpha(), c.afterHold, 0.05);
    loop.advance(0.25);
    EXPECT_NEAR(alpha(), 0, 0.01) << "gone";
  }
}

TEST_F(RaceSplitsTest, AFirstHotSeatTurnShowsNoSplit) {
  party.addPlayer("Ann", 0, 0);
  party.addPlayer("Bob", 0, 0);
  auto race = RaceViewController::create({{"race_type", 6},
                                          {"track_type", 1},
                                          {"track_id", "7100101"},
                                          {"data_file", "stage_e1s1.json"},
                                          {"career_stage", {{"stage_key", "E1S1"}, {"event_key", "E1"}}}});
  race->showStartMenu();
  race->prepareSplitTimesHotseat();
  // Nobody has driven the stage yet in this party, so there are no times to compare with.
  EXPECT_TRUE(race->splitTable().columns().empty());
  race->showSplit(1000, 0, 0, 2);
  // The device decides which of the two overlays the race has; the check is the same for both.
  const std::shared_ptr<View> overlay = race->rallySplitView()
                                            ? std::static_pointer_cast<View>(race->rallySplitView())
                                            : std::static_pointer_cast<View>(race->rallySplitViewIphone());
  ASSERT_TRUE(overlay) << "the hot seat has its overlay";
  // An overlay that was shown would be fully opaque after 0.2 s, so zero opacity here means that
  // it was never started.
  loop.advance(0.3);
  EXPECT_EQ(overlay->presentation().alpha, 0);
}

TEST_F(RaceSplitsTest, ACareerSingleRaceLeavesOutAnOwnRecordWithFewerCheckpointTimes) {
  player->startRallyEvent("E1");
  const Json rally = player->loadRallyTimes("E1");
  // Builds a run in the form the track file uses for ghosts; only the time and the checkpoints
  // matter to the split table.
  auto run = [](int time, const Json& checkpoints) {
    return Json{{"time", time}, {"checkpoints", checkpoints}, {"replay", Json::parse("[4,3,\"AAAA\"]")}};
  };
  std::shared_ptr<RaceViewController> race;
  {
    // A shipped track with medal runs of two checkpoints, read once as the race is made.
    TempBundle bundle;
    bundle.write("shipped.json", Json{{"track_data", {{"theme", "theme1"}}},
                                      {"author_record", {{"time", 9000}, {"ghost", run(9000, {3000, 6000})}}},
                                      {"ghosts",
                                       {{"gold", run(8000, {3000, 6000})},
                                        {"silver", run(8500, {3100, 6100})},
                                        {"bronze", run(9500, {3200, 6200})}}}}
                                     .dump());
    race = RaceViewController::create({{"race_type", 2},
                                       {"track_type", 1},
                                       {"track_id", "7100101"},
                                       {"data_file", "shipped.json"},
                                       {"career_stage", {{"stage_key", "E1S1"}, {"event_key", "E1"}}}});
  }
  // One checkpoint time against the medal runs' two: the table must leave this record out and keep
  // its two columns, not shrink to one.
  race->playerGhostFetched({{"time", 7000}, {"checkpoints", {2500}}});
  EXPECT_EQ(race->splitTable().opponents().size(), 3u) << "the own record with one time is left out";
  ASSERT_EQ(race->splitTable().columns().size(), 2u);
  const int goldStageTime = rally["stage_times"]["E1S1"][0].get<int>();
  bool goldFound = false;
  for (const Json& entry : race->splitTable().columns()[0]) {
    // Checkpoint times are scaled by stage time over run time. Gold passes the first checkpoint at
    // 3000 of 8000, so a stage time of 4000 would put it at 1500. The result can be a fraction,
    // hence the tolerance.
    goldFound = goldFound || std::abs(entry["t"].get<double>() - 3000.0 * goldStageTime / 8000.0) < 1e-6;
  }
  EXPECT_TRUE(goldFound) << "the gold run stretched to the first opponent's stage time";

  // Now the record has as many times as the medal runs, so fetching it again rebuilds the table
  // with a fourth opponent.
  race->playerGhostFetched({{"time", 7000}, {"checkpoints", {1000, 2000}}});
  EXPECT_EQ(race->splitTable().opponents().size(), 4u);
  // The own record is added after the three medal runs, but the sorted column below puts it first
  // because it is the fastest there.
  EXPECT_EQ(race->splitTable().opponents()[3]["first_name"], "PB");
  EXPECT_EQ(race->splitTable().columns()[0][0]["a"], "PB");
}

}  // namespace race_splits
}  // namespace

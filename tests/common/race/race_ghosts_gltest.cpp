// Ghosts from the race screen's opponents at the race reset, on the real bundle.
#include <gtest/gtest.h>

#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/race/ghost_draw.h"
#include "common/race/race_ghosts.h"
#include "common/race/race_state.h"
#include "common/race/replay.h"
#include "common/race_car/race_car.h"
#include "common/texture/image_file.h"
#include "tests/support/bundle_files.h"
#include "tests/support/log_capture.h"
#include "tests/support/race_prepare_fixture.h"
#include "tests/support/temp_cache_folder.h"

namespace {

// Four samples with x running from 100 to 103 and no rotation, encoded as the text an opponent
// entry carries. Sample k has x = 100 + k, which the clock test below relies on.
std::string a_replay() {
  MicroVector<ReplaySample> samples;
  for (int i = 0; i < 4; ++i)
    samples.append(ReplaySample{Vector3{100.0f + i, 200, 1}, Quaternion{0, 0, 0, 1}});
  return replay_encode(samples);
}

class RaceGhosts : public RacePrepareTest {
 protected:
  // A complete entry built on the host's own active car; the tests then spoil or remove one field
  // at a time.
  Json opponent() const {
    return Json{{"replay", a_replay()},
                {"time_adjust", 1.0},
                {"car_dict", {{"car", host->car.active_car}, {"active_paint", "default"}}}};
  }
};

TEST_F(RaceGhosts, EveryDecodableOpponentBecomesAGhost) {
  Json broken = opponent();
  broken["replay"] = "[4, 10, \"AAAA\"]";
  Json asked = opponent();
  // Without its own car description the entry makes the race ask the host for one, hence exactly
  // one such call for the three opponents.
  asked.erase("car_dict");
  host->opponent_car = {{"car", host->car.active_car}, {"active_paint", "works"}};
  host->opponents = Json::array({opponent(), broken, asked});
  ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  // The undecodable entry is left out alone: the two others still become ghosts.
  EXPECT_EQ(ghost_list.size, 2u);
  EXPECT_EQ(host->count("getCarModelAndPaintWithOpponent"), 1);
}

TEST_F(RaceGhosts, CarsAndLabelsFromOutsideFallBackSafely) {
  struct Case {
    const char* name;
    Json car;
    bool usable;
  };
  const Json car = host->car.active_car;
  Json no_mesh = car;
  no_mesh["model"]["body"]["mesh"] = "no_such_body.mlz";
  Json climbing = car;
  climbing["model"]["wheel"]["mesh"] = "../../etc/passwd";
  Json flagged = car;
  flagged["model"]["paint"]["default"]["texture"] = "car_t1c2_default.plz|XX";
  // Each row after the first spoils one thing, so a refusal can be traced to it. The row order
  // matters: the missing mesh at index 2 is used again below.
  const Case cases[] = {
      {"the active car", {{"car", car}, {"active_paint", "default"}}, true},
      {"a missing paint", {{"car", car}, {"active_paint", "gold"}}, false},
      {"a missing mesh", {{"car", no_mesh}, {"active_paint", "default"}}, false},
      {"a path out of the bundle", {{"car", climbing}, {"active_paint", "default"}}, false},
      {"texture flags", {{"car", flagged}, {"active_paint", "default"}}, false},
      {"no car", Json::object(), false},
      {"not a dictionary", Json::array({1, 2}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ghost_car_description_usable(c.car), c.usable) << c.name;

  Json odd = opponent();
  // An unusable car does not cost the opponent its ghost: the ghost drives the player's car
  // instead, and the bad label leaves it with texture 0.
  odd["car_dict"] = cases[2].car;
  odd["labeltex"] = "../secrets.png";
  host->opponents = Json::array({odd});
  // Has to exist before the preparation, because the ghosts are built and the messages logged
  // during it.
  LogCapture log;
  ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  ASSERT_EQ(ghost_list.size, 1u);
  EXPECT_EQ(ghost_list[0]->label_texture, 0u);
  EXPECT_TRUE(log.contains("drives the player's"));
  EXPECT_TRUE(log.contains("no label"));
}

TEST_F(RaceGhosts, LabelsAreTheRaceScreensTagsInTheCacheFolder) {
  TempCacheFolder cache;
  // 64 x 40 pixels of four bytes each. The two unequal sides let the checks below tell width from
  // height.
  const std::vector<uint8_t> white(64 * 40 * 4, 255);
  ASSERT_TRUE(image_write_png(cache.path("ghostlabel_tagtest.png"), white.data(), 64, 40));
  // This file does exist, so it is refused for lacking the name prefix and not for being absent.
  ASSERT_TRUE(image_write_png(cache.path("tagtest_other.png"), white.data(), 64, 40));
  struct Case {
    const char* label;
    int32_t width;  // 0: no label
  };
  const Case cases[] = {
      {"ghostlabel_tagtest.png", 64},  {"ghostlabel_missing.png", 0}, {"tagtest_other.png", 0},
      {"ghostlabel_tagtest.png|L", 0}, {"ghostlabel_../x.png", 0},    {"ghostlabel_tagtest", 0},
  };
  host->opponents = Json::array();
  for (const Case& c : cases) {
    Json entry = opponent();
    entry["labeltex"] = c.label;
    host->opponents.push_back(entry);
  }
  ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  // A bad label costs only the label: each opponent still gets its ghost, so ghost i belongs to
  // case i. The assertion also keeps the index below within the list.
  ASSERT_EQ(ghost_list.size, std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].label);
    EXPECT_EQ(ghost_list[i]->label_width, cases[i].width);
    EXPECT_EQ(ghost_list[i]->label_texture != 0, cases[i].width > 0);
    if (cases[i].width) {
      EXPECT_EQ(ghost_list[i]->label_height, 40);
    }
  }
}

TEST_F(RaceGhosts, TwoPlayerRacesHaveNoGhosts) {
  host->race_type = kRaceTypeTwoPlayers;
  host->opponents = Json::array({opponent()});
  ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  EXPECT_EQ(ghost_list.size, 0u);
  // The host is not even asked for opponents, although it has one to offer.
  EXPECT_EQ(host->count("getOpponents"), 0);
  EXPECT_EQ(race_state.ghost_draw_lists[0], nullptr);
  EXPECT_EQ(race_state.ghost_draw_lists[1], nullptr);
}

TEST_F(RaceGhosts, RestartsRebuildTheGhostsWithoutPilingUp) {
  host->opponents = Json::array({opponent()});
  ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  for (int i = 0; i < 100; ++i) race_reset();
  EXPECT_EQ(ghost_list.size, 1u);
  // One request from the preparation and one from each of the 100 resets; the list still holds a
  // single ghost because each reset rebuilds it.
  EXPECT_EQ(host->count("getOpponents"), 101);
  ASSERT_NE(race_state.ghost_draw_lists[0], nullptr);
  EXPECT_EQ(race_state.ghost_draw_lists[0]->visible.size, 1u);
  race_unload_track();
  EXPECT_EQ(ghost_list.size, 0u);
  EXPECT_EQ(race_state.ghost_draw_lists[0], nullptr);
}

TEST_F(RaceGhosts, TheStepMovesGhostsWithTheRaceClock) {
  host->opponents = Json::array({opponent()});
  ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  ASSERT_EQ(ghost_list.size, 1u);
  // Samples lie a third of a second apart, so 2/3 s falls on sample 2, whose x is 100 + 2 = 102.
  // The clock is set by hand and only the ghosts are stepped.
  race_state.race_time = 2.0 / 3.0;
  race_step_ghosts();
  EXPECT_NEAR(ghost_list[0]->current_position.x, 102.0f, 0.05f);
}

}  // namespace

// A published track browsed, downloaded and raced as the game runs it headless against the test game
// server, which lists the editor's default forest track as a featured track: home's TRACKS opens the
// browser, the track's card its detail, which downloads the track into the cache; START NOW opens the
// garage for a single race on the downloaded track, where a new player takes the welcome funds, buys
// the first car and races it; the reference driver drives it to the finish, QUIT returns to the
// detail and back to the browser, whose card has lost its NEW badge.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "tests/e2e/headless_game.h"
#include "tests/e2e/published_track.h"
#include "tests/e2e/race_picture.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_game_server.h"

namespace {
namespace track_download_e2e {

constexpr const char* kTrackId = "9001";

// In the 1280 x 720 frame of the default phone: home's TRACKS, the browser's first card, the
// detail's START NOW; the garage's welcome "Continue", BUY CAR, "PURCHASE" and RACE (as the career
// start e2e); the results' QUIT and the status bar's back.
constexpr int kTracksX = 364, kTracksY = 650;
constexpr int kCardX = 230, kCardY = 480;
constexpr int kStartX = 1077, kStartY = 645;
constexpr int kContinueX = 638, kContinueY = 645;
constexpr int kBuyCarX = 1065, kBuyCarY = 645;
constexpr int kPurchaseX = 850, kPurchaseY = 655;
constexpr int kRaceButtonX = 1145, kRaceButtonY = 641;
constexpr int kQuitX = 458, kQuitY = 656;
constexpr int kBackX = 40, kBackY = 30;

// The first card's NEW badge: a yellow ribbon over its top right corner.
int badge_pixels(const Image& frame) {
  int count = 0;
  for (float x = 0.23f; x < 0.33f; x += 0.002f) {
    for (float y = 0.27f; y < 0.38f; y += 0.004f) {
      const Rgb p = race_picture_at(frame, x, y);
      if (p.r > 200 && p.g > 150 && p.b < 90) ++count;
    }
  }
  return count;
}

Json tap(double at, int x, int y) { return {{"at", at}, {"type", "tap"}, {"x", x}, {"y", y}}; }

TEST(TrackDownloadE2E, APublishedTrackIsBrowsedDownloadedRacedAndLosesItsNewBadge) {
  TempDir home("track_download_e2e");
  TestGameServer server;
  ASSERT_TRUE(serve_published_track(server, kTrackId)) << "the bundle's track1.json";

  // Times count on the stepped clock (0.2 s a frame), so each tap meets the same screen however
  // loaded the machine is.
  const Json script = Json::array({
      tap(4.0, kTracksX, kTracksY),
      tap(8.0, kCardX, kCardY),
      tap(12.0, kStartX, kStartY),
      tap(16.0, kContinueX, kContinueY),
      tap(17.5, kBuyCarX, kBuyCarY),
      tap(19.0, kPurchaseX, kPurchaseY),
      tap(21.0, kRaceButtonX, kRaceButtonY),
      {{"at", 24.0}, {"type", "pad_attach"}},
      {{"at", 26.0}, {"type", "pad_press"}, {"button", "a"}},
      {{"at", 26.5}, {"type", "pad_press"}, {"button", "a"}},
      {{"at", 27.0}, {"type", "pad_driver"}},
      tap(70.0, kQuitX, kQuitY),
      tap(75.0, kBackX, kBackY),
  });
  const std::string scriptPath = home.path() + "/input.json";
  std::ofstream(scriptPath) << script.dump();
  const std::string picture = "track_download_e2e_last.png";

  const ProgramOutput run = run_headless_game(
      "--frame-step 0.2 --frames 400 --setting iTorvandaControlType=0 --setting "
      "kTorvandaServerAddress=" +
          server.baseAddress() + " --input-script '" + scriptPath + "' --last-frame '" + picture + "'",
      home.path());
  const std::string& log = run.printed;
  ASSERT_EQ(run.exit_code, 0) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);

  // Downloaded once and cached with the reply's author and the listing's title.
  const std::vector<ReceivedRequest> downloads = server.requestsTo("track/get");
  ASSERT_EQ(downloads.size(), 1u) << log;
  EXPECT_EQ(downloads[0].value("track"), kTrackId);
  const auto cached =
      SqliteFile(home.path() + "/cache/dustrek/cache.sqlite3")
          .rows(std::string("SELECT author, title FROM track_cache WHERE id = '") + kTrackId + "'");
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_EQ(cached[0], (std::vector<std::string>{"Ann A.", "Pine Valley"}));

  // The race on it, driven to the finish, and the local record of its forward direction.
  EXPECT_NE(log.find("RACE_PREPARE"), std::string::npos) << log;
  EXPECT_NE(log.find("race finished: time"), std::string::npos) << log;
  EXPECT_EQ(log.find("the track cannot be raced"), std::string::npos) << log;
  const auto records = SqliteFile(home.path() + "/data/dustrek/db.sqlite3")
                           .rows("SELECT track, reversed, time > 0 FROM local_records");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], (std::vector<std::string>{kTrackId, "1", "1"}));

  // Back in the browser, the card of a track raced carries no NEW badge.
  std::optional<Image> frame = image_decode(utils_read_file(picture), picture.c_str());
  ASSERT_TRUE(frame.has_value()) << "no picture at " << picture;
  const Rgb caption = race_picture_at(*frame, 0.1f, 0.2f);
  EXPECT_GT(std::min({caption.r, caption.g, caption.b}), 180) << "the browser's caption plate";
  EXPECT_EQ(badge_pixels(*frame), 0);
  EXPECT_GT(race_picture_painted(*frame, 0.05f, 0.3f, 0.3f, 0.9f), 100) << "the card";
}

}  // namespace track_download_e2e
}  // namespace

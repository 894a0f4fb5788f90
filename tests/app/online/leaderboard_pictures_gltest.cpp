// The leaderboard dialog as drawn on a phone and a tablet: the track kind's rows with flags and the
// position panel, the career kind's rows and the own-score panel.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/online/leaderboard_alert.h"
#include "app/player/database.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/shell/torvanda_controller.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/fake_game_center.h"
#include "tests/support/picture_ink.h"
#include "tests/support/test_game_server.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {
namespace leaderboard_pictures {

// Compares each channel on its own with a colour written as RRGGBB. For 0x2FCCFF, which is 47,
// 204, 255, a tolerance of 30 accepts red 17 to 77, green 174 to 234 and blue from 225 up.
bool near(const UIImage::Pixel& p, uint32_t hex, int tolerance) {
  const int r = (hex >> 16) & 0xFF, g = (hex >> 8) & 0xFF, b = hex & 0xFF;
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}
bool white(const UIImage::Pixel& p) { return p.r > 225 && p.g > 225 && p.b > 225; }
// The rows' light panels.
bool light(const UIImage::Pixel& p) { return p.r > 150 && p.g > 150 && p.b > 150; }
// The dark grey of the rows' texts.
bool dark(const UIImage::Pixel& p) { return p.r < 110 && p.g < 110 && p.b < 110; }
// A flag's colour: anything far from grey.
bool coloured(const UIImage::Pixel& p) { return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 60; }

// Draws the dialog without going through the controller's show methods: a test prepares the server
// or game centre, creates the alert, settles it and counts matching pixels inside the frames of
// its views. The counts are lower bounds, so small differences in drawing do not matter.
class LeaderboardPicturesTest : public DevicePicturesTest {
 protected:
  void SetUp() override {
    DevicePicturesTest::SetUp();
    // The new client is pointed at the test server before the player and the controller are made,
    // so that both are built on services that already lead there.
    world.client = std::make_unique<TorvandaClient>(*world.settings, loop);
    HttpClientConfig config = world.client->http().config();
    config.base_address = server.baseAddress();
    world.client->http().setConfig(config);
    PlayerServices services = world.services();
    services.gameCenter = &gameCenter;
    TDPlayer::installCurrentPlayerForTesting(services);
    controller = TorvandaController::create(world.shellServices(settings));
  }
  void TearDown() override {
    DevicePicturesTest::TearDown();
    alert.reset();
    controller.reset();
  }
  // The server answers in real time while the loop is moved by hand, so each round advances the
  // loop and also sleeps a little. After 20 real seconds the wait ends without a failure of its
  // own, and the checks on the picture have to report it. The final half second lets the opening
  // animations finish.
  void settle() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (world.client->http().pendingCount() > 0 && std::chrono::steady_clock::now() < give_up) {
      loop.advance(0.002);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    alert->show();
    loop.advance(0.5);
  }
  Rect pixelsOf(const View& view) { return pixels_of(view, *alert); }
  // Both cell kinds hold the same row view, so the picture checks need not know which kind is
  // open. A missing cell gives null.
  std::shared_ptr<LeaderboardRowView> rowAt(int row) {
    alert->table()->layoutIfNeeded();
    auto cell = alert->table()->cellForItemAtIndexPath({0, row});
    if (auto ugc = std::dynamic_pointer_cast<LeaderboardCellUGC>(cell)) return ugc->v();
    if (auto gk = std::dynamic_pointer_cast<LeaderboardCellGK>(cell)) return gk->v();
    return nullptr;
  }
  // A row's panel is light, with dark text in its name column.
  void expectRow(const UIImage& image, int row) {
    SCOPED_TRACE(row);
    std::shared_ptr<LeaderboardRowView> v = rowAt(row);
    ASSERT_TRUE(v);
    const Rect panel = pixelsOf(*v);
    // The inset keeps the blended pixels of the edge out of the count. The texts and the flag
    // cover part of the panel, so 60 percent light pixels are enough.
    EXPECT_GT(ink(image, inset(panel, 2), light).count, 0.6f * panel.size.width * panel.size.height);
    EXPECT_GT(ink(image, pixelsOf(*v->nameLabel()), dark).count, 30);
    EXPECT_GT(ink(image, pixelsOf(*v->timeLabel()), dark).count, 20);
  }

  TestGameServer server;
  FakeGameCenter gameCenter{world.center};
  std::shared_ptr<TorvandaController> controller;
  std::shared_ptr<LeaderboardAlert> alert;
};

TEST_P(LeaderboardPicturesTest, TheTrackKindShowsRowsWithFlagsAndThePositionPanel) {
  // Five rows are sent but only the first three are examined, because the position panel lies over
  // the bottom of the table. The record of 6400 is slower than the last row at 5920, in keeping
  // with the place 7 in the reply.
  Json rows = Json::array();
  const char* countries[] = {"FI", "SE", "NO", "DE", "FR"};
  for (int i = 0; i < 5; ++i) {
    rows.push_back({{"time", 5000 + 230 * i},
                    {"player_alias", "Driver " + std::to_string(i + 1)},
                    {"player_country", countries[i]}});
  }
  server.setReplyFields("track/leaderboard",
                        {{"track_leaderboard", rows}, {"player_position", {{"position", 7}}}});
  Database::sharedDatabase().setRecordOnTrack("77", 6400, "", 1, true);
  TDPlayer::currentPlayer().setCountry("fi");
  TDPlayer::currentPlayer().setAlias("Me");
  // With a single object the alert becomes the track kind; a board id in front of the object, as
  // in the career test, makes it the career kind. The record, country and alias are set before it
  // is built.
  alert = std::make_shared<LeaderboardAlert>(Json{{"id", "77"}, {"title", "Quarry Loop"}});
  settle();
  std::shared_ptr<UIImage> image = draw(*alert, "leaderboard_track");
  ASSERT_TRUE(image);
  EXPECT_GT(ink(*image, pixelsOf(*alert->caption()), white).count, 60);
  EXPECT_GT(ink(*image, pixelsOf(*alert->subtitle()), white).count, 30);
  for (int row = 0; row < 3; ++row) {
    expectRow(*image, row);
    EXPECT_GT(ink(*image, pixelsOf(*rowAt(row)->flag()), coloured).count, 40) << "the flag of row " << row;
  }
  // The position panel in its blue, over the table's bottom, with the player's flag and texts.
  ASSERT_TRUE(alert->bottomPanel());
  const Rect panel = pixelsOf(*alert->bottomPanel());
  EXPECT_NEAR(panel.midY(), h() - 15 * alert->ips(), 1) << "over the table's bottom";
  // Half of the area is enough, since the flag and the texts are drawn on top of the blue.
  EXPECT_GT(ink(*image, inset(panel, 3), [](const UIImage::Pixel& p) { return near(p, 0x2FCCFF, 30); }).count,
            0.5f * panel.size.width * panel.size.height);
  EXPECT_GT(ink(*image, pixelsOf(*alert->bottomPanel()->nameLabel()), dark).count, 20);
  EXPECT_GT(ink(*image, pixelsOf(*alert->bottomPanel()->flag()), coloured).count, 40);
}

TEST_P(LeaderboardPicturesTest, TheCareerKindShowsScoresAndTheOwnScorePanel) {
  // The own score, 9th at 33000, lies beyond the six rows, whose times end at 32250. The panel
  // therefore has to take it from localPlayerScore and not from the list.
  gameCenter.signIn("Ace");
  LeaderboardScores scores;
  for (int i = 0; i < 6; ++i)
    scores.scores.push_back({i + 1, 30000 + 450 * i, "Rally " + std::to_string(i + 1)});
  scores.localPlayerScore = LeaderboardScore{9, 33000, "Ace"};
  gameCenter.scores["board.E1"] = scores;
  alert =
      std::make_shared<LeaderboardAlert>(Json("board.E1"), Json{{"event_key", "E1"}, {"title", "Red Ridge"}});
  settle();
  std::shared_ptr<UIImage> image = draw(*alert, "leaderboard_career");
  ASSERT_TRUE(image);
  EXPECT_GT(ink(*image, pixelsOf(*alert->caption()), white).count, 60);
  for (int row = 0; row < 4; ++row) expectRow(*image, row);
  ASSERT_TRUE(alert->bottomPanel());
  const Rect panel = pixelsOf(*alert->bottomPanel());
  EXPECT_GT(ink(*image, inset(panel, 3), [](const UIImage::Pixel& p) { return near(p, 0x2FCCFF, 30); }).count,
            0.5f * panel.size.width * panel.size.height);
  EXPECT_GT(ink(*image, pixelsOf(*alert->bottomPanel()->posLabel()), dark).count, 10);
}

INSTANTIATE_TEST_SUITE_P(Devices, LeaderboardPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Searching backwards from position 0 can match only at the start, so
                           // this asks whether the name begins with iPad. The result becomes the
                           // suffix of the test's name, where the comma of a device name would not
                           // be allowed.
                           return std::string(info.param).rfind("iPad", 0) == 0 ? "tablet" : "phone";
                         });

}  // namespace leaderboard_pictures
}  // namespace

// The achievements and statistics screen as drawn on a phone and a tablet: the plate and counter, the
// list with a completed row's picture and mark, and the statistics' headers and rows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/career/achievements_screen.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/colored_quad.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/fake_game_center.h"
#include "tests/support/picture_ink.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {
namespace achievements_pictures {

bool near(const UIImage::Pixel& p, uint32_t hex, int tolerance) {
  const int r = (hex >> 16) & 0xFF, g = (hex >> 8) & 0xFF, b = hex & 0xFF;
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}
bool white(const UIImage::Pixel& p) { return p.r > 215 && p.g > 215 && p.b > 215; }
// Small light text on a dark panel: its anti-aliased strokes.
bool bright(const UIImage::Pixel& p) { return p.r > 160 && p.g > 160 && p.b > 160; }
bool black(const UIImage::Pixel& p) { return p.r < 40 && p.g < 40 && p.b < 40; }

class AchievementsPicturesTest : public DevicePicturesTest {
 protected:
  void SetUp() override {
    DevicePicturesTest::SetUp();
    PlayerServices services = world.services();
    services.gameCenter = &gameCenter;
    TDPlayer::installCurrentPlayerForTesting(services);
    controller = TorvandaController::create(world.shellServices(settings));
    AppShell::setSharedInstance(world.shell);
    TDPlayer::currentPlayer().initGameCenter();
  }
  void TearDown() override {
    DevicePicturesTest::TearDown();
    screen.reset();
    controller.reset();
  }
  void open() {
    screen = std::make_shared<AchievementsScreen>(rect_make(0, 0, w(), h()));
    screen->show();
    loop.advance(1.0);
  }
  template <typename Cell>
  std::shared_ptr<Cell> cellAt(int section, int row) {
    screen->table()->layoutIfNeeded();
    return std::dynamic_pointer_cast<Cell>(screen->table()->cellForItemAtIndexPath({section, row}));
  }
  Rect pixelsOf(const View& view) { return pixels_of(view, *screen); }

  FakeGameCenter gameCenter{world.center};
  std::shared_ptr<TorvandaController> controller;
  std::shared_ptr<AchievementsScreen> screen;
};

TEST_P(AchievementsPicturesTest, TheListShowsThePlateTheCounterAndTheCompletedRows) {
  gameCenter.descriptions = {
      {"com.dustrek.FirstRally", "First rally", "You finished a rally.", "Finish a rally.", "a"},
      {"com.dustrek.StageWinner", "Stage winner", "You won a stage.", "Win a stage.", "b"}};
  gameCenter.achievements = {{"com.dustrek.FirstRally", 100.0, false}};
  gameCenter.signIn("Ace");
  open();
  std::shared_ptr<UIImage> image = draw(*screen, "achievements_list");
  ASSERT_TRUE(image);
  // The yellow plate behind the dark caption, and the white counter.
  const Rect plate = pixelsOf(*screen->captionBg());
  EXPECT_GT(ink(*image, plate, [](const UIImage::Pixel& p) { return near(p, 0xE4E352, 25); }).count,
            0.4f * plate.size.width * plate.size.height);
  EXPECT_GT(ink(*image, pixelsOf(*screen->caption()), black).count, 40);
  EXPECT_GT(ink(*image, pixelsOf(*screen->completedLabel()), white).count, 30);
  // The completed row: its picture in the race colour inside the ring, the white mark, the texts.
  auto done = cellAt<AchievementCell>(0, 0);
  ASSERT_TRUE(done);
  EXPECT_GT(ink(*image, inset(pixelsOf(*done->picture()), 3),
                [](const UIImage::Pixel& p) { return near(p, 0xD9A02B, 40); })
                .count,
            40);
  EXPECT_GT(ink(*image, pixelsOf(*done->mark()), white).count, 10);
  EXPECT_GT(ink(*image, pixelsOf(*done->titleLabel()), white).count, 40);
  // The open one: no picture and no mark.
  auto open = cellAt<AchievementCell>(0, 1);
  ASSERT_TRUE(open);
  EXPECT_LT(ink(*image, pixelsOf(*open->mark()), white).count, 3);
  EXPECT_LT(ink(*image, inset(pixelsOf(*open->picture()), 4),
                [](const UIImage::Pixel& p) { return near(p, 0xD9A02B, 40); })
                .count,
            3);
  EXPECT_GT(ink(*image, pixelsOf(*open->descriptionLabel()), bright).count, 20);
}

TEST_P(AchievementsPicturesTest, TheStatisticsShowOverallAndACarUnderTheirHeaders) {
  const std::vector<const Json*> fleet = TDFleet::fleet().sortedCars();
  ASSERT_FALSE(fleet.empty());
  const std::string car = (*fleet[0])["car_key"];
  TDPlayer::currentPlayer().getStatsForAllCars() = {
      {car, {{"dist", 12345}, {"time", 600}, {"speed", 151}, {"race_count", 4}}}};
  open();
  screen->showStats();
  loop.advance(1.0);
  ASSERT_EQ(screen->table()->numberOfSections(), 2);
  std::shared_ptr<UIImage> image = draw(*screen, "achievements_stats");
  ASSERT_TRUE(image);
  // The OVERALL header: nearly black, its title in white.
  std::shared_ptr<View> header = screen->table()->headerViewForSection(0);
  ASSERT_TRUE(header);
  const Rect bar = pixelsOf(*header);
  EXPECT_GT(ink(*image, bar, black).count, 0.5f * bar.size.width * bar.size.height);
  EXPECT_GT(ink(*image, bar, white).count, 30) << "the OVERALL title";
  // Its distance row under the header, not behind it: caption on the left, value on the right.
  auto distance = cellAt<StatsCell>(0, 0);
  ASSERT_TRUE(distance);
  EXPECT_EQ(distance->valueLabel()->text(), "12.4 km");
  const Ink value = ink(*image, pixelsOf(*distance->valueLabel()), white);
  EXPECT_GT(value.count, 30);
  EXPECT_GT(value.x0, pixelsOf(*distance).midX()) << "the value sits on the right half";
  EXPECT_GT(ink(*image, pixelsOf(*distance->captionLabel()), white).count, 30);
  // The car's section follows with its header.
  screen->table()->scrollToItemAtIndexPath({1, 0}, ListScrollPosition::Start, false);
  loop.advance(0.1);
  image = draw(*screen, "achievements_stats_car");
  std::shared_ptr<View> carHeader = screen->table()->headerViewForSection(1);
  ASSERT_TRUE(carHeader);
  EXPECT_GT(ink(*image, pixelsOf(*carHeader), white).count, 30) << "the car's title";
}

INSTANTIATE_TEST_SUITE_P(Devices, AchievementsPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return info.index == 0 ? "Phone" : "Tablet";
                         });

}  // namespace achievements_pictures
}  // namespace

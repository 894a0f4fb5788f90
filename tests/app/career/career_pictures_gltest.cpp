// The career screen as drawn on a phone and a tablet: the seasons, a season's events in each state
// against the fixture save, and a highlighted card at full size.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/career/career_screen.h"
#include "app/career/career_screen_cell.h"
#include "app/career/career_screen_season_cell.h"
#include "app/player/td_career.h"
#include "app/shell/app_shell.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/colored_circle.h"
#include "tests/support/career_screen_save.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/picture_ink.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {
namespace career_pictures {

// Compares channel by channel, both bounds inclusive. With 0xDBDBC8 and a tolerance of 24, red and
// green may lie from 195 to 243 and blue from 176 to 224.
bool near(const UIImage::Pixel& p, uint32_t hex, int tolerance) {
  const int r = (hex >> 16) & 0xFF, g = (hex >> 8) & 0xFF, b = hex & 0xFF;
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}
bool white(const UIImage::Pixel& p) { return p.r > 225 && p.g > 225 && p.b > 225; }
// Gold of the winner's medal, the badge's yellow.
bool gold(const UIImage::Pixel& p) { return p.r > 200 && p.g > 160 && p.g < 215 && p.b < 110; }
// Looks only at how close neighbouring channels are, not at brightness, so black and white pass
// too. The slightly warm 0x838378 (131, 131, 120) passes with differences of 0 and 11; the looser
// blue limit leaves room for that tint.
bool grey(const UIImage::Pixel& p) { return std::abs(p.r - p.g) < 12 && std::abs(p.g - p.b) < 16; }

class CareerPicturesTest : public DevicePicturesTest {
 protected:
  // The order matters: the base set-up comes first because the lines after it use its world and
  // settings, and the save is filled before the screen is built, so the screen never sees an empty
  // career.
  void SetUp() override {
    DevicePicturesTest::SetUp();
    controller = TorvandaController::create(world.shellServices(settings));
    AppShell::setSharedInstance(world.shell);
    career_screen_fixture_save(TDPlayer::currentPlayer());
    screen = std::make_shared<CareerScreen>(rect_make(0, 0, w(), h()), settings, world.center);
  }
  void TearDown() override {
    DevicePicturesTest::TearDown();
    screen.reset();
    controller.reset();
  }

  // Lays the list out first, so that a changed offset has its cells before one is asked for. The
  // result is null when the item has no cell or its cell is of another type, hence the ASSERT_TRUE
  // after the calls.
  template <typename Cell>
  std::shared_ptr<Cell> cellAt(int item) {
    screen->colView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<Cell>(screen->colView()->cellForItemAtIndexPath({0, item}));
  }
  // The rectangle is taken relative to the screen, the same view that draw() is given, so it can
  // be used directly on the image.
  Rect pixelsOf(const View& view) { return pixels_of(view, *screen); }

  std::shared_ptr<TorvandaController> controller;
  std::shared_ptr<CareerScreen> screen;
};

TEST_P(CareerPicturesTest, TheSeasonsShowTheirColoursProgressLocksAndStars) {
  screen->show();
  // Showing finishes on the loop, so the clock has to move before the picture is taken.
  loop.advance(0.01);
  std::shared_ptr<UIImage> image = draw(*screen, "career_seasons");
  ASSERT_TRUE(image);
  // The caption in white.
  EXPECT_GT(ink(*image, pixelsOf(*screen->caption()), white).count, 40);
  // Two open seasons and a locked one, with the colour expected for each. The locked flag picks
  // which content of the ring is checked below; the stroke and the star are checked for all three.
  const struct {
    int season;
    uint32_t primary;
    bool locked;
  } rows[] = {{0, 0xDBDBC8, false}, {1, 0xE4C660, false}, {2, 0x25DBAA, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.season);
    auto cell = cellAt<CareerScreenSeasonCell>(row.season);
    ASSERT_TRUE(cell);
    const Rect card = pixelsOf(*cell->card());
    // The stroke in the season's colour runs along the card's sides.
    const Ink stroke = ink(*image, card, [&](const UIImage::Pixel& p) { return near(p, row.primary, 24); });
    // The extent of the matching pixels is measured, not their number: a patch of the colour in
    // one corner would not span 80% of the card both ways.
    EXPECT_GT(stroke.height(), 0.8f * card.size.height);
    EXPECT_GT(stroke.width(), 0.8f * card.size.width);
    const Rect ring = pixelsOf(*cell->circle());
    if (row.locked) {
      // Taking a quarter of the width off each side leaves the middle half of the ring, so the
      // count comes from the lock's greys inside and not from the ring itself.
      EXPECT_GT(ink(*image, inset(ring, ring.size.width / 4),
                    [](const UIImage::Pixel& p) { return near(p, 0x959595, 30) || near(p, 0x838378, 30); })
                    .count,
                50);
    } else {
      // The completion in the season's colour inside its ring.
      EXPECT_GT(ink(*image, pixelsOf(*cell->progressLabel()),
                    [&](const UIImage::Pixel& p) { return near(p, row.primary, 40); })
                    .count,
                20);
    }
    // Its stars on the bottom edge.
    const Rect star = pixelsOf(*cell->stars().back());
    EXPECT_GT(ink(*image, star, [&](const UIImage::Pixel& p) { return near(p, row.primary, 40); }).count, 10);
  }
}

TEST_P(CareerPicturesTest, ASeasonsEventsShowTheirMedalsBadgesAndLocks) {
  screen->showWithEvent(*TDCareer::career().event("E1"), false);
  // Long enough for the faded reload to end; before that the list could still be fading or showing
  // its earlier content.
  loop.advance(0.61);
  screen->colView()->setContentOffset({0, 0});
  std::shared_ptr<UIImage> image = draw(*screen, "career_events");
  ASSERT_TRUE(image);
  // E1 won: the gold medal on its disc.
  auto won = cellAt<CareerScreenCell>(0);
  ASSERT_TRUE(won);
  EXPECT_GT(ink(*image, pixelsOf(*won->medal()), gold).count, 40);
  // E2 new: the badge's yellow at the top left, no disc.
  auto fresh = cellAt<CareerScreenCell>(1);
  ASSERT_TRUE(fresh && fresh->newBg());
  EXPECT_GT(ink(*image, pixelsOf(*fresh->newBg()), gold).count, 40);
  // A few stray blended pixels are tolerated; a medal would give more than 40, as E1's does above.
  EXPECT_LT(ink(*image, pixelsOf(*fresh->circle()), gold).count, 5);
  // Its picture in colour, its title on the forest key colour.
  EXPECT_GT(ink(*image, pixelsOf(*fresh->titleLabel()),
                [](const UIImage::Pixel& p) { return near(p, 0xD0C36A, 30); })
                .count,
            40);
  // Further along: E3 in progress with the larger badge, E4 locked in grey under its cover.
  const float shift = screen->colView()->rectForItemAtIndexPath({0, 2}).minX() - 20;
  // Puts the third card 20 points in from the left edge, with the fourth after it. If that card
  // starts at 500, the offset is 480.
  screen->colView()->setContentOffset({shift, 0});
  // The first image still shows the old offset, so the list is drawn again before any rectangle is
  // measured at the new one.
  image = draw(*screen, "career_events_locked");
  auto running = cellAt<CareerScreenCell>(2);
  ASSERT_TRUE(running && running->newBg());
  EXPECT_EQ(running->newLabel()->text(), "IN PROGRESS");
  EXPECT_GT(ink(*image, pixelsOf(*running->newBg()), gold).count, 80);
  auto locked = cellAt<CareerScreenCell>(3);
  ASSERT_TRUE(locked);
  const Rect lockedCard = pixelsOf(*locked->card());
  const Rect picture = rect_make(lockedCard.minX() + lockedCard.size.width * 0.1f,
                                 lockedCard.minY() + lockedCard.size.height * 0.35f,
                                 lockedCard.size.width * 0.8f, lockedCard.size.height * 0.2f);
  // The sample spans 10% to 90% of the card's width and 35% to 55% of its height, away from its
  // edges. On a card of 200 by 300 that is 160 by 60, or 9600 pixels, of which more than 8640 must
  // be grey.
  const Ink greyInk = ink(*image, picture, grey);
  EXPECT_GT(greyInk.count, picture.size.width * picture.size.height * 0.9f) << "the locked picture is grey";
  EXPECT_GT(
      ink(*image, pixelsOf(*locked->circle()), [](const UIImage::Pixel& p) { return near(p, 0xB5B3A9, 40); })
          .count,
      40);
  EXPECT_GT(
      ink(*image, pixelsOf(*locked->lock()), [](const UIImage::Pixel& p) { return near(p, 0x565341, 30); })
          .count,
      10);
}

TEST_P(CareerPicturesTest, AHighlightedCardIsDrawnAtFullSize) {
  screen->showWithEvent(*TDCareer::career().event("E1"), false);
  loop.advance(0.61);
  screen->colView()->setContentOffset({0, 0});
  auto card = cellAt<CareerScreenCell>(0);
  ASSERT_TRUE(card);
  auto key = [](const UIImage::Pixel& p) { return near(p, 0xD0C36A, 24); };
  // The card's own column: its growth reaches past the cell but not to the next card.
  const Rect cell = pixels_of(*card, *screen);
  // Starts 12% outside the cell on the left and ends 5% short of its right edge; above and below
  // it reaches 12% outside. For a cell 200 wide at x = 0 that is -24 to 190.
  const Rect area = rect_make(cell.minX() - 0.12f * cell.size.width, cell.minY() - 0.12f * cell.size.height,
                              1.07f * cell.size.width, 1.24f * cell.size.height);
  // Measured before the highlight and over the same area as the second picture, so the two extents
  // can be divided.
  const Ink rest = ink(*draw(*screen, "career_card_rest"), area, key);
  card->setHighlighted(true);
  loop.advance(0.41);
  const Ink grown = ink(*draw(*screen, "career_card_highlighted"), area, key);
  // The card rests at 0.885 of its full size, so it should grow by 1 / 0.885, about 1.13. The
  // tolerance accepts 1.10 to 1.16, which leaves room for rounding to whole pixels but not for a
  // card that did not grow.
  EXPECT_NEAR(static_cast<float>(grown.width()) / static_cast<float>(rest.width()), 1 / 0.885f, 0.03f);
  EXPECT_NEAR(static_cast<float>(grown.height()) / static_cast<float>(rest.height()), 1 / 0.885f, 0.03f);
}

// The suffix comes from the position in the list, since a device name with a comma is not a valid
// test name. A third device would also be called Tablet and clash, so extend the naming along with
// the values.
INSTANTIATE_TEST_SUITE_P(Devices, CareerPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return info.index == 0 ? "Phone" : "Tablet";
                         });

}  // namespace career_pictures
}  // namespace

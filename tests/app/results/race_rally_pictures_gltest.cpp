// The rally results as the player sees them, drawn with GL on a phone and a tablet: the tilted banner
// with the place and the time, the board of a rally with its rows and quote cards, the board of a
// championship with the manager and the mission, and the rally completed view after the flare.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/results/race_rally_completed_view.h"
#include "app/results/race_rally_post_race_view.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/picture_ink.h"
#include "tests/support/rally_results_world.h"
#include "tests/support/scoped_device.h"
#include "tests/support/test_pictures.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/view_snapshot.h"

namespace {
namespace rally_pictures {

// The outback theme's title colour (0xF3C769) of the fixture's events.
bool title_gold(const UIImage::Pixel& p) { return p.r > 200 && p.g > 160 && p.b < 150 && p.r > p.b + 60; }
// White at 0.8 over black comes to 204 a channel, just under this limit, so a standings row's
// dimmed text on a black ground does not count as white.
bool white_text(const UIImage::Pixel& p) { return p.r > 205 && p.g > 205 && p.b > 205; }
// A standings row's names and times (white at 0.8): light grey, unlike the flags' colours.
bool row_grey(const UIImage::Pixel& p) {
  // The channels may differ by at most 11, which lets in any light neutral tone, pure white
  // included, and keeps out coloured pixels.
  return p.r > 150 && p.g > 150 && p.b > 150 && std::abs(p.r - p.g) < 12 && std::abs(p.g - p.b) < 12;
}
// The player's row (0x2FCCFF) and the quote handles (0x32D1FF).
bool light_blue(const UIImage::Pixel& p) { return p.r < 120 && p.g > 170 && p.b > 200; }
// The driver's name (0x32D1FF at alpha 0.7) and a quote's small white letters.
bool blue_name(const UIImage::Pixel& p) { return p.b > p.r + 80 && p.g > p.r + 50; }
bool light_text(const UIImage::Pixel& p) { return p.r > 150 && p.g > 150 && p.b > 150; }
bool glossy_blue(const UIImage::Pixel& p) { return p.b > 150 && p.b > p.r + 60 && p.g > 70; }
// The sum is over all three channels, so this means an average above 60: any colour passes as long
// as it stands out from a dark ground.
bool not_dark(const UIImage::Pixel& p) { return p.r + p.g + p.b > 180; }
// The gold medal's face (0xF2C33A).
bool medal_gold(const UIImage::Pixel& p) { return p.r > 200 && p.g > 150 && p.g < 225 && p.b < 110; }
// Used for limits that are a share of a box, so that one number suits both the phone and the
// tablet.
float area_of(const Rect& r) { return r.size.width * r.size.height; }

// The parameter is the device name. Each test moves the clock to a chosen moment, draws the whole
// root view once and then counts the pixels of an expected colour inside the boxes of single
// views, so it checks what is visible and not just what the views hold.
class RallyPicturesTest : public testing::TestWithParam<const char*> {
 protected:
  RallyPicturesTest() : device(GetParam()) {}
  void SetUp() override { test_gfx_prepare(); }
  void TearDown() override {
    // A picture is saved when the test failed or when the variable is set, whatever its value. A
    // test that ended before draw() has no picture and saves nothing.
    if (!picture || (!HasFailure() && !std::getenv("DUSTREK_KEEP_TEST_PICTURES"))) return;
    const std::vector<uint8_t> rgba = picture->rgbaPixels();
    // The device suffix keeps the phone and tablet runs of one test from overwriting each other's
    // file.
    test_save_picture(name + "_" + (tablet() ? "tablet" : "phone"), rgba.data(), picture->pixelWidth(),
                      picture->pixelHeight());
  }

  // Searching backwards from position 0 can match only at the start, so this is a prefix test:
  // "iPad7,5" passes and "iPhone8,1" does not.
  bool tablet() const { return std::string(GetParam()).rfind("iPad", 0) == 0; }
  View& root() { return *results.root->view(); }
  // Layout runs before the drawing so that the frames measured afterwards are the ones drawn. The
  // name and the picture are kept for TearDown. At scale 1 a point is one pixel, which is why
  // boxes can be compared directly with the controller's width and height.
  std::shared_ptr<UIImage> draw(const std::string& pictureName) {
    name = pictureName;
    root().layoutIfNeeded();
    picture = view_render_to_image(root(), 1);
    return picture;
  }

  // Members are built in this order and destroyed in reverse, so the device must stay first: it
  // has to be in force while the results world is built and until that world is gone.
  ScopedDevice device;
  RallyResultsWorld results;
  std::shared_ptr<UIImage> picture;
  std::string name;
};

TEST_P(RallyPicturesTest, TheBannerShowsTheTiltedPlaceOverItsTime) {
  results.driveAll("E1", {6000});
  auto view = results.showStage("E1", "E1S1", 0, 6000);
  // One second in, the banner is up and the board has not come yet, which the last check of this
  // test relies on. The board tests wait 4.6 seconds.
  results.advance(1.0);
  std::shared_ptr<UIImage> image = draw("rally_banner");
  ASSERT_TRUE(image);

  const Rect place = pixels_of(*view->positionLabel(), root());
  const Ink text = ink(*image, place, title_gold);
  EXPECT_GT(text.count, 300) << "1ST PLACE in the theme's title colour";
  // Tilted up to the right: the right half of the text sits higher than the left half.
  const Ink left =
      ink(*image, rect_make(place.minX(), place.minY(), place.size.width / 2, place.size.height), title_gold);
  const Ink right =
      ink(*image, rect_make(place.midX(), place.minY(), place.size.width / 2, place.size.height), title_gold);
  // Both halves need enough ink first, or the comparison of their heights would say nothing.
  ASSERT_GT(left.count, 50);
  ASSERT_GT(right.count, 50);
  // The sum of top and bottom is twice the middle height, and y grows downwards. A difference of
  // more than 10 therefore means that the right half sits over 5 pixels higher.
  EXPECT_LT(right.y0 + right.y1, left.y0 + left.y1 - 10);
  EXPECT_GT(ink(*image, pixels_of(*view->timeLabel(), root()), white_text).count, 150) << "the time";
  EXPECT_EQ(ink(*image, pixels_of(*view->tableContainer(), root()), light_blue).count, 0) << "no board yet";
}

TEST_P(RallyPicturesTest, TheRallyBoardShowsTheStandingsTheQuotesAndTheButtons) {
  results.driveAll("E1", {6000});
  auto view = results.showStage("E1", "E1S1", 3, 6000);
  results.advance(4.6);
  std::shared_ptr<UIImage> image = draw("rally_board");
  ASSERT_TRUE(image);

  const Rect table = pixels_of(*view->tableContainer(), root());
  EXPECT_GT(ink(*image, pixels_of(*view->tableCaption(), root()), title_gold).count, 80)
      << "OVERALL STANDINGS";
  int playerRows = 0;
  int rows = 0;
  for (const auto& item : view->tableItems()) {
    const Rect row = pixels_of(*item, root());
    // Rows reaching below the table's bottom edge are not fully visible and would fail the text
    // check, so they are left out of both counts.
    if (row.maxY() > table.maxY()) continue;
    ++rows;
    // The place in the row's first 25 points: blue only for the player.
    const float s = tablet() ? TorvandaController::ipad_scale() : TorvandaController::iphone_scale();
    // Only the strip with the place is searched, because blue elsewhere in a row, such as in a
    // flag, could make another driver look like the player.
    if (ink(*image, rect_make(row.minX(), row.minY(), 25 * s, row.size.height), light_blue).count > 10)
      ++playerRows;
    EXPECT_GT(ink(*image, row, row_grey).count + ink(*image, row, light_blue).count, 30) << "row text";
  }
  EXPECT_GE(rows, 6);
  EXPECT_EQ(playerRows, 1) << "the player's row in blue";
  const size_t cards = tablet() ? 3 : 2;
  ASSERT_EQ(view->quoteItems().size(), cards);
  for (const auto& card : view->quoteItems()) {
    const Rect box = pixels_of(*card, root());
    EXPECT_GT(ink(*image, box, blue_name).count, 30) << "the driver's name";
    EXPECT_GT(ink(*image, box, light_text).count, 60) << "the quote";
    EXPECT_GT(ink(*image, box, not_dark).count, 200) << "the portrait's frame";
    EXPECT_LT(box.maxX(), static_cast<float>(TorvandaController::w()) + 1) << "inside the screen";
  }
  // The box is drawn in by 6 pixels to leave out the button's rim, but the limit is a quarter of
  // the full box, so the inner face alone has to supply the blue.
  EXPECT_GT(ink(*image, inset(pixels_of(*view->nextButton(), root()), 6), glossy_blue).count,
            area_of(pixels_of(*view->nextButton(), root())) / 4)
      << "NEXT STAGE";
  EXPECT_GT(ink(*image, pixels_of(*view->eventCaption(), root()), not_dark).count, 100)
      << "the event caption";
  EXPECT_GT(ink(*image, pixels_of(*view->stageCaption(), root()), white_text).count, 100)
      << "the stage title";
}

TEST_P(RallyPicturesTest, TheChampionshipBoardShowsTheManagerAndTheMission) {
  results.driveAll("E5", {6000});
  auto view = results.showStage("E5", "E5S1", 0, 6000);
  results.advance(4.6);
  std::shared_ptr<UIImage> image = draw("rally_board_manager");
  ASSERT_TRUE(image);

  const Rect panel = pixels_of(*view->buttonsContainer(), root());
  Rect figure = pixels_of(*view->figureView(), root());
  // The part of the figure inside the panel and the screen.
  const float top = std::max(figure.minY(), panel.minY());
  const float bottom = std::min(figure.maxY(), static_cast<float>(TorvandaController::h()));
  // The box is cut to its visible part before its area is taken, so the limit of one eighth is
  // measured against pixels that can really show the figure.
  figure = rect_make(figure.minX(), top, figure.size.width, bottom - top);
  EXPECT_GT(ink(*image, figure, not_dark).count, area_of(figure) / 8) << "the manager";
  EXPECT_GT(ink(*image, pixels_of(*view->figureLabel(), root()), title_gold).count, 100) << "the mission";
  EXPECT_TRUE(view->quoteItems().empty());
}

TEST_P(RallyPicturesTest, TheCompletedViewShowsTheMedalTheFlareAndTheRewards) {
  // The rally is driven and finished before the view is made, because the view shows the result of
  // a finished event. Positions count from 0, so 0 here is the "1ST PLACE" checked below.
  results.driveAll("E1", {100, 100, 100, 100});
  results.rally.player.finishRallyInProgressPosition(0, true);
  results.rally.settle();
  auto view = std::make_shared<RaceRallyCompletedView>(root().bounds());
  root().addSubview(view);
  view->showWithPosition(0, TDCareer::career().events()["E1"]);
  results.advance(2.5);
  std::shared_ptr<UIImage> image = draw("rally_completed");
  ASSERT_TRUE(image);

  const Rect medal = pixels_of(*view->medal(), root());
  EXPECT_GT(ink(*image, medal, medal_gold).count, area_of(medal) / 10) << "the gold medal";
  const Rect flare = pixels_of(*view->flare(), root());
  EXPECT_GT(ink(*image, flare, [](const UIImage::Pixel& p) { return p.r > 230 && p.g > 220; }).count, 100)
      << "the flare's light";
  // A round glow: its box's corners stay as dark as the screen around it.
  const float corner = flare.size.width / 8;
  for (const Point& at : {Point{flare.minX(), flare.minY()}, Point{flare.maxX() - corner, flare.minY()}}) {
    EXPECT_EQ(ink(*image, rect_make(at.x, at.y, corner, corner), not_dark).count, 0) << "a square flare";
  }
  EXPECT_GT(ink(*image, pixels_of(*view->completedCaption(), root()), title_gold).count,
            area_of(pixels_of(*view->completedCaption(), root())) / 3)
      << "RALLY COMPLETED on the title colour";
  EXPECT_GT(ink(*image, pixels_of(*view->resultLabel(), root()), title_gold).count, 200) << "1ST PLACE";
  EXPECT_GT(ink(*image, pixels_of(*view->cashLabel(), root()), white_text).count, 30) << "the cash";
  // The second test takes in paler blues, with red up to 189 where light_blue stops at 119, so
  // softened letter edges count too.
  EXPECT_GT(ink(*image, pixels_of(*view->xpLabel(), root()), light_blue).count +
                ink(*image, pixels_of(*view->xpLabel(), root()),
                    [](const UIImage::Pixel& p) { return p.b > 200 && p.r < 190; })
                    .count,
            30)
      << "the experience";
  EXPECT_GT(ink(*image, pixels_of(*view->pointsLabel(), root()), not_dark).count, 30) << "10 POINTS";
  const Rect button = pixels_of(*view->continueButton(), root());
  EXPECT_GT(ink(*image, inset(button, 6), glossy_blue).count, area_of(button) / 4) << "CONTINUE";
  EXPECT_LE(button.maxY(), static_cast<float>(TorvandaController::h()) + 1) << "on the screen";
}

// Each test runs once per device. The names matter beyond the screen size: tablet() reads the
// "iPad" prefix to choose the scale, the number of quote cards and the picture's suffix.
INSTANTIATE_TEST_SUITE_P(Devices, RallyPicturesTest, testing::Values("iPhone8,1", "iPad7,5"));

}  // namespace rally_pictures
}  // namespace

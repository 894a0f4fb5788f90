// What the player sees at the end of a single race, drawn with GL on a phone and a tablet: the
// results with four rows and their tools, the level-up alert at 1.0 s, the sharing alert and the
// share picture it composes; and the picture's size, its dark stand-in without a still, and SHARE
// used twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/results/levelup_alert.h"
#include "app/results/race_post_race_table.h"
#include "app/results/race_post_race_view.h"
#include "app/results/sharing_alert.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/post_race_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/fake_results_race.h"
#include "tests/support/picture_ink.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "ui/label.h"
#include "ui/share_dialog.h"

namespace {

// The limit of 205 lets the softened edges of letters count as white. Pure white also passes
// light_grey further down, so that test alone does not tell grey from white.
bool white_text(const UIImage::Pixel& p) { return p.r > 205 && p.g > 205 && p.b > 205; }
bool dark(const UIImage::Pixel& p) { return p.r < 60 && p.g < 60 && p.b < 60; }
bool glossy_blue(const UIImage::Pixel& p) { return p.b > 150 && p.b > p.r + 60 && p.g > 70; }
bool glossy_green(const UIImage::Pixel& p) { return p.g > 120 && p.g > p.r + 40 && p.g > p.b + 30; }
bool light_grey(const UIImage::Pixel& p) {
  return p.r > 160 && std::abs(p.r - p.g) < 14 && std::abs(p.g - p.b) < 16;
}
// The player's blue (0x2DD8FD) and the level colour (0x3AD4D6).
bool player_blue(const UIImage::Pixel& p) { return p.r < 110 && p.g > 170 && p.b > 200; }
// The two blues overlap: 0x2DD8FD has green 216 and blue 253, 37 apart, so it passes here too, and
// 0x3AD4D6 passes player_blue. Each scene therefore looks for just one of them.
bool level_cyan(const UIImage::Pixel& p) {
  return p.r < 120 && p.g > 160 && p.b > 160 && std::abs(p.g - p.b) < 40;
}
// The "PB!" badge (0xD9E950).
bool record_yellow(const UIImage::Pixel& p) { return p.r > 180 && p.g > 200 && p.b < 130; }
// The logo's cream letters; the tools' translucent white over the screen.
bool cream(const UIImage::Pixel& p) { return p.r > 200 && p.g > 190 && p.b > 160; }
bool whitish(const UIImage::Pixel& p) { return p.r > 190 && p.g > 180 && p.b > 160; }

float area_of(const Rect& r) { return r.size.width * r.size.height; }

// A still of the race: green fading to blue, `width` x `height` points at one pixel per point.
std::shared_ptr<UIImage> race_still(int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows run from the top, four bytes a pixel: at width 400, x 3 and y 2 start at byte (2 *
      // 400 + 3) * 4 = 3212. The size_t cast comes first so the product is not computed in int.
      uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = 60;
      // y stays below height, so the integer quotient is at most 59 and green ends at 91 while red
      // is 60 throughout. The checks for green more than 30 above red therefore hold for every row
      // of the unshaded still, the last one by a single step.
      p[1] = static_cast<uint8_t>(150 - 60 * y / height);
      p[2] = static_cast<uint8_t>(60 + 100 * y / height);
      p[3] = 255;
    }
  }
  return UIImage::imageWithRGBA(rgba.data(), width, height, 1);
}

// update() overwrites keys that exist already, so an alias or time in `more` wins over the two
// arguments. The default is an empty object because update() throws on a null value.
Json entry(const char* alias, int time, Json more = Json::object()) {
  Json made = {{"alias", alias}, {"time", time}};
  made.update(more);
  return made;
}

class ResultsPicturesTest : public DevicePicturesTest {
 protected:
  // The base goes first, since the services, settings and clock used here are inherited. Until the
  // last line has run, s is a plain 1 and the scaled offsets in the checks would be wrong on other
  // scales.
  void SetUp() override {
    DevicePicturesTest::SetUp();
    controller = TorvandaController::create(world.shellServices(settings));
    loop.advance(3.2);  // splash, home, its cover gone
    s = TorvandaController::iphone_scale();
  }

  std::shared_ptr<TorvandaController> controller;
  // gtest builds a new fixture for each test, so a title written into this race's trackDict does
  // not reach the next test.
  std::shared_ptr<FakeResultsRace> race = std::make_shared<FakeResultsRace>();
  float s = 1;
};

TEST_P(ResultsPicturesTest, TheResultsShowFourRowsTheToolsAndBothButtons) {
  // playerPosition counts from 1, so 2 is rows[1], the one row expected in blue. "Your PB" carries
  // is_player rather than isPlayer and is checked like the opponents. The entries also name their
  // pictures in different ways, so the picture check covers several sources.
  const Json results = {
      {"playerPosition", 2},
      {"sortedResults", Json::array({entry("Ann", 5000, {{"picture", 0}, {"picture_bg", 1}}),
                                     entry("Me", 5125, {{"isPlayer", true}}),
                                     entry("Your PB", 5300, {{"is_player", true}, {"player_image", true}}),
                                     entry("Cy", 11525, {{"image_key", "opponent_showcase_0"}})})}};
  auto view = std::make_shared<RacePostRaceView>(controller->view()->bounds());
  view->setRc(race);
  controller->view()->addSubview(view);
  view->showWithSuccess(true, false, true, 0, 0, 0, 0, 0, 0, nullptr, results, nullptr);
  loop.advance(1.5);
  const View& root = *controller->view();
  std::shared_ptr<UIImage> image = draw(*controller->view(), "race_results");
  ASSERT_TRUE(image);

  EXPECT_GT(ink(*image, pixels_of(*view->caption(), root), white_text).count, 150) << "RESULTS";
  const auto& rows = view->resultsTable()->cells();
  ASSERT_EQ(rows.size(), 4u);
  for (size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k);
    const Rect row = pixels_of(*rows[k], root);
    // The place number sits in a square as wide as the row is high, at its left end; the picture
    // is looked for from 35 * s and the texts from 70 * s.
    const Rect place = rect_make(row.minX(), row.minY(), row.size.height, row.size.height);
    const Rect rest = rect_make(row.minX() + 70 * s, row.minY(), 160 * s, row.size.height);
    if (k == 1) {
      EXPECT_GT(ink(*image, inset(place, 2), player_blue).count, area_of(place) / 3) << "the player's place";
      EXPECT_GT(ink(*image, rest, player_blue).count, 20) << "the player's name";
    } else {
      EXPECT_GT(ink(*image, inset(place, 2), light_grey).count, area_of(place) / 3);
      EXPECT_GT(ink(*image, rest, white_text).count, 20);
    }
    // The picture: something other than the row's dark backing in its circle.
    const Rect picture = rect_make(row.minX() + 35 * s, row.minY(), row.size.height, row.size.height);
    // The picture is round, so the corners of this square keep the dark backing, and dark parts of
    // the picture are not counted either. One sixth of the area is enough to prove that something
    // was drawn.
    EXPECT_GT(ink(*image, inset(picture, 4), [](const UIImage::Pixel& p) { return !dark(p); }).count,
              area_of(picture) / 6);
  }
  // "PB!" right of the player's row.
  const Rect playerRow = pixels_of(*rows[1], root);
  const Rect badge = rect_make(playerRow.maxX() + 1, playerRow.minY(), 35 * s, playerRow.size.height);
  EXPECT_GT(ink(*image, inset(badge, 2), record_yellow).count, area_of(badge) / 3);

  // The four round tools down the right edge: white discs with dark icons.
  for (const auto& tool :
       {view->rateButton(), view->favButton(), view->leaderboardButton(), view->shareButton()}) {
    ASSERT_TRUE(tool);
    const Rect disc = pixels_of(*tool, root);
    EXPECT_GT(disc.minX(), w() - 60 * s);
    EXPECT_GT(ink(*image, disc, whitish).count, area_of(disc) / 4);
    EXPECT_GT(ink(*image, inset(disc, 5 * s), dark).count, 15) << "its icon";
  }
  EXPECT_GT(ink(*image, inset(pixels_of(*view->restartButton(), root), 6), glossy_blue).count, 200);
  const Rect quit = pixels_of(*view->quitButton(), root);
  EXPECT_LT(quit.maxX(), w() / 2);
  EXPECT_GT(ink(*image, inset(quit, 6), light_grey).count, area_of(quit) / 4);
  EXPECT_TRUE(missedImages.empty());
}

TEST_P(ResultsPicturesTest, TheLevelUpAlertAtOneSecondShowsCaptionRingNewLevelAndSuper) {
  // From level 9 to 10, so the new number has two digits; the width check below depends on that.
  auto alert = std::make_shared<LevelupAlert>(9, 10, 0);
  controller->showAlert(alert, 0);
  loop.advance(1.0);
  const View& root = *controller->view();
  std::shared_ptr<UIImage> image = draw(*controller->view(), "levelup_alert");
  ASSERT_TRUE(image);

  const Ink caption = ink(*image, pixels_of(*alert->captionLabel(), root), level_cyan);
  EXPECT_GT(caption.count, 200) << "LEVEL UP!";
  EXPECT_NEAR((caption.x0 + caption.x1) / 2.0f, w() / 2, 4);
  const Rect badge = pixels_of(*alert->number(), root);
  // The ring along the badge's edge, the new number in its middle, nothing of the old one above.
  const float ring = 10 * s;
  // Two small strips at half height, one at each side: a ring crosses both, while a shape drawn on
  // one side would not.
  EXPECT_GT(ink(*image, rect_make(badge.minX(), badge.midY() - 4, ring, 8), level_cyan).count, 20);
  EXPECT_GT(ink(*image, rect_make(badge.maxX() - ring, badge.midY() - 4, ring, 8), level_cyan).count, 20);
  // The extra 4 pixels keep the ring out of the count, since it has the same colour as the number.
  const Ink number = ink(*image, inset(badge, ring + 4), level_cyan);
  EXPECT_GT(number.count, 300);
  EXPECT_GT(number.width(), badge.size.width / 3) << "two digits";
  // The strip runs from 2 pixels under the caption's lowest ink to 2 above the badge. With ink
  // ending at 100 and the badge at 150 it starts at 102 and is 46 high, ending at 148. Both gaps
  // keep soft edges out of a count that must be exactly 0.
  const Rect between = rect_make(badge.minX(), static_cast<float>(caption.y1 + 2), badge.size.width,
                                 badge.minY() - static_cast<float>(caption.y1) - 4);
  EXPECT_EQ(ink(*image, between, level_cyan).count, 0) << "the old level slid out of sight";
  EXPECT_GT(ink(*image, inset(pixels_of(*alert->closeButton(), root), 6), glossy_blue).count, 200)
      << "SUPER!";
}

TEST_P(ResultsPicturesTest, TheSharingAlertShowsThePictureOverItsButtons) {
  race->trackDict["title"] = "Dune Run";
  auto alert = std::make_shared<SharingAlert>(race_still(400, 225), race->trackDict,
                                              Json{{"playerRes", {{"time", 5125}}}});
  controller->showAlert(alert, 0);
  loop.advance(0.4);
  const View& root = *controller->view();
  std::shared_ptr<UIImage> image = draw(*controller->view(), "sharing_alert");
  ASSERT_TRUE(image);

  const Rect preview = pixels_of(*alert->preview(), root);
  EXPECT_GT(ink(*image, inset(preview, 4), [](const UIImage::Pixel& p) { return p.g > p.r + 30; }).count,
            area_of(preview) / 4)
      << "the race's still";
  // The info bar along the bottom of the picture with its white texts.
  const Rect bar = rect_make(preview.minX(), preview.maxY() - preview.size.height * 0.25f, preview.size.width,
                             preview.size.height * 0.25f);
  EXPECT_GT(ink(*image, bar, white_text).count, 40);
  const Rect share = pixels_of(*alert->shareButton(), root);
  const Rect close = pixels_of(*alert->closeButton(), root);
  EXPECT_LT(share.maxX(), close.minX());
  EXPECT_GT(share.minY(), preview.maxY());
  EXPECT_GT(ink(*image, inset(share, 6), glossy_green).count, area_of(share) / 4);
  EXPECT_GT(ink(*image, inset(close, 6), light_grey).count, area_of(close) / 4);
}

TEST_P(ResultsPicturesTest, TheSharePictureHasTheLogoTheDirtAndTheInfoBar) {
  auto alert = std::make_shared<SharingAlert>(race_still(480, 270), Json{{"title", "Dune Run"}},
                                              Json{{"playerRes", {{"time", 5125}}}});
  std::shared_ptr<UIImage> picture = alert->image();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelWidth(), 480);
  EXPECT_EQ(picture->pixelHeight(), 270);
  // The local of the same name hides the fixture's member, hence this->.
  this->picture = picture;
  pictureName = "share_picture";

  // At scale 1 the bar spans x 18 to 462 and y 223 to 253 of the 480 by 270 picture. The still has
  // one pixel per point, so layout points serve directly as pixels.
  const Rect bar = rect_make(18 * s, 270 - 47 * s, 480 - 36 * s, 30 * s);
  EXPECT_GT(ink(*picture, inset(bar, 2), dark).count, area_of(bar) / 3) << "the bar";
  EXPECT_GT(ink(*picture, bar, white_text).count, 60) << "TRACK, the title, the time, TIME";
  EXPECT_EQ(ink(*picture, rect_make(0, bar.minY() - 12, 480, 8), white_text).count, 0)
      << "nothing white above";
  std::shared_ptr<UIImage> logo = TDImage::imageNamed("logo_credits");
  const Rect logoArea =
      rect_make(0, 0, logo->size().width * 0.6f * s - 40 * s, logo->size().height * 0.6f * s - 20 * s);
  EXPECT_GT(ink(*picture, logoArea, cream).count, 200) << "the logo";
  // The still shows above the bar, darker at the edges under the shadow.
  const UIImage::Pixel middle = picture->pixelAt(240, 120);
  // Row 120 of 270 has green 150 - 26 = 124 against red 60, a lead of 64. An even shade scales
  // that lead, so the check still passes at half brightness, where it is 32.
  EXPECT_GT(middle.g, middle.r + 30);
}

TEST_P(ResultsPicturesTest, APictureKeepsTheStillsSizeAndWithoutOneIsDarkAndScreenSized) {
  auto small = std::make_shared<SharingAlert>(race_still(100, 60), Json::object(), Json::object());
  ASSERT_TRUE(small->image());
  EXPECT_EQ(small->image()->size(), (Size{100, 60}));
  EXPECT_EQ(small->image()->pixelWidth(), 100);

  // Two forms of having no still: a null pointer and an image asked for with no pixels. Both must
  // lead to the screen-sized picture.
  for (const auto& none : {std::shared_ptr<UIImage>(), UIImage::imageWithRGBA(nullptr, 0, 0, 1)}) {
    auto alert = std::make_shared<SharingAlert>(none, Json{{"title", "Dune Run"}}, Json::object());
    std::shared_ptr<UIImage> picture = alert->image();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), (Size{w(), h()}));
    const Rect above = rect_make(w() * 0.3f, h() * 0.3f, w() * 0.4f, h() * 0.3f);
    EXPECT_GT(ink(*picture, above, dark).count, area_of(above) * 0.9f) << "a dark picture";
  }
}

TEST_P(ResultsPicturesTest, ShareTwiceSavesTwoPicturesAndTheAlertStays) {
  TempDir folder("share_pictures");
  ScopedEnv pictures("XDG_PICTURES_DIR", folder.path());
  auto alert =
      std::make_shared<SharingAlert>(race_still(200, 120), Json{{"title", "Dune Run"}}, Json::object());
  controller->showAlert(alert, 0);
  loop.advance(0.4);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    alert->share();
    std::shared_ptr<ShareDialog> dialog = alert->shareDialog();
    ASSERT_TRUE(dialog && dialog->superview() == alert.get());
    alert->share();
    EXPECT_EQ(alert->shareDialog(), dialog) << "one dialog at a time";
    EXPECT_TRUE(dialog->savePicture().saved);
    dialog->dismiss();
    // The dialog is checked for having left its superview after the clock has run, not straight
    // after dismiss(). The next round needs it gone, or share() would meet the old dialog.
    loop.advance(0.3);
    EXPECT_EQ(dialog->superview(), nullptr);
  }
  // Counts everything in the folder, with {} as the end iterator. Two entries mean that the second
  // save did not replace the first.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
  EXPECT_EQ(alert->superview(), controller->alertsView().get());
  EXPECT_TRUE(alert->isDisplayed());
}

INSTANTIATE_TEST_SUITE_P(Devices, ResultsPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Test names allow letters, digits and underscores, so the device
                           // strings with their commas cannot be used. The index follows the order
                           // of Values; a third device would become a second "Tablet", and gtest
                           // refuses duplicate names.
                           return info.index == 0 ? "Phone" : "Tablet";
                         });

}  // namespace

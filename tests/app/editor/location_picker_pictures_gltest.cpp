// The track location picker as drawn on a phone and a tablet: the whole world with its coastlines
// before any answer, and the map zoomed in on the pin's region, with its coasts, borders and cities,
// and the place's name in the bar.
#include <gtest/gtest.h>

#include <vector>

#include "app/editor/location_picker_view.h"
#include "app/shell/app_shell.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/fake_reverse_geocoder.h"
#include "tests/support/picture_ink.h"
#include "ui/label.h"

namespace {

// Renders the picker on a fake shell and judges the picture by counting pixels that fall into
// colour classes such as sea, land, coast or text. A test shows the picker, runs the clock past
// its slide, draws the root view and measures rectangles of the image. Checks tied to a place
// project its latitude and longitude through the picker's own map, so they follow whatever region
// is in view. The classes are plain thresholds on red, green and blue, which means a change to the
// map's palette or the pin's art has to be matched here.
bool pin_red(const UIImage::Pixel& p) { return p.r > 170 && p.g < 120 && p.b < 100; }
// Blue has to lead red by more than 40 here but only by more than 30 in bluish, which in turn
// wants a brighter blue: (60, 100, 110) is sea and not bluish.
bool sea(const UIImage::Pixel& p) { return p.b > p.r + 40 && p.b > 100; }
bool land(const UIImage::Pixel& p) { return p.g > p.b + 15 && p.g > p.r && p.g > 110; }
bool white_text(const UIImage::Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool bluish(const UIImage::Pixel& p) { return p.b > p.r + 30 && p.b > 120; }
// A green below 100 keeps coast pixels out of land, which needs green above 110, so a dark outline
// never adds to the land count.
bool coast(const UIImage::Pixel& p) { return p.g < 100 && p.g > p.b && p.r < 90; }
// The blue band separates cream lines from pure white: (230, 220, 190) is a border, while
// white_text refuses it because its blue is not above 200.
bool border(const UIImage::Pixel& p) { return p.r > 200 && p.g > 195 && p.b > 150 && p.b < 215; }

struct Spot {
  const char* name;
  double latitude, longitude;
};

// Each test runs once per device name given at the end of the file, so limits are written as
// shares of the screen or hold for both sizes.
class LocationPickerPicturesTest : public DevicePicturesTest {
 protected:
  void SetUp() override {
    DevicePicturesTest::SetUp();
    controller = TorvandaController::create(world.shellServices(settings));
    world.shell->width = static_cast<int>(w());
    world.shell->height = static_cast<int>(h());
    world.shell->phoneScale = TorvandaController::iphone_scale();
    world.shell->tabletScale = TorvandaController::ipad_scale();
    AppShell::setSharedInstance(world.shell);
    root = std::make_shared<View>(rect_make(0, 0, w(), h()));
    world.shell->root = root;
    // The picker starts one full screen height down, just beneath the root's bottom edge, so tests
    // must call show and let the slide finish before they draw.
    picker = std::make_shared<LocationPickerView>(
        rect_make(0, h(), w(), h()), LocationPickerServices{&settings, [this] { return geocoder; }});
    world.shell->addAlert(picker);
  }
  // The shared shell is cleared so that it does not stay set for the next test, and the views are
  // released before the controller.
  void TearDown() override {
    DevicePicturesTest::TearDown();
    AppShell::setSharedInstance({});
    picker.reset();
    root.reset();
    controller.reset();
  }
  Rect pixelsOf(const View& view) { return pixels_of(view, *root); }
  // The map above the bar.
  Rect mapArea() { return rect_make(0, 0, w(), h() - 90 * TorvandaController::iphone_scale()); }
  // Each spot's 3 x 3 pixels around its point on the map pass the test.
  void expectSpots(const UIImage& image, const std::vector<Spot>& spots, const PixelTest& test,
                   const char* what) {
    for (const Spot& spot : spots) {
      // Projected at the time of the check, so a test may change the region first, and the spots
      // still land on the right pixels even if the map settles on another centre.
      const Point p = picker->map()->convertCoordinateToPoint({spot.latitude, spot.longitude});
      EXPECT_TRUE(mapArea().contains(p)) << spot.name << " in view";
      // A point at (100.7, 50.2) gives the block from x 99 to 101 and y 49 to 51. All nine pixels
      // must match, so a spot touched by a coastline, a border or a city name fails; choose spots
      // well clear of them.
      EXPECT_EQ(ink(image, rect_make(std::floor(p.x) - 1, std::floor(p.y) - 1, 3, 3), test).count, 9)
          << spot.name << " is " << what;
    }
  }

  std::shared_ptr<TorvandaController> controller;
  std::shared_ptr<View> root;
  std::shared_ptr<FakeReverseGeocoder> geocoder = std::make_shared<FakeReverseGeocoder>();
  std::shared_ptr<LocationPickerView> picker;
};

TEST_P(LocationPickerPicturesTest, TheWholeWorldWithThePinAtItsCentreBeforeAnyAnswer) {
  picker->show();
  loop.advance(0.6);
  std::shared_ptr<UIImage> image = draw(*root, "location_picker_world");
  ASSERT_TRUE(image);
  const Rect map = mapArea();
  // Large areas are compared with shares of the map, so one limit serves both devices.
  const float area = map.size.width * map.size.height;
  // Mostly sea, the continents where they lie inside their coastlines, and the pin in the middle.
  EXPECT_GT(ink(*image, map, sea).count, 0.4f * area);
  EXPECT_GT(ink(*image, map, land).count, 0.1f * area);
  expectSpots(*image,
              {{"Germany", 50, 10},
               {"India", 22, 78},
               {"Kansas", 39, -99},
               {"Congo", -1, 22},
               {"Brazil", -10, -55},
               {"Siberia", 62, 95}},
              land, "land");
  expectSpots(*image,
              {{"the Atlantic", 0, -30},
               {"the Indian Ocean", -20, 80},
               {"the Pacific off Peru", -15, -90},
               {"the Mediterranean", 35, 18},
               {"the Black Sea", 43.2, 34.5},
               {"the Caspian Sea", 39, 51.5},
               // Where rings across the date line would draw bands over the whole width.
               {"the Norwegian Sea", 67, 0},
               {"Baffin Bay", 68, -58},
               {"the Barents Sea", 71.2, 35},
               {"the South Atlantic", -16.5, -20},
               {"the central Indian Ocean", -16.5, 75}},
              sea, "sea");
  EXPECT_GT(ink(*image, map, coast).count, 0.01f * area) << "coastlines";
  // Only the left part is searched, stopping 40 points short of the middle to keep the pin out of
  // the count.
  EXPECT_EQ(ink(*image, rect_make(0, 0, w() / 2 - 40, map.size.height), white_text).count, 0)
      << "no names over the whole world";
  const Ink pin = ink(*image, map, pin_red);
  EXPECT_GT(pin.count, 150);
  EXPECT_NEAR((pin.x0 + pin.x1) / 2.0f, w() / 2, 6);
  // Bounded from below on the screen only: the middle of the map above the bar is higher than h()
  // / 2, so a tip at either place passes.
  EXPECT_LT(pin.y1, h() / 2 + 2) << "the pin stands on its point";
  // The bar: caption and instructions in white, DONE in blue, no place named yet.
  EXPECT_TRUE(picker->locationLabel()->isHidden());
  EXPECT_GT(ink(*image, pixelsOf(*picker->confirmButton()), bluish).count, 200);
  const float s = TorvandaController::iphone_scale();
  EXPECT_GT(ink(*image, rect_make(15 * s, h() - 80 * s, 150 * s, 20 * s), white_text).count, 40);
}

TEST_P(LocationPickerPicturesTest, LandAcrossTheDateLineAndRoundThePoleLiesWhereItIs) {
  picker->show();
  loop.advance(0.6);
  // The two northern views look at the date line from both sides, with Wrangel Island checked at
  // -179.5 in one and 179.5 in the other, so land cut at 180 degrees has to be drawn on each side.
  const struct {
    const char* name;
    GeoCoordinate center;
    std::vector<Spot> land, sea;
  } views[] = {
      {"the Bering Strait",
       {67, -172},
       {{"Chukotka", 66, -174}, {"Wrangel Island's east", 71.2, -179.5}, {"Alaska", 65.4, -165.7}},
       {{"the Chukchi Sea", 68, -168},
        {"the Chukchi Sea off Chukotka", 69, -172},
        {"Kotzebue Sound", 66.5, -166}}},
      {"the East Siberian Sea",
       {68, 172},
       {{"Chukotka's west", 67, 175}, {"Wrangel Island's west", 71.2, 179.5}},
       {{"the East Siberian Sea", 70, 170}}},
      {"Fiji", {-17, 178}, {{"Viti Levu", -17.8, 178}}, {{"the sea west of Vanua Levu", -16.5, 175}}},
      {"Antarctica", {-84, 0}, {{"the pole's plateau", -86, 0}, {"the plateau east", -85.5, 6}}, {}},
  };
  for (const auto& view : views) {
    SCOPED_TRACE(view.name);
    // Set without animation, so the picture can be drawn without running the clock.
    picker->map()->setRegion({view.center, {LocationPickerView::kZoomedSpan, 0}}, false);
    std::shared_ptr<UIImage> image = draw(*root, "location_picker_date_line");
    ASSERT_TRUE(image);
    expectSpots(*image, view.land, land, "land");
    // Antarctica has an empty sea list, for which this checks nothing.
    expectSpots(*image, view.sea, sea, "sea");
  }
}

TEST_P(LocationPickerPicturesTest, AnAnswerZoomsOntoThePinAndNamesItsPlaceInTheBar) {
  picker->showWithLatitude(50.08f, 14.43f);
  loop.advance(0.6);
  // An assertion, because the answer below is addressed to lookup 0 and needs it to exist.
  ASSERT_EQ(geocoder->lookups.size(), 1u);
  geocoder->answer(0, "Prague", "CZ");
  // Outlasts the zoom, so the picture shows the final region and not a step on the way.
  loop.advance(MapView::kAnimationDuration + 0.1);
  std::shared_ptr<UIImage> image = draw(*root, "location_picker_place");
  ASSERT_TRUE(image);
  const Rect map = mapArea();
  // The pin's region: land and the Baltic told apart, country borders, the cities named.
  EXPECT_NEAR(picker->map()->region().span.latitudeDelta, LocationPickerView::kZoomedSpan, 1e-6);
  expectSpots(*image, {{"Germany", 50, 10}, {"Slovakia", 48.5, 19}, {"Poland", 52, 21}}, land, "land");
  expectSpots(*image, {{"the Baltic off Gdansk", 55, 18.5}, {"the Baltic south of Sweden", 55.5, 16.5}}, sea,
              "sea");
  EXPECT_GT(ink(*image, map, coast).count, 200) << "the coast";
  EXPECT_GT(ink(*image, map, border).count, 300) << "the country borders";
  EXPECT_GT(ink(*image, map, white_text).count, 400) << "the cities' names";
  const Ink pin = ink(*image, map, pin_red);
  EXPECT_GT(pin.count, 150);
  EXPECT_NEAR((pin.x0 + pin.x1) / 2.0f, w() / 2, 6);
  EXPECT_NEAR(pin.y1, map.midY(), 4) << "its point in the middle of the map above the bar";
  // The place's name at the bar's right edge.
  EXPECT_EQ(picker->locationLabel()->text(), "Prague, CZ");
  const Ink name = ink(*image, pixelsOf(*picker->locationLabel()), white_text);
  EXPECT_GT(name.count, 30);
  // The last white pixel must come within 6 pixels of the label's right edge; a left-aligned short
  // name would end well before it.
  EXPECT_GT(name.x1, pixelsOf(*picker->locationLabel()).maxX() - 6) << "right-aligned";
}

INSTANTIATE_TEST_SUITE_P(Devices, LocationPickerPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Finding the prefix at position 0 turns "iPad6,3" into tablet and
                           // anything else into phone. The raw names hold a comma, which test
                           // names may not contain, and a second tablet in the list would need a
                           // name of its own.
                           return std::string(info.param).rfind("iPad", 0) == 0 ? "tablet" : "phone";
                         });

}  // namespace

// The track location picker on the hand clock with a geocoder that answers when the test says:
// where it opens, what moves the pin, the zoom of an answer, which answer names the pin, and DONE.
#include "app/editor/location_picker_view.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/shell/td_image.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/support/fake_app_shell.h"
#include "tests/support/fake_reverse_geocoder.h"
#include "tests/support/recording_settings.h"
#include "tests/support/ui_screen_test.h"
#include "ui/label.h"
#include "ui/window.h"

namespace {

// Drives the picker with touches and button presses, then reads back its map, its pin, the
// settings it wrote and the picks it delivered. Each new pin position is written to the settings
// as two values and adds an entry to the fake geocoder's lookups, which a test answers by index.
// An accepted answer fills the names and the label, and DONE passes pin and names to the delegate,
// which keeps them as picks. The pin and the first lookup come only when the picker has slid up,
// so tests run the clock by kSlideUp before they touch the map or answer.
struct Pick {
  float latitude, longitude;
  std::string country, city;
};

// Keeps every call instead of the last one, so a test can tell a single delivery from a double one
// or none.
class PickLog : public LocationPickerViewDelegate {
 public:
  void locationPickerDidChooseLocationAtLatitude(float latitude, float longitude, const std::string& country,
                                                 const std::string& city) override {
    picks.push_back({latitude, longitude, country, city});
  }
  std::vector<Pick> picks;
};

constexpr float kW = 568, kH = 320;
// Waits rather than exact durations: each is long enough for its slide to have ended.
constexpr double kSlideUp = 0.55;
constexpr double kSlideDown = 0.35;

// The tolerance is in degrees and absorbs the picker's float parameters: 49.2f is really about
// 49.2000008.
void expect_at(GeoCoordinate actual, GeoCoordinate expected, double tolerance = 1e-4) {
  EXPECT_NEAR(actual.latitude, expected.latitude, tolerance);
  EXPECT_NEAR(actual.longitude, expected.longitude, tolerance);
}

class LocationPickerTest : public UiScreenTest {
 protected:
  LocationPickerTest() {
    shell->width = static_cast<int>(kW);
    shell->height = static_cast<int>(kH);
    shell->root = window;
    AppShell::setSharedInstance(shell);
  }
  ~LocationPickerTest() override { AppShell::setSharedInstance({}); }

  // May be called again within a test for a fresh picker. The geocoder and delegate are shared by
  // all of them, so lookups and picks pile up until a test clears them. The picker starts just
  // beneath the window and needs a show call to come up.
  LocationPickerView& makePicker() {
    picker = std::make_shared<LocationPickerView>(
        rect_make(0, kH, kW, kH), LocationPickerServices{&settings, [this] { return geocoder; }});
    picker->setDelegate(delegate);
    shell->addAlert(picker);
    return *picker;
  }
  // A tap on the map at a point of the screen.
  void tap(Point at) {
    window->touchBegan(1, at);
    loop.advance(0.05);
    window->touchEnded(1, at);
    loop.advance(0.05);
  }
  // Moves in four equal steps, since a single jump would not resemble a finger: from y 200 to y 10
  // the touches pass 152.5, 105, 57.5 and 10. The float divisor matters, as step / 4 in whole
  // numbers would stay 0 until the last step.
  void drag(Point from, Point to) {
    window->touchBegan(2, from);
    for (int step = 1; step <= 4; ++step) {
      loop.advance(0.02);
      window->touchMoved(2, from + (to - from) * (step / 4.0f));
    }
    window->touchEnded(2, to);
    loop.advance(0.05);
  }
  void pressDone() { picker->confirmButton()->sendActionsForControlEvents(kControlEventTouchUpInside); }
  // Null as long as the picker has no pin, so callers check it before use.
  std::shared_ptr<MapAnnotationView> pinView() const {
    return picker->trackAnnotation() ? picker->map()->viewForAnnotation(*picker->trackAnnotation()) : nullptr;
  }
  // The remembered position as the settings store last had it written.
  std::vector<std::string> rememberedWrites() const {
    std::vector<std::string> writes;
    for (const std::string& write : settings.writes) {
      // A match at position 0 is a prefix test. It takes both the latitude and the longitude key,
      // so one remembered position counts as two writes.
      if (write.rfind("lastLocation", 0) == 0) writes.push_back(write);
    }
    return writes;
  }

  std::shared_ptr<FakeAppShell> shell = std::make_shared<FakeAppShell>();
  std::shared_ptr<Window> window = std::make_shared<Window>(rect_make(0, 0, kW, kH));
  RecordingSettings settings{loop};
  std::shared_ptr<FakeReverseGeocoder> geocoder = std::make_shared<FakeReverseGeocoder>();
  std::shared_ptr<PickLog> delegate = std::make_shared<PickLog>();
  std::shared_ptr<LocationPickerView> picker;
};

TEST_F(LocationPickerTest, OpensAtTheStoredPointOrTheRememberedOneAndALatitudeOfZeroCountsAsNone) {
  const struct {
    const char* name;
    std::optional<GeoCoordinate> stored;      // showWithLatitude, else show
    std::optional<GeoCoordinate> remembered;  // in the settings
    GeoCoordinate expected;
  } cases[] = {
      {"a stored point", GeoCoordinate{49.2, 16.6}, GeoCoordinate{10, 10}, {49.2, 16.6}},
      {"the remembered point", std::nullopt, GeoCoordinate{-33.9, 151.2}, {-33.9, 151.2}},
      {"a remembered latitude of 0: the map's centre", std::nullopt, GeoCoordinate{0, 50}, {0, 0}},
      {"nothing remembered: the map's centre", std::nullopt, std::nullopt, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through all rounds, so what the previous one recorded is cleared for the
    // index 0 and the exact list of writes below to hold.
    geocoder->lookups.clear();
    settings.writes.clear();
    // Both keys are seeded in every round, with null for nothing remembered, so no value from the
    // round before is left. The stored-point case seeds (10, 10) as a decoy that must lose.
    settings.seed(
        {{LocationPickerView::kLatitudeKey, c.remembered ? Json(c.remembered->latitude) : Json()},
         {LocationPickerView::kLongitudeKey, c.remembered ? Json(c.remembered->longitude) : Json()}});
    makePicker();
    if (c.stored) {
      picker->showWithLatitude(static_cast<float>(c.stored->latitude),
                               static_cast<float>(c.stored->longitude));
    } else {
      picker->show();
    }
    // Still inside the slide; the next step runs the rest of kSlideUp, by which time the pin and
    // its lookup must be there.
    loop.advance(0.3);
    EXPECT_TRUE(geocoder->lookups.empty()) << "nothing before the picker is up";
    loop.advance(kSlideUp - 0.3);
    EXPECT_EQ(picker->frame().origin.y, 0) << "covers the screen";
    ASSERT_TRUE(picker->lastLocation());
    expect_at(*picker->lastLocation(), c.expected, 1e-5);
    expect_at(picker->trackAnnotation()->coordinate(), c.expected, 1e-5);
    ASSERT_EQ(geocoder->lookups.size(), 1u);
    expect_at(geocoder->lookups[0].location, c.expected, 1e-5);
    // The expected text is built from the picker's own position, because a latitude that went
    // through a float prints with other digits than the number in the table.
    EXPECT_EQ(rememberedWrites(),
              (std::vector<std::string>{
                  "lastLocationLatitude=" + Json(picker->lastLocation()->latitude).dump(),
                  "lastLocationLongitude=" + Json(picker->lastLocation()->longitude).dump()}));
    EXPECT_GE(settings.synchronizations, 1);
    picker->removeFromSuperview();
  }
}

TEST_F(LocationPickerTest, ATapAndTheEndOfADragBothMoveThePinRememberItAndLookItUp) {
  makePicker().showWithLatitude(10, 10);
  loop.advance(kSlideUp);
  ASSERT_EQ(geocoder->lookups.size(), 1u);

  // A tap: the pin goes to the tapped place.
  const Point tapped = {150, 100};
  // Taken before the tap, so the expectation rests on the region the finger actually touches.
  const GeoCoordinate there = picker->map()->convertPointToCoordinate(tapped);
  settings.writes.clear();
  tap(tapped);
  expect_at(*picker->lastLocation(), there);
  expect_at(picker->trackAnnotation()->coordinate(), there);
  ASSERT_EQ(geocoder->lookups.size(), 2u);
  expect_at(geocoder->lookups[1].location, there);
  EXPECT_EQ(rememberedWrites().size(), 2u);

  // A drag of the pin: lifted while it moves, put down, remembered and looked up where it ends.
  std::shared_ptr<MapAnnotationView> pin = pinView();
  ASSERT_TRUE(pin);
  EXPECT_EQ(pin->image(), TDImage::imageNamed("location_picker_icon"));
  const Point pinPoint = picker->map()->convertCoordinateToPoint(there);
  // The pin stands above its point, so a touch 20 points higher takes hold of the pin and not of
  // the bare map.
  const Point grab = {pinPoint.x, pinPoint.y - 20};  // on the pin's head
  window->touchBegan(2, grab);
  for (int step = 1; step <= 4; ++step) {
    loop.advance(0.02);
    // The fourth step reaches an offset of (80, 40), the same place where the finger lifts.
    window->touchMoved(2, grab + Point{20.0f * step, 10.0f * step});
  }
  EXPECT_EQ(pin->image(), TDImage::imageNamed("location_picker_icon_drag"));
  // The offset goes from -46 at rest to -70 while dragged, which lifts the pin by 24 points.
  EXPECT_EQ(pin->centerOffset().y, -70);
  EXPECT_EQ(geocoder->lookups.size(), 2u) << "no lookup while it moves";
  settings.writes.clear();
  window->touchEnded(2, grab + Point{80, 40});
  // The pin's point moves by the finger's travel, not to the finger: the 20 points between the
  // grab and the point must not slip into the result.
  const GeoCoordinate dropped = picker->map()->convertPointToCoordinate(pinPoint + Point{80, 40});
  expect_at(*picker->lastLocation(), dropped);
  ASSERT_EQ(geocoder->lookups.size(), 3u);
  expect_at(geocoder->lookups[2].location, dropped);
  EXPECT_EQ(rememberedWrites().size(), 2u);
  EXPECT_EQ(pin->image(), TDImage::imageNamed("location_picker_icon"));
  EXPECT_EQ(pin->centerOffset().y, -46);
  EXPECT_EQ(pin->dragState(), AnnotationViewDragState::None);

  // The bar is no part of the map: a tap on it moves nothing.
  tap({100, kH - 20});
  EXPECT_EQ(geocoder->lookups.size(), 3u);
}

TEST_F(LocationPickerTest, TheFarSouthComesOutFromUnderTheBar) {
  makePicker().showWithLatitude(-75, 0);
  loop.advance(kSlideUp);
  const float barTop = picker->bar()->frame().minY();
  ASSERT_LT(barTop, kH);
  // Each drag pulls the map up by almost its whole visible height, and six of them are meant to
  // run into the southern limit rather than stop short of it.
  for (int i = 0; i < 6; ++i) drag({kW / 2, barTop - 10}, {kW / 2, 10});
  // Measured against the bar's top and not the window's bottom, otherwise the southernmost strip
  // could never be reached by a tap.
  EXPECT_NEAR(picker->map()->convertCoordinateToPoint({-90, 0}).y, barTop, 0.01f)
      << "the south pole stops at the bar's top edge";
}

// The answer keeps the pin's region in view, close enough to tell its land from its sea, never closer.
TEST_F(LocationPickerTest, AnAnswerZoomsInOnlyFromASpanOverThirtyDegrees) {
  // 31 and 29 sit on either side of the threshold: the first shrinks to 12, the second stays as it
  // was.
  const struct {
    double spanBefore;
    double spanAfter;
  } cases[] = {{180, 12}, {31, 12}, {29, 29}, {5, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spanBefore);
    geocoder->lookups.clear();
    makePicker().showWithLatitude(50.08f, 14.43f);
    loop.advance(kSlideUp);
    // The centre is moved away from the pin as well, so the check after the answer shows that the
    // map recentres even when its span is kept.
    picker->map()->setRegion({{45, 10}, {c.spanBefore, c.spanBefore}}, false);
    geocoder->answer(0, "Prague", "CZ");
    loop.advance(MapView::kAnimationDuration + 0.05);
    EXPECT_NEAR(picker->map()->region().span.latitudeDelta, c.spanAfter, 1e-6);
    expect_at(picker->map()->centerCoordinate(), {50.08, 14.43}, 1e-5);
    picker->removeFromSuperview();
  }
}

TEST_F(LocationPickerTest, OnlyTheAnswerToTheLatestLookupNamesThePin) {
  makePicker().showWithLatitude(59.9f, 10.7f);
  loop.advance(kSlideUp);
  geocoder->answer(0, "Oslo", "NO");
  EXPECT_EQ(picker->locationLabel()->text(), "Oslo, NO");
  EXPECT_FALSE(picker->locationLabel()->isHidden());

  // Moving the pin forgets the old names at once.
  tap({100, 100});
  // Checked before any new answer arrives, so it is the move itself that empties the names.
  EXPECT_EQ(picker->lastCity(), "");
  EXPECT_EQ(picker->lastCountry(), "");
  EXPECT_TRUE(picker->locationLabel()->isHidden());
  tap({450, 80});
  // Index 0 belongs to the opening, 1 and 2 to the two taps; only 2 is current from here on.
  ASSERT_EQ(geocoder->lookups.size(), 3u);
  // Answers come back in the wrong order: the earlier one is dropped whenever it comes.
  geocoder->answer(2, "Brno", "CZ");
  geocoder->answer(1, "Vienna", "AT");
  EXPECT_EQ(picker->lastCity(), "Brno");
  EXPECT_EQ(picker->lastCountry(), "CZ");
  EXPECT_EQ(picker->locationLabel()->text(), "Brno, CZ");

  // A failed lookup, an empty answer and a place without a city leave the new pin unnamed.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    // The taps fall at x 150, 325 and 500, so each one moves the pin to a new place and starts a
    // lookup of its own.
    tap({150 + 175.0f * way, 200});
    const size_t latest = geocoder->lookups.size() - 1;
    if (way == 0) geocoder->fail(latest);
    if (way == 1) geocoder->answerNothing(latest);
    // A country without a city is dropped as a whole: the country stays empty too.
    if (way == 2) geocoder->answer(latest, "", "CZ");
    EXPECT_EQ(picker->lastCity(), "");
    EXPECT_EQ(picker->lastCountry(), "");
    EXPECT_TRUE(picker->locationLabel()->isHidden());
  }

  // DONE pairs the pin with nothing, not with an older place.
  const GeoCoordinate pin = *picker->lastLocation();
  pressDone();
  ASSERT_EQ(delegate->picks.size(), 1u);
  EXPECT_FLOAT_EQ(delegate->picks[0].latitude, static_cast<float>(pin.latitude));
  EXPECT_FLOAT_EQ(delegate->picks[0].longitude, static_cast<float>(pin.longitude));
  EXPECT_EQ(delegate->picks[0].country, "");
  EXPECT_EQ(delegate->picks[0].city, "");
}

TEST_F(LocationPickerTest, DoneDeliversTheCurrentPinAndClosesAndTheBackPressDoesNothing) {
  makePicker().showWithLatitude(49.2f, 16.6f);
  loop.advance(kSlideUp);
  geocoder->answer(0, "Vienna", "AT");

  // The back press leaves the picker open.
  ASSERT_TRUE(dynamic_cast<AlertBackTarget*>(picker.get()));
  static_cast<AlertBackTarget&>(*picker).back();
  // Waits as long as closing would take, so a slide started by the back press would show in the
  // checks that follow.
  loop.advance(kSlideDown);
  EXPECT_EQ(picker->superview(), window.get());
  EXPECT_EQ(picker->frame().origin.y, 0);

  // The clock stands still between the presses, so the second one meets a picker that is already
  // closing.
  pressDone();
  pressDone();
  ASSERT_EQ(delegate->picks.size(), 1u) << "once, however often DONE is pressed";
  EXPECT_FLOAT_EQ(delegate->picks[0].latitude, 49.2f);
  EXPECT_FLOAT_EQ(delegate->picks[0].longitude, 16.6f);
  EXPECT_EQ(delegate->picks[0].country, "AT");
  EXPECT_EQ(delegate->picks[0].city, "Vienna");
  // The pick is delivered at the press itself, while the view leaves the window only when its
  // slide has ended.
  EXPECT_EQ(picker->superview(), window.get()) << "still sliding down";
  loop.advance(kSlideDown);
  EXPECT_EQ(picker->superview(), nullptr);
  EXPECT_EQ(shell->count("alertHidden"), 1);
}

TEST_F(LocationPickerTest, DoneBeforeAnyPositionClosesWithoutDelivering) {
  makePicker().show();  // nothing remembered: the pin comes once the picker is up
  // Part of the way up, before the picker has set any pin, so there is no position for DONE to
  // deliver.
  loop.advance(0.2);
  pressDone();
  // Covers the rest of the way up as well as the way down, so a pin set late by the opening slide
  // would still be caught delivering a pick.
  loop.advance(kSlideUp + kSlideDown);
  EXPECT_TRUE(delegate->picks.empty());
  EXPECT_EQ(picker->superview(), nullptr);
  EXPECT_EQ(shell->count("alertHidden"), 1);
}

}  // namespace

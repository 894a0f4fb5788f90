// The offline reverse geocoder: its place table, the nearest place within reach, answers on a later
// turn of the loop, and the bundle's table.
#include "platform/services/reverse_geocoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "tests/support/theme_fixture.h"

namespace {

// Coordinates are latitude first, then longitude. The table is shared and constant, as the
// geocoder's constructor takes it.
std::shared_ptr<const std::vector<GeoPlace>> table() {
  return std::make_shared<const std::vector<GeoPlace>>(std::vector<GeoPlace>{
      {"Prague", "CZ", {50.0833, 14.4333}},
      {"Vienna", "AT", {48.2167, 16.3333}},
      {"Oslo", "NO", {59.9167, 10.75}},
      {"Honolulu", "US", {21.3069, -157.8583}},
  });
}

// Tests hold this in an optional, which keeps "not answered yet" apart from "answered, but with no
// place".
struct Answer {
  std::vector<Placemark> placemarks;
  std::optional<std::string> error;
};

TEST(GeoPlaces, DistancesAreGreatCircleKilometres) {
  EXPECT_NEAR(geo_distance_km({50.0833, 14.4333}, {48.2167, 16.3333}), 252, 3);  // Prague - Vienna
  // The two points are one degree apart, about 111 km on the equator. A plain difference of the
  // longitudes would be 359 degrees.
  EXPECT_NEAR(geo_distance_km({0, 179.5}, {0, -179.5}), 111, 1) << "across the date line";
  EXPECT_NEAR(geo_distance_km({90, 0}, {90, 120}), 0, 1e-6) << "every longitude meets at the pole";
}

TEST(GeoPlaces, ATableReadsWholeOrNotAtAll) {
  const std::optional<std::vector<GeoPlace>> read =
      geo_places_read(R"({"places": [["Prague", "CZ", 50.0833, 14.4333], ["Oslo", "NO", 59.9, 10.75]]})");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[1].city, "Oslo");
  EXPECT_EQ((*read)[1].country, "NO");
  EXPECT_EQ((*read)[1].coordinate, (GeoCoordinate{59.9, 10.75}));
  // The texts go from no JSON, through wrong shapes and types, to a latitude of 91. In the last
  // one the first row is good and only the second has a longitude of 181, so one bad row costs the
  // whole table.
  for (const char* spoilt : {
           "",
           "[]",
           R"({"places": {}})",
           R"({"places": [["Prague", "CZ", 50.0833]]})",
           R"({"places": [["Prague", "CZ", "50", 14]]})",
           R"({"places": [["Prague", "CZ", 91, 14]]})",
           R"({"places": [["Prague", "CZ", 50, 14], ["Nowhere", "XX", 0, 181]]})",
       }) {
    EXPECT_FALSE(geo_places_read(spoilt)) << spoilt;
  }
}

TEST(OfflineReverseGeocoder, TheNearestPlaceWithin500KmNamesThePointOnTheNextTurn) {
  RunLoop loop;
  loop.useManualClock();
  OfflineReverseGeocoder geocoder(table(), loop);
  // Brno is about 110 km from Vienna and 185 km from Prague, so distance decides and not the
  // country. Trondheim and Tromso lie on either side of the 500 km reach. The Pacific island is
  // some 22 degrees from Honolulu across the date line, about 2300 km, and so gets no name.
  const struct {
    const char* name;
    GeoCoordinate at;
    std::vector<std::string> named;  // city, code; empty: no placemark
  } cases[] = {
      {"Brno lies nearer Vienna", {49.1951, 16.6068}, {"Vienna", "AT"}},
      {"on Prague", {50.0833, 14.4333}, {"Prague", "CZ"}},
      {"Bergen, 300 km from Oslo", {60.39, 5.32}, {"Oslo", "NO"}},
      {"Trondheim, 390 km from Oslo", {63.43, 10.39}, {"Oslo", "NO"}},
      {"Tromso, 1150 km from Oslo", {69.65, 18.96}, {}},
      {"mid-Atlantic", {30, -40}, {}},
      {"a Pacific island west of the date line", {21.3, 179.9}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop, so each case starts unanswered and cannot pass on the answer of
    // the one before.
    std::optional<Answer> answer;
    geocoder.reverseGeocodeLocation(
        c.at, [&](const std::vector<Placemark>& placemarks, const std::optional<std::string>& error) {
          answer = Answer{placemarks, error};
        });
    EXPECT_FALSE(answer) << "never within the call";
    loop.runOnce(0);
    ASSERT_TRUE(answer);
    // A point out of reach is a successful answer with an empty list; an error is kept for a
    // geocoder without a table.
    EXPECT_FALSE(answer->error);
    if (c.named.empty()) {
      EXPECT_TRUE(answer->placemarks.empty());
    } else {
      ASSERT_EQ(answer->placemarks.size(), 1u);
      EXPECT_EQ(answer->placemarks[0].locality, c.named[0]);
      EXPECT_EQ(answer->placemarks[0].isoCountryCode, c.named[1]);
    }
  }
}

// A null table is allowed at construction. The failure comes as an error through the handler on
// the next turn, like other answers.
TEST(OfflineReverseGeocoder, WithoutATableEveryLookupFails) {
  RunLoop loop;
  loop.useManualClock();
  OfflineReverseGeocoder geocoder(nullptr, loop);
  std::optional<Answer> answer;
  geocoder.reverseGeocodeLocation(
      {50, 14}, [&](const std::vector<Placemark>& placemarks, const std::optional<std::string>& error) {
        answer = Answer{placemarks, error};
      });
  loop.runOnce(0);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->error);
  EXPECT_TRUE(answer->placemarks.empty());
}

TEST(OfflineReverseGeocoder, TheBundleTableNamesCitiesOfEveryContinent) {
  const ScopedBundle bundle(DUSTREK_TEST_BUNDLE_DIR);
  std::shared_ptr<const std::vector<GeoPlace>> places = OfflineReverseGeocoder::bundlePlaces();
  ASSERT_TRUE(places);
  EXPECT_GT(places->size(), 350u);
  const struct {
    GeoCoordinate at;
    const char* city;
    const char* country;
  } cases[] = {
      {{50.1, 14.4}, "Prague", "CZ"},         {{-33.9, 151.2}, "Sydney", "AU"},
      {{-34.6, -58.4}, "Buenos Aires", "AR"}, {{35.7, 139.7}, "Tokyo", "JP"},
      {{-1.3, 36.8}, "Nairobi", "KE"},
  };
  for (const auto& c : cases) {
    // The search is called directly, so no loop is needed. The points are rounded to a tenth of a
    // degree and need the nearest place, not an exact match.
    const GeoPlace* place = geo_nearest_place(*places, c.at, OfflineReverseGeocoder::kReachKm);
    ASSERT_TRUE(place) << c.city;
    EXPECT_EQ(place->city, c.city);
    EXPECT_EQ(place->country, c.country);
  }
}

}  // namespace

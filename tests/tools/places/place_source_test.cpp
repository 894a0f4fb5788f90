// The place table's source: the time-zone tables read into places, and the committed table.
#include "tools/places/place_source.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/base/paths.h"

namespace {

TEST(PlaceSource, CoordinatesReadInBothPrecisions) {
  // Latitude has two digits of degrees and longitude three, each followed by minutes and perhaps
  // seconds. The sign covers the whole value: -3352 is -(33 + 52/60), about -33.867. The refused
  // texts include 75 minutes, 91 degrees, and a longitude of six digits, which fits neither
  // precision.
  const struct {
    const char* text;
    std::optional<GeoCoordinate> read;
  } cases[] = {
      {"+5005+01426", GeoCoordinate{50 + 5 / 60.0, 14 + 26 / 60.0}},
      {"-3352+15113", GeoCoordinate{-(33 + 52 / 60.0), 151 + 13 / 60.0}},
      {"+404251-0740023", GeoCoordinate{40 + 42 / 60.0 + 51 / 3600.0, -(74 + 0 / 60.0 + 23 / 3600.0)}},
      {"+5005", std::nullopt},
      {"5005+01426", std::nullopt},
      {"+5075+01426", std::nullopt},
      {"+9105+01426", std::nullopt},
      {"+50a5+01426", std::nullopt},
      {"+5005+014260", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<GeoCoordinate> read = place_source_coordinates(c.text);
    // Once both sides agree on having a value, checking one of them is enough for the lines below.
    ASSERT_EQ(read.has_value(), c.read.has_value());
    if (!read) continue;
    EXPECT_NEAR(read->latitude, c.read->latitude, 1e-9);
    EXPECT_NEAR(read->longitude, c.read->longitude, 1e-9);
  }
}

TEST(PlaceSource, ZonesBecomeCitiesOfKnownCountriesAndUnreadableLinesAreNamed) {
  const std::string countries = "# codes\nAR\tArgentina\nCZ\tCzech Republic\nAQ\tAntarctica\nNO\tNorway\n";
  const std::string zones =
      "# comment\n"
      "NO\t+5955+01045\tEurope/Oslo\n"
      "AR\t-3436-05827\tAmerica/Argentina/Buenos_Aires\tBuenos Aires (BA, CF)\n"
      "AQ\t-7750+16636\tAntarctica/McMurdo\n"
      "ZZ\t+0000+00000\tEtc/Nowhere\n"
      "CZ\tbroken\tEurope/Prague\n"
      "CZ\t+5005+01426\tEurope/Prague\n";
  std::vector<std::string> faults;
  const std::vector<GeoPlace> places = place_source_read(zones, countries, &faults);
  // Of the six entries three become places and two are faults; Antarctica is left out without a
  // fault. The order is not that of the input, where Oslo comes first.
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0].city, "Buenos Aires");
  EXPECT_EQ(places[0].country, "AR");
  // 34 degrees 36 minutes south is -(34 + 36/60).
  EXPECT_NEAR(places[0].coordinate.latitude, -34.6, 1e-4);
  EXPECT_EQ(places[1].city, "Prague");
  EXPECT_EQ(places[2].city, "Oslo");
  EXPECT_EQ(faults.size(), 2u) << "the unknown country and the broken position";

  // What the tool writes is what the geocoder reads.
  const std::optional<std::vector<GeoPlace>> read = geo_places_read(place_source_json(places));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 3u);
  EXPECT_EQ((*read)[2].city, "Oslo");
  // 59 degrees 55 minutes is 59.91666..., which comes back as 59.9167, so the comparison can be
  // exact.
  EXPECT_EQ((*read)[2].coordinate, (GeoCoordinate{59.9167, 10.75}));
}

TEST(PlaceSource, TheCommittedTableHoldsAboutFourHundredCitiesOnceEach) {
  std::string text;
  ASSERT_TRUE(path_read_file(std::string(DUSTREK_TEST_BUNDLE_DIR) + "/places.json", &text));
  const std::optional<std::vector<GeoPlace>> places = geo_places_read(text);
  ASSERT_TRUE(places);
  // The bounds are loose so that the table can gain or lose a few cities.
  EXPECT_GT(places->size(), 350u);
  EXPECT_LT(places->size(), 500u);
  std::set<std::string> seen;
  for (const GeoPlace& place : *places) {
    EXPECT_EQ(place.country.size(), 2u) << place.city;
    EXPECT_FALSE(place.city.empty());
    // A failed insert means a duplicate. The country is part of the key, so two countries may each
    // have a city of the same name.
    EXPECT_TRUE(seen.insert(place.country + "/" + place.city).second) << place.city;
  }
}

}  // namespace

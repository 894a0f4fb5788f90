#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A point on the earth in degrees: latitude north positive, longitude east positive.
struct GeoCoordinate {
  double latitude = 0;
  double longitude = 0;

  bool operator==(const GeoCoordinate&) const = default;
};

// A named place of the offline geocoder's table: a city and its country's ISO 3166 code.
struct GeoPlace {
  std::string city;
  std::string country;
  GeoCoordinate coordinate;
};

// Great-circle distance in kilometres on a sphere of the earth's mean radius.
double geo_distance_km(GeoCoordinate a, GeoCoordinate b);

// The place table's text: {"places": [[city, country code, latitude, longitude], ...]}. No value
// when it is not such a table (a row that is not, or a position off the globe, spoils it all).
std::optional<std::vector<GeoPlace>> geo_places_read(std::string_view text);

// The place nearest to `at` no farther than `reachKm`, else null.
const GeoPlace* geo_nearest_place(const std::vector<GeoPlace>& places, GeoCoordinate at, double reachKm);

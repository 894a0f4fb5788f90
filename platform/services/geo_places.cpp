/*
 * Reads a JSON table of places into a list and searches the whole list for the place closest to a
 * position. Positions are range-checked while reading, and they stay in degrees until
 * geo_distance_km() converts them.
 */
#include "platform/services/geo_places.h"

#include <cmath>
#include <numbers>

#include "platform/base/json.h"
#include "platform/base/json_read.h"

namespace {

constexpr double kEarthRadiusKm = 6371.0;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

std::optional<GeoPlace> place_of_row(const Json& row) {
  if (!row.is_array() || row.size() != 4 || !row[0].is_string() || !row[1].is_string() ||
      !row[2].is_number() || !row[3].is_number()) {
    return std::nullopt;
  }
  GeoPlace place{
      row[0].get<std::string>(), row[1].get<std::string>(), {row[2].get<double>(), row[3].get<double>()}};
  // The limits themselves are accepted: a latitude of 90 or a longitude of -180 is valid.
  if (std::abs(place.coordinate.latitude) > 90 || std::abs(place.coordinate.longitude) > 180)
    return std::nullopt;
  return place;
}

}  // namespace

double geo_distance_km(GeoCoordinate a, GeoCoordinate b) {
  const double dLat = radians(b.latitude - a.latitude);
  const double dLon = radians(b.longitude - a.longitude);
  // The haversine formula needs no special case at the date line: on the equator, longitudes 179
  // and -179 differ by -358 degrees, yet the squared sine equals that for 2 degrees, giving about
  // 222 km.
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(radians(a.latitude)) *
                                                                 std::cos(radians(b.latitude)) *
                                                                 std::sin(dLon / 2) * std::sin(dLon / 2);
  // Rounding could lift the root just above 1, where asin gives NaN.
  return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

std::optional<std::vector<GeoPlace>> geo_places_read(std::string_view text) {
  const std::optional<Json> table = json_read(text);
  if (!table || !table->is_object() || !table->contains("places") || !(*table)["places"].is_array()) {
    return std::nullopt;
  }
  // An empty "places" array gives an empty list, not a failure.
  std::vector<GeoPlace> places;
  for (const Json& row : (*table)["places"]) {
    std::optional<GeoPlace> place = place_of_row(row);
    if (!place) return std::nullopt;
    places.push_back(std::move(*place));
  }
  return places;
}

// The result points into `places`, so it holds only while that vector lives unchanged.
const GeoPlace* geo_nearest_place(const std::vector<GeoPlace>& places, GeoCoordinate at, double reachKm) {
  const GeoPlace* nearest = nullptr;
  double nearestKm = reachKm;
  for (const GeoPlace& place : places) {
    const double km = geo_distance_km(at, place.coordinate);
    // A place exactly at the reach counts, and of two equally near places the later one wins.
    if (km <= nearestKm) {
      nearest = &place;
      nearestKm = km;
    }
  }
  return nearest;
}

/*
 * Parses tab-separated zone and country tables into a sorted list of places and prints that list
 * as JSON. place_source_read first collects the country codes, then checks each zone line against
 * them and takes its position from place_source_coordinates and its name from place_source_city.
 * Parsing reports failure through empty optionals, so a bad line becomes a fault message instead
 * of ending the run.
 */
#include "tools/places/place_source.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/base/json.h"
#include "platform/foundation/json_fwd.h"

namespace {

// Empty fields between tabs are kept, but a trailing tab adds no field.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, '\t')) fields.push_back(field);
  return fields;
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One signed part: `degree_digits` digits of degrees, then minutes and optional seconds.
std::optional<double> angle(std::string_view text, size_t degree_digits) {
  // Sign, degrees and minutes, with or without seconds: 5 or 7 characters for a latitude, 6 or 8
  // for a longitude.
  if (text.size() != degree_digits + 3 && text.size() != degree_digits + 5) return std::nullopt;
  if (text[0] != '+' && text[0] != '-') return std::nullopt;
  const std::string_view digits = text.substr(1);
  if (!all_digits(digits)) return std::nullopt;
  // Cannot throw: the text is known to be digits, at most three at a time.
  auto number = [&](size_t at, size_t count) { return std::stoi(std::string(digits.substr(at, count))); };
  const int minutes = number(degree_digits, 2);
  const int seconds = digits.size() > degree_digits + 2 ? number(degree_digits + 2, 2) : 0;
  if (minutes >= 60 || seconds >= 60) return std::nullopt;
  const double value = number(0, degree_digits) + minutes / 60.0 + seconds / 3600.0;
  // The sign comes from the character, not the degree number, so "-0030" is -0.5 although its
  // degrees are 0.
  return text[0] == '-' ? -value : value;
}

// Degrees to four decimals (about 10 m), enough for a city and short in the file.
double rounded(double degrees) { return std::round(degrees * 1e4) / 1e4; }

}  // namespace

std::optional<GeoCoordinate> place_source_coordinates(std::string_view text) {
  // Starts at 1 to pass over the latitude's own sign. "+5230+01322" splits at 5 into 52.5 and
  // about 13.37.
  const size_t split = text.find_first_of("+-", 1);
  if (split == std::string_view::npos) return std::nullopt;
  const std::optional<double> latitude = angle(text.substr(0, split), 2);
  const std::optional<double> longitude = angle(text.substr(split), 3);
  // Minutes can carry a value past the limit: "+9030" is 90.5 and is refused.
  if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180) return std::nullopt;
  return GeoCoordinate{*latitude, *longitude};
}

// A zone without a slash is taken whole.
std::string place_source_city(std::string_view zone) {
  std::string city(zone.substr(zone.rfind('/') == std::string_view::npos ? 0 : zone.rfind('/') + 1));
  std::replace(city.begin(), city.end(), '_', ' ');
  return city;
}

std::vector<GeoPlace> place_source_read(const std::string& zoneTable, const std::string& countryTable,
                                        std::vector<std::string>* faults) {
  std::set<std::string> countries;
  std::stringstream country_lines(countryTable);
  std::string line;
  while (std::getline(country_lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = split_tabs(line);
    if (fields.size() >= 2 && fields[0].size() == 2) countries.insert(fields[0]);
  }
  std::vector<GeoPlace> places;
  std::stringstream zone_lines(zoneTable);
  int number = 0;
  while (std::getline(zone_lines, line)) {
    // Counts comments and blank lines too, so a fault names the line's real place in the table.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = split_tabs(line);
    const std::optional<GeoCoordinate> position =
        fields.size() >= 3 ? place_source_coordinates(fields[1]) : std::nullopt;
    // The position is tested first: it exists only with three or more fields, which makes
    // fields[0] valid.
    if (!position || !countries.count(fields[0])) {
      if (faults) faults->push_back("line " + std::to_string(number) + ": " + line);
      continue;
    }
    // After the fault check, so a readable Antarctic line is dropped without a message.
    if (fields[0] == "AQ") continue;
    places.push_back({place_source_city(fields[2]),
                      fields[0],
                      {rounded(position->latitude), rounded(position->longitude)}});
  }
  std::sort(places.begin(), places.end(), [](const GeoPlace& a, const GeoPlace& b) {
    return std::tie(a.country, a.city) < std::tie(b.country, b.city);
  });
  return places;
}

std::string place_source_json(const std::vector<GeoPlace>& places) {
  std::string text = "{\"places\": [\n";
  for (size_t i = 0; i < places.size(); ++i) {
    const Json row = {places[i].city, places[i].country, places[i].coordinate.latitude,
                      places[i].coordinate.longitude};
    // JSON allows no comma after the last row; an empty list still gives a valid document.
    text += "  " + row.dump() + (i + 1 < places.size() ? ",\n" : "\n");
  }
  return text + "]}\n";
}

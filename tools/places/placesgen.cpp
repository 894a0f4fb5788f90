// placesgen ZONE_TAB ISO3166_TAB OUT.json: writes the offline geocoder's place table from the
// system's time-zone tables (see place_source.h).
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/places/place_source.h"

namespace {

// Fails when the file cannot be opened. An empty file counts as read, because copying nothing
// marks stream as failed and not in.
bool read_file(const char* path, std::string* text) {
  std::ifstream in(path);
  std::stringstream stream;
  stream << in.rdbuf();
  *text = stream.str();
  return static_cast<bool>(in);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: placesgen ZONE_TAB ISO3166_TAB OUT.json\n");
    return 2;
  }
  std::string zones, countries;
  if (!read_file(argv[1], &zones) || !read_file(argv[2], &countries)) {
    std::fprintf(stderr, "placesgen: cannot read %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  // Unreadable zone lines are warnings: they go to stderr, and the remaining places are still
  // written with exit code 0.
  std::vector<std::string> faults;
  const std::vector<GeoPlace> places = place_source_read(zones, countries, &faults);
  for (const std::string& fault : faults) std::fprintf(stderr, "placesgen: skipped %s\n", fault.c_str());
  std::ofstream out(argv[3]);
  out << place_source_json(places);
  // Covers both a file that could not be opened and an error already raised by the output.
  if (!out) {
    std::fprintf(stderr, "placesgen: cannot write %s\n", argv[3]);
    return 1;
  }
  std::printf("placesgen: %zu places\n", places.size());
  return 0;
}

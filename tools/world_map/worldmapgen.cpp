// worldmapgen TOPOJSON OUT.bin: writes the map's world shapes (see world_source.h) from the countries
// topology of the npm package world-atlas.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/world_map/world_source.h"

// Converts the whole topology in memory and opens the output only after the checks have passed.
// Exits with 2 for a wrong argument count and 1 for any failure it detects.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: worldmapgen COUNTRIES.json OUT.bin\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream text;
  text << in.rdbuf();
  // A failed open leaves the stream in a failed state, so testing after the copy still catches it.
  if (!in) {
    std::fprintf(stderr, "worldmapgen: cannot read %s (scripts/install-deps.sh installs it)\n", argv[1]);
    return 1;
  }
  std::vector<std::string> faults;
  const WorldShapes shapes = world_source_read(text.str(), &faults);
  for (const std::string& fault : faults)
    std::fprintf(stderr, "worldmapgen: %s: %s\n", argv[1], fault.c_str());
  // Returning before the output is opened leaves an earlier OUT.bin untouched.
  if (!faults.empty() || shapes.land.empty()) return 1;
  std::ofstream out(argv[2], std::ios::binary);
  out << world_shapes_write(shapes);
  if (!out) {
    std::fprintf(stderr, "worldmapgen: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("worldmapgen: %zu land rings, %zu borders\n", shapes.land.size(), shapes.borders.size());
  return 0;
}

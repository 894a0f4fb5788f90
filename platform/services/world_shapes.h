#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The world's coastlines and country borders for the map, from the public-domain Natural Earth
// shapes (made into the bundle's "world_map.bin" by tools/world_map).

struct WorldPoint {
  float latitude = 0;
  float longitude = 0;
};

// A line of points with the box around them (for leaving out what a view does not show).
struct WorldLine {
  std::vector<WorldPoint> points;
  WorldPoint min;
  WorldPoint max;
};

struct WorldShapes {
  std::vector<WorldLine> land;     // closed rings: the land lies inside an odd number of them
  std::vector<WorldLine> borders;  // open lines between two countries
};

// The shapes as the bundle file holds them: "DWM1", the land ring and border line counts, then each
// line as its point count and its points, latitude and longitude as 16-bit steps of the half
// circle and the whole one (about 600 m). All numbers little-endian.
std::string world_shapes_write(const WorldShapes& shapes);
// The shapes of such bytes, with their boxes; no value (logged, saying what was wrong) for bytes
// that are not such a file or lines of fewer than two points.
std::optional<WorldShapes> world_shapes_read(std::string_view bytes);

// The bundle's "world_map.bin", read at the first call and kept; null (logged) when it is missing or
// spoilt.
std::shared_ptr<const WorldShapes> world_shapes_bundle();

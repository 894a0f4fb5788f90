/*
 * Expands a compact JSON description of a track into a track document with roads, painted ground,
 * vegetation and scenery. Each road is built as a Road, given values for its whole length, then
 * changed over ranges of segments and saved as JSON. The ground and vegetation are painted from
 * rectangles into global grids, encoded as text and destroyed again, so those steps share state
 * and cannot overlap. Missing required keys and values that are not numbers are reported through
 * FATAL, not returned to the caller.
 */
#include "tools/trackwriter/track_source.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "common/ground/ground_grid.h"
#include "common/road/road.h"
#include "common/road/road_json.h"
#include "common/track_document/track_document.h"
#include "common/vegetation/vegetation_grid.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

// Side of one area cell in track units: an area 2 cells wide is 800 units, which is then divided
// by a grid's cell size to get its columns.
constexpr uint32_t kAreaUnits = 400;

// The result refers into the given object, so that object must outlive it.
const Json& need(const Json& object, const char* key) {
  if (!object.is_object() || !object.contains(key)) FATAL("track source: no \"%s\"", key);
  return object[key];
}

template <typename T>
T number(const Json& value, const char* what) {
  if (!value.is_number()) FATAL("track source: %s is not a number", what);
  return value.get<T>();
}

// Applies f to every segment from element 0 to element 1 (inclusive) of each range.
template <typename F>
void for_ranges(Road& road, const Json& ranges, const char* what, F f) {
  // Later ranges overwrite earlier ones where they overlap. The whole range goes to f, so that
  // hills and widths can read their value from its third element.
  for (const Json& range : ranges) {
    const uint32_t first = number<uint32_t>(range.at(0), what), last = number<uint32_t>(range.at(1), what);
    // Checked before any segment is touched, since the loop below indexes without a check. On a
    // road of 5 segments the greatest last element is 4.
    if (first > last || last >= road.segments.size) FATAL("track source: %s range %u..%u", what, first, last);
    for (uint32_t s = first; s <= last; ++s) f(road.segments[s], range);
  }
}

Json road_dictionary(const Json& source) {
  Road road;
  // The points come first because the loops below work on the segments that appending them
  // creates.
  for (const Json& p : need(source, "points"))
    road_append_point(&road, {number<float>(p.at(0), "point x"), number<float>(p.at(1), "point y")});
  if (road.points.size < 2) FATAL("track source: a road needs two points");
  const Json& surface = need(source, "surface");
  const std::string road_type = need(surface, "road"), border = need(surface, "border"),
                    side = need(surface, "side");
  const int32_t width = number<int32_t>(need(source, "width"), "width");
  // These are the values for the whole road and must be set before the ranges: with width 10 and a
  // widths entry [2, 4, 14], segments 2 to 4 end at 14 and the rest keep 10.
  for (RoadSegment& s : road.segments) {
    s.width = width;
    road_copy_name(s.road_type, road_type.c_str());
    road_copy_name(s.left_border, border.c_str());
    road_copy_name(s.right_border, border.c_str());
    road_copy_name(s.left_side, side.c_str());
    road_copy_name(s.right_side, side.c_str());
  }
  // An absent key yields an empty array, so a road without bridges, hills or widths passes through
  // these calls unchanged.
  for_ranges(road, source.value("bridges", Json::array()), "bridge",
             [](RoadSegment& s, const Json&) { s.bridge = 1; });
  for_ranges(road, source.value("hills", Json::array()), "hill",
             [](RoadSegment& s, const Json& r) { s.level = number<int32_t>(r.at(2), "hill level"); });
  for_ranges(road, source.value("widths", Json::array()), "width",
             [](RoadSegment& s, const Json& r) { s.width = number<int32_t>(r.at(2), "width"); });
  road.secondary = source.value("secondary", false) ? 1 : 0;
  // The minimap shows the main roads whole and no side road, as for tracks from before the marks.
  for (RoadSegment& s : road.segments) s.minimap = road.secondary ? 0 : 1;
  // Only a main road must give a start and a finish; on a secondary road these keys and the
  // checkpoints are not read.
  if (!road.secondary) {
    road.start = number<float>(need(source, "start"), "start");
    road.finish = number<float>(need(source, "finish"), "finish");
    for (const Json& t : source.value("checkpoints", Json::array()))
      road.checkpoints.append(number<float>(t, "checkpoint"));
  }
  // The JSON has to be made while the road still holds its data, before it is destroyed.
  Json dictionary = road_save_json(&road);
  road_destroy(&road);
  return dictionary;
}

// Every cell of a grid of cells of `size` units whose corner lies in a rectangle gets its value.
void fill_cells(MicroVector<uint8_t>& cells, uint32_t width, uint32_t height, int size, const Json& rects,
                const char* what) {
  // Rectangles apply in order, so a later one wins where two overlap, and parts beyond the grid
  // touch no cell.
  for (const Json& r : rects) {
    const float x0 = number<float>(r.at(0), what), y0 = number<float>(r.at(1), what);
    const float x1 = number<float>(r.at(2), what), y1 = number<float>(r.at(3), what);
    const uint8_t value = number<uint8_t>(r.at(4), what);
    for (uint32_t row = 0; row < height; ++row) {
      for (uint32_t col = 0; col < width; ++col) {
        const float x = static_cast<float>(col * size), y = static_cast<float>(row * size);
        // The upper edges are excluded: with cells of 10 units, x from 0 to 20 takes the corners 0
        // and 10 but not 20, so adjoining rectangles never claim the same cell.
        if (x >= x0 && x < x1 && y >= y0 && y < y1) cells[row * width + col] = value;
      }
    }
  }
}

std::string painted_ground(uint32_t cells_x, uint32_t cells_y, const Json& rects) {
  ground_grid.width = cells_x * kAreaUnits / kGroundCellSize;
  ground_grid.height = cells_y * kAreaUnits / kGroundCellSize;
  ground_grid.cells.resize_exact(ground_grid.width * ground_grid.height);
  // Cells that no rectangle covers must be encoded as 0.
  for (uint8_t& cell : ground_grid.cells) cell = 0;
  fill_cells(ground_grid.cells, ground_grid.width, ground_grid.height, kGroundCellSize, rects, "painted");
  // The encoder takes no argument and reads the global grid, so it must run after the filling and
  // before the grid is destroyed.
  std::string text = ground_encode_grid();
  ground_destroy();
  return text;
}

// Takes the same steps as painted_ground on the vegetation grid, whose own cell size decides how
// many cells a rectangle covers.
std::string forest(uint32_t cells_x, uint32_t cells_y, const Json& rects) {
  vegetation_grid.width = cells_x * kAreaUnits / kVegetationCellSize;
  vegetation_grid.height = cells_y * kAreaUnits / kVegetationCellSize;
  vegetation_grid.cells.resize_exact(vegetation_grid.width * vegetation_grid.height);
  for (uint8_t& cell : vegetation_grid.cells) cell = 0;
  fill_cells(vegetation_grid.cells, vegetation_grid.width, vegetation_grid.height, kVegetationCellSize, rects,
             "forest");
  std::string text = vegetation_encode_grid();
  vegetation_destroy();
  return text;
}

}  // namespace

// Theme, area and roads are required; light angle, painted ground, forest and scenery may be left
// out.
Json track_source_to_document(const Json& source) {
  const Json& area = need(source, "area");
  const uint32_t cells_x = number<uint32_t>(area.at(0), "area"),
                 cells_y = number<uint32_t>(area.at(1), "area");
  Json document = {{"theme", need(source, "theme")}, {"area", area}};
  if (source.contains("horiz_light_angle")) document["horiz_light_angle"] = source["horiz_light_angle"];

  Json roads = Json::array();
  // The order of the roads is kept, and track_drivability_faults reads element 0 as the main road,
  // so the source should list that one first.
  for (const Json& road : need(source, "roads")) roads.push_back(road_dictionary(road));
  document["road"] = roads;
  if (source.contains("painted")) document["decals"] = painted_ground(cells_x, cells_y, source["painted"]);
  if (source.contains("forest")) document["vegetation_coverage"] = forest(cells_x, cells_y, source["forest"]);

  std::vector<SceneryRecord> records;
  // An entry is name, x, y and an angle in degrees, which is stored in radians: 90 becomes about
  // 1.571.
  for (const Json& object : source.value("scenery", Json::array())) {
    const std::string name = object.at(0).get<std::string>();
    const float degrees = number<float>(object.at(3), "scenery angle");
    records.push_back(scenery_record_make(name.c_str(), number<float>(object.at(1), "scenery x"),
                                          number<float>(object.at(2), "scenery y"),
                                          degrees * std::numbers::pi_v<float> / 180.0f));
  }
  track_document_set_scenery(document, records);
  return document;
}

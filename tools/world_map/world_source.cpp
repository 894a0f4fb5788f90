/*
 * Turns topology text into land rings and border lines. The arcs are decoded once into a table
 * that both halves index: land rings are joined from it and cut at the date line, while borders
 * come from noting which countries refer to each arc. The helpers report bad input by throwing,
 * and the one catch in the reader turns that into a fault.
 */
#include "tools/world_map/world_source.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/base/json.h"
#include "tools/world_map/date_line.h"

namespace {

using nlohmann::json;

// The topology's arcs in degrees: delta-coded steps of its transform, decoded.
std::vector<std::vector<WorldPoint>> decode_arcs(const json& topology) {
  const json& transform = topology.at("transform");
  const double sx = transform.at("scale").at(0), sy = transform.at("scale").at(1);
  const double tx = transform.at("translate").at(0), ty = transform.at("translate").at(1);
  std::vector<std::vector<WorldPoint>> arcs;
  for (const json& arc : topology.at("arcs")) {
    std::vector<WorldPoint> points;
    long x = 0, y = 0;
    for (const json& step : arc) {
      // Summed as whole numbers and scaled afterwards, so rounding does not build up along the
      // arc. With scale 0.5 and translate -180, x steps 10 and 5 give longitudes -175 and -172.5.
      x += step.at(0).get<long>();
      y += step.at(1).get<long>();
      points.push_back({static_cast<float>(y * sy + ty), static_cast<float>(x * sx + tx)});
    }
    arcs.push_back(std::move(points));
  }
  return arcs;
}

// The arc's index: a negative one is the arc ~i walked backwards.
size_t arc_index(long reference, size_t count) {
  // -1 stands for arc 0 backwards and -3 for arc 2, so arc 0 can be reversed too.
  const long index = reference < 0 ? ~reference : reference;
  if (index < 0 || static_cast<size_t>(index) >= count)
    throw std::out_of_range("arc " + std::to_string(reference));
  return static_cast<size_t>(index);
}

// A ring of arc references joined: each arc after the first drops its first point (the last one's end).
WorldLine ring(const json& references, const std::vector<std::vector<WorldPoint>>& arcs) {
  WorldLine line;
  for (const json& reference : references) {
    const long r = reference.get<long>();
    // A copy, because reversing it in place would spoil the table for the other rings that use the
    // arc.
    std::vector<WorldPoint> points = arcs[arc_index(r, arcs.size())];
    if (r < 0) std::reverse(points.begin(), points.end());
    // Arcs A B and B C join as A B C; keeping both B points would double every joint.
    line.points.insert(line.points.end(), points.begin() + (line.points.empty() ? 0 : 1), points.end());
  }
  return line;
}

// The polygons of a geometry (a Polygon is one, a MultiPolygon many), each a list of rings.
std::vector<json> polygons(const json& geometry) {
  const std::string type = geometry.at("type");
  if (type == "Polygon") return {geometry.at("arcs")};
  if (type == "MultiPolygon") return geometry.at("arcs").get<std::vector<json>>();
  if (type == "GeometryCollection" || type.empty()) return {};
  throw std::invalid_argument("geometry type " + type);
}

}  // namespace

WorldShapes world_source_read(std::string_view topojson, std::vector<std::string>* faults) {
  WorldShapes shapes;
  try {
    const json topology = json::parse(topojson);
    const std::vector<std::vector<WorldPoint>> arcs = decode_arcs(topology);
    const json& objects = topology.at("objects");
    for (const json& geometry : objects.at("land").at("geometries")) {
      for (const json& polygon : polygons(geometry)) {
        // Outer rings and holes alike go into the one flat list of land pieces.
        for (const json& references : polygon) {
          for (WorldLine& piece : land_ring_pieces(ring(references, arcs)))
            shapes.land.push_back(std::move(piece));
        }
      }
    }
    // The countries that use each arc.
    std::map<size_t, std::set<size_t>> users;
    // Keyed by the arc without its direction, so neighbours that walk a shared arc opposite ways
    // meet in one entry. The set counts a country once even if it uses the arc twice.
    const json& countries = objects.at("countries").at("geometries");
    for (size_t country = 0; country < countries.size(); ++country) {
      for (const json& polygon : polygons(countries[country])) {
        for (const json& references : polygon) {
          for (const json& reference : references)
            users[arc_index(reference.get<long>(), arcs.size())].insert(country);
        }
      }
    }
    for (const auto& [arc, used_by] : users) {
      if (used_by.size() >= 2 && arcs[arc].size() >= 2) shapes.borders.push_back({arcs[arc], {}, {}});
    }
  } catch (const std::exception& error) {
    faults->push_back(error.what());
    // Land already gathered before the fault is dropped here.
    return {};
  }
  return shapes;
}

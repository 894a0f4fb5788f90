#include "tools/world_map/date_line.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kWorld = 360;
constexpr float kEast = 180;
constexpr float kWest = -180;

bool same(const WorldPoint& a, const WorldPoint& b) {
  return a.latitude == b.latitude && a.longitude == b.longitude;
}

void add(std::vector<WorldPoint>& points, const WorldPoint& point) {
  if (points.empty() || !same(points.back(), point)) points.push_back(point);
}

// The ring's longitudes made continuous: each step goes the short way round.
std::vector<WorldPoint> unwrapped(const std::vector<WorldPoint>& ring) {
  std::vector<WorldPoint> out{ring.front()};
  for (size_t i = 1; i < ring.size(); ++i) {
    WorldPoint point = ring[i];
    point.longitude += kWorld * std::round((out.back().longitude - point.longitude) / kWorld);
    out.push_back(point);
  }
  return out;
}

// The part of a closed ring on the inner side of the meridian `edge`: west of it for `side` 1, east
// of it for -1.
std::vector<WorldPoint> clipped(const std::vector<WorldPoint>& ring, float edge, int side) {
  const auto inside = [&](const WorldPoint& p) { return side * (p.longitude - edge) <= 0; };
  std::vector<WorldPoint> out;
  for (size_t i = 0; i < ring.size(); ++i) {
    const WorldPoint& a = ring[i];
    const WorldPoint& b = ring[(i + 1) % ring.size()];
    if (inside(a)) add(out, a);
    if (inside(a) != inside(b)) {
      const double t = (edge - a.longitude) / static_cast<double>(b.longitude - a.longitude);
      add(out, {static_cast<float>(a.latitude + t * (b.latitude - a.latitude)), edge});
    }
  }
  return out;
}

}  // namespace

std::vector<WorldLine> land_ring_pieces(const WorldLine& ring) {
  if (ring.points.empty()) return {};
  const auto [south, north] =
      std::minmax_element(ring.points.begin(), ring.points.end(),
                          [](const WorldPoint& a, const WorldPoint& b) { return a.latitude < b.latitude; });
  if (south->latitude == north->latitude) return {};
  std::vector<WorldPoint> points = unwrapped(ring.points);
  // A ring that ends a whole world east or west of its start goes round a pole: the land lies
  // between it and that pole.
  const float start = points.front().longitude, end = points.back().longitude;
  if (std::abs(end - start) > kEast) {
    const float pole = south->latitude + north->latitude < 0 ? -90.0f : 90.0f;
    points.push_back({pole, end});
    points.push_back({pole, start});
  }
  const auto [west, east] =
      std::minmax_element(points.begin(), points.end(),
                          [](const WorldPoint& a, const WorldPoint& b) { return a.longitude < b.longitude; });
  std::vector<WorldLine> pieces;
  // The ring's copies a world apart that reach into the map, each cut at the date line.
  for (float shift = -kWorld; shift <= kWorld; shift += kWorld) {
    if (west->longitude + shift >= kEast || east->longitude + shift <= kWest) continue;
    std::vector<WorldPoint> copy = points;
    for (WorldPoint& point : copy) point.longitude += shift;
    std::vector<WorldPoint> piece = clipped(clipped(copy, kWest, -1), kEast, 1);
    if (piece.size() < 3) continue;
    if (!same(piece.front(), piece.back())) piece.push_back(piece.front());
    pieces.push_back({std::move(piece), {}, {}});
  }
  return pieces;
}

/*
 * Works out which poles are linked, how each pole must turn for its links, and the triangles of
 * the wires between them. scenery_build_batches copies the pole objects into plain places,
 * pole_network_build computes the network from those, and the headings are then written back to
 * the objects. Within the network the links come first, then the headings of all linked poles, and
 * only then the wires, since a wire's ends depend on the headings of both its poles.
 */
#include "common/race_scenery/pole_wires.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/geometry/polyline.h"
#include "common/geometry/vec2.h"
#include "common/model/scenery_object.h"
#include "common/resources/theme.h"
#include "common/track_document/track_document.h"
#include "common/utils/spanning_tree.h"
#include "platform/base/log.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kLinkReachSquared = 10000.0f;  // poles under 100 apart are linked
constexpr float kWireHalfWidth = 0.02f;
constexpr float kWireHeight = 0.04f;
constexpr float kSimplifyTolerance = 0.025f;

// Cross-arm points of the four wires, in pole coordinates.
constexpr float kAttachX[4] = {-1.0f, -0.5f, 0.5f, 1.0f};
constexpr float kAttachY = -0.2281f;
constexpr float kAttachZ = 8.0869f;

// fmod keeps the sign of its input, so negative angles take the floor route: -pi/2 has
// floor(-0.25) = -1 and becomes 3 pi/2.
float normalise_heading(float v) {
  if (v >= 0) return std::fmod(v, kTwoPi);
  return v - std::floor(v / kTwoPi) * kTwoPi;
}

float direction(const PolePlace& from, const PolePlace& to) {
  return std::atan2(to.y - from.y, to.x - from.x);
}

void emit(MicroVector<Point4>* out, Vec2 p, float z) { out->append(Point4{p.x, p.y, z, 0}); }

// One tube piece between two profile points: top, plus side, minus side and bottom, no end caps.
void emit_tube(MicroVector<Point4>* out, Vec2 c1, Vec2 c2, Vec2 w, float z1, float z2) {
  const Vec2 lp = c1 + w, lm = c1 - w, rp = c2 + w, rm = c2 - w;
  const float b1 = z1 - kWireHeight, b2 = z2 - kWireHeight;
  const std::pair<Vec2, float> v[24] = {
      {lm, z1}, {lp, z1}, {rp, z2}, {lm, z1}, {rp, z2}, {rm, z2},  // top
      {lp, z1}, {lp, b1}, {rp, b2}, {lp, z1}, {rp, b2}, {rp, z2},  // plus side
      {lm, b1}, {lm, z1}, {rm, z2}, {lm, b1}, {rm, z2}, {rm, b2},  // minus side
      {rp, b2}, {lp, b1}, {lm, b1}, {rm, b2}, {rp, b2}, {lm, b1},  // bottom
  };
  for (const auto& [xy, z] : v) emit(out, xy, z);
}

MicroVector<Point4> wire_between(Point3 p, Point3 q) {
  MicroVector<Point4> out;
  const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
  const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
  const float flat = std::sqrt(dx * dx + dy * dy);
  // A sideways offset of length kWireHalfWidth, square to the span in plan: dx = 3, dy = 4 gives
  // (4, -3) * 0.004 = (0.016, -0.012). Ends straight above each other have no such direction, and
  // the test avoids dividing by zero.
  const Vec2 w = flat > 0 ? Vec2{dy, -dx} * (kWireHalfWidth / flat) : Vec2{0, 0};
  const std::vector<Point3> profile = wire_profile(p.z, q.z, length);
  MicroVector<Vec2> points;
  for (const Point3& s : profile) points.append(Vec2{s.x, s.y});
  // Simplified as (distance, height) points before being placed in the world, so nearly straight
  // stretches take fewer tubes.
  MicroVector<Vec2> kept = geom_simplify_polyline(points, kSimplifyTolerance);
  const Vec2 from{p.x, p.y}, along{dx, dy};
  // A span of no length has every sample at t = 0: its chord points all stand at P.
  auto chord = [&](float t) { return length > 0 ? from + along * (t / length) : from; };
  for (uint32_t k = 0; k + 1 < kept.size; ++k)
    emit_tube(&out, chord(kept[k].x), chord(kept[k + 1].x), w, kept[k].y, kept[k + 1].y);
  return out;
}

}  // namespace

std::vector<Point3> wire_profile(float z0, float z1, float length) {
  // About one sample per unit, 31 for a length of 30.5. The minimum of two keeps samples - 1 from
  // being zero in the division below.
  const int samples = std::max(static_cast<int>(length + 1.0f), 2);
  const float sag = 2.0f * std::clamp(0.02f * length, 0.0f, 1.0f);
  // z(t) = a t^2 + b t + z0 through (length / 2, (z0 + z1) / 2 - sag) and (length, z1).
  float a = 0, b = 0;
  if (length > 0) {
    // For length 10 and both ends at 8, sag is 0.4, a is 0.016 and b is -0.16, so the middle at t
    // = 5 comes to 0.4 - 0.8 + 8 = 7.6.
    a = 4.0f * sag / (length * length);
    b = (z1 - z0) / length - a * length;
  }
  std::vector<Point3> out;
  out.reserve(static_cast<size_t>(samples));
  for (int k = 0; k < samples; ++k) {
    const float t = length * static_cast<float>(k) / static_cast<float>(samples - 1);
    out.push_back(Point3{t, (a * t + b) * t + z0, 0});
  }
  return out;
}

Point3 pole_attachment(const PolePlace& pole, float heading, int i) {
  const float c = std::cos(heading), s = std::sin(heading);
  return Point3{pole.x + kAttachX[i] * c - kAttachY * s, pole.y + kAttachX[i] * s + kAttachY * c,
                pole.z + kAttachZ};
}

PoleNetwork pole_network_build(const std::vector<PolePlace>& poles) {
  PoleNetwork net;
  const auto n = static_cast<uint32_t>(poles.size());
  // Sized before the pole limit is checked, so callers can index every pole even when no links are
  // made.
  net.neighbours.resize(n);
  net.handles.resize(n);
  for (const PolePlace& pole : poles) net.headings.push_back(pole.heading);
  if (n > kTrackMaxPoles) {
    LOG("wires: %u electric poles, more than %u: no wires", n, kTrackMaxPoles);
    return net;
  }

  MicroVector<SpanningTreeEdge> candidates;
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t j = i + 1; j < n; ++j) {
      const float dx = poles[j].x - poles[i].x, dy = poles[j].y - poles[i].y;
      const float d2 = dx * dx + dy * dy;
      // Distance is measured in plan, ignoring height, and a pair exactly 100 apart is not linked.
      if (d2 < kLinkReachSquared) candidates.append(SpanningTreeEdge{i, j, std::sqrt(d2)});
    }
  }
  MicroVector<SpanningTreeEdge> chosen = utils_build_spanning_tree(&candidates, n);
  for (const SpanningTreeEdge& e : chosen) {
    net.links.push_back(PoleLink{e.a, e.b, e.weight});
    net.neighbours[e.a].push_back(e.b);
    net.neighbours[e.b].push_back(e.a);
  }

  for (uint32_t p = 0; p < n; ++p) {
    const std::vector<uint32_t>& near = net.neighbours[p];
    const size_t k = near.size();
    if (k == 0) continue;
    const float d1 = direction(poles[p], poles[near[0]]);
    // The arm lies along the heading. One neighbour due east (0) gives -pi/2, square to the wire;
    // neighbours east and west (0 and pi) give pi/2. A mean can also land half a turn off, as 3
    // and -3 giving 0, which is the same line with the arm's ends swapped; the crossing test below
    // deals with that.
    const float heading = k == 1 ? d1 - kPi * 0.5f : (d1 + direction(poles[p], poles[near[1]])) * 0.5f;
    net.headings[p] = normalise_heading(heading);
    if (k < 3) continue;
    float sum = 0;
    for (size_t m = 2; m < k; ++m) sum += direction(poles[p], poles[near[m]]);
    const float handle = k == 3 ? sum - kPi * 0.5f : sum / static_cast<float>(k - 2);
    net.handles[p] = normalise_heading(handle);
  }

  // The end of a wire at pole p towards pole q: the second cross-arm's heading when q is p's third
  // or later neighbour.
  auto end_heading = [&](uint32_t p, uint32_t q) {
    const std::vector<uint32_t>& near = net.neighbours[p];
    const auto place = std::find(near.begin(), near.end(), q) - near.begin();
    return place >= 2 && net.handles[p] ? *net.handles[p] : net.headings[p];
  };
  for (const PoleLink& link : net.links) {
    const float ha = end_heading(link.first, link.second), hb = end_heading(link.second, link.first);
    // Wraps the difference into -pi to pi: headings 0.1 and 6.2 differ by 6.1 but come out as
    // about -0.18.
    const float delta = std::atan2(std::sin(hb - ha), std::cos(hb - ha));
    const bool crossed = std::fabs(delta) >= kPi * 0.5f;
    for (int i = 0; i < 4; ++i) {
      const Point3 p = pole_attachment(poles[link.first], ha, i);
      // When the arms point opposite ways, attachment 0 pairs with 3 and 1 with 2, which keeps the
      // four wires from crossing.
      const Point3 q = pole_attachment(poles[link.second], hb, crossed ? 3 - i : i);
      net.wires.push_back(wire_between(p, q));
    }
  }
  return net;
}

std::vector<MicroVector<Point4>> scenery_build_batches(MicroVector<SceneryObject*>* objects,
                                                       const MicroVector<uint32_t>& pole_indices) {
  std::vector<PolePlace> places;
  for (uint32_t index : pole_indices) {
    const SceneryObject* pole = (*objects)[index];
    places.push_back(PolePlace{pole->position[0], pole->position[1], pole->z, pole->heading});
  }
  PoleNetwork net = pole_network_build(places);
  for (uint32_t p = 0; p < places.size(); ++p) {
    SceneryObject* pole = (*objects)[pole_indices[p]];
    if (net.neighbours[p].empty()) continue;
    model_set_object_angle(pole, net.headings[p]);
    if (!net.handles[p]) continue;
    const float at[3] = {pole->position[0], pole->position[1], pole->z};
    auto* handle = new SceneryObject;
    if (!model_init_object(handle, THEME_OBJECT_ELECTRIC_POLE_HANDLE, at, nullptr, *net.handles[p])) {
      delete handle;
      continue;
    }
    // Appended at the end, so the positions in pole_indices stay valid for the poles still to
    // come.
    objects->append(handle);
  }
  return std::move(net.wires);
}

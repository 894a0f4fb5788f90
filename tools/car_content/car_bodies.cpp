/*
 * Builds the meshes of a car (body, glass, lamps, wheel and two simpler shadow shapes) from one
 * row of dimensions. BodyShape turns the row into cross-sections at chosen stations along the car;
 * skin joins neighbouring sections, cap closes the ends, and the glass strips follow the same
 * sections slightly further out. x points to the right, y forward and z up from the ground, and
 * sections describe the right half, which is mirrored for the left. Bumpers, mirrors, spoiler and
 * cage are boxes and bars set against that shape. lamps_fit tests lamp places against it too, but
 * build_car_models does not call it, so that is up to the caller.
 */
#include "tools/car_content/car_bodies.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "tools/car_content/car_mesh.h"

// The two platforms of the fleet: a short one for small cars and a long one.
const Platform kPlatforms[2] = {{0.75f, 1.25f, 0.75f, -1.25f, 0.33f}, {0.82f, 1.55f, 0.82f, -1.5f, 0.38f}};

// clang-format off
const BodyStyle kBodyStyles[] = {
  // name      pf cabin           front   rear   half   flare ride  belt  nose  tail  cowl   roofF  roofR  back   bpil   roof  roofW spoiler           flaps  tyre  spokes
  {"hatch",    0, Cabin::Closed,  1.85f, -1.90f, 0.86f, 0.03f, 0.24f, 0.80f, 0.64f, 0.84f, 0.60f, 0.05f, -1.40f, -1.82f, -0.55f, 1.38f, 0.66f, Spoiler::Lip,  true,  0.20f, 5},
  {"coupe",    0, Cabin::Closed,  1.95f, -1.95f, 0.87f, 0.04f, 0.20f, 0.74f, 0.58f, 0.78f, 0.45f, -0.25f, -0.90f, -1.50f, 0.00f, 1.26f, 0.62f, Spoiler::Lip,  false, 0.21f, 6},
  {"buggy",    0, Cabin::Open,    1.75f, -1.80f, 0.72f, 0.00f, 0.34f, 0.76f, 0.74f, 0.82f, 0.55f, 0.35f, -0.60f, -0.80f, 0.00f, 1.42f, 0.50f, Spoiler::Wing, false, 0.26f, 4},
  {"rally",    0, Cabin::Closed,  1.88f, -1.92f, 0.86f, 0.11f, 0.16f, 0.78f, 0.60f, 0.82f, 0.55f, 0.00f, -1.40f, -1.82f, -0.58f, 1.34f, 0.66f, Spoiler::Wing, true,  0.24f, 6},
  {"estate",   1, Cabin::Closed,  2.30f, -2.35f, 0.92f, 0.03f, 0.28f, 0.90f, 0.74f, 0.98f, 0.95f, 0.35f, -2.00f, -2.28f, -0.40f, 1.52f, 0.72f, Spoiler::None, true,  0.22f, 5},
  {"saloon",   1, Cabin::Closed,  2.35f, -2.35f, 0.92f, 0.04f, 0.22f, 0.88f, 0.72f, 0.90f, 0.85f, 0.28f, -0.95f, -1.55f, -0.33f, 1.44f, 0.70f, Spoiler::Lip,  true,  0.23f, 6},
  {"pickup",   1, Cabin::Pickup,  2.35f, -2.40f, 0.94f, 0.05f, 0.42f, 1.00f, 0.92f, 1.04f, 1.00f, 0.55f, -0.45f, -0.50f, 0.00f, 1.76f, 0.78f, Spoiler::None, true,  0.27f, 5},
  {"trophy",   1, Cabin::Pickup,  2.40f, -2.40f, 0.94f, 0.12f, 0.48f, 1.04f, 0.95f, 1.08f, 1.00f, 0.50f, -0.40f, -0.45f, 0.00f, 1.80f, 0.76f, Spoiler::Wing, false, 0.30f, 6},
  {"proto",    1, Cabin::Closed,  2.40f, -2.35f, 0.94f, 0.12f, 0.15f, 0.84f, 0.56f, 0.84f, 0.55f, -0.10f, -0.70f, -1.60f, 0.00f, 1.20f, 0.58f, Spoiler::Wing, false, 0.27f, 6},
};
// clang-format on
const int kBodyStyleCount = static_cast<int>(sizeof kBodyStyles / sizeof kBodyStyles[0]);

// Compares whole names and returns a pointer into the static table, which stays valid for the
// whole run of the program, or null when no row matches.
const BodyStyle* find_body_style(std::string_view name) {
  for (const BodyStyle& style : kBodyStyles) {
    if (style.name == name) return &style;
  }
  return nullptr;
}

namespace {

constexpr float kArchGap = 0.04f;      // between the tyre and its arch
constexpr float kGlassLift = 0.008f;   // the glass stands off the black frame under it
constexpr float kGlassInset = 0.045f;  // frame width around the glass

struct Knot {
  float y, value;
};

// Piecewise linear through knots given from front to rear (y falling); constant beyond the ends.
float profile(const std::vector<Knot>& knots, float y) {
  // Needs at least one knot, since front and back are read without a test.
  if (y >= knots.front().y) return knots.front().value;
  for (size_t i = 1; i < knots.size(); ++i) {
    const Knot &a = knots[i - 1], &b = knots[i];
    // The first knot at or behind y ends the search. Between (1, 0.8) and (0, 0.4), y 0.5 gives
    // 0.4 + 0.4 * 0.5 = 0.6. The comparison of a.y and b.y keeps two knots at the same y from
    // dividing by zero.
    if (y >= b.y) return a.y > b.y ? b.value + (a.value - b.value) * (y - b.y) / (a.y - b.y) : a.value;
  }
  return knots.back().value;
}

// edge0 may be the larger one, which makes the curve rise as x falls; the rear end and the flares
// use it so. From -1.5 to -1.9, x -1.7 gives t 0.5 and a result of 0.5. The edges must differ, or
// the division fails.
float smoothstep(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// One cross-section of the body at y: from the bottom's middle out and up to the top's middle (right
// half; the left half mirrors it).
struct Section {
  float y;
  // The points are: 0 bottom middle, 1 bottom edge, 2 top of the chamfer, 3 belt, 4 upper edge, 5
  // top middle. Band k lies between points k and k + 1, so band 2 is the flank, band 3 the side
  // above the belt and band 4 the roof, bonnet or boot.
  V3 p[6];
};

// Answers for any y how high and how wide the body is. It keeps references to the style and its
// platform, so the style passed in must outlive it.
class BodyShape {
 public:
  BodyShape(const BodyStyle& s) : s_(s), p_(kPlatforms[s.platform]) {
    const float cowl_top = s.belt + 0.07f;
    if (s.cabin == Cabin::Open) {
      top_ = {{s.front_y, s.nose},
              {s.front_y - 0.45f, s.belt},
              {s.rear_y + 0.35f, s.belt + 0.04f},
              {s.rear_y, s.tail}};
    } else if (s.cabin == Cabin::Pickup) {
      // The cab's rear wall: within 0.03 behind back_y the top drops from just under the roof to
      // the height of the bed.
      top_ = {{s.front_y, s.nose},        {s.front_y - 0.25f, s.nose + 0.05f},
              {s.cowl_y, cowl_top},       {s.roof_front_y, s.roof},
              {s.roof_rear_y, s.roof},    {s.back_y, s.roof - 0.02f},
              {s.back_y - 0.03f, s.tail}, {s.rear_y, s.tail}};
    } else {
      // A cabin that ends less than 0.2 ahead of the tail has no boot. The "hatch" row gives -1.82
      // + 1.90 = 0.08 and counts as one, "coupe" gives 0.45 and does not. spoiler repeats this
      // test, so the two must change together.
      const bool hatch = s.back_y - s.rear_y < 0.2f;
      top_ = {{s.front_y, s.nose},       {s.front_y - 0.25f, s.nose + 0.05f},
              {s.cowl_y, cowl_top},      {s.roof_front_y, s.roof},
              {s.roof_rear_y, s.roof},   {s.back_y, hatch ? s.tail + 0.05f : s.tail + 0.02f},
              {s.rear_y + 0.2f, s.tail}, {s.rear_y, s.tail - 0.04f}};
    }
    const float shoulder = s.half_width - 0.08f;
    if (s.cabin == Cabin::Open) {
      upper_width_ = {{s.front_y, shoulder}, {s.rear_y, shoulder}};
    } else {
      // Follows the same landmarks as the top line: full shoulder width up to the cowl, drawn in
      // to the roof's width over the windscreen, then out again behind the cabin. A pick-up keeps
      // the roof's width down to its rear wall.
      upper_width_ = {{s.front_y, shoulder - 0.06f},
                      {s.front_y - 0.3f, shoulder},
                      {s.cowl_y, shoulder},
                      {s.roof_front_y, s.roof_half_width},
                      {s.roof_rear_y, s.roof_half_width},
                      {s.back_y, s.cabin == Cabin::Pickup ? s.roof_half_width : shoulder},
                      {s.back_y - 0.03f, shoulder},
                      {s.rear_y + 0.3f, shoulder},
                      {s.rear_y, shoulder - 0.06f}};
    }
  }

  const BodyStyle& style() const { return s_; }
  const Platform& platform() const { return p_; }

  // The bottom's height: the sills, the arches over the wheels, the ends raised.
  float bottom(float y, bool arches) const {
    // The ends rise over their last 0.4, by 0.1 at the nose and 0.12 at the tail.
    float z = s_.ride + 0.1f * smoothstep(s_.front_y - 0.4f, s_.front_y, y) +
              0.12f * smoothstep(s_.rear_y + 0.4f, s_.rear_y, y);
    if (!arches) return z;
    const float r = p_.wheel_radius, reach = r + kArchGap;
    for (float wheel_y : {p_.front_y, p_.rear_y}) {
      const float dy = y - wheel_y;
      // The arch is a circle around the wheel's centre, which lies one radius above the ground. On
      // the short platform it peaks at 0.33 + 0.37 = 0.70 over the axle. The maximum leaves the
      // underside alone where it is already higher.
      if (std::fabs(dy) <= reach) z = std::max(z, r + std::sqrt(reach * reach - dy * dy));
    }
    return z;
  }

  float half_width(float y, bool flares) const {
    float w = s_.half_width - 0.05f * smoothstep(s_.front_y - 0.25f, s_.front_y, y) -
              0.05f * smoothstep(s_.rear_y + 0.25f, s_.rear_y, y);
    if (!flares) return w;
    // The flare is full up to this distance from the axle and gone 0.3 further on: 0.43 and 0.73
    // on the short platform.
    const float reach = p_.wheel_radius + kArchGap + 0.06f;
    for (float wheel_y : {p_.front_y, p_.rear_y})
      w += s_.flare * smoothstep(reach + 0.3f, reach, std::fabs(y - wheel_y));
    return w;
  }

  // Heights are settled from the bottom up, each kept clear of the one below, so that no band
  // above the arch shrinks to nothing. Over the front axle of "hatch" the arch is at 0.70 and the
  // bonnet's profile at about 0.75; the belt is pushed to 0.78 and the top to 0.82.
  Section section(float y, bool detailed) const {
    const float low = bottom(y, detailed);
    const float w = half_width(y, detailed);
    const float belt = std::max(std::min(s_.belt, profile(top_, y) - 0.03f), low + 0.08f);
    const float top = std::max(profile(top_, y), belt + 0.04f);
    const float upper_w = std::min(profile(upper_width_, y), w - 0.04f);
    // As the belt is at least 0.08 above the bottom, the chamfer is at least 0.06 high and ends
    // 0.02 or more below the belt. Over the axle of "hatch" it is 0.78 - 0.70 - 0.02 = 0.06.
    const float chamfer = std::min(0.1f, belt - low - 0.02f);
    Section out{y, {}};
    out.p[0] = {0, y, low};
    out.p[1] = {w - 0.1f, y, low};
    out.p[2] = {w, y, low + chamfer};
    out.p[3] = {w, y, belt};
    out.p[4] = {upper_w, y, top};
    // The middle is raised a little to give the top a crown, twice as much on a cabin as on a
    // bonnet, boot or bed.
    out.p[5] = {0, y, top + (top > s_.belt + 0.2f ? 0.03f : 0.015f)};
    return out;
  }

  // The stations along the body where its shape turns, front to rear.
  std::vector<float> stations(bool detailed) const {
    std::vector<float> ys = {s_.front_y, s_.front_y - 0.12f, s_.front_y - 0.25f, s_.front_y - 0.4f,
                             s_.rear_y,  s_.rear_y + 0.12f,  s_.rear_y + 0.2f,   s_.rear_y + 0.4f};
    for (const Knot& k : top_) ys.push_back(k.y);
    for (const Knot& k : upper_width_) ys.push_back(k.y);
    // Zero stands for a body without a middle pillar, here and in side_windows, so a pillar cannot
    // be placed at y 0 exactly.
    if (s_.b_pillar_y != 0) ys.push_back(s_.b_pillar_y);
    if (detailed) {
      const float reach = p_.wheel_radius + kArchGap;
      for (float wheel_y : {p_.front_y, p_.rear_y}) {
        // Equal steps of angle give points evenly spread along the arch, which keeps it round with
        // few stations; equal steps in y would leave its steep ends coarse.
        for (float degrees : {-90.0f, -65.0f, -40.0f, -15.0f, 15.0f, 40.0f, 65.0f, 90.0f})
          ys.push_back(wheel_y + reach * std::sin(degrees * std::numbers::pi_v<float> / 180));
        // At the end of the arch the bottom jumps from the sill to the wheel's centre height. A
        // station 0.004 outside makes that edge nearly upright, and the distance is wide enough to
        // survive the merging below.
        ys.push_back(wheel_y + reach + 0.004f);
        ys.push_back(wheel_y - reach - 0.004f);
        // This is where the flare has just faded out: reach + 0.36 equals the wheel's radius +
        // 0.4, the outer limit used in half_width.
        ys.push_back(wheel_y + reach + 0.36f);
        ys.push_back(wheel_y - reach - 0.36f);
      }
    }
    std::sort(ys.begin(), ys.end(), std::greater<float>());
    std::vector<float> out;
    for (float y : ys) {
      if (y > s_.front_y || y < s_.rear_y) continue;
      // Stations closer than 0.002 to the last one kept are dropped, since they would only add
      // sliver faces. Of such a group the foremost stays.
      if (out.empty() || out.back() - y > 0.002f) out.push_back(y);
    }
    return out;
  }

  // The y ranges of glass on the flanks, the windscreen and the rear window (front end first).
  struct Span {
    float front, rear;
  };
  std::vector<Span> side_windows() const {
    if (s_.cabin == Cabin::Open) return {};
    if (s_.b_pillar_y == 0) return {{s_.cowl_y - 0.05f, s_.back_y + 0.08f}};
    // The two windows stop 0.06 short of the pillar on either side. For "hatch", with the pillar
    // at -0.55, they run from 0.55 to -0.49 and from -0.61 to -1.74.
    return {{s_.cowl_y - 0.05f, s_.b_pillar_y + 0.06f}, {s_.b_pillar_y - 0.06f, s_.back_y + 0.08f}};
  }
  bool has_rear_window() const { return s_.cabin == Cabin::Closed; }

  bool in_glasshouse(float y) const { return s_.cabin != Cabin::Open && y < s_.cowl_y && y > s_.back_y; }
  // The margin of 0.01 keeps rounding from excluding the roof's own ends.
  bool on_roof(float y) const { return y <= s_.roof_front_y + 0.01f && y >= s_.roof_rear_y - 0.01f; }
  bool in_cockpit(float y) const { return s_.cabin == Cabin::Open && y < s_.cowl_y && y > s_.back_y; }
  bool in_bed(float y) const {
    return s_.cabin == Cabin::Pickup && y < s_.back_y - 0.03f && y > s_.rear_y + 0.08f;
  }

 private:
  const BodyStyle& s_;
  const Platform& p_;
  std::vector<Knot> top_;
  std::vector<Knot> upper_width_;
};

V3 mirrored(V3 p) { return {-p.x, p.y, p.z}; }

// The outward direction of band k of a section (right half), in the x-z plane.
V3 band_outward(const Section& s, int k) {
  const V3 a = s.p[k], b = s.p[k + 1];
  // The band's direction turned by a quarter. Points run from the bottom's middle outward and up,
  // so this points down for the floor, to the right for the flank and up for the roof.
  return normalized(V3{b.z - a.z, 0, -(b.x - a.x)});
}

PaintRegion painted_region(V3 normal) {
  const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
  // Sides are favoured over the top: a sloping face with normal (0.65, 0, 0.76) still counts as a
  // side, because 0.65 exceeds 0.76 * 0.8 = 0.61.
  if (ax >= ay && ax >= az * 0.8f) return normal.x > 0 ? PaintRegion::RightSide : PaintRegion::LeftSide;
  if (az >= ay) return normal.z > 0 ? PaintRegion::Top : PaintRegion::Under;
  return normal.y > 0 ? PaintRegion::Front : PaintRegion::Rear;
}

// The skin between two sections; the caller picks each band's region (or leaves it to the normal).
template <typename RegionOf>
void skin(CarMesh* mesh, const Section& a, const Section& b, RegionOf region_of) {
  for (int k = 0; k < 5; ++k) {
    for (bool right : {true, false}) {
      V3 p[4] = {a.p[k], a.p[k + 1], b.p[k + 1], b.p[k]};
      // The mean of both sections' directions tells the mesh which way is out, as the order of the
      // corners cannot: mirroring reverses it.
      V3 out = (band_outward(a, k) + band_outward(b, k)) * 0.5f;
      if (!right) {
        for (V3& q : p) q = mirrored(q);
        out = mirrored(out);
      }
      const V3 normal = normalized(cross(p[1] - p[0], p[2] - p[0]));
      // The cross product follows the corner order and may point inwards. It is turned to agree
      // with out before region_of sees it, or left faces would be painted as right ones.
      const V3 facing = dot(normal, out) < 0 ? normal * -1.0f : normal;
      mesh->quad(p[0], p[1], p[2], p[3], out, region_of(k, 0.5f * (a.y + b.y), facing));
    }
  }
}

void cap(CarMesh* mesh, const Section& s, bool front) {
  V3 ring[12];
  for (int k = 0; k < 6; ++k) {
    // Up the right half and down the left, making one closed loop. The points on the middle line
    // occur twice, so two of the twelve triangles have no area.
    ring[k] = s.p[k];
    ring[11 - k] = mirrored(s.p[k]);
  }
  V3 centre{0, s.y, 0};
  // The fan's centre takes the mean height of the ring, which puts it inside the outline wherever
  // the end's height lies.
  for (const V3& p : ring) centre.z += p.z / 12;
  const V3 out{0, front ? 1.0f : -1.0f, 0};
  for (int k = 0; k < 12; ++k)
    mesh->triangle(centre, ring[k], ring[(k + 1) % 12], out, front ? PaintRegion::Front : PaintRegion::Rear);
}

// A glass strip over band k between two y values: its edges pulled in by the frame width, except at
// the middle of the roof line (windscreen halves meet there).
void glass_strip(CarMesh* glass, const BodyShape& shape, int band, float front, float rear,
                 bool meet_in_middle) {
  std::vector<float> ys = {front - kGlassInset};
  // The body's own stations between the two ends are taken over, so the glass bends where the body
  // bends and keeps its distance from it.
  for (float y : shape.stations(true)) {
    if (y < front - kGlassInset && y > rear + kGlassInset) ys.push_back(y);
  }
  ys.push_back(rear + kGlassInset);
  auto edge = [&](float y, bool right) {
    const Section s = shape.section(y, true);
    const V3 a = s.p[band], b = s.p[band + 1];
    const float length = std::sqrt(dot(b - a, b - a));
    // The frame's width as a share of the band: 0.045 on a band 0.45 long is 0.1. The cap of 0.3
    // on each edge leaves a narrow band at least 40 percent glass.
    const float inset = length > 0 ? std::min(0.3f, kGlassInset / length) : 0.0f;
    const V3 lift = band_outward(s, band) * kGlassLift;
    V3 low = lerp(a, b, inset) + lift, high = lerp(a, b, meet_in_middle ? 1.0f : 1 - inset) + lift;
    if (!right) {
      low = mirrored(low);
      high = mirrored(high);
    }
    return std::pair{low, high};
  };
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    for (bool right : {true, false}) {
      const auto [a_low, a_high] = edge(ys[i], right);
      const auto [b_low, b_high] = edge(ys[i + 1], right);
      // The front section of each piece sets its outward direction, mirrored together with the
      // corners for the left side.
      const Section s = shape.section(ys[i], true);
      V3 out = band_outward(s, band);
      if (!right) out = mirrored(out);
      glass->quad(a_low, a_high, b_high, b_low, out, PaintRegion::Glass);
    }
  }
}

void body_and_glass(const BodyShape& shape, CarMesh* body, CarMesh* glass) {
  const BodyStyle& s = shape.style();
  const std::vector<float> ys = shape.stations(true);
  std::vector<Section> sections;
  for (float y : ys) sections.push_back(shape.section(y, true));
  auto region_of = [&](int band, float y, V3 facing) {
    // Above the belt the cabin is black trim, which shows as the frame around the glass laid over
    // it. The roof panel is excepted and takes paint.
    if (band >= 3 && shape.in_glasshouse(y) && !(band == 4 && shape.on_roof(y))) return PaintRegion::Trim;
    // The top of an open cockpit or of a bed is a floor seen from above, so it takes the
    // underside's region instead of the paint its upward normal would get.
    if (band == 4 && (shape.in_cockpit(y) || shape.in_bed(y))) return PaintRegion::Under;
    return painted_region(facing);
  };
  for (size_t i = 0; i + 1 < sections.size(); ++i) skin(body, sections[i], sections[i + 1], region_of);
  cap(body, sections.front(), true);
  cap(body, sections.back(), false);

  // Band 3 carries the side windows; the windscreen and rear window lie on band 4, where the two
  // halves meet at the middle.
  for (const auto& span : shape.side_windows()) glass_strip(glass, shape, 3, span.front, span.rear, false);
  if (s.cabin != Cabin::Open) glass_strip(glass, shape, 4, s.cowl_y, s.roof_front_y, true);
  if (shape.has_rear_window()) glass_strip(glass, shape, 4, s.roof_rear_y, s.back_y, true);
  if (s.cabin == Cabin::Pickup) {
    // A pick-up's rear window is a flat pane just behind the cab's wall, which ends at back_y -
    // 0.03.
    const float y = s.back_y - 0.03f - kGlassLift, w = s.roof_half_width - 0.12f;
    glass->quad({-w, y, s.belt + 0.14f}, {w, y, s.belt + 0.14f}, {w, y, s.roof - 0.08f},
                {-w, y, s.roof - 0.08f}, {0, -1, 0}, PaintRegion::Glass);
  }
  if (s.cabin == Cabin::Open) {
    // A low screen ahead of the cockpit.
    const float w = s.half_width - 0.2f;
    glass->quad({-w, s.cowl_y, s.belt + 0.02f}, {w, s.cowl_y, s.belt + 0.02f},
                {w - 0.05f, s.cowl_y - 0.22f, s.belt + 0.36f}, {-w + 0.05f, s.cowl_y - 0.22f, s.belt + 0.36f},
                {0, 1, 1}, PaintRegion::Glass);
  }
}

void bumpers(const BodyShape& shape, CarMesh* body) {
  const BodyStyle& s = shape.style();
  for (bool front : {true, false}) {
    const float y = front ? s.front_y : s.rear_y;
    // The height comes from the body's raised end and the width ignores the flares, which belong
    // to the wheels; 0.02 makes the bumper stand out at the sides.
    const float low = shape.bottom(y, true), w = shape.half_width(y, false) + 0.02f;
    const float inner = front ? y - 0.06f : y + 0.06f, outer = front ? y + 0.05f : y - 0.05f;
    // The bumper reaches 0.06 into the body, so no gap shows. At the rear inner and outer swap
    // order along y, and min and max keep the box's lower corner first.
    body->box({-w, std::min(inner, outer), low - 0.02f}, {w, std::max(inner, outer), low + 0.13f},
              PaintRegion::Trim);
  }
}

void mirrors_and_flaps(const BodyShape& shape, CarMesh* body) {
  const BodyStyle& s = shape.style();
  const Platform& p = shape.platform();
  if (s.cabin != Cabin::Open) {
    const float y = s.cowl_y - 0.12f, z = s.belt + 0.1f, w = shape.half_width(y, true);
    for (float side : {1.0f, -1.0f}) {
      // Starts 0.02 inside the flank and ends 0.13 outside it, so the mirror joins the body
      // without a gap.
      const float inner = side * (w - 0.02f), outer = side * (w + 0.13f);
      body->box({std::min(inner, outer), y - 0.04f, z}, {std::max(inner, outer), y + 0.04f, z + 0.09f},
                PaintRegion::Trim);
    }
  }
  if (!s.mudflaps) return;
  for (float wheel_y : {p.front_y, p.rear_y}) {
    // Just behind the wheel's arch: for the front wheel of the short platform 1.25 - 0.33 - 0.04 -
    // 0.03 = 0.85.
    const float y = wheel_y - p.wheel_radius - kArchGap - 0.03f;
    const float x = wheel_y > 0 ? p.front_x : p.rear_x;
    for (float side : {1.0f, -1.0f}) {
      const float a = side * (x - 0.12f), b = side * (x + 0.12f);
      // The flap hangs from 0.02 inside the body's underside down to 0.07 above the ground.
      body->box({std::min(a, b), y - 0.015f, 0.07f},
                {std::max(a, b), y + 0.015f, shape.bottom(y, true) + 0.02f}, PaintRegion::Trim);
    }
  }
}

void spoiler(const BodyShape& shape, CarMesh* body) {
  const BodyStyle& s = shape.style();
  if (s.spoiler == Spoiler::None) return;
  const bool hatch = s.back_y - s.rear_y < 0.2f;
  if (s.spoiler == Spoiler::Lip) {
    // Over a hatch's rear window from the roof's edge; on a boot, at its end.
    const float y = hatch ? s.roof_rear_y - 0.05f : s.rear_y + 0.12f;
    // Taken from the finished section, crown included, so the spoiler rests on the surface
    // whatever the style's heights are. The wing below does the same.
    const float z = shape.section(y, true).p[5].z;
    const float w = hatch ? s.roof_half_width + 0.02f : shape.half_width(y, false) - 0.06f;
    body->tilted_box({0, y - 0.1f, z + 0.03f}, {w, 0.14f, 0.018f}, -0.18f, PaintRegion::Top);
    return;
  }
  const float y = s.rear_y + 0.22f;
  const float z = shape.section(y, true).p[5].z;
  // An open car has no roof to clear the air for the wing, and its posts are about twice as long
  // as those of the other bodies.
  const float height = s.cabin == Cabin::Open ? 0.5f : 0.24f;
  for (float x : {-0.5f, 0.5f})
    body->box({x - 0.02f, y - 0.1f, z - 0.02f}, {x + 0.02f, y + 0.06f, z + height}, PaintRegion::Trim);
  const float w = shape.half_width(y, false) - 0.02f;
  body->tilted_box({0, y - 0.05f, z + height + 0.02f}, {w, 0.17f, 0.022f}, 0.12f, PaintRegion::Top);
  // The end plates sit at both tips of the wing and reach below and above it.
  for (float x : {-w, w})
    body->box({x - 0.012f, y - 0.22f, z + height - 0.06f}, {x + 0.012f, y + 0.13f, z + height + 0.1f},
              PaintRegion::Trim);
}

// A roll cage over an open cockpit, and a bar over a pick-up's bed.
void cage(const BodyShape& shape, CarMesh* body) {
  const BodyStyle& s = shape.style();
  constexpr float kTube = 0.028f;
  if (s.cabin == Cabin::Pickup) {
    // The posts stand 0.25 behind the cab's wall on the bed at the tail's height, and lean in by
    // 0.05 towards the bar that joins them.
    const float y = s.back_y - 0.25f, z = s.tail, w = s.half_width - 0.12f;
    body->bar({-w, y, z}, {-w + 0.05f, y, s.roof - 0.1f}, kTube, PaintRegion::Trim);
    body->bar({w, y, z}, {w - 0.05f, y, s.roof - 0.1f}, kTube, PaintRegion::Trim);
    body->bar({-w + 0.05f, y, s.roof - 0.1f}, {w - 0.05f, y, s.roof - 0.1f}, kTube, PaintRegion::Trim);
    return;
  }
  if (s.cabin != Cabin::Open) return;
  const float w = s.roof_half_width, top = s.roof;
  const float front = s.cowl_y - 0.2f, back = s.back_y + 0.05f;
  const float z = s.belt + 0.03f;
  for (float side : {-1.0f, 1.0f}) {
    const V3 foot_front{side * (s.half_width - 0.12f), s.cowl_y, z};
    const V3 foot_back{side * (s.half_width - 0.1f), back, z};
    const V3 top_front{side * w, front, top}, top_back{side * w, back, top};
    body->bar(foot_front, top_front, kTube, PaintRegion::Trim);
    body->bar(foot_back, top_back, kTube, PaintRegion::Trim);
    body->bar(top_front, top_back, kTube, PaintRegion::Trim);
    // The diagonal of each side is thinner, 0.8 * 0.028 = 0.0224, and runs from the rear foot to
    // the front top corner.
    body->bar(foot_back, top_front, kTube * 0.8f, PaintRegion::Trim);
  }
  body->bar({-w, front, top}, {w, front, top}, kTube, PaintRegion::Trim);
  body->bar({-w, back, top}, {w, back, top}, kTube, PaintRegion::Trim);
  // Seats' backs in the cockpit.
  for (float x : {-0.33f, 0.33f})
    body->tilted_box({x, back + 0.18f, z + 0.25f}, {0.2f, 0.05f, 0.28f}, 0.2f, PaintRegion::Trim);
}

// A lamp pair: head lamps face forward, tail lamps backward, each a slightly raised lens.
void lamp_pair(CarMesh* lamps, const LampPlace& place, bool front) {
  // Half sizes. The texture mapping in build_car_models and the margins in lamps_fit are written
  // for these, so a change here has to be carried over to both.
  const float w = front ? 0.14f : 0.15f, h = front ? 0.075f : 0.075f;
  // The lens stands 0.012 off the end of the body, so the two surfaces do not fight for the same
  // depth.
  const float face = front ? place.y + 0.012f : place.y - 0.012f;
  const V3 out{0, front ? 1.0f : -1.0f, 0};
  for (float side : {1.0f, -1.0f}) {
    const float cx = side * place.x;
    lamps->quad({cx - w, face, place.z - h}, {cx + w, face, place.z - h}, {cx + w, face, place.z + h},
                {cx - w, face, place.z + h}, out, front ? PaintRegion::RightSide : PaintRegion::LeftSide);
  }
}

}  // namespace

PaintProjection paint_projection(const BodyStyle& s) {
  return {s.half_width + s.flare, s.rear_y, s.front_y, 0.0f, std::max(s.roof, s.belt + 0.3f) + 0.05f};
}

BodyLandmarks body_landmarks(const BodyStyle& s) {
  const Platform& p = kPlatforms[s.platform];
  const float reach = p.wheel_radius + kArchGap;
  // A door fits between the cabin's ends and the arches, whichever are nearer the middle. For
  // "hatch" the cowl at 0.60 limits the front and the rear arch at -1.25 + 0.37 = -0.88 the back,
  // so the last value returned is their middle, -0.14.
  const float door_front = std::min(s.cowl_y, p.front_y - reach),
              door_rear = std::max(s.back_y, p.rear_y + reach);
  return {p.front_y, p.rear_y, reach, 0.5f * (door_front + door_rear)};
}

// Tests the head lamps, then the tail lamps, and stops at the first that does not fit. why is
// written only on failure and points to a fixed text that the caller must not free.
bool lamps_fit(const BodyStyle& style, const LampPlace& front, const LampPlace& rear, const char** why) {
  const BodyShape shape(style);
  for (const auto& [place, is_front] : {std::pair{front, true}, std::pair{rear, false}}) {
    const float end = is_front ? style.front_y : style.rear_y;
    const Section s = shape.section(end, true);
    const char* what = is_front ? "head lamps" : "tail lamps";
    // lamp_pair places the lens by the lamp's y, so a place more than 0.03 from the end would
    // float in front of the body or sink into it.
    if (std::fabs(place.y - end) > 0.03f) {
      *why = is_front ? "head lamps are not at the nose" : "tail lamps are not at the tail";
      return false;
    }
    // The margins of 0.16 and 0.08 are a little more than half a lens, so all of it stays within
    // the belt's width, clear of the bottom and under the upper edge. With x at 0.2 or more the
    // left and right lenses stay apart.
    if (place.x + 0.16f > s.p[3].x || place.x < 0.2f || place.z - 0.08f < s.p[0].z + 0.095f ||
        place.z + 0.08f > s.p[4].z) {
      *why = what;
      return false;
    }
  }
  return true;
}

CarModels build_car_models(const BodyStyle& style, const LampPlace& front, const LampPlace& rear) {
  const BodyShape shape(style);
  const PaintProjection projection = paint_projection(style);
  CarMesh body(MESH_KIND_CAR_PART, projection), glass(MESH_KIND_CAR_PART, projection);
  body_and_glass(shape, &body, &glass);
  bumpers(shape, &body);
  mirrors_and_flaps(shape, &body);
  spoiler(shape, &body);
  cage(shape, &body);

  // Lamps take the lamp pictures' halves: head lamps the left, tail lamps the right.
  CarMesh lamps(MESH_KIND_CAR_PART, {0, 0, 1, 0, 1});
  lamp_pair(&lamps, front, true);
  lamp_pair(&lamps, rear, false);
  MeshSource lamp_source = lamps.source(false, false);
  // The coordinates the mesh derived from its regions are replaced here. Position alone tells the
  // lamps apart: y is positive at the nose and negative at the tail.
  for (size_t i = 0; i < lamp_source.vertices.size(); ++i) {
    MeshVertex& v = lamp_source.vertices[i];
    const bool head = v.position[1] > 0;
    // The outer end of each lamp (away from the middle) at u 0 of its half, the inner end at 0.5.
    const float centre = head ? front.x : rear.x;
    // Runs from 0 at the inner end to 1 at the outer end of a head lamp, which is 0.28 wide. A
    // tail lamp is 0.30 wide and gives about -0.04 to 1.04, which the clamp below trims.
    const float outward = (std::fabs(v.position[0]) - centre) / 0.28f + 0.5f;
    // A margin of 0.04 keeps each lamp off the border between the halves: head lamps use u 0.04 to
    // 0.46, tail lamps 0.54 to 0.96.
    const float u = (head ? 0.0f : 0.5f) + 0.04f + 0.42f * std::clamp(1 - outward, 0.0f, 1.0f);
    const float up = (v.position[2] - (head ? front.z : rear.z)) / 0.16f + 0.5f;
    v.uv[0] = mesh_source_uv(u);
    // v grows downwards, hence 1 - up. The lens is 0.15 high against the 0.16 divided by, so v
    // runs from 0.125 at its top to 0.875 at its bottom.
    v.uv[1] = mesh_source_uv(0.1f + 0.8f * std::clamp(1 - up, 0.0f, 1.0f));
  }

  // The shadow: the body's closed shape without arches or glass, few stations.
  CarMesh shadow(MESH_KIND_CAR_PART, projection);
  std::vector<Section> coarse;
  // Without details the section leaves out arches and flares, and the stations that follow them
  // are not needed.
  for (float y : shape.stations(false)) coarse.push_back(shape.section(y, false));
  for (size_t i = 0; i + 1 < coarse.size(); ++i)
    skin(&shadow, coarse[i], coarse[i + 1], [](int, float, V3) { return PaintRegion::Trim; });
  cap(&shadow, coarse.front(), true);
  cap(&shadow, coarse.back(), false);

  // The wheel: tread blocks round a tyre, its sidewalls, and the rim recessed in the outer face.
  const Platform& p = shape.platform();
  // The rim takes 64 percent of the radius, and the grooves between tread blocks are 0.018 deep.
  const float r = p.wheel_radius, half = style.tyre_width / 2, rim = r * 0.64f, groove = r - 0.018f;
  CarMesh wheel(MESH_KIND_CAR_PART, projection), wheel_shadow(MESH_KIND_CAR_PART, projection);
  wheel.set_rim_radius(rim);
  constexpr int kBlocks = 13, kPoints = kBlocks * 4;  // a block's top at 90 degrees keeps z_max = r
  auto at = [&](int j, float radius, float x) {
    const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(j) / kPoints;
    return V3{x, radius * std::cos(a), radius * std::sin(a)};
  };
  // Of a block's four points the middle two are at full radius and the outer two in the groove.
  // Point 13 lies at 13 / 52 of a turn, which is 90 degrees, and 13 % 4 is 1, so the highest point
  // is on a block.
  auto tread_radius = [&](int j) { return (j % 4 == 1 || j % 4 == 2) ? r : groove; };
  for (int j = 0; j < kPoints; ++j) {
    // Wraps round, so the last strip ends on exactly the points the first one began with.
    const int k = (j + 1) % kPoints;
    const V3 a0 = at(j, tread_radius(j), -half), a1 = at(j, tread_radius(j), half);
    const V3 b0 = at(k, tread_radius(k), -half), b1 = at(k, tread_radius(k), half);
    // The sum of two neighbouring directions points outward through the middle of the strip; its
    // length is not 1.
    const V3 mid = at(j, 1, 0) + at(k, 1, 0);
    wheel.quad(a0, a1, b1, b0, {0, mid.y, mid.z}, PaintRegion::Tyre);
    for (float side : {-1.0f, 1.0f}) {
      const float x = side * half;
      wheel.quad(at(j, tread_radius(j), x), at(k, tread_radius(k), x), at(k, rim, x), at(j, rim, x),
                 {side, 0, 0}, PaintRegion::Tyre);
    }
    // The rim's barrel down to its recessed face, and the face itself.
    const float face = half - 0.03f;
    // The barrel is seen from inside the rim, so its direction is the tread's reversed, towards
    // the hub.
    wheel.quad(at(j, rim, half), at(k, rim, half), at(k, rim, face), at(j, rim, face), {0, -mid.y, -mid.z},
               PaintRegion::Trim);
    // The side at +x is the outer one and carries the rim's picture on a face recessed by 0.03;
    // the side at -x is closed flat and takes the underside's region.
    wheel.triangle({face, 0, 0}, at(j, rim, face), at(k, rim, face), {1, 0, 0}, PaintRegion::Rim);
    wheel.triangle({-half, 0, 0}, at(j, rim, -half), at(k, rim, -half), {-1, 0, 0}, PaintRegion::Under);
  }
  constexpr int kShadowSides = 12;
  for (int j = 0; j < kShadowSides; ++j) {
    // A plain cylinder of twelve sides, without tread or rim, with both ends closed. The remainder
    // brings index 12 back to 0, so the ring closes on identical points.
    auto ring = [&](int i, float x) {
      const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i % kShadowSides) / kShadowSides;
      return V3{x, r * std::cos(a), r * std::sin(a)};
    };
    const V3 mid = ring(j, 0) + ring(j + 1, 0);
    wheel_shadow.quad(ring(j, -half), ring(j, half), ring(j + 1, half), ring(j + 1, -half), mid,
                      PaintRegion::Tyre);
    wheel_shadow.triangle({half, 0, 0}, ring(j, half), ring(j + 1, half), {1, 0, 0}, PaintRegion::Tyre);
    wheel_shadow.triangle({-half, 0, 0}, ring(j, -half), ring(j + 1, -half), {-1, 0, 0}, PaintRegion::Tyre);
  }

  // The members are filled by position, so this order has to match the declaration of CarModels.
  return {body.source(false, false),  glass.source(false, false), lamp_source,
          wheel.source(false, false), shadow.source(false, true), wheel_shadow.source(false, true)};
}

// The platform indexes a table of two and is not tested, so it must be 0 or 1. The result depends
// on the platform alone: styles that share one share their hull.
MeshSource build_platform_hull(int platform) {
  // Two boxes: the body low between the axles' hard points and the cabin over it.
  struct Hull {
    float half_width, half_length, floor, top, cabin_back, cabin_front, cabin_top;
  };
  constexpr Hull kHulls[2] = {{0.875f, 2.0f, 0.198f, 0.798f, -1.7f, 0.7f, 1.348f},
                              {0.95f, 2.4f, 0.228f, 0.928f, -0.2f, 1.1f, 1.528f}};
  const Hull& h = kHulls[platform];
  CarMesh hull(MESH_KIND_COLLISION_ONLY, {1, -1, 1, 0, 1});
  hull.box({-h.half_width, -h.half_length, h.floor}, {h.half_width, h.half_length, h.top}, PaintRegion::Trim);
  // The cabin's box stands on top of the body's box and is 0.12 narrower on each side: 0.755
  // against 0.875 for the short platform.
  hull.box({-h.half_width + 0.12f, h.cabin_back, h.top}, {h.half_width - 0.12f, h.cabin_front, h.cabin_top},
           PaintRegion::Trim);
  return hull.source(true, false);
}

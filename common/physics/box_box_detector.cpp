#include "common/physics/box_box_detector.h"

#include <cmath>

#include "common/physics/convex_shapes.h"

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// An edge axis must separate by this factor less than the best face axis to be chosen: face contacts
// give up to four points and rest more steadily.
constexpr float kEdgeAxisFactor = 1.05f;
constexpr int kMaxClippedPoints = 8;
constexpr int kMaxContacts = 4;

// The values of one query, in world axes: u and v are the columns of A's and B's bases, a and b the
// half extents with the margin, p = cB − cA and pp = p in A's axes; R[i][j] = uᵢ·vⱼ, Q = |R|.
struct BoxPair {
  Vector3 ca, cb;
  Vector3 u[3], v[3];
  Vector3 a, b;
  Vector3 p, pp;
  float r[3][3];
  float q[3][3];
};

struct ContactAxis {
  Vector3 normal;  // from A towards B
  float depth = 0.0f;
  int code = 0;  // 1–3 faces of A, 4–6 faces of B, 7–15 edge pairs
};

struct Point2 {
  float c[2];
};

Vector3 column(const Matrix3x3& m, int i) { return {m.rows[0][i], m.rows[1][i], m.rows[2][i], 0.0f}; }

BoxPair make_pair(const BoxShape* box_a, const BoxShape* box_b, const Transform& ta, const Transform& tb) {
  BoxPair s;
  s.ca = ta.origin;
  s.cb = tb.origin;
  for (int i = 0; i < 3; ++i) {
    s.u[i] = column(ta.basis, i);
    s.v[i] = column(tb.basis, i);
  }
  s.a = box_a->half_extents_with_margin();
  s.b = box_b->half_extents_with_margin();
  s.p = s.cb - s.ca;
  s.pp = phys_transpose_times(ta.basis, s.p);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      s.r[i][j] = phys_dot(s.u[i], s.v[j]);
      s.q[i][j] = std::fabs(s.r[i][j]);
    }
  }
  return s;
}

// The axis of least penetration, or false when some axis separates the boxes.
bool find_contact_axis(BoxPair& s, const Matrix3x3& basis_a, ContactAxis& axis) {
  float best = -3.4028235e38f;
  bool invert = false;
  auto take = [&](float separation, float e, const Vector3& normal, int code) {
    best = separation;
    axis.normal = normal;
    invert = e < 0.0f;
    axis.code = code;
  };
  for (int i = 0; i < 3; ++i) {
    float e = s.pp[i];
    float s2 = std::fabs(e) - (s.a[i] + s.b.x * s.q[i][0] + s.b.y * s.q[i][1] + s.b.z * s.q[i][2]);
    if (s2 > 0.0f) return false;
    if (s2 > best) take(s2, e, s.u[i], 1 + i);
  }
  for (int j = 0; j < 3; ++j) {
    float e = phys_dot(s.v[j], s.p);
    float s2 = std::fabs(e) - (s.a.x * s.q[0][j] + s.a.y * s.q[1][j] + s.a.z * s.q[2][j] + s.b[j]);
    if (s2 > 0.0f) return false;
    if (s2 > best) take(s2, e, s.v[j], 4 + j);
  }
  // Keeps nearly parallel edges from looking like a separating axis.
  for (auto& row : s.q) {
    for (float& value : row) value += 1e-5f;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    Vector3 unit;
    unit[i] = 1.0f;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      Vector3 n = phys_cross(unit, Vector3{s.r[0][j], s.r[1][j], s.r[2][j], 0.0f});
      float e = phys_dot(s.pp, n);
      float s2 = std::fabs(e) -
                 (s.a[i1] * s.q[i2][j] + s.a[i2] * s.q[i1][j] + s.b[j1] * s.q[i][j2] + s.b[j2] * s.q[i][j1]);
      if (s2 > kEpsilon) return false;
      float length = phys_length(n);
      if (length <= kEpsilon) continue;
      s2 /= length;
      if (s2 * kEdgeAxisFactor > best) take(s2, e, basis_a * (n / length), 7 + 3 * i + j);
    }
  }
  if (axis.code == 0) return false;
  if (invert) axis.normal = -axis.normal;
  axis.depth = -best;
  return true;
}

void report_edge_contact(const BoxPair& s, const ContactAxis& axis, ContactResult& result) {
  Vector3 pa = s.ca;
  Vector3 pb = s.cb;
  for (int k = 0; k < 3; ++k) {
    float sign_a = phys_dot(axis.normal, s.u[k]) > 0.0f ? 1.0f : -1.0f;
    pa += s.u[k] * (sign_a * s.a[k]);
    float sign_b = phys_dot(axis.normal, s.v[k]) > 0.0f ? -1.0f : 1.0f;
    pb += s.v[k] * (sign_b * s.b[k]);
  }
  const Vector3& ua = s.u[(axis.code - 7) / 3];
  const Vector3& ub = s.v[(axis.code - 7) % 3];
  // The point of B's edge line closest to A's edge line.
  Vector3 between = pb - pa;
  float uaub = phys_dot(ua, ub);
  float d = 1.0f - uaub * uaub;
  float beta = 0.0f;
  if (d > 0.0001f) {
    float q1 = phys_dot(ua, between);
    float q2 = -phys_dot(ub, between);
    beta = (uaub * q1 + q2) / d;
  }
  result.add_contact_point(-axis.normal, pb + ub * beta, -axis.depth);
}

// Clips a polygon against the rectangle |x| < half[0], |y| < half[1]: x then y, the negative side
// first. The result holds at most eight points; the eighth ends the clipping.
int clip_to_rectangle(const float half[2], Point2* polygon, int count) {
  for (int dir = 0; dir < 2; ++dir) {
    int other = 1 - dir;
    for (float side = -1.0f; side <= 1.0f; side += 2.0f) {
      Point2 kept[kMaxClippedPoints];
      int kept_count = 0;
      auto keep = [&](const Point2& point) {
        kept[kept_count++] = point;
        return kept_count == kMaxClippedPoints;
      };
      bool full = false;
      for (int i = 0; i < count && !full; ++i) {
        const Point2& current = polygon[i];
        const Point2& next = polygon[(i + 1) % count];
        bool current_inside = side * current.c[dir] < half[dir];
        if (current_inside) full = keep(current);
        if (full || current_inside == (side * next.c[dir] < half[dir])) continue;
        Point2 crossing;
        crossing.c[other] = current.c[other] + (next.c[other] - current.c[other]) /
                                                   (next.c[dir] - current.c[dir]) *
                                                   (side * half[dir] - current.c[dir]);
        crossing.c[dir] = side * half[dir];
        full = keep(crossing);
      }
      for (int i = 0; i < kept_count; ++i) polygon[i] = kept[i];
      count = kept_count;
      if (full) return count;
    }
  }
  return count;
}

// Picks `wanted` of the points: the first given, then the ones closest to evenly spaced angles around
// the polygon's centroid, so that the kept points spread over the contact area.
void choose_by_angle(const Point2* points, int count, int first, int wanted, int* chosen) {
  float area = 0.0f, cx = 0.0f, cy = 0.0f;
  for (int k = 0; k < count; ++k) {
    const Point2& p = points[k];
    const Point2& next = points[(k + 1) % count];
    float q = p.c[0] * next.c[1] - next.c[0] * p.c[1];
    area += q;
    cx += q * (p.c[0] + next.c[0]);
    cy += q * (p.c[1] + next.c[1]);
  }
  float factor = std::fabs(area) > kEpsilon ? 0.33333334f / area : 1e18f;
  cx *= factor;
  cy *= factor;
  float angle[kMaxClippedPoints];
  bool available[kMaxClippedPoints];
  for (int k = 0; k < count; ++k) {
    angle[k] = std::atan2(points[k].c[1] - cy, points[k].c[0] - cx);
    available[k] = true;
  }
  available[first] = false;
  chosen[0] = first;
  for (int j = 1; j < wanted; ++j) {
    float target = static_cast<float>(j) * kTwoPi / static_cast<float>(wanted) + angle[first];
    if (target > kPi) target -= kTwoPi;
    float closest = 1e9f;
    chosen[j] = first;
    for (int k = 0; k < count; ++k) {
      if (!available[k]) continue;
      float difference = std::fabs(angle[k] - target);
      if (difference > kPi) difference = kTwoPi - difference;
      if (difference < closest) {
        closest = difference;
        chosen[j] = k;
      }
    }
    available[chosen[j]] = false;
  }
}

void report_face_contacts(const BoxPair& s, const ContactAxis& axis, ContactResult& result) {
  // The reference face is the one of the axis; the incident face is the other box's face most
  // opposed to it.
  bool reference_is_a = axis.code <= 3;
  const Vector3* ra = reference_is_a ? s.u : s.v;
  const Vector3* rb = reference_is_a ? s.v : s.u;
  const Vector3& sa = reference_is_a ? s.a : s.b;
  const Vector3& sb = reference_is_a ? s.b : s.a;
  const Vector3& pa = reference_is_a ? s.ca : s.cb;
  const Vector3& pb = reference_is_a ? s.cb : s.ca;
  Vector3 normal2 = reference_is_a ? axis.normal : -axis.normal;

  float nr[3], anr[3];
  for (int k = 0; k < 3; ++k) {
    nr[k] = phys_dot(normal2, rb[k]);
    anr[k] = std::fabs(nr[k]);
  }
  int lanr;
  if (anr[1] > anr[0]) {
    lanr = anr[1] > anr[2] ? 1 : 2;
  } else {
    lanr = anr[0] > anr[2] ? 0 : 2;
  }
  int a1 = lanr == 0 ? 1 : 0;
  int a2 = lanr == 2 ? 1 : 2;
  Vector3 centre = pb - pa;
  if (nr[lanr] < 0.0f) {
    centre = centre + rb[lanr] * sb[lanr];
  } else {
    centre = centre - rb[lanr] * sb[lanr];
  }

  int code_n = reference_is_a ? axis.code - 1 : axis.code - 4;
  int code1 = code_n == 0 ? 1 : 0;
  int code2 = code_n == 2 ? 1 : 2;

  // The incident face in the reference face's 2-D frame.
  float c1 = phys_dot(centre, ra[code1]);
  float c2 = phys_dot(centre, ra[code2]);
  float m11 = phys_dot(ra[code1], rb[a1]);
  float m12 = phys_dot(ra[code1], rb[a2]);
  float m21 = phys_dot(ra[code2], rb[a1]);
  float m22 = phys_dot(ra[code2], rb[a2]);
  float k1 = m11 * sb[a1], k2 = m21 * sb[a1], k3 = m12 * sb[a2], k4 = m22 * sb[a2];
  Point2 polygon[kMaxClippedPoints] = {{{c1 - k1 - k3, c2 - k2 - k4}},
                                       {{c1 - k1 + k3, c2 - k2 + k4}},
                                       {{c1 + k1 + k3, c2 + k2 + k4}},
                                       {{c1 + k1 - k3, c2 + k2 - k4}}};
  float half[2] = {sa[code1], sa[code2]};
  int clipped = clip_to_rectangle(half, polygon, 4);
  if (clipped < 1) return;

  // Back to 3-D; only the points below the reference face count.
  float det = 1.0f / (m11 * m22 - m12 * m21);
  Vector3 points[kMaxClippedPoints];
  float depths[kMaxClippedPoints];
  Point2 flat[kMaxClippedPoints];
  int count = 0;
  for (int j = 0; j < clipped; ++j) {
    float x = polygon[j].c[0] - c1, y = polygon[j].c[1] - c2;
    float along1 = det * (m22 * x - m12 * y);
    float along2 = det * (-m21 * x + m11 * y);
    Vector3 point = centre + rb[a1] * along1 + rb[a2] * along2;
    float depth = sa[code_n] - phys_dot(normal2, point);
    if (depth < 0.0f) continue;
    points[count] = point;
    depths[count] = depth;
    flat[count] = polygon[j];
    ++count;
  }
  if (count < 1) return;

  int order[kMaxClippedPoints];
  int reported = count;
  if (count <= kMaxContacts) {
    for (int j = 0; j < count; ++j) order[j] = j;
  } else {
    int deepest = 0;
    for (int j = 1; j < count; ++j) {
      if (depths[j] > depths[deepest]) deepest = j;
    }
    reported = kMaxContacts;
    choose_by_angle(flat, count, deepest, reported, order);
  }
  for (int j = 0; j < reported; ++j) {
    int k = order[j];
    Vector3 world = points[k] + pa;
    // Points of A's incident face move onto B's reference face.
    if (!reference_is_a) world -= axis.normal * depths[k];
    result.add_contact_point(-axis.normal, world, -depths[k]);
  }
}

}  // namespace

void BoxBoxDetector::get_closest_points(const ClosestPointInput& input, ContactResult& result) {
  const Transform& ta = input.transform_a;
  const Transform& tb = input.transform_b;
  if (!phys_transform_is_finite(ta) || !phys_transform_is_finite(tb)) return;
  BoxPair pair = make_pair(box_a, box_b, ta, tb);
  ContactAxis axis;
  if (!find_contact_axis(pair, ta.basis, axis)) return;
  if (axis.code >= 7) {
    report_edge_contact(pair, axis, result);
  } else {
    report_face_contacts(pair, axis, result);
  }
}

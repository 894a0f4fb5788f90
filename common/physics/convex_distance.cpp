/*
 * Measures the gap or overlap of two convex shapes. get_closest_points recentres both transforms,
 * run_gjk searches with the margin-less shapes, and resolve_penetration takes over when that gives
 * no result or almost no gap. The fallback samples directions for the shortest way out, moves A
 * there and runs a second detector with its own fallback off, so the nesting stops at one level.
 * The simplex solver and the tail of g_directions are shared, each claimed for one function only,
 * so run_gjk must return before the fallback starts.
 */
#include "common/physics/convex_distance.h"

#include <cmath>

#include "common/physics/convex_shapes.h"
#include "common/physics/scratch_claim.h"
#include "common/physics/simplex_solver.h"
#include "platform/base/log.h"

namespace {

constexpr float kMargin = kCollisionMargin;
// FLT_EPSILON and its square, the thresholds below which a vector counts as zero.
constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kEpsilon2 = 1.4210855e-14f;
constexpr int kMaxPreferredDirections = 20;

// Entries from kPenetrationSampleCount on are scratch: each penetration query writes its shapes'
// preferred directions there.
Vector3 g_directions[kPenetrationSampleCount + kMaxPreferredDirections] = {
    {0.000000f, 0.000000f, -1.000000f},   {0.723608f, -0.525725f, -0.447219f},
    {-0.276388f, -0.850649f, -0.447219f}, {-0.894426f, 0.000000f, -0.447216f},
    {-0.276388f, 0.850649f, -0.447220f},  {0.723608f, 0.525725f, -0.447219f},
    {0.276388f, -0.850649f, 0.447220f},   {-0.723608f, -0.525725f, 0.447219f},
    {-0.723608f, 0.525725f, 0.447219f},   {0.276388f, 0.850649f, 0.447219f},
    {0.894426f, 0.000000f, 0.447216f},    {0.000000f, 0.000000f, 1.000000f},
    {0.425323f, -0.309011f, -0.850654f},  {-0.162456f, -0.499995f, -0.850654f},
    {0.262869f, -0.809012f, -0.525738f},  {0.425323f, 0.309011f, -0.850654f},
    {0.850648f, 0.000000f, -0.525736f},   {-0.525730f, 0.000000f, -0.850652f},
    {-0.688190f, -0.499997f, -0.525736f}, {-0.162456f, 0.499995f, -0.850654f},
    {-0.688190f, 0.499997f, -0.525736f},  {0.262869f, 0.809012f, -0.525738f},
    {0.951058f, 0.309013f, 0.000000f},    {0.951058f, -0.309013f, 0.000000f},
    {0.587786f, -0.809017f, 0.000000f},   {0.000000f, -1.000000f, 0.000000f},
    {-0.587786f, -0.809017f, 0.000000f},  {-0.951058f, -0.309013f, 0.000000f},
    {-0.951058f, 0.309013f, 0.000000f},   {-0.587786f, 0.809017f, 0.000000f},
    {0.000000f, 1.000000f, 0.000000f},    {0.587786f, 0.809017f, 0.000000f},
    {0.688190f, -0.499997f, 0.525736f},   {-0.262869f, -0.809012f, 0.525738f},
    {-0.850648f, 0.000000f, 0.525736f},   {-0.262869f, 0.809012f, 0.525738f},
    {0.688190f, 0.499997f, 0.525736f},    {0.525730f, 0.000000f, 0.850652f},
    {0.162456f, -0.499995f, 0.850654f},   {-0.425323f, -0.309011f, 0.850654f},
    {-0.425323f, 0.309011f, 0.850654f},   {0.162456f, 0.499995f, 0.850654f},
};
bool g_directions_busy = false;

// Keeps the point and depth of the nested query of the penetration solver.
class PenetrationResult : public ContactResult {
 public:
  void add_contact_point(const Vector3&, const Vector3& point_on_b, float distance) override {
    point = point_on_b;
    depth = distance;
    has_result = true;
  }

  Vector3 point;
  // The signed distance found after A was moved clear, with the margin taken off; not yet the
  // penetration depth itself.
  float depth = 0.0f;
  bool has_result = false;
};

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Appends a shape's preferred directions, turned into world axes, to the scratch entries.
int append_preferred_directions(const ConvexShape* shape, const Transform& t, int count) {
  int preferred = shape->preferred_direction_count();
  if (count + preferred > kPenetrationSampleCount + kMaxPreferredDirections)
    FATAL("physics: shape type %d has %d preferred directions, more than the penetration solver holds",
          static_cast<int>(shape->shape_type), preferred);
  for (int i = 0; i < preferred; ++i) {
    Vector3 local;
    shape->preferred_direction(i, local);
    g_directions[count++] = phys_transform_direction(t, local);
  }
  return count;
}

// The sampled direction along which moving A separates the margin-less shapes least, and by how much
// (negative when some direction already separates them).
float least_overlap_direction(const ConvexShape* a, const ConvexShape* b, const Transform& ta,
                              const Transform& tb, Vector3& best_direction) {
  // The claim covers the scratch entries until this function returns. The winner is copied into
  // best_direction, so nothing refers to the table afterwards.
  PhysScratchClaim claim(&g_directions_busy, "penetration depth query");
  int count = append_preferred_directions(a, ta, kPenetrationSampleCount);
  count = append_preferred_directions(b, tb, count);

  Vector3 axes_a[kPenetrationSampleCount + kMaxPreferredDirections];
  Vector3 axes_b[kPenetrationSampleCount + kMaxPreferredDirections];
  Vector3 support_a[kPenetrationSampleCount + kMaxPreferredDirections];
  Vector3 support_b[kPenetrationSampleCount + kMaxPreferredDirections];
  for (int i = 0; i < count; ++i) {
    // A is asked for its farthest point against the direction and B for its farthest point along
    // it, each in its own local axes.
    axes_a[i] = phys_transpose_times(ta.basis, -g_directions[i]);
    axes_b[i] = phys_transpose_times(tb.basis, g_directions[i]);
  }
  a->batched_support_without_margin(axes_a, support_a, count);
  b->batched_support_without_margin(axes_b, support_b, count);

  float minimum = 1e18f;
  for (int i = 0; i < count; ++i) {
    const Vector3& n = g_directions[i];
    // The overlap scales with the length of n, so a near-zero direction would score close to zero
    // and beat the real ones.
    if (static_cast<double>(phys_length2(n)) <= 0.01) continue;
    Vector3 on_a = phys_transform_point(ta, support_a[i]);
    Vector3 on_b = phys_transform_point(tb, support_b[i]);
    // How far A must move along n to clear B. With A spanning x from 0.9 to 2.9 and B from -1 to
    // 1, +x gives 1 - 0.9 = 0.1 and -x gives 1 + 2.9 = 3.9.
    float overlap = phys_dot(n, on_b - on_a);
    if (overlap < minimum) {
      minimum = overlap;
      best_direction = n;
    }
  }
  return minimum;
}

}  // namespace

// Carries the result between the private steps, in the recentred frame. The other fields count
// only once valid is true.
struct GjkPairDetector::Closest {
  Vector3 normal;
  Vector3 point_on_b;
  float distance = 0.0f;
  bool valid = false;
};

GjkPairDetector::GjkPairDetector(const ConvexShape* a, const ConvexShape* b, bool use_penetration)
    : shape_a(a), shape_b(b), use_penetration_solver(use_penetration) {}

void GjkPairDetector::get_closest_points(const ClosestPointInput& input, ContactResult& result) {
  // One NaN normal would spread through the solver to every body in the world.
  if (!phys_transform_is_finite(input.transform_a) || !phys_transform_is_finite(input.transform_b)) return;
  cached_separating_distance = 0.0f;
  // Working near the origin keeps precision for pairs far from the world origin.
  Vector3 offset = (input.transform_a.origin + input.transform_b.origin) / 2.0f;
  Transform ta = input.transform_a;
  Transform tb = input.transform_b;
  ta.origin -= offset;
  tb.origin -= offset;

  Closest closest;
  run_gjk(ta, tb, input.maximum_distance_squared, closest);
  // Each way out of run_gjk with a valid result also sets a code, so for those the distance
  // decides: the penetration solver runs when the margin-less gap is under 0.01.
  if (use_penetration_solver &&
      (!closest.valid || (degenerate_code != 0 && static_cast<double>(closest.distance) + kMargin < 0.01))) {
    resolve_penetration(ta, tb, closest);
  }
  if (!closest.valid) return;
  // A negative distance is reported whatever the limit: -0.5 squared is 0.25 and would otherwise
  // fail a squared limit of 0.01.
  if (closest.distance < 0.0f || closest.distance * closest.distance < input.maximum_distance_squared) {
    cached_separating_axis = closest.normal;
    cached_separating_distance = closest.distance;
    result.add_contact_point(closest.normal, closest.point_on_b + offset, closest.distance);
  }
}

// Walks a simplex of points of A minus B towards the origin. v is its point nearest the origin, so
// it points from B to A and its length approaches the gap. closest stays invalid when the loop
// ends without check_simplex or when v is almost zero.
void GjkPairDetector::run_gjk(const Transform& ta, const Transform& tb, float maximum_distance_squared,
                              Closest& closest) {
  SimplexSolver* solver = phys_shared_simplex_solver();
  PhysScratchClaim claim(&solver->in_use, "convex distance query");
  Vector3 v = {0.0f, 1.0f, 0.0f, 0.0f};
  current_iteration = 0;
  degenerate_code = 0;
  phys_simplex_reset(solver);
  float squared_distance = 1e18f;
  bool check_simplex = false;
  for (;;) {
    Vector3 p = phys_transform_point(ta, phys_support_by_type(shape_a, phys_transpose_times(ta.basis, -v)));
    Vector3 q = phys_transform_point(tb, phys_support_by_type(shape_b, phys_transpose_times(tb.basis, v)));
    Vector3 w = p - q;
    float delta = phys_dot(v, w);
    // delta divided by the length of v is a lower bound on the gap, compared in squared form to
    // avoid a root. With v of length 2 and delta 6 the gap is at least 3, so a squared limit of 4
    // ends the search: 36 > 4 × 4.
    if (delta > 0.0f && delta * delta > squared_distance * maximum_distance_squared) {
      degenerate_code = kGjkBeyondMaximumDistance;
      check_simplex = true;
      break;
    }
    if (phys_simplex_contains(solver, w)) {
      degenerate_code = kGjkRepeatedVertex;
      check_simplex = true;
      break;
    }
    // Zero progress means that w reaches no nearer to the origin along v than v itself, so v is
    // already the closest point. The first pass gets through because squared_distance starts huge.
    float progress = squared_distance - delta;
    if (progress <= squared_distance * 1e-6f) {
      degenerate_code = progress > 0.0f ? kGjkSmallProgress : kGjkNoProgress;
      check_simplex = true;
      break;
    }
    phys_simplex_add_vertex(solver, w, p, q);
    if (!phys_simplex_closest(solver)) {
      degenerate_code = kGjkSimplexFailed;
      check_simplex = true;
      break;
    }
    Vector3 next = solver->cached_v;
    float next_squared = phys_length2(next);
    if (next_squared < 1e-6f) {
      v = next;
      degenerate_code = kGjkOriginReached;
      check_simplex = true;
      break;
    }
    float previous_squared = squared_distance;
    squared_distance = next_squared;
    if (previous_squared - next_squared <= kEpsilon * previous_squared) {
      degenerate_code = kGjkConverged;
      check_simplex = true;
      break;
    }
    v = next;
    // Both this limit and the full simplex below leave closest invalid, which sends the pair to
    // the penetration solver where that is enabled.
    if (current_iteration++ > 1000) break;
    if (solver->vertex_count == 4) {
      degenerate_code = kGjkFullSimplex;
      break;
    }
  }
  if (!check_simplex) return;

  phys_simplex_closest(solver);
  closest.point_on_b = solver->cached_point_b;
  float length2 = phys_length2(v);
  if (static_cast<double>(length2) < 0.0001) degenerate_code = kGjkNearlyTouching;
  if (length2 > kEpsilon2) {
    float length = std::sqrt(length2);
    closest.normal = v / length;
    // v points towards A, so this lifts the point off B. The pair's whole margin goes on B's side,
    // and a margin-less gap of 0.5 is reported as 0.48.
    closest.point_on_b += v * (kMargin / std::sqrt(squared_distance));
    closest.distance = length - kMargin;
    closest.valid = true;
  }
}

// Replaces the GJK result only by a deeper one, or where there was none. On each early return
// closest is left as it was.
void GjkPairDetector::resolve_penetration(const Transform& ta, const Transform& tb, Closest& closest) {
  Vector3 axis, point_on_a, point_on_b;
  if (!phys_penetration_depth(shape_a, shape_b, ta, tb, axis, point_on_a, point_on_b)) return;
  Vector3 normal = point_on_b - point_on_a;
  float length2 = phys_length2(normal);
  // Points that coincide give no direction, so the sampled axis serves as the normal.
  if (length2 <= kEpsilon2) {
    normal = axis;
    length2 = phys_length2(axis);
  }
  if (length2 <= kEpsilon2) return;
  float distance = -phys_length(point_on_a - point_on_b);
  if (closest.valid && !(distance < closest.distance)) return;
  closest.normal = normal / std::sqrt(length2);
  closest.point_on_b = point_on_b;
  closest.distance = distance;
  closest.valid = true;
}

// With an overlap of 0.1 along the chosen direction, A moves 0.12 and the gap there becomes 0.02.
// If the nested query then reports 0, the two points lie 0.12 apart: the overlap plus one margin.
bool phys_penetration_depth(const ConvexShape* a, const ConvexShape* b, const Transform& ta,
                            const Transform& tb, Vector3& axis, Vector3& point_on_a, Vector3& point_on_b) {
  Vector3 direction;
  float minimum = least_overlap_direction(a, b, ta, tb, direction);
  if (minimum < 0.0f) return false;

  // Move A out along the direction until the shapes are a margin apart, and let GJK find the contact.
  minimum += kMargin;
  GjkPairDetector separated(a, b, false);
  separated.cached_separating_axis = -direction;
  ClosestPointInput input;
  input.transform_a = ta;
  input.transform_a.origin += direction * minimum;
  input.transform_b = tb;
  // A reported distance is thus below minimum, which keeps minimum - found.depth positive and the
  // two points in order along the direction.
  input.maximum_distance_squared = minimum * minimum;
  PenetrationResult found;
  separated.get_closest_points(input, found);
  if (!found.has_result) return false;
  point_on_a = found.point - direction * (minimum - found.depth);
  point_on_b = found.point;
  axis = direction;
  return true;
}

// Only the first kPenetrationSampleCount entries are constant; a penetration query overwrites
// those after them.
const Vector3* phys_penetration_sample_directions() { return g_directions; }

bool phys_transform_is_finite(const Transform& t) {
  return finite(t.origin) && finite(t.basis.rows[0]) && finite(t.basis.rows[1]) && finite(t.basis.rows[2]);
}

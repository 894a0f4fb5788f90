/*
 * Turns the contacts of one batch into impulse rows and solves them one after another on copies of
 * the bodies' velocities. Setup makes the body entries and adds a normal row and a friction row
 * for each point that is near enough; iterating corrects the rows, each one seeing the changes
 * left by those before it; finish writes velocities, poses and impulses back. The calls must run
 * in that order, as setup appends to row arrays that finish empties, and the manifold points must
 * stay in place between them because rows point at them.
 */
#include "common/physics/contact_solver.h"

#include <cmath>

#include "common/physics/collision_shape.h"
#include "common/physics/contact_manifold.h"
#include "common/physics/rigid_body.h"
#include "platform/base/log.h"

namespace {

constexpr int kIterations = 7;
constexpr float kMaxPointDistance = 0.1f;
constexpr float kWarmStartFactor = 0.85f;
// Deeper overlaps than this are pushed out by the split impulse instead of through velocity.
constexpr float kSplitDepth = -0.04f;
// The share of an overlap to remove in one step: a depth of 0.02 is corrected by 0.02 × 0.2 =
// 0.004, a depth of 0.05 by 0.05 × 0.8 = 0.04.
constexpr float kShallowErp = 0.2f;
constexpr float kDeepErp = 0.8f;
constexpr float kUpperLimit = 1e10f;
constexpr float kMinTangentSpeed2 = 1.1920929e-7f;

struct RowGeometry {
  Vector3 r1;
  Vector3 r2;
};

// Direction, Jacobians, angular components and inverse effective mass of a row along d.
void fill_row_directions(SolverRow& row, const SolverBody& a, const SolverBody& b, const Vector3& d,
                         const RowGeometry& g) {
  row.angular_jacobian_a = phys_cross(g.r1, d);
  row.direction_a = d;
  row.angular_jacobian_b = phys_cross(d, g.r2);
  row.direction_b = -d;
  row.angular_component_a = a.body ? a.body->world_inverse_inertia * row.angular_jacobian_a : Vector3{};
  row.angular_component_b = b.body ? b.body->world_inverse_inertia * row.angular_jacobian_b : Vector3{};
  float denominator = 0.0f;
  if (a.body) denominator += a.inverse_mass + phys_dot(d, phys_cross(row.angular_component_a, g.r1));
  // The component of B is taken along −(r2 × d), so it is turned back to give a positive term.
  if (b.body) denominator += b.inverse_mass + phys_dot(d, phys_cross(-row.angular_component_b, g.r2));
  // Multiplying a speed along d by this gives the impulse that cancels it. Two bodies of inverse
  // mass 0.5, pushed through both centres, give 1 / (0.5 + 0.5) = 1. At least one side must be
  // able to move, or the denominator is zero.
  row.inverse_effective_mass = 1.0f / denominator;
  row.applied_impulse = 0.0f;
  row.applied_push_impulse = 0.0f;
  row.rhs_penetration = 0.0f;
}

// The row's relative speed along its direction at set-up, gravity's impulse included.
float row_relative_speed(const SolverRow& row, const SolverBody& a, const SolverBody& b) {
  // Only the velocities at set-up count here. The deltas, warm start included, are read by
  // row_speed during the solve, so no impulse is counted twice.
  return phys_dot(row.direction_a, a.linear_velocity + a.external_force_impulse) +
         phys_dot(row.angular_jacobian_a, a.angular_velocity) +
         phys_dot(row.direction_b, b.linear_velocity + b.external_force_impulse) +
         phys_dot(row.angular_jacobian_b, b.angular_velocity);
}

// One of the two pairs of velocities the rows accumulate: the velocity deltas of the solve, or the push
// and turn of the split impulse.
struct RowChannel {
  Vector3 SolverBody::*linear;
  Vector3 SolverBody::*angular;
};
constexpr RowChannel kVelocityChannel = {&SolverBody::delta_linear_velocity,
                                         &SolverBody::delta_angular_velocity};
constexpr RowChannel kPushChannel = {&SolverBody::push_velocity, &SolverBody::turn_velocity};

// Adds an impulse to both bodies in the chosen channel. The B side of the row already carries the
// opposite sign, so both sides use += and a positive impulse on a normal row pushes the bodies
// apart.
void apply_impulse(const SolverRow& row, SolverBody& a, SolverBody& b, float impulse,
                   RowChannel channel = kVelocityChannel) {
  if (a.body) {
    a.*channel.linear += row.direction_a * (a.inverse_mass * impulse);
    a.*channel.angular += row.angular_component_a * impulse;
  }
  if (b.body) {
    b.*channel.linear += row.direction_b * (b.inverse_mass * impulse);
    b.*channel.angular += row.angular_component_b * impulse;
  }
}

float row_speed(const SolverRow& row, const SolverBody& a, const SolverBody& b, RowChannel channel) {
  float v = 0.0f;
  if (a.body)
    v += phys_dot(row.direction_a, a.*channel.linear) + phys_dot(row.angular_jacobian_a, a.*channel.angular);
  if (b.body)
    v += phys_dot(row.direction_b, b.*channel.linear) + phys_dot(row.angular_jacobian_b, b.*channel.angular);
  return v;
}

// One velocity solve of a row clamped to its limits.
void solve_row(SolverRow& row, SolverBody& a, SolverBody& b) {
  // rhs stays as set-up left it; subtracting what the deltas already achieve leaves the correction
  // still missing.
  float delta = row.rhs - row.inverse_effective_mass * row_speed(row, a, b, kVelocityChannel);
  float sum = row.applied_impulse + delta;
  // The limits apply to the accumulated impulse, not to the single correction, so a later pass can
  // take back an earlier push. With 2 applied, a correction of −3 and a lower limit of 0, delta
  // becomes −2 and the total ends at 0.
  if (sum < row.lower_limit) {
    delta = row.lower_limit - row.applied_impulse;
    row.applied_impulse = row.lower_limit;
  } else if (sum > row.upper_limit) {
    delta = row.upper_limit - row.applied_impulse;
    row.applied_impulse = row.upper_limit;
  } else {
    row.applied_impulse = sum;
  }
  apply_impulse(row, a, b, delta);
}

// The same accumulate-and-clamp step in the push channel, run on contact rows only. Their lower
// limit is 0, so the total push cannot turn into a pull.
void split_row(SolverRow& row, SolverBody& a, SolverBody& b) {
  if (!a.body && !b.body) FATAL("physics: contact row between two fixed bodies");
  float delta = row.rhs_penetration - row.inverse_effective_mass * row_speed(row, a, b, kPushChannel);
  if (row.applied_push_impulse + delta < row.lower_limit) {
    delta = -row.applied_push_impulse;
    row.applied_push_impulse = 0.0f;
  } else {
    row.applied_push_impulse += delta;
  }
  apply_impulse(row, a, b, delta, kPushChannel);
}

Vector3 point_velocity(const SolverBody& body, const Vector3& r) {
  if (!body.body) return Vector3{};
  return body.linear_velocity + body.external_force_impulse + phys_cross(body.angular_velocity, r);
}

void add_friction_row(ContactSolver* solver, const Vector3& d, int a, int b, const RowGeometry& g,
                      float friction, int contact_index) {
  SolverRow row;
  const SolverBody& body_a = solver->bodies[a];
  const SolverBody& body_b = solver->bodies[b];
  fill_row_directions(row, body_a, body_b, d, g);
  row.friction = friction;
  row.contact_point = nullptr;
  row.rhs = -row_relative_speed(row, body_a, body_b) * row.inverse_effective_mass;
  // Provisional limits: phys_solver_iteration replaces them with friction times the current normal
  // impulse before it solves the row.
  row.lower_limit = -friction;
  row.upper_limit = friction;
  row.partner_index = contact_index;
  row.body_index_a = a;
  row.body_index_b = b;
  solver->friction_rows.push(row);
}

void add_contact_rows(ContactSolver* solver, ManifoldPoint& p, const ContactManifold& m, int a, int b) {
  SolverBody& body_a = solver->bodies[a];
  SolverBody& body_b = solver->bodies[b];
  RowGeometry g = {p.world_point_a - m.body0->world_transform.origin,
                   p.world_point_b - m.body1->world_transform.origin};
  const Vector3& n = p.normal_on_b;
  Vector3 v = point_velocity(body_a, g.r1) - point_velocity(body_b, g.r2);

  SolverRow row;
  fill_row_directions(row, body_a, body_b, n, g);
  row.friction = p.combined_friction;
  // The stored impulse is scaled down, 10 becoming 8.5, and applied at once so that the deltas
  // agree with applied_impulse. Otherwise the clamp could take back an impulse the bodies never
  // received.
  row.applied_impulse = p.applied_impulse * kWarmStartFactor;
  apply_impulse(row, body_a, body_b, row.applied_impulse);

  float velocity_error = -row_relative_speed(row, body_a, body_b);
  float penetration = p.distance;
  float positional_error = 0.0f;
  if (penetration > 0.0f) {
    // A gap may close within the step, so only the approach speed beyond distance × steps per
    // second is stopped.
    velocity_error -= penetration * kPhysStepsPerSecond;
  } else {
    float erp = penetration > kSplitDepth ? kShallowErp : kDeepErp;
    positional_error = -penetration * kPhysStepsPerSecond * erp;
  }
  float penetration_impulse = positional_error * row.inverse_effective_mass;
  float velocity_impulse = velocity_error * row.inverse_effective_mass;
  // A shallow overlap is corrected through velocity together with the speed error. For a deep one,
  // exactly −0.04 included, the two parts are kept apart so that pushing the bodies out does not
  // leave them with extra speed.
  if (penetration > kSplitDepth) {
    row.rhs = penetration_impulse + velocity_impulse;
    row.rhs_penetration = 0.0f;
  } else {
    row.rhs = velocity_impulse;
    row.rhs_penetration = penetration_impulse;
  }
  row.lower_limit = 0.0f;
  row.upper_limit = kUpperLimit;
  row.contact_point = &p;
  // The friction row is pushed at the end of this method and gets this index, so the two arrays
  // grow in step.
  row.partner_index = solver->friction_rows.size();
  row.body_index_a = a;
  row.body_index_b = b;
  int contact_index = solver->contact_rows.size();
  solver->contact_rows.push(row);

  // Friction acts along the sliding direction found before the solve. With n = (0, 0, 1) and v =
  // (3, 4, −2) the tangent is (3, 4, 0) and d is (0.6, 0.8, 0). A slide near zero has no usable
  // direction, so one is derived from n instead.
  Vector3 tangent = v - n * phys_dot(n, v);
  float tangent2 = phys_length2(tangent);
  Vector3 d = tangent2 > kMinTangentSpeed2 ? tangent / std::sqrt(tangent2) : phys_plane_space(n);
  p.lateral_friction_direction = d;
  add_friction_row(solver, d, a, b, g, p.combined_friction, contact_index);
}

bool any_nonzero(const Vector3& v) { return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f; }

void fill_order(AlignedArray<int>& order, int count) {
  order.resize(0);
  for (int i = 0; i < count; ++i) order.push(i);
}

}  // namespace

int phys_solver_get_body(ContactSolver* solver, CollisionObject* object) {
  // The cached index gives a body that occurs in several manifolds a single entry, so all its rows
  // work on the same deltas.
  if (object->companion_id >= 0) return object->companion_id;
  if (!(object->internal_type & kCollisionObjectRigidBody)) {
    if (solver->fixed_body_index < 0) {
      solver->fixed_body_index = solver->bodies.size();
      solver->bodies.push(SolverBody{});
    }
    return solver->fixed_body_index;
  }
  auto* body = static_cast<RigidBody*>(object);
  SolverBody entry{};
  entry.world_transform = body->world_transform;
  entry.linear_velocity = body->linear_velocity;
  entry.angular_velocity = body->angular_velocity;
  entry.inverse_mass = body->inverse_mass;
  // Kept apart from linear_velocity: the rows count it as part of the speed to resist, and finish
  // adds it to the body once.
  entry.external_force_impulse = body->total_force * body->inverse_mass * kPhysStep;
  entry.body = body;
  int index = solver->bodies.size();
  solver->bodies.push(entry);
  body->companion_id = index;
  return index;
}

void phys_solver_setup(ContactSolver* solver, RigidBody* const* bodies, int body_count,
                       ContactManifold* const* manifolds, int manifold_count) {
  solver->fixed_body_index = -1;
  for (int i = 0; i < body_count; ++i) {
    if (!bodies[i]->is_static()) bodies[i]->companion_id = -1;
  }
  solver->bodies.reserve(body_count + 1);
  solver->bodies.resize(0);
  for (int i = 0; i < body_count; ++i) phys_solver_get_body(solver, bodies[i]);
  for (int i = 0; i < manifold_count; ++i) {
    ContactManifold* m = manifolds[i];
    // Both lookups come before add_contact_rows takes references, since a new entry can move the
    // bodies array.
    int a = phys_solver_get_body(solver, m->body0);
    int b = phys_solver_get_body(solver, m->body1);
    for (int j = 0; j < m->point_count; ++j) {
      if (m->points[j].distance <= kMaxPointDistance) add_contact_rows(solver, m->points[j], *m, a, b);
    }
  }
  fill_order(solver->contact_order, solver->contact_rows.size());
  fill_order(solver->friction_order, solver->friction_rows.size());
}

void phys_solver_split_passes(ContactSolver* solver) {
  for (int pass = 0; pass < kIterations; ++pass) {
    for (int index : solver->contact_order) {
      SolverRow& row = solver->contact_rows[index];
      if (row.rhs_penetration == 0.0f) continue;
      split_row(row, solver->bodies[row.body_index_a], solver->bodies[row.body_index_b]);
    }
  }
}

void phys_solver_iteration(ContactSolver* solver, int /*iteration*/) {
  for (int index : solver->contact_order) {
    SolverRow& row = solver->contact_rows[index];
    solve_row(row, solver->bodies[row.body_index_a], solver->bodies[row.body_index_b]);
  }
  // Friction follows the normal rows so that its limits use this pass's normal impulse: friction
  // 0.5 and impulse 4 allow −2 to 2. Rows without a positive normal impulse are skipped.
  for (int index : solver->friction_order) {
    SolverRow& row = solver->friction_rows[index];
    float normal_impulse = solver->contact_rows[row.partner_index].applied_impulse;
    if (!(normal_impulse > 0.0f)) continue;
    row.lower_limit = -row.friction * normal_impulse;
    row.upper_limit = row.friction * normal_impulse;
    solve_row(row, solver->bodies[row.body_index_a], solver->bodies[row.body_index_b]);
  }
}

void phys_solver_iterate(ContactSolver* solver) {
  phys_solver_split_passes(solver);
  for (int iteration = 0; iteration < kIterations; ++iteration) phys_solver_iteration(solver, iteration);
}

void phys_solver_finish(ContactSolver* solver) {
  for (const SolverRow& row : solver->contact_rows) {
    row.contact_point->applied_impulse = row.applied_impulse;
    row.contact_point->applied_lateral_impulse = solver->friction_rows[row.partner_index].applied_impulse;
  }
  for (SolverBody& entry : solver->bodies) {
    RigidBody* body = entry.body;
    if (!body) continue;
    entry.linear_velocity += entry.delta_linear_velocity;
    entry.angular_velocity += entry.delta_angular_velocity;
    // The push changes only the pose and is dropped with the batch, so it adds no speed. Just a
    // tenth of the turn velocity goes into the rotation.
    if (any_nonzero(entry.push_velocity) || any_nonzero(entry.turn_velocity)) {
      entry.world_transform =
          phys_integrate_transform(entry.world_transform, entry.push_velocity, entry.turn_velocity * 0.1f);
    }
    body->linear_velocity = entry.linear_velocity + entry.external_force_impulse;
    body->angular_velocity = entry.angular_velocity;
    body->world_transform = entry.world_transform;
    body->update_revision += 3;
    body->companion_id = -1;
  }
  solver->bodies.resize(0);
  solver->contact_rows.resize(0);
  solver->friction_rows.resize(0);
}

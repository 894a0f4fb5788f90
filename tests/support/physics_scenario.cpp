/*
 * Runs small physics scenes: static shapes, loose boxes and cars, stepped by hand and observed
 * through contacts, momentum, energy and poses. A scenario either starts the global physics world
 * and shuts it down, or borrows one that exists. For a car, drive feeds the model and chassis
 * before a step, and step then records the wheel contacts and collisions that the next drive
 * reads. The scenario owns the objects it adds, and the world refers to them, so teardown takes
 * them out of the world before freeing them.
 */
#include "tests/support/physics_scenario.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "common/physics/collision_dispatcher.h"
#include "common/physics/compound_shape.h"
#include "common/physics/concave_shapes.h"
#include "common/physics/contact_manifold.h"
#include "common/physics/convex_shapes.h"
#include "common/physics/indexed_triangle_mesh.h"
#include "common/physics/internal_edge_info.h"
#include "common/physics/quantized_bvh.h"
#include "common/race_car/car_chassis_exchange.h"

namespace {

// Turns about the vertical z axis by heading, in radians.
Transform yawed(const Vector3& position, float heading) {
  Transform t;
  t.basis = phys_quaternion_to_basis(phys_quaternion_from_axis_angle({0.0f, 0.0f, 1.0f}, heading));
  t.origin = position;
  return t;
}

// The internal-edge part of the race's contact-added callback: a contact on a mesh triangle gets a
// normal out of the surface rather than out of an edge shared with the next triangle.
bool correct_internal_edges(ManifoldPoint& point, const CollisionObjectRef* ref0, int, int,
                            const CollisionObjectRef* ref1, int part1, int index1) {
  // The references go in swapped, since the mesh is the contact's second object here and part1 and
  // index1 name its triangle.
  phys_adjust_internal_edge_contact(point, ref1, ref0, part1, index1);
  return false;
}

// A manifold can exist with no points while two objects are merely close, so the point count
// decides.
bool touches(const ContactManifold* m, const CollisionObject* object) {
  return m->point_count > 0 && (m->body0 == object || m->body1 == object);
}

}  // namespace

// Wheel radius plus spring length, less the sag under load, which shrinks as stiffness grows. With
// radius 0.3, rest length 0.4 and stiffness 50 the height is 0.3 + 0.4 - 0.1 = 0.6. Stiffness must
// not be zero.
float test_car_resting_height(const TestCarDesc& desc) {
  return desc.wheel_radius + desc.rest_length - 5.0f / desc.stiffness;
}

CarStepInput test_car_running_input(std::string_view surface) {
  CarStepInput input{};
  input.race_state = 2;
  input.surface = surface;
  input.condition = 1.0f;
  return input;
}

// The world and the contact callback are globals, so two scenarios made this way must not overlap.
PhysicsScenario::PhysicsScenario(const Vector3& gravity) {
  phys_init();
  world = phys_world;
  world->set_gravity(gravity);
  phys_contact_added_callback = correct_internal_edges;
}

// Leaves the borrowed world's gravity and the contact callback as they are.
PhysicsScenario::PhysicsScenario(DynamicsWorld* existing) : world(existing), owns_world_(false) {}

PhysicsScenario::~PhysicsScenario() {
  if (dump_) std::fclose(dump_);
  // Clears the callback only if it is still this one, so a callback set by someone else survives.
  if (phys_contact_added_callback == correct_internal_edges) phys_contact_added_callback = nullptr;
  world->actions.clear();
  for (auto& object : objects_) world->remove_object(object.get());
  objects_.clear();
  // Shapes go after the objects that use them, and the physics system goes last. With a borrowed
  // world the containers are emptied by their own destructors instead, and the world lives on.
  if (owns_world_) {
    cars_.clear();
    shapes_.clear();
    edge_infos_.clear();
    meshes_.clear();
    phys_shutdown();
  }
}

CollisionObject* PhysicsScenario::add_static(CollisionShape* shape, const Transform& placed, float friction) {
  objects_.emplace_back(phys_add_static_object(shape, placed, friction));
  return objects_.back().get();
}

CollisionObject* PhysicsScenario::add_plane(float friction, const Transform& placed) {
  shapes_.emplace_back(new StaticPlaneShape());
  return add_static(shapes_.back().get(), placed, friction);
}

CollisionObject* PhysicsScenario::add_static_box(const Vector3& half_extents, const Transform& placed,
                                                 float friction) {
  shapes_.emplace_back(new BoxShape(half_extents));
  return add_static(shapes_.back().get(), placed, friction);
}

CollisionObject* PhysicsScenario::add_mesh(const std::vector<Vector3>& vertices,
                                           const std::vector<uint16_t>& indices, float friction) {
  meshes_.emplace_back(new IndexedTriangleMesh());
  IndexedTriangleMesh* mesh = meshes_.back().get();
  // The limits start inside out, so the first vertex replaces both. Vertices (2, 0, 1) and (-1, 3,
  // 0) give low (-1, 0, 0) and high (2, 3, 1).
  Vector3 low = {FLT_MAX, FLT_MAX, FLT_MAX, 0.0f};
  Vector3 high = {-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f};
  for (const Vector3& v : vertices) {
    mesh->add_vertex(v);
    low = phys_min(low, v);
    high = phys_max(high, v);
  }
  for (uint16_t i : indices) mesh->add_index(i);
  auto* bvh = new QuantizedBvh();
  phys_optimized_bvh_build(bvh, mesh, low, high);
  auto* shape = new BvhTriangleMeshShape(mesh, bvh, true);
  shapes_.emplace_back(shape);
  edge_infos_.emplace_back(new InternalEdgeInfo());
  // Needs the finished shape, because the shared edges are worked out from its triangles.
  phys_generate_internal_edge_info(shape, edge_infos_.back().get());
  CollisionObject* object = add_static(shape, Transform{}, friction);
  // Asks for the contact-added callback, through which correct_internal_edges reaches this mesh's
  // contacts.
  object->collision_flags |= kCollisionFlagContactCallback;
  return object;
}

RigidBody* PhysicsScenario::add_box(const Vector3& half_extents, float mass, const Transform& placed,
                                    float friction, float linear_damping) {
  shapes_.emplace_back(new BoxShape(half_extents));
  CollisionShape* shape = shapes_.back().get();
  RigidBodyInfo info;
  info.mass = mass;
  info.collision_shape = shape;
  // A zero, negative, infinite or NaN mass skips the inertia, which keeps its default.
  if (mass > 0.0f && std::isfinite(mass)) shape->calculate_local_inertia(mass, info.local_inertia);
  info.linear_damping = linear_damping;
  info.friction = friction;
  auto* body = new RigidBody();
  objects_.emplace_back(body);
  // Null tells the caller that setup refused the values; such a body is not added to the world.
  if (!body->setup(info)) return nullptr;
  body->set_world_transform(placed);
  world->add_rigid_body(body, kRaceMovableGroup, kRaceMovableMask);
  return body;
}

TestCar* PhysicsScenario::add_test_car(const TestCarDesc& desc, const Vector3& position, float heading) {
  cars_.emplace_back(new TestCar());
  TestCar* car = cars_.back().get();
  car->desc = desc;
  std::vector<float> corners;
  // The bits of k pick the sides: bit 0 for x, bit 1 for y, bit 2 for height. So k = 5 gives
  // -half_width, +half_length and hull_bottom.
  for (int k = 0; k < 8; ++k) {
    corners.push_back(k & 1 ? -desc.half_width : desc.half_width);
    corners.push_back(k & 2 ? -desc.half_length : desc.half_length);
    corners.push_back(k & 4 ? desc.hull_bottom : desc.hull_top);
  }
  auto* hull = new ConvexPointShape(corners.data(), 8, 3 * sizeof(float));
  hull->recalc_local_aabb();
  car->hull.reset(hull);
  auto* compound = new CompoundShape(true);
  compound->add_child_shape(Transform{}, hull);
  car->compound.reset(compound);

  RigidBodyInfo info;
  info.mass = desc.mass;
  info.collision_shape = compound;
  // Inertia comes from the hull itself, the compound's single child, placed without any offset.
  hull->calculate_local_inertia(desc.mass, info.local_inertia);
  auto* chassis = new RigidBody();
  objects_.emplace_back(chassis);
  chassis->setup(info);
  // Keeps a standing car from falling asleep, so its suspension and contacts go on being
  // simulated.
  chassis->activation_state = kActivationAlwaysActive;
  chassis->collision_flags |= kCollisionFlagContactCallback;
  // Damps the x and z components almost fully and leaves y undamped.
  chassis->angular_damping = {0.99994f, 0.0f, 0.99994f, 0.0f};
  world->add_rigid_body(chassis, kRaceCarGroup, kRaceCarMask);
  car->chassis = chassis;

  car->vehicle.reset(new RaycastVehicle(chassis));
  RaycastVehicle* vehicle = car->vehicle.get();
  vehicle->rest_length = desc.rest_length;
  vehicle->stiffness = desc.stiffness;
  vehicle->damping_compression = desc.damping_compression;
  vehicle->damping_relaxation = desc.damping_relaxation;
  vehicle->max_travel_cm = desc.travel_cm;
  vehicle->max_force = desc.max_force;
  // The suspension can be given a mass other than the body's; zero or less means the body's own.
  vehicle->chassis_mass = desc.chassis_mass > 0.0f ? desc.chassis_mass : desc.mass;
  const Vector3 down = {0.0f, 0.0f, -1.0f, 0.0f};
  const Vector3 axle = {1.0f, 0.0f, 0.0f, 0.0f};
  const float x = desc.wheel_x;
  // The order runs round the car, front pair first, which is what i < 2 below relies on.
  const Vector3 points[4] = {{-x, desc.wheel_front_y, 0.0f},
                             {x, desc.wheel_front_y, 0.0f},
                             {x, desc.wheel_rear_y, 0.0f},
                             {-x, desc.wheel_rear_y, 0.0f}};
  for (int i = 0; i < 4; ++i) vehicle->add_wheel(points[i], down, axle, i < 2 ? 1 : 0, desc.wheel_radius);
  world->actions.push(vehicle);
  // Placing comes after the wheels are added, because it updates the transform of each one.
  place_car(car, position, heading);
  return car;
}

// Also serves to put a car back in the middle of a test: the model starts afresh, velocities drop
// to zero and the contact results of the last step are forgotten. The chassis moves before the
// wheel transforms are updated, since the wheels hang from it.
void PhysicsScenario::place_car(TestCar* car, const Vector3& position, float heading) {
  const TestCarDesc& s = car->desc;
  car_init(car->model, heading, s.speed_max, s.speed_max_undamaged, s.decel, s.power_coeficient, s.grip, 1.0f,
           1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  car->chassis->set_world_transform(yawed(position, heading));
  car->chassis->linear_velocity = car->chassis->angular_velocity = Vector3{};
  for (int i = 0; i < car->vehicle->wheels.size(); ++i) car->vehicle->update_wheel_transform(i);
  car->vehicle->wheels_in_contact = 0;
  car->collided_last_step = false;
}

void PhysicsScenario::drive(TestCar* car, CarStepInput input) {
  // The previous values must be saved before the exchange step works on the model.
  car->model.prev_speed = car->model.speed;
  car->model.prev_yaw_rate = car->model.yaw_rate;
  // Overrides whatever the caller put in the input with the count from the last step.
  input.wheels_on_ground = car->vehicle->wheels_in_contact;
  race_car_exchange_step(car->model, *car->chassis, *car->vehicle, input, car->collided_last_step);
}

// Gravity is added as a force before each step and all forces are cleared after it, so a force
// applied by a test lasts for one step. Sleeping bodies are left out of both. Asking for several
// steps does not repeat drive between them.
void PhysicsScenario::step(int n) {
  for (int i = 0; i < n; ++i) {
    for (RigidBody* body : world->bodies) {
      if (body->activation_state != kActivationSleeping) body->total_force += body->gravity_force;
    }
    world->step_simulation();
    for (RigidBody* body : world->bodies) {
      if (body->activation_state != kActivationSleeping) body->total_force = Vector3{};
    }
    ++steps_done;
    // Contacts are read once the step is done; a car with three wheels down gets a count of 3.
    for (auto& car : cars_) {
      int count = 0;
      for (const WheelInfo& wheel : car->vehicle->wheels) count += wheel.in_contact ? 1 : 0;
      car->vehicle->wheels_in_contact = count;
      car->collided_last_step = false;
      for (const ContactManifold* m : phys_dispatcher->manifolds) {
        if (touches(m, car->chassis)) car->collided_last_step = true;
      }
    }
    if (dump_) write_contacts();
  }
}

// Closes any earlier dump first. An empty path just stops dumping, and a file that cannot be
// opened leaves dumping off.
void PhysicsScenario::dump_contacts(const std::string& path) {
  if (dump_) std::fclose(dump_);
  dump_ = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
  if (dump_) std::fputs("step,body0,body1,distance,nx,ny,nz,x,y,z,impulse,lateral_impulse\n", dump_);
}

void PhysicsScenario::write_contacts() {
  for (const ContactManifold* m : phys_dispatcher->manifolds) {
    for (int i = 0; i < m->point_count; ++i) {
      const ManifoldPoint& p = m->points[i];
      // One row per contact point. Seven significant digits do not tell every pair of neighbouring
      // floats apart, so equal rows do not prove equal bits.
      std::fprintf(dump_, "%d,%u,%u,%.7g,%.7g,%.7g,%.7g,%.7g,%.7g,%.7g,%.7g,%.7g\n", steps_done,
                   m->body0->serial, m->body1->serial, p.distance, p.normal_on_b.x, p.normal_on_b.y,
                   p.normal_on_b.z, p.world_point_b.x, p.world_point_b.y, p.world_point_b.z,
                   p.applied_impulse, p.applied_lateral_impulse);
    }
  }
}

// Dividing by the inverse mass gives mass times velocity: inverse 0.5 at speed 3 adds 6. This
// holds only while every body in the list has a finite mass.
Vector3 PhysicsScenario::momentum() const {
  Vector3 total;
  for (const RigidBody* body : world->bodies) total += body->linear_velocity / body->inverse_mass;
  return total;
}

double PhysicsScenario::kinetic_energy() const {
  double energy = 0.0;
  for (const RigidBody* body : world->bodies) {
    energy += 0.5 * phys_length2(body->linear_velocity) / body->inverse_mass;
    // The inertia is stored along the body's own axes, so the spin is turned into them first.
    Vector3 local = phys_transpose_times(body->world_transform.basis, body->angular_velocity);
    for (int axis = 0; axis < 3; ++axis) {
      float inverse = body->local_inverse_inertia[axis];
      // An inverse of zero means the axis cannot turn, and it adds nothing. With inverse 0.5 and
      // spin 2 the axis adds 0.5 * 4 / 0.5 = 4.
      if (inverse > 0.0f) energy += 0.5 * local[axis] * local[axis] / inverse;
    }
  }
  return energy;
}

// Packs the nine basis values and the origin, leaving out each vector's unused fourth component,
// so two poses can be compared bit for bit.
std::vector<uint8_t> scenario_pose_bytes(const RigidBody& body) {
  const Transform& t = body.world_transform;
  float values[12] = {t.basis.rows[0].x, t.basis.rows[0].y, t.basis.rows[0].z, t.basis.rows[1].x,
                      t.basis.rows[1].y, t.basis.rows[1].z, t.basis.rows[2].x, t.basis.rows[2].y,
                      t.basis.rows[2].z, t.origin.x,        t.origin.y,        t.origin.z};
  std::vector<uint8_t> bytes(sizeof(values));
  std::memcpy(bytes.data(), values, sizeof(values));
  return bytes;
}

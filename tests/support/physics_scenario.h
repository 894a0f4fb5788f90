#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/car/car_dynamics.h"
#include "common/physics/dynamics_world.h"
#include "common/physics/raycast_vehicle.h"
#include "common/race_physics/race_world.h"

class CollisionShape;
class IndexedTriangleMesh;
struct InternalEdgeInfo;

inline const Vector3 kZeroGravity = {0.0f, 0.0f, 0.0f, 0.0f};
inline const Vector3 kUnitBox = {0.5f, 0.5f, 0.5f, 0.0f};  // half extents of a 1 m cube

// A pose without rotation at the point.
inline Transform at(float x, float y, float z) {
  Transform t;
  t.origin = {x, y, z};
  return t;
}

// A test car: a box-like hull on four suspension rays, driven by the car model. The hard points sit at
// chassis z 0; the hull reaches below them, as a car body does, so that a hard landing puts the body on
// the ground while the suspension rays still start above it.
struct TestCarDesc {
  float mass = 1000.0f;
  float half_width = 0.9f;     // hull, x
  float half_length = 2.0f;    // hull, y (forward)
  float hull_bottom = -0.25f;  // hull, z in chassis axes
  float hull_top = 0.8f;
  float rest_length = 0.3f;
  float stiffness = 40.0f;
  float damping_compression = 2.0f;
  float damping_relaxation = 2.5f;
  float travel_cm = 20.0f;
  float max_force = 12000.0f;
  float wheel_radius = 0.35f;
  float wheel_x = 0.8f;  // half track
  float wheel_front_y = 1.3f;
  float wheel_rear_y = -1.3f;
  float speed_max = 0.95f;  // car model, as a newly created car
  float speed_max_undamaged = 0.95f;
  float decel = 0.005f;
  float power_coeficient = 0.000069f;
  float grip = 1.0f;
  // The vehicle's chassis mass, which scales the car model's push on the body; 0 takes `mass`, as the
  // race does.
  float chassis_mass = 0.0f;
};

// The chassis height at which the springs hold the car on level ground: the wheel radius plus the spring
// compressed by its quarter of the weight (gravity 20).
float test_car_resting_height(const TestCarDesc& desc);

// A race step's input while the race runs on the surface, condition new, no pedal or steering.
CarStepInput test_car_running_input(std::string_view surface = "asphalt");

struct TestCar {
  std::unique_ptr<CollisionShape> hull;
  std::unique_ptr<CollisionShape> compound;
  RigidBody* chassis = nullptr;  // owned by the scenario
  std::unique_ptr<RaycastVehicle> vehicle;
  CarDynamics model{};
  TestCarDesc desc;
  bool collided_last_step = false;
};

// A headless world as the race runs it: the race's world from phys_init (freed by phys_shutdown), whose
// gravity the scenario adds to every awake body before each step and clears after, and steps of 1/60 s.
// Only one scenario may exist at a time (the physics singletons).
class PhysicsScenario {
 public:
  explicit PhysicsScenario(const Vector3& gravity = {0.0f, 0.0f, -20.0f, 0.0f});
  // Runs on the race's world (phys_world, after phys_init): the scenario's bodies, cars and actions
  // leave it with the scenario, and the world and the singletons stay.
  explicit PhysicsScenario(DynamicsWorld* existing);
  ~PhysicsScenario();
  PhysicsScenario(const PhysicsScenario&) = delete;
  PhysicsScenario& operator=(const PhysicsScenario&) = delete;

  // Static objects are made by phys_add_static_object, as the race makes its colliders.
  // The ground plane z = 0 under the given transform (static, asleep).
  CollisionObject* add_plane(float friction = 0.5f, const Transform& placed = Transform{});
  // A static triangle mesh (three indices per triangle), made as the race makes its road colliders:
  // a tree over the triangles and internal-edge info, which the scenario's contact-added callback
  // applies to new contacts as the race's does.
  CollisionObject* add_mesh(const std::vector<Vector3>& vertices, const std::vector<uint16_t>& indices,
                            float friction = 0.5f);
  // A static box, e.g. a trigger once it is given collision flag 4.
  CollisionObject* add_static_box(const Vector3& half_extents, const Transform& placed,
                                  float friction = 0.5f);
  // A box body with the box's inertia for the mass; null when the world refused it.
  RigidBody* add_box(const Vector3& half_extents, float mass, const Transform& placed, float friction = 0.5f,
                     float linear_damping = 0.0f);
  // A car at rest at the position (its chassis origin) with the heading, car model initialised.
  TestCar* add_test_car(const TestCarDesc& desc, const Vector3& position, float heading);
  // Puts the car back at rest at the position with fresh driving parameters (a restart).
  void place_car(TestCar* car, const Vector3& position, float heading);

  // One race step for the car: previous speed and yaw copied, then the chassis exchange. Call before
  // step().
  void drive(TestCar* car, CarStepInput input);
  // n physics steps, each with gravity added and cleared, the wheels recounted and the contacts dumped.
  void step(int n = 1);

  // Writes one CSV line per contact point after every step; read it when a scenario fails. An empty
  // path ends the dump.
  void dump_contacts(const std::string& path);

  // Total linear momentum and kinetic energy of all bodies.
  Vector3 momentum() const;
  double kinetic_energy() const;

  DynamicsWorld* world = nullptr;
  int steps_done = 0;

 private:
  CollisionObject* add_static(CollisionShape* shape, const Transform& placed, float friction);
  void write_contacts();

  std::vector<std::unique_ptr<CollisionShape>> shapes_;
  std::vector<std::unique_ptr<IndexedTriangleMesh>> meshes_;
  std::vector<std::unique_ptr<InternalEdgeInfo>> edge_infos_;
  std::vector<std::unique_ptr<CollisionObject>> objects_;
  std::vector<std::unique_ptr<TestCar>> cars_;
  std::FILE* dump_ = nullptr;
  bool owns_world_ = true;
};

// The chassis pose as bytes, for bit-for-bit comparisons.
std::vector<uint8_t> scenario_pose_bytes(const RigidBody& body);

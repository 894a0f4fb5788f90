/*
 * Builds, places and frees the cars of a race. A player car is filled into the caller's storage in
 * a fixed order: drawable parts first, since the wheel radius and the collision entry come from
 * their meshes, then hull, chassis body and vehicle, then the first placement, dust, flares and
 * effects. The physics world must exist before that and outlast the car, because body and vehicle
 * are registered there and taken out on destruction. Ghosts share the part building and pose
 * copying but have no physics. Meshes and textures come from the caches and are not freed here.
 */
#include "common/race_car/race_car.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "common/mesh/mesh.h"
#include "common/model/scenery_object.h"
#include "common/particles/particle_emitter.h"
#include "common/physics/broadphase.h"
#include "common/physics/compound_shape.h"
#include "common/physics/convex_shapes.h"
#include "common/physics/dynamics_world.h"
#include "common/physics/pair_cache.h"
#include "common/physics/raycast_vehicle.h"
#include "common/physics/rigid_body.h"
#include "common/race_car_effects/car_effects.h"
#include "common/race_physics/race_world.h"
#include "common/resources/car_description.h"
#include "common/resources/collision_table.h"
#include "common/resources/daytime.h"
#include "common/resources/daytime_config.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/texture/texture_cache.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

// Owns its ghosts: ghost_car_create appends them and ghost_list_destroy deletes them.
MicroVector<GhostCar*> ghost_list;

namespace {

// Each of these pairs sums to 1 and is copied unchanged into CarPart::reflection.
constexpr float kReflectionBody[2] = {0.9f, 0.1f};
constexpr float kReflectionWindows[2] = {0.3f, 0.7f};
constexpr float kReflectionLights[2] = {0.8f, 0.2f};
constexpr float kCameraHeightMax = 10.0f;
constexpr float kDustLift = 0.4f;  // of the way from the ground's dust colour to white

// Anything but a text, such as the null Json of a ghost without "active_paint", selects the paint
// named "default".
std::string paint_key(const Json& paint) {
  if (paint.is_string()) return paint.get<std::string>();
  return "default";
}

GLuint texture_of(const char* desc) { return texture_get(desc, true, false)->texture; }

// Clears the whole part first, so a null reflection leaves both factors at 0 and the position at
// the origin.
void set_part(CarPart* part, Mesh* mesh, GLuint texture, const float reflection[2]) {
  *part = CarPart{};
  part->mesh = mesh;
  part->texture = texture;
  // With x, y and z at 0 this makes the identity rotation; an all-zero quaternion would not be a
  // rotation.
  part->rotation[3] = 1.0f;
  if (reflection) std::memcpy(part->reflection, reflection, sizeof part->reflection);
}

// Leaves model_matrix as it was, so a caller has to rebuild or copy the matrix afterwards.
void copy_pose(CarPart* part, const Vector3& position, const Quaternion& rotation) {
  part->position[0] = position.x;
  part->position[1] = position.y;
  part->position[2] = position.z;
  part->rotation[0] = rotation.x;
  part->rotation[1] = rotation.y;
  part->rotation[2] = rotation.z;
  part->rotation[3] = rotation.w;
}

// Body, windows, brake lights and the four wheels of a car or ghost from its dictionary; the paint
// goes on every part but the lamps, which get theirs when drawn.
void build_parts(const CarDescription& car, const std::string& paint, CarPart parts[CAR_PART_COUNT]) {
  GLuint texture = texture_of(car.text({"paint", paint, "texture"}));
  Mesh* wheel = res_get_mesh(car.text({"wheel", "mesh"}), true);
  set_part(&parts[CAR_PART_BODY], res_get_mesh(car.text({"body", "mesh"}), true), texture, kReflectionBody);
  set_part(&parts[CAR_PART_WINDOWS], res_get_mesh(car.text({"windows", "mesh"}), true), texture,
           kReflectionWindows);
  set_part(&parts[CAR_PART_BRAKE_LIGHTS], res_get_mesh(car.text({"brakes", "mesh"}), true), 0,
           kReflectionLights);
  // Relies on the wheels being the last entries of CarPartIndex; all four share one mesh.
  for (int i = CAR_PART_WHEEL_FRONT_LEFT; i < CAR_PART_COUNT; ++i)
    set_part(&parts[i], wheel, texture, nullptr);
}

// The hull: one point cloud per sub-mesh of the body's collision entry, raised by half the mass shift.
// The inertia is the last child's for the whole mass.
CompoundShape* build_hull(const CarDescription& car, const CollisionPhysics& entry, Vector3* inertia) {
  // An empty list cannot go on: the inertia is written only inside the loop below, so the chassis
  // would get whatever the caller's vector held.
  if (entry.type != COLLISION_MESH_LIST || entry.mesh_names.size == 0)
    FATAL("car %s: its collision entry lists no hull meshes", car.name().c_str());
  auto* hull = new CompoundShape(true);
  Transform local;
  // build_vehicle uses the same half shift for its body offset and wheel height, so the three must
  // change together.
  local.origin = {0.0f, 0.0f, entry.mass_zshift * 0.5f, 0.0f};
  for (const char* name : entry.mesh_names) {
    const Mesh* mesh = res_get_mesh(name, false);
    if (mesh->vertex_count == 0) FATAL("car %s: hull mesh %s has no vertices", car.name().c_str(), name);
    auto* points = new ConvexPointShape(mesh->vertices, mesh->vertex_count, sizeof(MeshVertex));
    points->recalc_local_aabb();
    // The child shapes stay separate allocations, which car_destroy deletes one by one before the
    // hull.
    hull->add_child_shape(local, points);
    points->calculate_local_inertia(entry.mass, *inertia);
  }
  return hull;
}

RigidBody* build_chassis(const CollisionPhysics& entry, CompoundShape* hull, const Vector3& inertia) {
  RigidBodyInfo info;
  info.mass = entry.mass;
  info.collision_shape = hull;
  info.local_inertia = inertia;
  info.friction = 0.5f;
  auto* chassis = new RigidBody();
  if (!chassis->setup(info)) FATAL("car hull: mass %g refused", static_cast<double>(entry.mass));
  // Only a starting pose; car_reset_pose places the body before race_car_create returns.
  chassis->set_world_transform(Transform{});
  // Keeps the body from being put to sleep while the car stands still.
  chassis->activation_state = kActivationAlwaysActive;
  phys_world->add_rigid_body(chassis, kRaceCarGroup, kRaceCarMask);
  return chassis;
}

RaycastVehicle* build_vehicle(const CarDescription& car, const CollisionPhysics& entry, RigidBody* chassis,
                              float wheel_radius) {
  auto* vehicle = new RaycastVehicle(chassis);
  vehicle->rest_length = entry.susp_rest_length;
  vehicle->stiffness = entry.susp_stiffness;
  vehicle->damping_compression = entry.susp_compression;
  vehicle->damping_relaxation = entry.susp_damping;
  vehicle->max_travel_cm = entry.susp_travel_cm;
  vehicle->max_force = entry.susp_force;
  vehicle->chassis_mass = entry.mass;
  vehicle->body_offset = entry.mass_zshift * 0.5f;
  vehicle->vertical_only = false;
  // The world now holds a raw pointer to the vehicle, so car_destroy has to remove it from actions
  // before deleting it.
  phys_world->actions.push(vehicle);

  const float fx = car.element({"dimensions", "front_wheel"}, 0);
  const float fy = car.element({"dimensions", "front_wheel"}, 1);
  const float rx = car.element({"dimensions", "rear_wheel"}, 0);
  const float ry = car.element({"dimensions", "rear_wheel"}, 1);
  // Wheel heights are given relative to the shifted body: a connection height of 0.5 with a mass
  // shift of 0.2 gives 0.4.
  const float h = entry.wheel_connection_height - entry.mass_zshift * 0.5f;
  const Vector3 down = {0.0f, 0.0f, -1.0f, 0.0f};
  const Vector3 axle = {1.0f, 0.0f, 0.0f, 0.0f};
  // The dictionary gives one x per axle, mirrored for the left side. This order, front left, front
  // right, rear right, rear left, is the index order of the wheel samples and differs from
  // CarPartIndex, where rear left comes before rear right.
  const Vector3 points[4] = {{-fx, fy, h, 0.0f}, {fx, fy, h, 0.0f}, {rx, ry, h, 0.0f}, {-rx, ry, h, 0.0f}};
  for (int i = 0; i < 4; ++i) vehicle->add_wheel(points[i], down, axle, i < 2 ? 1 : 0, wheel_radius);
  return vehicle;
}

// The dust takes the light of the daytime and weather; its default colour is that light on the dust
// of the track area's ground.
ParticleEmitter* build_dust() {
  auto* dust = new ParticleEmitter();
  dust->texture = texture_of("smoke.plz");
  const LightBlock& light = res_current_light_block();
  const Theme& theme = res_require_current_theme("car dust");
  for (int i = 0; i < 3; ++i) {
    // Ambient and diffuse together can exceed 1: 0.4 and 0.8 add up to 1.2 and are cut to 1.
    float tint = std::clamp(light.ambient[i] + light.diffuse[i], 0.0f, 1.0f);
    // An index outside the theme's surfaces counts as white ground, which car_dust_shade leaves at
    // 1, so the dust then has the plain light colour.
    float ground = area_surface_index >= 0 && static_cast<uint32_t>(area_surface_index) < theme.surfaces.size
                       ? theme.surfaces[area_surface_index].dust_color[i]
                       : 1.0f;
    dust->light_color[i] = tint;
    dust->base_color[i] = tint * car_dust_shade(ground);
    dust->color[i] = dust->base_color[i];
  }
  // A trail that shows behind the car from the chase camera: thick as soon as it leaves the wheels,
  // growing and thinning as it rises, keeping enough of the car's speed to stay in view a while.
  dust->alpha_time1 = 0.05f;
  dust->alpha_time2 = 0.35f;
  dust->alpha1 = 0.95f;
  dust->alpha2 = 0.7f;
  // Reciprocal lengths of the three phases of a particle's life, here 1/0.05 = 20, 1/0.3 = 3.33
  // and 1/0.65 = 1.54. The times must therefore satisfy 0 < alpha_time1 < alpha_time2 < 1, or a
  // division by zero or a negative span results.
  dust->alpha_span1 = 1 / dust->alpha_time1;
  dust->alpha_span2 = 1 / (dust->alpha_time2 - dust->alpha_time1);
  dust->alpha_span3 = 1 / (1 - dust->alpha_time2);
  dust->start_size = 1.3f;
  dust->end_size = 4.0f;
  dust->damping = 0.4f;
  dust->acceleration[2] = 0.8f;
  return dust;
}

// The ground under p: the nearest hit of a ray that leaves out cars and triggers. Without one the car
// stands upright at p rather than turning about a zero normal.
void ground_under(const Vector3& p, float top, Vector3* point, Vector3* normal) {
  // Starting above p by the car's height finds the ground even when p lies slightly below it. With
  // p.z 3 and top 1.2 the ray runs from 4.3 down to -97.
  const Vector3 from = {p.x, p.y, p.z + 0.1f + top, 0.0f};
  const Vector3 to = {p.x, p.y, p.z - 100.0f, 0.0f};
  ClosestRayCollector collector(from, to);
  collector.filter_group = kRaceMovableGroup;
  collector.filter_mask = kVehicleRayMask;
  phys_world->ray_test(from, to, collector);
  if (collector.collision_object &&
      !(collector.collision_object->collision_flags & kCollisionFlagNoContactResponse)) {
    *point = collector.hit_point;
    *normal = collector.hit_normal;
    return;
  }
  LOG("car placed where no ground is (%.2f, %.2f, %.2f): standing upright", static_cast<double>(p.x),
      static_cast<double>(p.y), static_cast<double>(p.z));
  *point = p;
  *normal = {0.0f, 0.0f, 1.0f, 0.0f};
}

// Gives the collision algorithms of every cached pair of the body back, so no stale contact survives.
void drop_cached_contacts(const CollisionObject* body) {
  // A body without a proxy is not in the broadphase and so has no pairs.
  if (!body->broadphase_proxy) return;
  // The pairs themselves stay in the cache; only their algorithms are released.
  for (OverlappingPair& pair : phys_pair_cache->entries) {
    if (pair.proxy0 == body->broadphase_proxy || pair.proxy1 == body->broadphase_proxy)
      phys_pair_release_algorithm(&pair);
  }
}

// Removes the first entry equal to value and returns at once, since the indices no longer hold
// after a removal. A value that is not found leaves the array unchanged.
template <typename T>
void remove_swapping(AlignedArray<T>& array, T value) {
  for (int i = 0; i < array.size(); ++i) {
    if (array[i] == value) {
      array.remove_at(i);
      return;
    }
  }
}

}  // namespace

// Reads through the vehicle, so it works only from build_vehicle until car_destroy, which sets the
// vehicle to null.
RigidBody* car_chassis(const RaceCar* car) { return car->vehicle->chassis; }

RaceCar* race_car_create(RaceCar* car, const Json& model, const Json& paint,
                         const RaceTouchControls* controls) {
  // Zeroing must come first, as it would wipe anything set earlier. The vectors are then
  // constructed in place because the storage is raw; a car still in use would lose its vectors'
  // memory here.
  std::memset(static_cast<void*>(car), 0, sizeof *car);
  new (&car->checkpoint_times) MicroVector<int32_t>();
  new (&car->replay_samples) MicroVector<ReplaySample>();
  new (&car->road_candidates) MicroVector<int32_t>();
  car_init_defaults(car->dynamics);
  car->finish_time = -1;
  car->condition = 1.0f;

  const CarDescription reader(model);
  const std::string key = paint_key(paint);
  build_parts(reader, key, car->parts);
  // At these two daytimes the lamps keep the lit texture even when the car is not braking.
  const bool dark = current_daytime == 2 || current_daytime == 3;
  car->brake_on_texture = texture_of(reader.text({"brakes", "on"}));
  car->brake_off_texture = dark ? car->brake_on_texture : texture_of(reader.text({"brakes", "off"}));
  car->reverse_texture = texture_of(reader.text({"brakes", "reverse"}));
  car->z_pos = reader.number({"dimensions", "z_pos"});
  for (int i = 0; i < 3; ++i) car->flare_offset[i] = reader.element({"rear_flare"}, i);
  // Turns a height above the ground into one above the chassis origin: 0.8 with z_pos 0.5 becomes
  // 0.3.
  car->flare_offset[2] -= car->z_pos;
  // Without "shadow" both meshes stay null from the zeroing above; with it "wheel_shadow" is
  // required too.
  if (reader.optional({"shadow"})) {
    car->shadow_mesh = res_get_mesh(reader.text({"shadow"}), false);
    car->wheel_shadow_mesh = res_get_mesh(reader.text({"wheel_shadow"}), false);
  }
  const Mesh* wheel = car->parts[CAR_PART_WHEEL_FRONT_LEFT].mesh;
  // The highest point of the mesh equals the radius only if the wheel is modelled centred on its
  // hub.
  car->wheel_radius = wheel->z_max;
  car->wheel_width = wheel->bounds_2d[2] - wheel->bounds_2d[0];

  // The entry is found by the name of the body mesh, so build_parts must have run.
  const CollisionPhysics& entry = *res_get_collision_physics(car->parts[CAR_PART_BODY].mesh->name);
  Vector3 inertia;
  car->hull = build_hull(reader, entry, &inertia);
  RigidBody* chassis = build_chassis(entry, car->hull, inertia);
  car->vehicle = build_vehicle(reader, entry, chassis, car->wheel_radius);
  chassis->linear_damping = 0.0f;
  // Turning about x and z is strongly damped, while turning about y, the lengthwise axis, is not
  // damped at all.
  chassis->angular_damping = {0.99994f, 0.0f, 0.99994f, 0.0f};
  chassis->collision_flags |= kCollisionFlagContactCallback;

  // Needs the body part, z_pos, chassis and vehicle, so it cannot move further up.
  car_reset_pose(car, controls, Vector3{}, 0.0f);
  car->dust = build_dust();
  flare_ring_create(&car->flares);
  car_effects_create(car);
  return car;
}

void car_reset_pose(RaceCar* car, const RaceTouchControls* controls, const Vector3& position, float h) {
  RigidBody* chassis = car_chassis(car);
  Vector3 hit, n;
  ground_under(position, car->parts[CAR_PART_BODY].mesh->z_max, &hit, &n);
  // A turn by h about the ground normal, built from the half angle: on flat ground a heading of
  // pi/2 gives (0, 0, 0.707, 0.707). With h 0 the result is the identity whatever the slope.
  const float s = std::sin(h * 0.5f);
  const Quaternion rotation = {n.x * s, n.y * s, n.z * s, std::cos(h * 0.5f)};
  Transform pose;
  pose.basis = phys_quaternion_to_basis(rotation);
  // Lifts the origin along the normal, not straight up; z_pos 0.5 puts it 0.6 off the ground.
  pose.origin = hit + n * (car->z_pos + 0.1f);
  pose.origin.w = 0.0f;

  chassis->set_world_transform(pose);
  chassis->update_revision += 2;
  chassis->linear_velocity = Vector3{};
  chassis->angular_velocity = Vector3{};
  drop_cached_contacts(chassis);

  RaycastVehicle* vehicle = car->vehicle;
  for (int i = 0; i < vehicle->wheels.size(); ++i) {
    WheelInfo& wheel = vehicle->wheels[i];
    wheel.suspension_length = vehicle->rest_length;
    // Points against the suspension direction, which is upwards for an upright car.
    wheel.contact_normal = -wheel.direction_ws;
    wheel.clipped_inv_contact_dot = 1.0f;
    wheel.suspension_relative_velocity = 0.0f;
  }
  // Runs once the chassis pose and suspension lengths are set, so that the wheel transforms follow
  // the new placement.
  for (int i = 0; i < vehicle->wheels.size(); ++i) vehicle->update_wheel_transform(i);
  vehicle->wheels_in_contact = 0;
  // Replaces the false set by build_vehicle, so a newly built car also starts with this on.
  vehicle->vertical_only = true;

  // Previous and current are made equal, so interpolation between them cannot sweep the car across
  // the track from its old place.
  car->previous_position = car->current_position = pose.origin;
  car->previous_rotation = car->current_rotation = rotation;
  // The wheels take the chassis pose for now; race_sample_drawn_poses later reads each wheel's own
  // transform.
  for (int i = 0; i < 4; ++i) {
    car->previous_wheel_positions[i] = car->wheel_positions[i] = pose.origin;
    car->previous_wheel_rotations[i] = car->wheel_rotations[i] = rotation;
  }
  car->pose_position = pose.origin;
  car->pose_rotation = rotation;
  for (CarPart& part : car->parts) copy_pose(&part, pose.origin, rotation);
  CarPart& body = car->parts[CAR_PART_BODY];
  model_pose_matrix(body.model_matrix, body.position, body.rotation);
  // One matrix serves every part because the loop above gave them all the same pose.
  for (int i = CAR_PART_WINDOWS; i < CAR_PART_COUNT; ++i)
    std::memcpy(car->parts[i].model_matrix, body.model_matrix, sizeof body.model_matrix);

  car->placement_position = pose.origin;
  car->placement_heading = h;
  // Taken from the requested position, not from the ground hit; a z of 14 starts at 10.
  car->camera_height = std::fmin(position.z, kCameraHeightMax);
  race_camera_reset(&car->camera, controls, h);
}

// Moves the channel 0.4 of the way to 1: 0 gives 0.4, 0.5 gives 0.7 and 1 stays 1, so input from 0
// to 1 never leaves that range.
float car_dust_shade(float ground) { return ground + (1 - ground) * kDustLift; }

// Call it once per created car: the hull is null afterwards and is dereferenced here.
void car_destroy(RaceCar* car) {
  flare_ring_destroy(&car->flares);
  car_effects_destroy(car);
  delete car->dust;
  car->dust = nullptr;
  // The children are reached through the hull's list, so they go before the hull.
  for (const CompoundChild& child : car->hull->children) delete child.shape;
  RaycastVehicle* vehicle = car->vehicle;
  RigidBody* chassis = vehicle->chassis;
  // Vehicle and body leave the world before they are deleted, or it would keep dangling pointers.
  // The chassis pointer was fetched above because the vehicle is its only holder in the car.
  remove_swapping<PhysAction*>(phys_world->actions, vehicle);
  if (chassis->broadphase_proxy) phys_world->remove_object(chassis);
  delete car->hull;
  delete chassis;
  delete vehicle;
  car->hull = nullptr;
  car->vehicle = nullptr;
  // The vectors were constructed in place in storage the caller keeps, so they are released
  // explicitly.
  car->checkpoint_times.destroy();
  car->replay_samples.destroy();
  car->road_candidates.destroy();
}

bool ghost_label_usable(const char* desc) {
  if (!desc) return false;
  const size_t prefix = std::strlen(kGhostLabelPrefix);
  const size_t n = std::strlen(desc);
  constexpr size_t kPng = 4;
  // At least one character must stand between prefix and extension: "ghostlabel_.png" has 15
  // characters and fails, "ghostlabel_7.png" has 16 and passes. The upper limit leaves room for
  // the terminator.
  if (n <= prefix + kPng || n >= kTextureDescBytes || std::strncmp(desc, kGhostLabelPrefix, prefix) != 0)
    return false;
  // Only PNGs are read from the cache folder; any other name would be looked for in the bundle.
  if (std::strcmp(desc + n - kPng, ".png") != 0) return false;
  return std::strpbrk(desc, "/\\|") == nullptr && std::strstr(desc, "..") == nullptr;
}

GhostCar* ghost_car_create(const Json& car_data, const MicroVector<ReplaySample>& samples,
                           const char* label_desc, double time_factor) {
  // A broken or empty replay decodes to no samples: such a ghost has nothing to show.
  if (samples.size == 0) {
    LOG("ghost without samples left out");
    return nullptr;
  }
  const Json& car = car_data.at("car");
  // A description carries the catalogue entry ("car" → "model") or the model dictionary itself.
  const Json& model = car.contains("model") ? car.at("model") : car;
  const CarDescription reader(model);
  // The braces zero the fields, so a ghost without a usable label keeps label_texture 0.
  auto* ghost = new GhostCar{};
  build_parts(reader, paint_key(car_data.value("active_paint", Json())), ghost->parts);
  // A ghost's wheel slots run front left, front right, rear right, rear left.
  std::swap(ghost->parts[CAR_PART_WHEEL_REAR_LEFT], ghost->parts[CAR_PART_WHEEL_REAR_RIGHT]);
  ghost->brake_off_texture = texture_of(reader.text({"brakes", "off"}));
  for (int i = 0; i < 2; ++i) {
    ghost->front_wheel[i] = reader.element({"dimensions", "front_wheel"}, i);
    ghost->rear_wheel[i] = reader.element({"dimensions", "rear_wheel"}, i);
  }
  ghost->z_pos = reader.number({"dimensions", "z_pos"});
  ghost->wheel_radius = ghost->parts[CAR_PART_WHEEL_FRONT_LEFT].mesh->z_max;
  ghost->time_factor = time_factor;
  if (label_desc && !ghost_label_usable(label_desc)) {
    // The precision limits how much of a refused label reaches the log.
    LOG("ghost: label \"%.47s\" is not one of ours; no label", label_desc);
  } else if (label_desc) {
    const TextureInfo& label = *texture_get(label_desc, true, true);
    ghost->label_texture = label.texture;
    ghost->label_width = label.width;
    ghost->label_height = label.height;
    ghost->label_has_alpha = label.has_alpha;
  }
  ghost->samples.assign(samples);
  // Index 0 exists because empty recordings returned above.
  const ReplaySample& first = samples[0];
  ghost->current_position = ghost->previous_position = first.position;
  ghost->current_rotation = ghost->previous_rotation = first.rotation;
  for (CarPart& part : ghost->parts) {
    copy_pose(&part, first.position, first.rotation);
    model_pose_matrix(part.model_matrix, part.position, part.rotation);
  }
  // From here the list owns the ghost; the returned pointer is valid only until
  // ghost_list_destroy.
  ghost_list.append(ghost);
  return ghost;
}

void ghost_list_destroy() {
  for (GhostCar* ghost : ghost_list) delete ghost;
  ghost_list.clear();
}

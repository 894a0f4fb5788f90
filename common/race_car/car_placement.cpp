/*
 * Puts a slot's car at a point of road 0, runs its car model once per step, and afterwards looks
 * up the road beneath it. Placement turns a road parameter into a pose, refills the driving model
 * and resets the body there. Driving reads the surface name stored in the car, gathers the
 * driver's input and passes both to the chassis exchange; tracking then rewrites that name and the
 * road distance from the chassis position for the next step. The functions share the cars, roads,
 * controls and clock of race_state.
 */
#include "common/race_car/car_placement.h"

#include <cmath>
#include <cstring>

#include "common/particles/particle_emitter.h"
#include "common/physics/raycast_vehicle.h"
#include "common/physics/rigid_body.h"
#include "common/race/race_state.h"
#include "common/race_car/car_chassis_exchange.h"
#include "common/race_car/driver_input.h"
#include "common/race_car/race_car.h"
#include "common/race_view/race_touch_controls.h"
#include "common/resources/theme.h"
#include "common/road/road.h"
#include "common/road/road_queries.h"
#include "platform/base/json.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kStartSetBack = 2.1f;
constexpr float kVerticalOnlySeconds = 0.6666667f;
constexpr float kTrackingSlack = 1.5f;
constexpr int32_t kNarrowBridgeWidth = 10;
constexpr int32_t kNarrowBridgeTolerance = 9;
constexpr int32_t kReverseDirection = 2;

// A value that is not a number, or a dictionary that is not an object, also reads as 0.
float value_of(const Json& dictionary, const char* key) {
  if (!dictionary.is_object()) return 0.0f;
  auto it = dictionary.find(key);
  return it != dictionary.end() && it->is_number() ? it->get<float>() : 0.0f;
}

// The whole part of a road parameter is its segment index. With 5 segments, t = 2.7 gives 2, t =
// -0.3 gives 0 and t = 5.0 gives 4. The road needs at least one segment, since size - 1 is
// unsigned and would wrap.
uint32_t clamped_segment(const Road& road, float t) {
  const uint32_t last = road.segments.size - 1;
  const float index = std::floor(std::fmax(t, 0.0f));
  return index >= static_cast<float>(last) ? last : static_cast<uint32_t>(index);
}

const ThemeRoadSurface* find_road_surface(const char* name) {
  for (const ThemeRoadSurface& surface : res_require_current_theme("road surface looked up").road_surfaces) {
    if (std::strcmp(surface.name, name) == 0) return &surface;
  }
  return nullptr;
}

// The tyre surface under the car, and the dust's colour from it.
const char* surface_under(RaceCar* car) {
  ParticleEmitter* dust = car->dust;
  // Without a surface name, or with one the theme lacks, the dust falls back to its base colour.
  const ThemeRoadSurface* surface = car->road_surface[0] ? find_road_surface(car->road_surface) : nullptr;
  for (int i = 0; i < 3; ++i)
    dust->color[i] =
        surface ? dust->light_color[i] * car_dust_shade(surface->dust_color[i]) : dust->base_color[i];
  return surface ? surface->type : "";
}

// Whether (x, y) lies inside the segment's road rectangle.
bool inside(const RoadOutline& rect, Vec2 point) {
  // The offset from the centre is projected on the rectangle's own axes, so the test works for a
  // road at any angle; a point on the edge counts as inside.
  const float dx = point.x - rect.centre.x, dy = point.y - rect.centre.y;
  return std::fabs(rect.u.x * dx + rect.u.y * dy) <= rect.hx &&
         std::fabs(rect.v.x * dx + rect.v.y * dy) <= rect.hy;
}

}  // namespace

CarStartPose race_car_start_pose(const Road& road, float x, bool reverse_direction, float z_pos) {
  const Vec2 p = road.eval(x);
  Vec2 t = road.tangent(x);
  const float length = std::hypot(t.x, t.y);
  t = {t.x / length, t.y / length};
  const bool forward = road.start <= road.finish;
  // Driving direction along the tangent: +1 for a rising road parameter, -1 when the road runs
  // from high to low, flipped once more for a reversed race.
  float sign = forward ? 1.0f : -1.0f;
  if (reverse_direction) sign = -sign;
  CarStartPose pose;
  pose.position[0] = p.x - sign * kStartSetBack * t.x;
  pose.position[1] = p.y - sign * kStartSetBack * t.y;
  pose.position[2] = z_pos + road_get_height(road, x);
  // A heading of 0 faces +y, hence the quarter turn. On a road along +x, start <= finish gives
  // -pi/2 and start > finish gives -3pi/2, which faces -x. The result is not wrapped.
  pose.heading = std::atan2(t.y, t.x) - (forward ? 0.0f : kPi) - kPi * 0.5f;
  return pose;
}

void race_car_init_from_performance(CarDynamics* car, float heading, const Json& performance,
                                    float steering_sensitivity) {
  const Json empty;
  // Without an fspring entry the spring values are looked up in an empty Json and become 0.
  const Json& spring =
      performance.is_object() && performance.contains("fspring") ? performance["fspring"] : empty;
  car_init(*car, heading, value_of(performance, "speed_max"), value_of(performance, "speed_max_undamaged"),
           value_of(performance, "decel"), value_of(performance, "power_coeficient"),
           value_of(performance, "grip"), value_of(performance, "steer_speed_multiplier"),
           value_of(performance, "steer_change_multiplier") * steering_sensitivity,
           value_of(spring, "pitch_accel_affinity"), value_of(spring, "pitch_limit"),
           value_of(spring, "pitch_damping"), value_of(spring, "angular_accel_affinity"),
           value_of(spring, "roll_speed_affinity"), value_of(spring, "roll_limit"),
           value_of(spring, "roll_damping"));
}

void race_place_car_at_distance(uint32_t slot, float x) {
  RaceCar* car = race_state.cars[slot];
  const Road& road = *race_state.roads[0];
  car->road_distance = x;
  // Filled in here because the first drive step reads the surface before any tracking has run.
  road_copy_name(car->road_surface, road.segments[clamped_segment(road, x)].road_type);
  car->last_placement = x;

  const RaceHostRef& screen = race_state.host;
  const bool reverse = screen.call(&RaceHost::getRaceDirection) == kReverseDirection;
  const CarStartPose pose = race_car_start_pose(road, x, reverse, car->z_pos);
  // The steering scheme belongs to the controls, not to the placement: a restart keeps it.
  const bool tilt_steering = car->dynamics.tilt_steering;
  race_car_init_from_performance(&car->dynamics, pose.heading,
                                 screen.call(&RaceHost::getActiveCarPerformance),
                                 screen.call(&RaceHost::getSteeringSensitivity));
  car->dynamics.tilt_steering = tilt_steering;
  car->dynamics.lamp_state = kCarLampsBrake;
  const Vector3 position = {pose.position[0], pose.position[1], pose.position[2], 0.0f};
  car_reset_pose(car, race_state.controls[slot], position, pose.heading);
  // race_drive_car counts from this time before it clears vertical_only: a car placed at race time
  // 12 is released at about 12.67, and one placed before the race runs counts from 0.
  car->placement_time =
      race_state.state_code == RACE_RUNNING ? static_cast<float>(race_state.race_time) : 0.0f;
  car->airborne = 1;
}

void race_drive_car(uint32_t slot) {
  RaceCar* car = race_state.cars[slot];
  RaceTouchControls* controls = race_state.controls[slot];
  CarDynamics& dynamics = car->dynamics;
  // Saved before the exchange step receives the dynamics, so these stay the values from the start
  // of the step.
  dynamics.prev_speed = dynamics.speed;
  dynamics.prev_yaw_rate = dynamics.yaw_rate;

  CarStepInput input{};
  input.surface = surface_under(car);
  race_read_driver_input(race_state.host, controls, &dynamics, &input);
  input.race_state = race_state.state_code;
  input.condition = car->condition;
  input.wheels_on_ground = car->vehicle->wheels_in_contact;
  race_car_exchange_step(dynamics, *car_chassis(car), *car->vehicle, input, car->contact_flag != 0);

  if (race_state.race_time >= car->placement_time + kVerticalOnlySeconds) car->vehicle->vertical_only = false;
}

void race_track_car_on_roads(uint32_t slot) {
  RaceCar* car = race_state.cars[slot];
  // Both results are cleared first, so a car that no road accepts ends with -1 and no surface
  // name.
  car->road_distance = -1.0f;
  car->road_surface[0] = '\0';
  float best = 100000.0f;
  const Vector3 c = car_chassis(car)->world_transform.origin;
  const Vec2 point = {c.x, c.y};
  MicroVector<int32_t>& candidates = car->road_candidates;
  for (uint32_t r = 0; r < race_state.roads.size; ++r) {
    const Road& road = *race_state.roads[r];
    candidates.clear();
    // A box of zero size asks for the segments whose bounds contain the point; the exact outline
    // test follows in the loop.
    aabb2d_query_box(race_state.segment_trees[r], AxisBox{c.x, c.y, c.x, c.y}, &candidates);
    for (int32_t index : candidates) {
      if (!inside(road.segments[index].road_outline, point)) continue;
      const float t = road_project_on_segment(road, static_cast<uint32_t>(index), point);
      const Vec2 p = road.eval(t);
      const float h = road_get_height(road, t);
      // The distance includes height, so stacked roads are told apart: for a car at z = 6, a deck
      // at 5 straight below gives 1 and the ground at 0 gives 6.
      const float d =
          std::sqrt((c.x - p.x) * (c.x - p.x) + (c.y - p.y) * (c.y - p.y) + (c.z - h) * (c.z - h));
      if (d >= best) continue;
      const RoadSegment& segment = road.segments[clamped_segment(road, t)];
      // A road 12 wide accepts a car up to 7.5 from its centre line. A bridge 6 wide counts as 9
      // and accepts up to 6 instead of 4.5, while one 10 wide keeps its own width.
      int32_t width = segment.width;
      // A narrow bridge is tracked as if 9 wide, so a car on its deck keeps its road.
      if ((segment.auto_bridge || segment.bridge) && width < kNarrowBridgeWidth)
        width = kNarrowBridgeTolerance;
      if (d >= 0.5f * static_cast<float>(width) + kTrackingSlack) continue;
      if (!car->road_surface[0]) road_copy_name(car->road_surface, segment.road_type);
      if (r == 0) car->road_distance = t;
      // Lowered only after the width test, so a rejected near match cannot hide an accepted one
      // farther away. Road 0 is searched first, so matches on later roads cannot stop it from
      // setting road_distance.
      best = d;
    }
  }
}

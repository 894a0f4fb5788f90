#include "app/race_harness/reference_driver.h"

#include <algorithm>
#include <cmath>

#include "common/car/car_curves.h"
#include "common/race/race_state.h"
#include "common/race_car/race_car.h"
#include "common/race_car/race_poses.h"
#include "common/road/road.h"
#include "common/road/road_queries.h"

namespace {

constexpr float kSampleMetres = 1.0f;
constexpr float kRunIn = 30.0f;  // metres of road kept before the start and past the finish
// Bridges and gates are narrow: bends on them and just before them are taken slower.
constexpr float kNarrowShare = 0.75f;
constexpr float kNarrowReach = 25.0f;  // metres before a bridge or gate that count as narrow
// Speed lost per metre while looking ahead, metres per step: coasting on asphalt, where a car loses
// speed slowest (coasting keeps a share of the speed per step, so it loses the same per metre).
constexpr float kSlowing = 0.005f;
// Gravity in metres per step squared, and the shares of it that a crest may lift the car by and a dip
// may press it down with.
constexpr float kGravity = 9.81f / 3600.0f;
constexpr float kCrestPull = 0.8f;
constexpr float kDipPull = 1.5f;
constexpr float kSpeedBand = 0.01f;   // metres per step under the limit left to coasting
constexpr float kBrakeBand = 0.05f;   // metres per step over the limit before braking
constexpr float kWheelSlack = 0.06f;  // how far the wheel may ease back before it is set again
constexpr float kWheelDeadZone = 0.02f;
constexpr float kSearchBack = 10.0f, kSearchAhead = 40.0f;  // metres around the last place
constexpr float kLookMin = 7.0f, kLookPerSpeed = 22.0f;     // metres, and metres per (metre per step)
constexpr float kBackingLook = 10.0f;
// Stuck: no new road for this many steps while racing. Then it backs off for at most so many steps or
// metres, and tries again off to one side of the centre line for a while.
constexpr uint32_t kStuckSteps = 120;
constexpr uint32_t kBackingSteps = 100;
constexpr float kBackingDistance = 6.0f;
constexpr float kSideStep = 0.5f;       // of the half width
constexpr float kSideDistance = 40.0f;  // metres

float wrap(float angle) { return std::atan2(std::sin(angle), std::cos(angle)); }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
Vec2 minus(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
float length(Vec2 a) { return std::hypot(a.x, a.y); }
float angle_of(Vec2 a) { return std::atan2(a.y, a.x); }

// The forward direction of a heading.
Vec2 forward_of(float heading) { return {-std::sin(heading), std::cos(heading)}; }

// The angle from the car's forward direction to the point, positive to the left.
float bearing(float heading, Vec2 from, Vec2 to) {
  const Vec2 ahead = forward_of(heading), left = {-ahead.y, ahead.x}, d = minus(to, from);
  return std::atan2(dot(d, left), dot(d, ahead));
}

// The car's yaw per step at full lock at the speed (metres per step).
float full_yaw(const CarDynamics& car, float speed) {
  return car.steer_speed *
         curve3_eval(YawRateCurve, std::min(std::fabs(speed) / car.speed_max_undamaged, 1.0f));
}

// The fastest the car may take a bend of curvature k (1/metre) turning with the share of its yaw,
// metres per step.
float bend_speed(const CarDynamics& car, float curvature, float share) {
  constexpr float kSlowest = 0.02f, kStep = 0.005f;
  for (float v = car.speed_max; v > kSlowest; v -= kStep) {
    if (curvature * v <= share * full_yaw(car, v)) return v;
  }
  return kSlowest;
}

// The fastest the car may go over a change of slope, from the road heights at three points `half`
// metres apart: over a crest it must not take off, into a dip it must not bottom out.
float rise_speed(float before, float at, float after, float half) {
  const float bend = (before - 2.0f * at + after) / (half * half);  // 1/metre, above 0 in a dip
  if (std::fabs(bend) < 1e-5f) return 1e9f;
  return std::sqrt((bend < 0 ? kCrestPull : kDipPull) * kGravity / std::fabs(bend));
}

}  // namespace

void ReferenceDriver::learn_road(const RaceState& race) {
  const Road& road = *race.roads[0];
  const CarDynamics& car = race.cars[slot_]->dynamics;
  const float sign = road.finish >= road.start ? 1.0f : -1.0f;
  const float from = road.t2arcval(road.start) - sign * kRunIn;
  const float to = road.t2arcval(road.finish) + sign * kRunIn;
  const size_t count = static_cast<size_t>(std::fabs(to - from) / kSampleMetres) + 1;
  road_.assign(count, {});
  std::vector<bool> narrow(count, false);
  std::vector<float> height(count);
  for (size_t i = 0; i < count; ++i) {
    const float arc =
        std::clamp(from + sign * kSampleMetres * static_cast<float>(i), 0.0f, road.total_length);
    const float t = road.arcval2t(arc);
    const Vec2 tangent = road.tangent(t);
    const RoadSegment& segment =
        road.segments[std::min(static_cast<uint32_t>(std::max(t, 0.0f)), road.segments.size - 1)];
    road_[i].point = road.eval(t);
    road_[i].direction = {sign * tangent.x, sign * tangent.y};
    road_[i].half_width = 0.5f * static_cast<float>(road_effective_width(segment));
    narrow[i] = segment.bridge || segment.auto_bridge;
    height[i] = road_get_height(road, t);
  }
  auto mark_gate = [&](float t) {
    const long i = std::lround(sign * (road.t2arcval(t) - from) / kSampleMetres);
    if (i >= 0 && static_cast<size_t>(i) < count) narrow[static_cast<size_t>(i)] = true;
  };
  for (float t : road.checkpoints) mark_gate(t);
  mark_gate(road.finish);

  // Each place's own limit from the bend and the slope over a few metres either side, lower on and
  // before narrow places; then lowered again so that the car can slow in time for every limit ahead.
  constexpr size_t kSpan = 3;
  const size_t reach = static_cast<size_t>(kNarrowReach / kSampleMetres);
  size_t next_narrow = count;
  for (size_t i = count; i-- > 0;) {
    if (narrow[i]) next_narrow = i;
    const size_t a = i >= kSpan ? i - kSpan : 0, b = std::min(i + kSpan, count - 1);
    const float span = static_cast<float>(b - a) * kSampleMetres;
    const float curvature =
        std::fabs(wrap(angle_of(road_[b].direction) - angle_of(road_[a].direction))) / span;
    const float share = style_.bend_yaw_share * (next_narrow - i <= reach ? kNarrowShare : 1.0f);
    float limit =
        std::min(bend_speed(car, curvature, share), rise_speed(height[a], height[i], height[b], span / 2));
    if (i + 1 < count) limit = std::min(limit, road_[i + 1].speed_limit + kSlowing * kSampleMetres);
    road_[i].speed_limit = limit;
  }
  here_ = best_ = static_cast<size_t>(kRunIn / kSampleMetres);
}

size_t ReferenceDriver::locate(Vec2 at) const {
  const size_t back = static_cast<size_t>(kSearchBack / kSampleMetres);
  const size_t first = here_ > back ? here_ - back : 0;
  const size_t last = std::min(here_ + static_cast<size_t>(kSearchAhead / kSampleMetres), road_.size() - 1);
  size_t nearest = here_;
  float best = 1e30f;
  for (size_t i = first; i <= last; ++i) {
    const float d = length(minus(road_[i].point, at));
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  return nearest;
}

Vec2 ReferenceDriver::aim(size_t ahead) const {
  const RoadSample& sample = road_[std::min(here_ + ahead, road_.size() - 1)];
  const float off = here_ < side_until_ ? side_ * sample.half_width : 0.0f;
  return {sample.point.x - sample.direction.y * off, sample.point.y + sample.direction.x * off};
}

DriverCommand ReferenceDriver::forward(const CarDynamics& car, Vec2 at, float heading) const {
  // Pure pursuit: the arc through a point ahead on the road, as a share of the yaw the car has now.
  const float speed = car.speed;
  const float look = kLookMin + kLookPerSpeed * std::max(speed, 0.0f);
  const Vec2 target = aim(static_cast<size_t>(look / kSampleMetres));
  const float distance = std::max(length(minus(target, at)), 1.0f);
  const float moving = std::max(std::fabs(speed), 0.05f);
  const float yaw = full_yaw(car, moving);
  const float wanted = 2.0f * std::sin(bearing(heading, at, target)) / distance * moving;
  float wheel = yaw > 0 ? std::clamp(wanted / yaw, -1.0f, 1.0f) : 0.0f;  // positive to the left
  if (std::fabs(wheel) < kWheelDeadZone) wheel = 0.0f;

  // Gas with a turning wheel makes the car slide, and braking with one too: the wheel is set in steps
  // of their own and let go, turning on while it eases back; the gas joins it only while the car's
  // course keeps close to its heading, the brake never. The car counts the wheel as turning for the
  // step after it was let go.
  DriverCommand command;
  const bool set_wheel = wheel != 0.0f && ((wheel > 0) != (car.steering > 0) ||
                                           std::fabs(car.steering) < std::fabs(wheel) - kWheelSlack);
  if (set_wheel) command.steering = -wheel;
  const bool turning = set_wheel || car.steering_active;
  const float limit = road_[std::min(here_ + 2, road_.size() - 1)].speed_limit;
  if (speed < limit - kSpeedBand) {
    if (!turning || car.slip_angle < style_.gas_slip) command.throttle = 1.0f;
  } else if (speed > limit + kBrakeBand && !turning) {
    command.brake = std::clamp((speed - limit) / kBrakeBand, 0.2f, 1.0f);
  }
  return command;
}

DriverCommand ReferenceDriver::backward(Vec2 at, float heading) const {
  // Backing up with the wheel turned away from where the road leads brings the nose round to it.
  DriverCommand command;
  command.reverse = true;
  command.brake = 1.0f;
  command.steering =
      bearing(heading, at, aim(static_cast<size_t>(kBackingLook / kSampleMetres))) > 0 ? 1.0f : -1.0f;
  return command;
}

void ReferenceDriver::watch_headway(Vec2 at) {
  ++mode_steps_;
  if (here_ > best_) {
    best_ = here_;
    steps_since_best_ = 0;
  } else {
    ++steps_since_best_;
  }
  if (!backing_ && steps_since_best_ > kStuckSteps) {
    backing_ = true;
    mode_steps_ = 0;
    backing_from_ = at;
  } else if (backing_ &&
             (mode_steps_ > kBackingSteps || length(minus(at, backing_from_)) > kBackingDistance)) {
    backing_ = false;
    steps_since_best_ = 0;
    // The next try goes by on the other side of where the last one went.
    side_ = side_ > 0 ? -kSideStep : kSideStep;
    side_until_ = here_ + static_cast<size_t>(kSideDistance / kSampleMetres);
  }
}

DriverCommand ReferenceDriver::drive(const RaceState& race) {
  if (race.roads.size == 0 || !race.roads[0] || slot_ >= 2 || !race.cars[slot_]) return {};
  if (road_.empty()) learn_road(race);
  const RaceCar& car = *race.cars[slot_];
  const Vec2 at = {car.current_position.x, car.current_position.y};
  const float heading = race_rotation_heading(car.current_rotation);
  here_ = locate(at);
  if (race.state_code != RACE_RUNNING) {
    DriverCommand hold;
    if (race.state_code == RACE_FINISHED || race.state_code == RACE_REPORTED) hold.brake = 1.0f;
    return hold;
  }
  watch_headway(at);
  return backing_ ? backward(at, heading) : forward(car.dynamics, at, heading);
}

RaceControllerInput driver_controller_input(const DriverCommand& command) {
  RaceControllerInput input;
  input.analog = true;
  input.steering = std::clamp(command.steering, -1.0f, 1.0f);
  input.gas = command.reverse ? 0.0f : std::clamp(command.throttle, 0.0f, 1.0f);
  input.brake = command.reverse ? 1.0f : std::clamp(command.brake, 0.0f, 1.0f);
  return input;
}

#pragma once

#include <cstdint>
#include <vector>

#include "app/race_harness/race_script.h"
#include "app/race_harness/reference_driver_style.h"
#include "common/geometry/vec2.h"

// The reference driver: a steady driver for content checks and tests, not an opponent. It follows the
// centre line of road 0 from the start to the finish, looks ahead along the spline and slows for what
// it sees there (bends by what the car can turn at speed, bridges, gates), and when the car stops
// making headway it backs off in reverse and tries again. Its style says how hard it takes the bends
// and how far it lets the car slide under gas.
//
// It reads only the race state and writes nothing: each fixed step it answers the pedals and the
// steering the car should get, which a caller hands to the race through a game controller (see
// driver_controller_input in race_script.h) or in any other way it likes. One driver per player slot
// and race; after a restart of the race, make a new one.

struct CarDynamics;
struct RaceState;

// What the driver asks of the car for one fixed step.
struct DriverCommand {
  float steering = 0;    // -1 full left .. 1 full right, as a thumbstick's x
  float throttle = 0;    // 0..1
  float brake = 0;       // 0..1
  bool reverse = false;  // backing up: the brake held with no throttle reverses a stopped car
};

class ReferenceDriver {
 public:
  explicit ReferenceDriver(uint32_t slot = 0, ReferenceDriverStyle style = {}) : slot_(slot), style_(style) {}

  // The command for the next fixed step of the race as it stands. Before the start and after the
  // finish it holds the car still; a race without a loaded road 0 or car gets an empty command.
  DriverCommand drive(const RaceState& race);

 private:
  // A metre of road 0 in the driving direction, from before the start to past the finish.
  struct RoadSample {
    Vec2 point;
    Vec2 direction;     // unit, along the driving direction
    float half_width;   // metres from the centre line to the road's edge
    float speed_limit;  // metres per step the car may have here, looking ahead
  };

  void learn_road(const RaceState& race);
  // The sample nearest to the point, searched around the last one.
  size_t locate(Vec2 at) const;
  // The point to drive at, `ahead` samples on: on the centre line, or to one side while trying again.
  Vec2 aim(size_t ahead) const;
  DriverCommand forward(const CarDynamics& car, Vec2 at, float heading) const;
  DriverCommand backward(Vec2 at, float heading) const;
  // Counts the steps without new road and switches between driving and backing off.
  void watch_headway(Vec2 at);

  uint32_t slot_;
  ReferenceDriverStyle style_;
  std::vector<RoadSample> road_;
  size_t here_ = 0;  // the car's sample
  size_t best_ = 0;  // the furthest sample reached
  uint32_t steps_since_best_ = 0;
  bool backing_ = false;
  uint32_t mode_steps_ = 0;  // steps since backing began
  Vec2 backing_from_{};
  float side_ = 0;         // share of the half width to the left of the centre line to aim at
  size_t side_until_ = 0;  // the sample where the aim goes back to the centre line
};

// The analog game controller's readings that carry the command: the throttle on the gas trigger, the
// brake (full when reversing) on the brake trigger, the steering on the thumbstick.
RaceControllerInput driver_controller_input(const DriverCommand& command);

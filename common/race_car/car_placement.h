#pragma once

#include <cstdint>

#include "common/geometry/vec2.h"
#include "common/utils/json_fwd.h"

// Where the race joins the player cars to the road: placing a slot's car on road 0 with the active
// car's driving parameters, the per-step exchange between the chassis body and the car model, and the
// per-step search for the road under each car. Main thread only; the cars are race_state's.

struct CarDynamics;
struct Road;

// A car's start on road 0 at road parameter x: 2.1 behind the point along the driving direction,
// z_pos above the road surface, heading along the road (the other way when start > finish).
struct CarStartPose {
  float position[3];
  float heading;
};
CarStartPose race_car_start_pose(const Road& road, float x, bool reverse_direction, float z_pos);

// car_init with the driving values of a performance dictionary (a missing key reads as 0) and the
// player's steering sensitivity, which scales the steering change.
void race_car_init_from_performance(CarDynamics* car, float heading, const Json& performance,
                                    float steering_sensitivity);

// Puts the slot's car on road 0 at road parameter x facing the driving direction, with fresh driving
// parameters from the race screen.
void race_place_car_at_distance(uint32_t slot, float x);

// The slot's input and car step and their effect on the chassis, before the physics step.
void race_drive_car(uint32_t slot);

// The road parameter and surface under the slot's car, after the physics step: road_distance from the
// nearest accepted match on road 0 (-1 when none), road_surface from the first road that accepts it.
void race_track_car_on_roads(uint32_t slot);

#pragma once

#include "common/car/car_dynamics.h"

class RigidBody;
class RaycastVehicle;

// The part of a race step that joins one car model to its chassis body: the model reads the body's
// heading and planar velocity, steps, and then turns and pushes the body. The race step copies the
// previous speed and yaw rate and sets the surface before, and runs the physics step after.
// collided_last_step: the car's contact flag from the previous physics step.
void race_car_exchange_step(CarDynamics& car, RigidBody& chassis, const RaycastVehicle& vehicle,
                            const CarStepInput& input, bool collided_last_step);

// The yaw of a rotation: the heading whose forward direction is (−sin h, cos h).
float race_heading_of(const RigidBody& chassis);

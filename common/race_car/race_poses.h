#pragma once

#include <cstdint>

#include "common/physics/linear_math.h"

// The drawn-pose samples of the player cars: after each physics step the current pose of the body and
// of each wheel becomes the previous one and the new current pose is read from the physics, so each
// drawn frame can interpolate between the two. Main thread only.

// The heading of a rotation: its yaw about the world's up axis, radians.
float race_rotation_heading(const Quaternion& q);

// The slot's car: body with the car model's roll and pitch, wheels with the steering, the left wheels
// turned to face outwards.
void race_sample_drawn_poses(uint32_t slot);

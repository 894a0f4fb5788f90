#pragma once

// One degree in radians.
inline constexpr float kDegree = 0.017453292f;

#pragma once

#include "common/physics/linear_math.h"

// The index of the point with the greatest dot product with the direction (x, y and z only), writing
// that product to best_dot. Points are kept in four lanes by index modulo 4: within a lane the earlier
// point wins a tie and a NaN product never wins; lanes 2 and 3 beat lanes 0 and 1, and then lanes 1/3
// beat lanes 0/2, only when strictly greater. With no point (or only NaN products) it returns −1 and
// writes −infinity.
int phys_max_dot(const Vector3* points, const Vector3& direction, int count, float* best_dot);

// The plain scan that small point clouds use: the first point whose product beats all earlier ones
// (starting from the lowest finite float), or −1; best_dot gets the NaN-ignoring maximum.
int phys_linear_support_scan(const Vector3* points, const Vector3& direction, int count, float* best_dot);

#pragma once

#include "common/mesh/mesh_point.h"

// The wires between the track's electric poles. Nothing of it is saved: it follows from where the
// poles stand, and every update starts afresh.

// Where the wires hang on a pole, in the pole's frame turned by its wire angle.
inline constexpr Point3 pole_wire_points[4] = {{-1.0f, -0.2281f, 8.0869f},
                                               {-0.5f, -0.2281f, 8.0869f},
                                               {0.5f, -0.2281f, 8.0869f},
                                               {1.0f, -0.2281f, 8.0869f}};

// Poles nearer than this to each other may be wired.
inline constexpr float kPowerLineReach = 100.0f;

// Wires the "electric_pole" objects along the shortest connections below kPowerLineReach (a minimum
// spanning forest, poles taken in the order they were placed); turns each wired pole's cross-arm
// across its wires, gives a pole of more than two wires a second cross-arm ("electric_pole_handle.mlz")
// for the wires from its third on, and refills power_line_state with the sagging wires as line
// pieces, five per wire. Unwired poles keep their headings and have no second cross-arm.
void editor_update_power_lines();

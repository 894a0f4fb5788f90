#pragma once

#include <cstdint>

#include "common/microstl/micro_vector.h"
#include "common/race_car_effects/effect_quad_ring.h"

// Drawing the race's ghosts (ghost_list): their poses between two steps, and per player slot which of
// them the view sees, how far each has faded in, and their name labels facing the camera. Main (GL)
// thread only.

struct RaceCar;

// One slot's drawing state: a visible flag per ghost, and the labels' vertices (four particle
// vertices of 20 bytes per ghost, in ghost order) rewritten each frame into three buffers in turn.
struct GhostDrawList {
  MicroVector<uint8_t> visible;
  EffectQuadRing labels;
};

// For the ghosts of the ghost list as it is now; free before the list changes.
void ghost_draw_list_init(GhostDrawList* list);
void ghost_draw_list_free(GhostDrawList* list);

// Every ghost's drawn pose at the step fraction alpha: the body over the sample point and the wheels
// at their places in the car, neither spinning nor steering.
void ghost_update_poses(float alpha);

// Once per drawn frame after the camera: which ghosts stand in view, their fade by the distance from
// the player's car (gone where it is, opaque from 8 m), and their labels 3 m above them.
void ghost_draw_list_update(GhostDrawList* list, const RaceCar& player, float alpha);

// The visible ghosts with their fade, then their labels; fences the label buffer.
void ghost_draw_all(GhostDrawList* list);

#pragma once

#include <cstdint>

#include "common/utils/json_fwd.h"

// The per-step work of a player car after the physics that only shows or sounds: the dust it raises,
// the engine and surface sound parameters and the gear-change sound; and the engine and surface
// sounds that run while a race is prepared. Main thread only.

struct RaceCar;

// How much the car slides: 0 standing or straight, 1 at 35 degrees of slip at top speed.
float race_car_slip_measure(const RaceCar* car);

// The emission rate of the car's dust by its speed, slide and surface.
float race_car_dust_rate(const RaceCar* car, float slip);

// Dust, engine and surface sound parameters and the gear-change sound of the slot's car (none while the
// car stands); the step's time for the dust to move on by in the next drawn frame.
void race_car_dust_and_sound(uint32_t slot);

// Selects the engine sound of the active car's "engine_sound_type" and starts it with the surface
// sound. Nothing while the sound layer is not started.
void race_car_sound_start(const Json& active_car);

// Stops the engine sound (when one is selected) and the surface sound.
void race_car_sound_stop();

#pragma once

// The effects a player car owns (skid marks, dust, headlight beams, rain or snow) and the points of the
// race step and of the slot's drawing where they advance and draw. GL thread only.

struct RaceCar;

// The skid trail, the beams of the race's daytime and weather and, in a rain race, the rain of the
// current theme; freed with the car.
void car_effects_create(RaceCar* car);
void car_effects_destroy(RaceCar* car);

// Fixed step, after the car's physics: the skid marks with the car's drift measure (0..1).
void car_effects_after_physics(RaceCar* car, float drift);

// Fixed step, after the car's chase camera moved: the rain falls around what that camera sees through
// the race projection. The renderer's projection and camera are left at that view.
void car_effects_after_camera(RaceCar* car, const float projection[16]);

// Drawn view, after the camera is applied: the dust moved on by a step, beams and rain written for
// the renderer's eye.
void car_effects_before_scene(RaceCar* car);
// Drawn view, after the ground decals: the skid marks.
void car_effects_draw_ground(const RaceCar* car);
// Drawn view, after the cars: the dust.
void car_effects_draw_dust(RaceCar* car);
// Drawn view, after the particles: the beams, then the rain.
void car_effects_draw_late(RaceCar* car);

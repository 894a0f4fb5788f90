#pragma once

#include <span>

enum ShaderProgramId : int;

// Scene set-up of the renderer: the engine's default GL state with the scene's light and fog, and
// the sun. The race, the editor and the garage call both after they have chosen the current theme,
// daytime and weather (common/resources). GL thread only.

// Puts GL and every cache of gfx_state into the engine's default state, loads the light of the
// current daytime and weather into the lit programs and the fog into the fog programs (a program not
// built yet takes them when it is), and sets the camera to identity. No current theme, or a daytime
// or weather outside 1 to 3, stops the program.
void gfx_reset_state();

// Programs are built on first use: one built after the scene was loaded takes the scene's light, fog
// and sun uniforms then (the program's build calls this with the program current).
void gfx_load_scene_into_new_program(ShaderProgramId id);

// Uploads the view-projection of the last gfx_set_camera into each of view_programs and its eye
// position into each of eye_programs; a program not built yet takes them when it is, so that a camera
// compiles no program the view never draws with.
void gfx_load_camera(std::span<const ShaderProgramId> view_programs,
                     std::span<const ShaderProgramId> eye_programs);

// Puts the caches of gfx_state and GL's switches and bindings into the default state, without the
// light; gfx_reset_state starts with it.
void gfx_reset_bindings();

// The unit vector towards a sun standing vertical_degrees above the horizon in the direction
// horizontal_degrees (0 along +x, 90 along -y).
void gfx_sun_light_direction(float vertical_degrees, float horizontal_degrees, float direction[3]);

// Places the sun: the light direction and azimuth of gfx_state, the light uniforms of the lit
// programs (with the current daytime and weather, as gfx_reset_state; a program not built yet takes
// them when it is) and the shadow projection that flattens points onto z = 0 along the light. A
// vertical angle outside (0, 180) degrees, where that projection divides by zero, is logged and
// refused (false) and nothing changes.
bool gfx_set_sun_direction(float vertical_degrees, float horizontal_degrees);

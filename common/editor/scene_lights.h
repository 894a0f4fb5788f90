#pragma once

#include "common/gfx/shader_programs.h"

// Light uploads of the editor's drawing, through each program's value cache so equal colours are
// not uploaded again.

// Makes the program current and uploads the colours as its u_ambient and u_diffuse where they differ
// from its cached ones.
void editor_use_lit_program(ShaderProgramId program, const float ambient[3], const float diffuse[3]);

// The same with the light of the current daytime and weather.
void editor_use_scene_lit_program(ShaderProgramId program);

// Binds the texture description's texture (cached, from the bundle) on the unit.
void editor_bind_texture_desc(int unit, const char* desc);

// The GL texture of the track area's base surface.
GLuint editor_area_surface_texture();

#pragma once

#include <initializer_list>

#include "common/geometry/rect.h"
#include "common/gfx/shader_programs.h"

// Looks straight down on the ground rectangle, which fills the drawable (world y up, as in the
// editor): sets the projection and camera of gfx_state and gives each program that view as
// u_projection_view and the identity as u_model.
void test_set_top_view(const AxisBox& view, std::initializer_list<ShaderProgramId> programs);

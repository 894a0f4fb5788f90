#pragma once

#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"

// The draws of a recording, each with the program and the render state it was drawn with, found by
// following the state changes the recording layer saw from the state cache's values at its start.

struct RecordedDraw {
  ShaderProgramId program;  // SHADER_PROGRAM_COUNT when no program of the table was current
  RenderState state;        // depth write, depth test (LESS, LEQUAL or ALWAYS), culling, blending
  bool stencil;             // stencil test on
  GLuint vertex_array;      // bound when it was drawn (0: client memory or none)
  GLuint texture0;          // bound on unit 0
};

// Starts the recording layer and notes the state cache's values to follow from.
void test_start_draw_log();
// Stops it and reads the draws.
std::vector<RecordedDraw> test_stop_draw_log();

#pragma once

#include <cstdint>

#include "common/microstl/micro_vector.h"
#include "platform/gl/gl_api.h"

// Where the cells of a static batch lie on the GPU. Main (GL) thread only.

// Where a cell lies in its batch's buffer: its first vertex (or index) and how many.
struct CellRange {
  uint32_t first = 0;
  uint32_t count = 0;
};

// The GL objects all cells of a batch draw from: the cells one after another in cell order, so that
// cells next to each other in the tree lie next to each other in the buffer and draw as one call.
struct BatchBuffers {
  GLuint vertex_buffer = 0;
  GLuint index_buffer = 0;  // indexed batches only: 32-bit indices into the whole vertex buffer
  GLuint vertex_array = 0;
  MicroVector<CellRange> runs;  // each draw's work list: its visible cells, adjacent ones joined
};

#pragma once

#include "platform/gl/gl_api.h"

// Deletes a vertex array or buffer and sets the name to 0, unbinding first whatever the state cache
// records as bound, so the cache never names a deleted object. Nothing for name 0.
void gfx_delete_vertex_array(GLuint* vertex_array);
void gfx_delete_buffer(GLuint* buffer);

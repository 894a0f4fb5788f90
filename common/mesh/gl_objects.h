#pragma once

#include "platform/gl/gl_api.h"

// Deletes a vertex array or buffer and sets the name to 0. When the state cache records the object itself
// as bound, it is unbound first, so the cache never names a deleted object; any other binding is left
// alone (an element buffer binding belongs to the bound vertex array). Nothing for name 0.
void gfx_delete_vertex_array(GLuint* vertex_array);
void gfx_delete_buffer(GLuint* buffer);

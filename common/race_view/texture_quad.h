#pragma once

#include "platform/gl/gl_api.h"

// A quad that shows a render target's texture (rows bottom-up, as GL leaves them) upright over the
// whole viewport, unblended and filtered as the texture is. Main (GL) thread only.
struct TextureQuad {
  GLuint buffer = 0;
  GLuint vertex_array = 0;
};

// Draws the texture with the sprite program, making the quad's GL objects on first use.
void texture_quad_draw(TextureQuad& quad, GLuint texture);

// Frees the quad's GL objects; the next draw makes them again.
void texture_quad_free(TextureQuad& quad);

#pragma once

#include <memory>

#include "platform/gl/gl_api.h"

// The GL ES 3.0 context the game draws with, and the drawable it draws into. Two kinds behind one
// interface: a window (SDL 2) for the game, and a headless context (EGL on Mesa's surfaceless
// platform, no display) for tests and --headless runs, whose drawable is an off-screen framebuffer.

// The surface the game draws into, with depth 24 and stencil 8: the window's framebuffer or the
// headless framebuffer. Render targets keep it and bind it again when they are left.
struct GlDrawable {
  GLuint framebuffer = 0;
  GLuint color_renderbuffer = 0;
  GLuint depth_stencil_renderbuffer = 0;
  int width = 0;   // pixels
  int height = 0;  // pixels
};

// Binds the drawable's framebuffer (and nothing else: the caller sets its viewport).
void gl_drawable_bind(const GlDrawable& drawable);

struct GlContext;
struct SDL_Window;

// Opens a window of width x height points with an ES 3.0 context (RGBA8, depth 24, stencil 8,
// double-buffered, vsync where the driver has it) and makes it current. Null, with the reason
// logged, when SDL or the driver refuses.
GlContext* gl_context_create_window(const char* title, int width, int height);

// Creates a headless ES 3.0 context with an off-screen drawable of width x height pixels
// (RGBA8, depth 24 stencil 8) and makes it current. Null, with the reason logged, when EGL offers
// no surfaceless ES 3.0 context.
GlContext* gl_context_create_headless(int width, int height);

// A context that draws nothing, for runs that only want what the game computes: no driver starts and
// the `gl` table calls the idle driver (gl_idle.h) until the context is destroyed. Its drawable has the
// size given and no pixels.
GlContext* gl_context_create_undrawn(int width, int height);

// Releases the context, its drawable's GL objects and, for a window, the window.
void gl_context_destroy(GlContext* context);

bool gl_context_make_current(GlContext* context);
bool gl_context_is_headless(const GlContext* context);
// False for a context that draws nothing.
bool gl_context_draws(const GlContext* context);
// Whether the context's renderer rasterises on the CPU (Mesa's llvmpipe and the like), where every
// pixel drawn costs CPU time: the game then spends fewer pixels per frame.
bool gl_context_is_software(const GlContext* context);
// Whether a GL_RENDERER string names a software rasteriser.
bool gl_renderer_is_software(const char* renderer);
// The SDL window of a window context; null for a headless one.
SDL_Window* gl_context_sdl_window(const GlContext* context);

// The drawable; its size follows the window's pixel size (refreshed by gl_context_update_size).
std::shared_ptr<GlDrawable> gl_context_drawable(GlContext* context);

// Size in points and the pixels per point (1 for a headless context).
void gl_context_view_size(const GlContext* context, int* width, int* height, float* scale);

// Reads the window's current size into the drawable; nothing for a headless context.
void gl_context_update_size(GlContext* context);

// Shows the finished frame: swaps a window's buffers; a headless context finishes its commands.
void gl_context_present(GlContext* context);

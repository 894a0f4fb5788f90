#pragma once

struct GlContext;

// A benchmark's headless GL context of width x height pixels with the engine's programs: the
// allocator kept from returning the rasteriser's buffers every frame, the surfaceless EGL platform,
// then gfx_init. Null when no context can be made. Call once per program.
GlContext* bench_create_gl_context(int width, int height);

// Once per program: the headless environment, a context of width x height with the screen viewport
// of its size, and the launch's game resources. False when no context can be made.
bool bench_prepare_game(int width, int height);

#pragma once

struct GlContext;

// A benchmark's headless GL context of width x height pixels with the engine's programs: the
// allocator kept from returning the rasteriser's buffers every frame, the surfaceless EGL platform,
// then gfx_init. Null when no context can be made. Call once per program.
GlContext* bench_create_gl_context(int width, int height);

// Once per program: the headless environment, a context of width x height with the screen viewport
// of its size, and the launch's game resources. False when no context can be made.
bool bench_prepare_game(int width, int height);

// Once per program, for the benchmarks that time frames as the player's screen takes them: the
// launch's game resources on a context of width x height with the screen viewport of its size. Where
// a display is there (see bench_in_window) that context is a window of so many points, each frame
// handed to it (swapped); else the headless context, its frames finished. Null when no context can be
// made.
GlContext* bench_prepare_frame_game(int width, int height);
// What such a context shows its frames in, for a label: "window" or "headless, no window's hand-off".
const char* bench_frame_context_kind(const GlContext* context);

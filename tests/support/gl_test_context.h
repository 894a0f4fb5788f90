#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/gl/gl_api.h"

struct GlContext;

// Width and height in pixels of the shared headless drawable.
constexpr int kTestDrawableWidth = 320;
constexpr int kTestDrawableHeight = 180;

// The one headless GL context of the test binary, made by its main before any test runs; current.
GlContext* test_gl_context();

// Registers the environment that makes the shared context; the gl test main calls it.
void test_register_gl_environment();

// Runs gfx_init on the shared context the first time it is called (each binary builds the programs
// once), then puts the engine's caches and GL into a known state: every binding 0, no program, render
// state 0, the screen viewport of the drawable. Call it at the start of each test that draws.
void test_gfx_prepare();

// Stands for a pointer argument in an expected call.
constexpr double kPointerArg = -1e300;

// One expected GL call with its arguments, written like the recorder's description.
struct ExpectedGlCall {
  GlCall call;
  std::vector<double> args;
};

// The calls as gl_recorder_describe() writes them, so a test compares two readable texts.
std::string gl_calls_text(std::initializer_list<ExpectedGlCall> calls);

// Reads one RGBA pixel of the bound read framebuffer.
struct Rgba {
  int r, g, b, a;
};
Rgba test_read_pixel(int x, int y);

#include "app/shell/game_window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "common/gfx/gfx_state.h"
#include "platform/base/log.h"
#include "platform/gl/gl_context.h"

namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
constexpr int kHeadlessDefaultFrames = 60;

// Handles the window's events; false once the player closed it.
bool window_still_open() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) return false;
  }
  return true;
}

}  // namespace

GameWindowOptions game_window_options_from_launch(int argc, char** argv) {
  GameWindowOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) {
      options.headless = true;
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      char* end = nullptr;
      long frames = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || frames < 1 || frames > 1000000) {
        LOG("--frames %s: expected a whole number from 1 to 1000000; ignored", argv[i]);
      } else {
        options.frames = static_cast<int>(frames);
      }
    }
  }
  if (options.headless && options.frames == 0) options.frames = kHeadlessDefaultFrames;
  return options;
}

GlContext* game_window_open(const GameWindowOptions& options) {
  if (options.headless) return gl_context_create_headless(kWindowWidth, kWindowHeight);
  return gl_context_create_window("Dustrek", kWindowWidth, kWindowHeight);
}

void game_window_run(GlContext* context, const GameWindowOptions& options) {
  bool headless = gl_context_is_headless(context);
  for (int frame = 0; options.frames == 0 || frame < options.frames; ++frame) {
    if (!headless && !window_still_open()) break;
    gl_context_update_size(context);
    gl_drawable_bind(*gl_context_drawable(context));
    int width = 0;
    int height = 0;
    float scale = 1.0f;
    gl_context_view_size(context, &width, &height, &scale);
    gfx_set_viewport(width, height, scale);
    gl.ClearColor(0.18f, 0.16f, 0.13f, 1.0f);
    gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gl_context_present(context);
  }
}

/*
 * Creates GL contexts of three kinds behind one handle: an SDL window, a surfaceless EGL context
 * with an off-screen framebuffer, and one without a driver that uses the idle call table. Each
 * creator fills a GlContext, whose flags headless and drawn then choose the branch in later calls.
 * The drawable is shared, so holders see its size change and its names reset. A creator that fails
 * halfway hands the partly built context to gl_context_destroy, which releases just what was made.
 * GL objects are made and deleted only while the context is current.
 */
#include "platform/gl/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

#include <cstring>

#include "platform/base/log.h"
#include "platform/gl/gl_idle.h"

struct GlContext {
  // Also true for the undrawn kind, which likewise has no window.
  bool headless = false;
  bool drawn = true;
  SDL_Window* window = nullptr;
  SDL_GLContext sdl_context = nullptr;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext egl_context = EGL_NO_CONTEXT;
  // Stays false for an undrawn context, since its renderer string is never read.
  bool software = false;
  std::shared_ptr<GlDrawable> drawable = std::make_shared<GlDrawable>();
};

void gl_drawable_bind(const GlDrawable& drawable) {
  gl.BindFramebuffer(GL_FRAMEBUFFER, drawable.framebuffer);
}

namespace {

// Logs the driver and notes whether it rasterises on the CPU.
void read_context_info(GlContext& context) {
  const auto* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
  LOG("GL context: %s, %s", reinterpret_cast<const char*>(gl.GetString(GL_VERSION)), renderer);
  context.software = gl_renderer_is_software(renderer ? renderer : "");
}

// Needs a current context, and leaves the new framebuffer bound. Colour and depth-stencil storage
// have the same size; the packed format lets one renderbuffer serve both depth and stencil.
void create_offscreen_drawable(GlDrawable& drawable, int width, int height) {
  drawable.width = width;
  drawable.height = height;
  gl.GenRenderbuffers(1, &drawable.color_renderbuffer);
  gl.BindRenderbuffer(GL_RENDERBUFFER, drawable.color_renderbuffer);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  gl.GenRenderbuffers(1, &drawable.depth_stencil_renderbuffer);
  gl.BindRenderbuffer(GL_RENDERBUFFER, drawable.depth_stencil_renderbuffer);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
  gl.GenFramebuffers(1, &drawable.framebuffer);
  gl.BindFramebuffer(GL_FRAMEBUFFER, drawable.framebuffer);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                             drawable.color_renderbuffer);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                             drawable.depth_stencil_renderbuffer);
}

void delete_offscreen_drawable(GlDrawable& drawable) {
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.DeleteFramebuffers(1, &drawable.framebuffer);
  gl.DeleteRenderbuffers(1, &drawable.color_renderbuffer);
  gl.DeleteRenderbuffers(1, &drawable.depth_stencil_renderbuffer);
  // Zeroes the names and size in the shared object, so a holder that binds it later gets
  // framebuffer 0, not a deleted name.
  drawable = GlDrawable{};
}

}  // namespace

GlContext* gl_context_create_window(const char* title, int width, int height) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    LOG("SDL video start-up failed: %s", SDL_GetError());
    return nullptr;
  }
  // Without a display SDL falls back to a driver that shows nothing: a window nobody sees. Only
  // when asked for by name (SDL_VIDEODRIVER) is such a driver meant.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible =
      driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  // The hint also reads the SDL_VIDEODRIVER variable, so a driver named there passes this check.
  if (invisible && !SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
    LOG("no display to show the window on (DISPLAY and WAYLAND_DISPLAY reach none); run with --headless to "
        "play without one");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // An explicit ES major and minor version: an unqualified ES request fails under some X servers.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  // These sizes are minimums and must be set before the window is created, since SDL picks the
  // pixel format then.
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  auto* context = new GlContext;
  context->window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (context->window) context->sdl_context = SDL_GL_CreateContext(context->window);
  if (!context->sdl_context) {
    LOG("cannot open a GL ES 3.0 window: %s", SDL_GetError());
    // Copes with a missing window or context, and also undoes the SDL_InitSubSystem above.
    gl_context_destroy(context);
    return nullptr;
  }
  SDL_GL_SetSwapInterval(1);
  // The arguments were points; on a high-density display the drawable has more pixels, so its size
  // is read back.
  gl_context_update_size(context);
  read_context_info(*context);
  return context;
}

GlContext* gl_context_create_headless(int width, int height) {
  auto* context = new GlContext;
  context->headless = true;
  context->display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (context->display == EGL_NO_DISPLAY || !eglInitialize(context->display, nullptr, nullptr)) {
    LOG("headless GL: no surfaceless EGL display (EGL error 0x%x)", eglGetError());
    // Keeps gl_context_destroy from terminating a display that never came up.
    context->display = EGL_NO_DISPLAY;
    gl_context_destroy(context);
    return nullptr;
  }
  const EGLint config_attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                                      EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint config_count = 0;
  const EGLint context_attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  // The API must be bound first, because eglCreateContext makes a context for the bound one. A
  // config count of 0 is a successful call without a match, hence the extra test.
  if (eglBindAPI(EGL_OPENGL_ES_API) &&
      eglChooseConfig(context->display, config_attributes, &config, 1, &config_count) && config_count > 0) {
    context->egl_context = eglCreateContext(context->display, config, EGL_NO_CONTEXT, context_attributes);
  }
  if (context->egl_context == EGL_NO_CONTEXT || !gl_context_make_current(context)) {
    LOG("headless GL: no ES 3.0 context (EGL error 0x%x)", eglGetError());
    gl_context_destroy(context);
    return nullptr;
  }
  create_offscreen_drawable(*context->drawable, width, height);
  read_context_info(*context);
  return context;
}

GlContext* gl_context_create_undrawn(int width, int height) {
  auto* context = new GlContext;
  context->headless = true;
  context->drawn = false;
  context->drawable->width = width;
  context->drawable->height = height;
  // From here the shared table is replaced for the whole program, not for this context alone.
  gl_idle_install();
  LOG("GL context: none, nothing is drawn");
  return context;
}

void gl_context_destroy(GlContext* context) {
  if (!context) return;
  if (!context->drawn) {
    gl_idle_remove();
  } else if (context->headless) {
    if (context->egl_context != EGL_NO_CONTEXT) {
      // The framebuffer name is 0 when creation failed before the drawable was filled; then there
      // is nothing to delete.
      if (context->drawable->framebuffer && gl_context_make_current(context)) {
        delete_offscreen_drawable(*context->drawable);
      }
      // EGL puts off destroying a context that is still current, so it is released first.
      eglMakeCurrent(context->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(context->display, context->egl_context);
    }
    if (context->display != EGL_NO_DISPLAY) eglTerminate(context->display);
  } else {
    if (context->sdl_context) SDL_GL_DeleteContext(context->sdl_context);
    if (context->window) SDL_DestroyWindow(context->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  delete context;
}

bool gl_context_make_current(GlContext* context) {
  if (!context->drawn) return true;
  if (context->headless) {
    // No surface is bound; drawing goes to the off-screen framebuffer instead.
    return eglMakeCurrent(context->display, EGL_NO_SURFACE, EGL_NO_SURFACE, context->egl_context) == EGL_TRUE;
  }
  return SDL_GL_MakeCurrent(context->window, context->sdl_context) == 0;
}

bool gl_context_is_headless(const GlContext* context) { return context->headless; }

bool gl_context_draws(const GlContext* context) { return context->drawn; }

bool gl_context_is_software(const GlContext* context) { return context->software; }

bool gl_renderer_is_software(const char* renderer) {
  // Mesa's CPU rasterisers and the other software GLs name themselves so.
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software Rasterizer"}) {
    if (std::strstr(renderer, name)) return true;
  }
  return false;
}

SDL_Window* gl_context_sdl_window(const GlContext* context) { return context->window; }

std::shared_ptr<GlDrawable> gl_context_drawable(GlContext* context) { return context->drawable; }

void gl_context_view_size(const GlContext* context, int* width, int* height, float* scale) {
  if (context->headless) {
    *width = context->drawable->width;
    *height = context->drawable->height;
    *scale = 1.0f;
    return;
  }
  // A window 800 points wide with a 1600 pixel drawable gives a scale of 2.0; a width of 0 gives
  // 1.0 and avoids the division. The pixel width is the one last stored by gl_context_update_size,
  // so after a resize that call must come first.
  SDL_GetWindowSize(context->window, width, height);
  *scale = *width > 0 ? static_cast<float>(context->drawable->width) / static_cast<float>(*width) : 1.0f;
}

void gl_context_update_size(GlContext* context) {
  if (context->headless) return;
  SDL_GL_GetDrawableSize(context->window, &context->drawable->width, &context->drawable->height);
}

void gl_context_present(GlContext* context) {
  if (context->headless) {
    // With no buffers to swap, waiting for the commands to complete ends the frame; in an undrawn
    // context this is an idle call.
    gl.Finish();
  } else {
    SDL_GL_SwapWindow(context->window);
  }
}

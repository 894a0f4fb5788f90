#pragma once

#include <memory>

#include "platform/gl/gl_api.h"

struct GlDrawable;

enum RenderTargetFlags : int {
  RENDER_TARGET_COLOR = 2,
  RENDER_TARGET_DEPTH = 4,
  RENDER_TARGET_STENCIL = 8,
  RENDER_TARGET_MULTISAMPLE = 16,  // 4 samples, resolved into the texture when the target is left
  // Colour without alpha (RGB): the texture samples as opaque whatever alpha the passes wrote, and a
  // picture of it drawn unblended leaves the drawable opaque.
  RENDER_TARGET_OPAQUE = 32,
};

// An off-screen framebuffer whose colour ends in an RGBA (or opaque RGB) texture, with optional depth,
// stencil and 4x multisampling. Create, bind, draw, leave with gfx_unbind_render_target, use the texture.
struct RenderTarget {
  int width;
  int height;
  int flags;
  std::shared_ptr<GlDrawable> view;  // bound again when the target is left
  GLuint multisample_framebuffer;    // only with RENDER_TARGET_MULTISAMPLE
  GLuint framebuffer;                // the one the texture is attached to
  GLuint texture;
  GLuint color_renderbuffer;    // only with RENDER_TARGET_MULTISAMPLE
  GLuint depth_renderbuffer;    // depth and stencil together when both flags are set
  GLuint stencil_renderbuffer;  // equals depth_renderbuffer when both flags are set

  // Creates the GL objects, then binds the view's drawable again (a target current before stays
  // recorded as current). With no target current, a viewport must have been set (gfx_set_viewport),
  // else the program stops.
  RenderTarget(int width, int height, int flags, std::shared_ptr<GlDrawable> view);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // Draws into this target from now on, with a viewport of its size.
  void bind();
};

// The framebuffer bound now with the viewport's size, for a target to come back to.
std::shared_ptr<GlDrawable> gfx_bound_drawable();

// Leaves the current target: resolves a multisampled one into its texture, binds the view's
// drawable again and restores the screen viewport. With no target current the program stops.
void gfx_unbind_render_target();

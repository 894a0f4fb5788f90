#include "common/race_view/race_scene_target.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/race_view/texture_quad.h"
#include "platform/gl/gl_context.h"

namespace {

struct SceneTarget {
  float scale = 1;
  std::unique_ptr<RenderTarget> target;
  TextureQuad quad;
  // The target current when the scene began (null: the screen), current again at its end.
  RenderTarget* drawable_target = nullptr;
};

SceneTarget scene;

int scaled(GLint pixels) {
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(pixels) * scene.scale)));
}

}  // namespace

void race_set_scene_scale(float scale) {
  scene.scale = std::isfinite(scale) ? std::clamp(scale, kRaceSceneScaleMin, 1.0f) : 1.0f;
}

float race_scene_scale() { return scene.scale; }

bool race_scene_target_begin(const GLint viewport[4]) {
  if (scene.scale >= 1) return false;
  const int width = scaled(viewport[2]), height = scaled(viewport[3]);
  // The drawable may change between frames (a view's own target, or the screen): leaving the target
  // comes back to this one.
  std::shared_ptr<GlDrawable> drawable = gfx_bound_drawable();
  if (!scene.target || scene.target->width != width || scene.target->height != height) {
    scene.target.reset();
    scene.target = std::make_unique<RenderTarget>(
        width, height,
        RENDER_TARGET_COLOR | RENDER_TARGET_OPAQUE | RENDER_TARGET_DEPTH | RENDER_TARGET_STENCIL, drawable);
  }
  scene.target->view = std::move(drawable);
  scene.drawable_target = gfx_state.current_render_target;
  scene.target->bind();
  return true;
}

void race_scene_target_end(const GLint viewport[4]) {
  gfx_unbind_render_target();
  gfx_state.current_render_target = scene.drawable_target;
  gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  texture_quad_draw(scene.quad, scene.target->texture);
}

void race_scene_target_free() {
  scene.target.reset();
  texture_quad_free(scene.quad);
}

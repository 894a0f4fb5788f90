// Draws each paint's thumbnail of every fleet car from the garage scene on the headless GL context:
// the car alone on a clear background, seen by one fixed camera from its front three-quarters,
// written as the bundle pictures "<thumbnail>.png" and "<thumbnail>@2x.png" that each paint's
// "thumbnail" names. Runs on the finished bundle (DUSTREK_BUNDLE or the build's bundle folder).
//   carthumbs

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/garage/garage_scene.h"
#include "common/gfx/gfx_read_pixels.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/gfx/shader_programs.h"
#include "common/resources/game_resources.h"
#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "platform/base/json.h"
#include "platform/base/paths.h"
#include "platform/gl/gl_context.h"

namespace {

// The thumbnail at scale 1; @2x doubles it.
constexpr int kWidth = 200;
constexpr int kHeight = 112;
// The fixed camera: nearer than the garage's, from the car's left front.
constexpr float kEye[3] = {4.6f, 0, 1.7f};
constexpr float kAngle = 3.753f;

std::vector<uint8_t> draw_thumbnail(int width, int height) {
  RenderTarget target(width, height, RENDER_TARGET_COLOR | RENDER_TARGET_DEPTH | RENDER_TARGET_MULTISAMPLE,
                      gfx_bound_drawable());
  target.bind();
  gl.ClearColor(0, 0, 0, 0);
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  garage_draw_scene();
  gfx_unbind_render_target();
  // Read the resolved picture through a target of its own.
  GLuint framebuffer = 0;
  gl.GenFramebuffers(1, &framebuffer);
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
  std::vector<uint8_t> rgba = gfx_read_pixels_top_down(width, height);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.DeleteFramebuffers(1, &framebuffer);
  // GL blends alpha as it blends colour; the picture keeps straight alpha.
  for (size_t i = 0; i < rgba.size(); i += 4) {
    const uint8_t a = rgba[i + 3];
    for (int c = 0; c < 3; ++c) {
      rgba[i + c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255, rgba[i + c] * 255 / a));
    }
  }
  return rgba;
}

}  // namespace

int main() {
  GlContext* context = gl_context_create_headless(2 * kWidth, 2 * kHeight);
  if (!context) {
    std::fprintf(stderr, "carthumbs: no headless GL context\n");
    return 1;
  }
  gfx_init(context);
  gfx_set_viewport(2 * kWidth, 2 * kHeight, 1);
  res_load_game_resources();

  const nlohmann::json fleet = nlohmann::json::parse(utils_read_bundle_text("fleet.json"));
  const std::string bundle = path_bundle_dir();
  bool first = true;
  int written = 0;
  for (const auto& [key, car] : fleet["cars"].items()) {
    const nlohmann::json& model = car["model"];
    for (const auto& [paint, look] : model["paint"].items()) {
      if (first) {
        garage_init_scene({}, model, paint.c_str());
        garage_props.clear();  // the car alone
        std::copy(kEye, kEye + 3, garage_camera.base_eye);
        garage_turn_camera(kAngle);
        first = false;
      } else {
        garage_set_car(model, paint.c_str());
      }
      // A flare's glow cannot be kept over a clear background: its points move out of sight.
      for (float* point : {garage_car->front_flare, garage_car->rear_flare}) {
        point[0] = 0;
        point[1] = 1000;
      }
      const std::string name = look.at("thumbnail").get<std::string>();
      for (int scale : {1, 2}) {
        const std::vector<uint8_t> rgba = draw_thumbnail(scale * kWidth, scale * kHeight);
        const std::string file = bundle + "/" + name + (scale == 2 ? "@2x.png" : ".png");
        if (!image_write_png(file, rgba.data(), scale * kWidth, scale * kHeight)) {
          std::fprintf(stderr, "carthumbs: cannot write %s\n", file.c_str());
          return 1;
        }
      }
      ++written;
    }
  }
  garage_free_scene();
  gl_context_destroy(context);
  std::printf("carthumbs: %d thumbnails\n", written);
  return 0;
}

#include "ui/view_snapshot.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/utils/device.h"
#include "platform/gl/gl_context.h"
#include "ui/ui_gl_program.h"
#include "ui/view.h"
#include "ui/view_compositor.h"

namespace {

// Where the screen viewport goes back to after an off-screen picture.
struct SavedViewport {
  int width = gfx_state.view_width;
  int height = gfx_state.view_height;
  float scale = gfx_state.content_scale;
  void restore() const { gfx_set_viewport(width, height, scale); }
};

std::shared_ptr<GlDrawable> screen_drawable() { return gl_context_drawable(gfx_state.context); }

// Reads the bound framebuffer's rows bottom-up, `flip` puts the top row first.
std::shared_ptr<UIImage> read_pixels(int width, int height, float scale, bool flip) {
  std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL gives premultiplied colour here (everything is blended premultiplied): keep it so.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    int source_row = flip ? height - 1 - y : y;
    const unsigned char* in = &rgba[static_cast<size_t>(source_row) * width * 4];
    auto* out = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = in + x * 4;
      uint32_t a = p[3];
      auto channel = [a](unsigned char c) { return std::min<uint32_t>(c, a); };
      out[x] = (a << 24) | (channel(p[0]) << 16) | (channel(p[1]) << 8) | channel(p[2]);
    }
  }
  cairo_surface_mark_dirty(surface);
  return UIImage::imageWithSurface(surface, scale);
}

// The image stretched (bilinear) to width x height pixels.
std::shared_ptr<UIImage> scaled_to(const UIImage& image, int width, int height, float scale) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, static_cast<double>(width) / image.pixelWidth(),
              static_cast<double>(height) / image.pixelHeight());
  cairo_set_source_surface(cr, image.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_destroy(cr);
  return UIImage::imageWithSurface(surface, scale);
}

GLuint blur_vertex_array() {
  static GLuint vertex_array = 0;
  if (!vertex_array) {
    vertex_array = gfx_create_vertex_array(SHADER_BLUR_35, ui_gl_program().quad_buffer, 0, ui_quad_layout());
  }
  return vertex_array;
}

// One pass of the 5-tap blur from `source` into the bound target, `step` texels apart along (dx, dy).
void blur_pass(GLuint source, float dx, float dy) {
  gfx_use_program(SHADER_BLUR_35);
  const ShaderProgram& program = shader_programs[SHADER_BLUR_35];
  gfx_set_render_state(0);
  gfx_bind_vertex_array(blur_vertex_array());
  gfx_bind_texture(source);
  // The unit quad fills clip space; texture coordinates follow the quad.
  float model[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
  gl.UniformMatrix4fv(program.uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE, gfx_identity_matrix());
  gl.UniformMatrix4fv(program.uniform_locations[UNIFORM_MODEL], 1, GL_FALSE, model);
  gl.Uniform2f(program.uniform_locations[UNIFORM_INV_PIXELOFFSET], dx, dy);
  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace

std::shared_ptr<UIImage> view_render_to_image(View& view, float scale) {
  Size size = view.bounds().size;
  int width = static_cast<int>(std::ceil(size.width * scale));
  int height = static_cast<int>(std::ceil(size.height * scale));
  // Without the renderer (tests without GL) nothing can be drawn.
  if (width <= 0 || height <= 0 || !gfx_state.context) return nullptr;
  SavedViewport saved;
  std::shared_ptr<UIImage> image;
  {
    RenderTarget target(width, height, RENDER_TARGET_COLOR | RENDER_TARGET_DEPTH | RENDER_TARGET_STENCIL,
                        screen_drawable());
    target.bind();
    gl.ClearColor(0, 0, 0, 0);
    gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    {
      ViewCompositor compositor;
      compositor.draw(view, size, scale, true);
    }
    image = read_pixels(width, height, scale, true);
    gfx_unbind_render_target();
  }
  saved.restore();
  return image;
}

std::shared_ptr<UIImage> convertViewToImage(View& view) {
  // The third-generation tablet cannot afford the snapshot: its callers fall back to a flat tint.
  if (isIPad3) return nullptr;
  return view_render_to_image(view, 1);
}

std::shared_ptr<UIImage> screen_snapshot(int width, int height, float scale) {
  if (width <= 0 || height <= 0) return nullptr;
  return read_pixels(width, height, scale, true);
}

std::shared_ptr<UIImage> image_blur_gpu(const UIImage& image, float radius) {
  int width = image.pixelWidth(), height = image.pixelHeight();
  // The blur's spread in pixels; beyond a few pixels it is cheaper at a lower resolution.
  float sigma = std::max(0.0f, radius * image.scale() / 2);
  int down = std::clamp(static_cast<int>(sigma / 4), 1, 8);
  int w = std::max(1, width / down), h = std::max(1, height / down);
  float small_sigma = sigma / static_cast<float>(down);
  SavedViewport saved;
  std::shared_ptr<UIImage> result;
  {
    cairo_surface_t* surface = image.surface();
    cairo_surface_flush(surface);
    GLuint source = ui_gl_upload_argb(0, cairo_image_surface_get_data(surface), width, height,
                                      cairo_image_surface_get_stride(surface), false);
    RenderTarget a(w, h, RENDER_TARGET_COLOR, screen_drawable());
    RenderTarget b(w, h, RENDER_TARGET_COLOR, screen_drawable());
    // Each pair of passes adds step^2 to the variance; steps grow until the spread is reached.
    a.bind();
    blur_pass(source, 1.0f / static_cast<float>(width), 0);
    b.bind();
    blur_pass(a.texture, 0, 1.0f / static_cast<float>(h));
    float variance = 1;
    RenderTarget* from = &b;
    RenderTarget* to = &a;
    for (int step = 2; variance < small_sigma * small_sigma && step < 64; ++step) {
      float s = static_cast<float>(step) * 0.5f;
      to->bind();
      blur_pass(from->texture, s / static_cast<float>(w), 0);
      std::swap(from, to);
      to->bind();
      blur_pass(from->texture, 0, s / static_cast<float>(h));
      std::swap(from, to);
      variance += s * s;
    }
    from->bind();
    // Texture rows run from the top of the image, as the passes kept them.
    result = scaled_to(*read_pixels(w, h, 1, false), width, height, image.scale());
    gfx_unbind_render_target();
    gfx_bind_texture(0);
    gfx_delete_texture(source);
  }
  saved.restore();
  return result;
}

std::shared_ptr<UIImage> blurred_snapshot_of_view(View& backdrop, float radius) {
  std::shared_ptr<UIImage> snapshot = convertViewToImage(backdrop);
  return snapshot ? image_blur_gpu(*snapshot, radius) : nullptr;
}

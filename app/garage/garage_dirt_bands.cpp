/*
 * Draws two pictures, top and bottom, as textured quads. Each band uploads its picture on the
 * first draw that finds a surface and keeps the texture until the destructor deletes it, so later
 * changes to the picture do not show.
 */
#include "app/garage/garage_dirt_bands.h"

#include <cairo.h>

#include "common/gfx/gfx_state.h"
#include "common/model/mat4.h"
#include "ui/ui_gl_program.h"
#include "ui/ui_image.h"

GarageDirtBands::GarageDirtBands(std::shared_ptr<UIImage> top, const Rect& top_frame,
                                 std::shared_ptr<UIImage> bottom, const Rect& bottom_frame)
    : bands_{Band{std::move(top), top_frame}, Band{std::move(bottom), bottom_frame}} {}

GarageDirtBands::~GarageDirtBands() {
  for (const Band& band : bands_) {
    if (band.texture) gfx_delete_texture(band.texture);
  }
}

void GarageDirtBands::draw(Size size) {
  UiGlProgram& ui = ui_gl_program();
  ui_gl_use_program();
  const Mat4 projection = ui_gl_points_projection(size);
  gl.UniformMatrix4fv(ui.projection, 1, GL_FALSE, projection.m);
  gl.Uniform4f(ui.color, 1, 1, 1, 1);
  // Cairo stores ARGB pixels with the colour already multiplied by alpha, so the blending must not
  // multiply it again.
  gfx_set_render_state(BLEND_PREMULTIPLIED);
  gfx_bind_vertex_array(ui.vertex_array);
  for (Band& band : bands_) {
    cairo_surface_t* surface = band.image ? band.image->surface() : nullptr;
    // A band without a picture is skipped and the other is still drawn.
    if (!surface) continue;
    if (!band.texture) {
      // Cairo requires a flush before its pixels are read directly, or pending drawing could be
      // missing.
      cairo_surface_flush(surface);
      band.texture = ui_gl_upload_argb(
          0, cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
          cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface), false);
    }
    gfx_bind_texture(band.texture);
    Mat4 model = mat4_identity();
    // Column-major scale and translation: for a frame at (10, 20) sized 300 by 50, the point (1,
    // 1) lands on (310, 70).
    model.m[0] = band.frame.size.width;
    model.m[5] = band.frame.size.height;
    model.m[12] = band.frame.origin.x;
    model.m[13] = band.frame.origin.y;
    gl.UniformMatrix4fv(ui.model, 1, GL_FALSE, model.m);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
}

#include <gtest/gtest.h>

#include <cmath>

#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/shadow_volume.h"
#include "common/mesh/shape.h"
#include "tests/support/gl_test_context.h"

namespace {

// Seen from straight above: world x in [-16, 16] and y in [-9, 9] fill the drawable, ten pixels a
// unit; higher z is nearer.
const float kTopDown[16] = {1.0f / 16, 0, 0, 0, 0, 1.0f / 9, 0, 0, 0, 0, -0.1f, 0, 0, 0, 0, 1};

Rgba at_world(float x, float y) {
  return test_read_pixel(static_cast<int>(std::lround(160 + 10 * x)),
                         static_cast<int>(std::lround(90 + 10 * y)));
}

// The box [-1, 1] x [-1, 1] x [2, 3] as a triangle list, counter-clockwise seen from outside.
MicroVector<Point4> box_triangles() {
  const float c[8][3] = {{-1, -1, 2}, {1, -1, 2}, {1, 1, 2}, {-1, 1, 2},
                         {-1, -1, 3}, {1, -1, 3}, {1, 1, 3}, {-1, 1, 3}};
  const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                            {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
  MicroVector<Point4> triangles;
  for (const auto& face : faces) {
    for (int i : face) triangles.append({c[i][0], c[i][1], c[i][2], 0});
  }
  return triangles;
}

void draw_solid(const MicroVector<Point3>& points, GLenum mode, const float colour[4]) {
  Shape shape;
  shape.mode = static_cast<GLint>(mode);
  shape.points.assign(points);
  gfx_draw_shape(&shape, DEPTH_WRITE | DEPTH_LESS, colour);
}

void draw_volume(const MicroVector<Point3>& volume) {
  gfx_bind_vertex_array(0);
  gfx_bind_array_buffer(0);
  gfx_enable_vertex_layout(volume.data, &vertex_layouts[4]);
  gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(volume.size));
  gfx_disable_vertex_layout(&vertex_layouts[4]);
}

}  // namespace

TEST(ShadowVolumeStencil, BoxOverAPlaneDarkensItsShadowOnly) {
  test_gfx_prepare();
  std::copy(kTopDown, kTopDown + 16, gfx_state.view_projection);
  gfx_use_program(SHADER_SOLID);
  gl.UniformMatrix4fv(shader_programs[SHADER_SOLID].uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                      kTopDown);
  gl.ClearColor(0, 0, 0, 1);
  gl.ClearStencil(kShadowStencilClear);
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  MicroVector<Point3> ground;
  for (const Point3& p : {Point3{-16, -9, 0}, Point3{16, -9, 0}, Point3{-16, 9, 0}, Point3{16, 9, 0}})
    ground.append(p);
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
  draw_solid(ground, GL_TRIANGLE_STRIP, grey);
  MicroVector<Point4> triangles = box_triangles();
  MicroVector<Point3> box;
  for (const Point4& p : triangles) box.append({p.x, p.y, p.z});
  const float red[4] = {1, 0, 0, 1};
  draw_solid(box, GL_TRIANGLES, red);

  // The sun up and towards +x: the shadow falls towards -x, half a unit per unit of height.
  float length = std::sqrt(5.0f);
  gfx_state.light_direction[0] = 1 / length;
  gfx_state.light_direction[1] = 0;
  gfx_state.light_direction[2] = 2 / length;
  ShadowCaster* caster = mesh_build_shadow_caster(&triangles);
  MicroVector<Point3> volume;
  mesh_build_shadow_volume(caster, gfx_identity_matrix(), &volume);
  mesh_free_shadow_caster(caster);
  ASSERT_EQ(volume.size, 6u * 6u);

  // A lone back face over the open ground on the sun's side, as a volume the camera stands inside
  // shows: more back faces than front ones leave the ground lit.
  for (const Point3& p : {Point3{2, -1, 1}, Point3{2, 2, 1}, Point3{5, -1, 1}}) volume.append(p);
  gfx_begin_shadow_volumes();
  draw_volume(volume);
  gfx_end_shadow_volumes(0.5f);

  struct Probe {
    float x, y;
    int expected_red, expected_green;
  };
  // The ground is 128 grey; its shadow spans x from -2.5 (the top's far edge) to 0 (the bottom's
  // near edge) and y from -1 to 1; the box hides x from -1 to 1.
  const Probe probes[] = {
      {-1.8f, 0.0f, 64, 64},    // under the volume: darkened by half
      {-2.3f, 0.5f, 64, 64},    // only the top's shadow reaches here
      {-2.8f, 0.0f, 128, 128},  // beyond the shadow
      {-1.8f, 1.5f, 128, 128},  // beside it
      {3.0f, 0.0f, 128, 128},   // on the sun's side, under the lone back face
      {0.5f, 0.0f, 255, 0},     // the lit top of the box itself
  };
  for (const Probe& probe : probes) {
    Rgba pixel = at_world(probe.x, probe.y);
    EXPECT_NEAR(pixel.r, probe.expected_red, 2) << probe.x << ", " << probe.y;
    EXPECT_NEAR(pixel.g, probe.expected_green, 2) << probe.x << ", " << probe.y;
  }
  EXPECT_FALSE(gl.IsEnabled(GL_STENCIL_TEST));
  EXPECT_EQ(gfx_state.render_state, static_cast<RenderState>(BLEND_DARKEN));
  GLboolean mask[4] = {};
  gl.GetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
}

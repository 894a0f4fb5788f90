// The road-edge programs on the headless context: the edge surface's colour comes from unit 0, the
// rough mask on unit 1 and the vertex alpha shape its cover, and where it does not cover, the flat
// programs let the ground below show and the hill programs show the area's ground from unit 2.
#include <gtest/gtest.h>

#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/gfx/vertex_layout.h"
#include "common/road/road.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/top_view.h"

namespace {

// World x 0 to 16 and y 0 to 9 fill the drawable; the mask's cover rises from 0 at the left to 1 at
// the right along its first coordinate.
constexpr AxisBox kEdgeView = {0, 0, 16, 9};

class EdgeSurfacePrograms : public testing::Test {
 protected:
  void SetUp() override {
    test_gfx_prepare();
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t green[4] = {0, 255, 0, 255};
    // Colour channels black where the mask covers, so only its alpha can carry the cover.
    const uint8_t mask[8] = {255, 255, 255, 0, 0, 0, 0, 255};
    edge_ = gfx_create_texture(1, 1, red);
    ground_ = gfx_create_texture(1, 1, green);
    mask_ = gfx_create_texture(2, 1, mask);
  }
  void TearDown() override {
    for (GLuint texture : {edge_, ground_, mask_}) gfx_delete_texture(texture);
  }

  // Fills the view with one edge quad of the given vertex alpha over a blue ground.
  void draw(ShaderProgramId id, RenderState state, float alpha) {
    test_set_top_view(kEdgeView, {id});
    const float white[3] = {1, 1, 1};
    const float black[3] = {0, 0, 0};
    gfx_set_light_colors(id, white, black);
    const ShaderProgram& program = shader_programs[id];
    gl.Uniform3f(program.uniform_locations[UNIFORM_LIGHTDIR], 0, 0, 1);
    // Fog far beyond the view: the fog twins must show the same.
    gl.Uniform3f(program.uniform_locations[UNIFORM_EYEPOS], 8, 4.5f, 10);
    gl.Uniform3f(program.uniform_locations[UNIFORM_FOG_COLOR], 1, 1, 1);
    gl.Uniform1f(program.uniform_locations[UNIFORM_FOG_FAR], 1000);
    gl.Uniform1f(program.uniform_locations[UNIFORM_FOG_INVLEN], 1);
    gfx_bind_texture_unit(0, edge_);
    gfx_bind_texture_unit(1, mask_);
    gfx_bind_texture_unit(2, ground_);

    gl.ClearColor(0, 0, 1, 1);
    gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gfx_set_render_state(state);
    auto vertex = [alpha](float x, float y) {
      return RoadVertex{{x, y, 0}, {0, 0, 1}, {x / 16, y / 16}, {x / 16, y / 9}, alpha};
    };
    const std::vector<RoadVertex> quad = {vertex(0, 0), vertex(16, 0), vertex(16, 9),
                                          vertex(0, 0), vertex(16, 9), vertex(0, 9)};
    gfx_bind_vertex_array(0);
    gfx_bind_array_buffer(0);
    const VertexLayout& layout = vertex_layouts[15];
    gfx_enable_vertex_layout(quad.data(), &layout);
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quad.size()));
    gfx_disable_vertex_layout(&layout);
  }

  GLuint edge_ = 0, ground_ = 0, mask_ = 0;
};

void expect_colour(Rgba pixel, int r, int g, int b, const char* where) {
  EXPECT_NEAR(pixel.r, r, 3) << where;
  EXPECT_NEAR(pixel.g, g, 3) << where;
  EXPECT_NEAR(pixel.b, b, 3) << where;
}

TEST_F(EdgeSurfacePrograms, TheMaskAndVertexAlphaShapeTheEdgeSurfaceOverTheGround) {
  const struct {
    ShaderProgramId id;
    RenderState state;
    float alpha;
    Rgba uncovered, covered;
  } rows[] = {
      // Flat edges blend: the blue ground shows where the mask leaves nothing.
      {SHADER_ROUGH, BLEND_ALPHA, 1, {0, 0, 255, 0}, {255, 0, 0, 0}},
      {SHADER_ROUGH_FOG, BLEND_ALPHA, 1, {0, 0, 255, 0}, {255, 0, 0, 0}},
      {SHADER_ROUGH, BLEND_ALPHA, 0.5f, {0, 0, 255, 0}, {128, 0, 127, 0}},
      // Hill edges are opaque: the area's ground of unit 2 fills in.
      {SHADER_ROUGH_HILL, 0, 1, {0, 255, 0, 0}, {255, 0, 0, 0}},
      {SHADER_ROUGH_HILL_FOG, 0, 1, {0, 255, 0, 0}, {255, 0, 0, 0}},
      {SHADER_ROUGH_HILL, 0, 0.5f, {0, 255, 0, 0}, {128, 127, 0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(shader_program_name(row.id));
    SCOPED_TRACE(row.alpha);
    draw(row.id, row.state, row.alpha);
    expect_colour(test_read_pixel(kTestDrawableWidth / 10, kTestDrawableHeight / 2), row.uncovered.r,
                  row.uncovered.g, row.uncovered.b, "uncovered");
    expect_colour(test_read_pixel(kTestDrawableWidth * 9 / 10, kTestDrawableHeight / 2), row.covered.r,
                  row.covered.g, row.covered.b, "covered");
  }
}

}  // namespace

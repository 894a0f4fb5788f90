/*
 * Draws shapes, sprites and lines through the real GL context and judges the result by pixels read
 * back and by the GL calls that the recorder caught. SetUp gives three programs the same
 * projection and clears to black, so a pixel off the shape must read black. The tests share global
 * state (gfx_state, shader_programs, current_weather and the recorder). TearDown resets only the
 * recorder and the weather, so a test that changes the line width puts it back itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "common/gfx/render_target.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/shape.h"
#include "common/resources/daytime.h"
#include "common/texture/texture_cache.h"
#include "common/texture/texture_container.h"
#include "common/utils/lz4_pack.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/temp_bundle.h"

namespace {

// Draws in screen points of the 320 x 180 drawable (y down); pixels are read from the bottom row up.
class ShapeDrawing : public testing::Test {
 protected:
  void SetUp() override {
    test_gfx_prepare();
    for (ShaderProgramId id : {SHADER_SOLID, SHADER_SOLID_VTXCOLOR, SHADER_SPRITE}) {
      // A uniform upload goes to the program in use, so each program is made current before its
      // matrix is sent. The loop leaves SHADER_SPRITE current.
      gfx_use_program(id);
      gl.UniformMatrix4fv(shader_programs[id].uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                          gfx_state.projection);
    }
    gl.ClearColor(0, 0, 0, 1);
    gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void TearDown() override {
    gl_recorder_stop();
    current_weather = 1;
  }

  // Flips y, because GL counts rows from the bottom: with a height of 180, point row 25 is pixel
  // row 154.
  static Rgba at_point(int x, int y) { return test_read_pixel(x, kTestDrawableHeight - 1 - y); }
};

// Allows 2 steps per channel, since a half intensity is 127.5 and may be stored as 127 or 128.
// Alpha is not compared.
bool same(Rgba pixel, int r, int g, int b) {
  return std::abs(pixel.r - r) <= 2 && std::abs(pixel.g - g) <= 2 && std::abs(pixel.b - b) <= 2;
}

const float kShapeRed[4] = {1, 0, 0, 1};

}  // namespace

TEST_F(ShapeDrawing, ShapeDrawsFromMemoryWithSolidInEveryWeather) {
  current_weather = 3;
  const float rect[4] = {10, 10, 50, 40};
  Shape shape = mesh_make_rect(rect);
  gl_recorder_start();
  gfx_draw_shape(&shape, 0, kShapeRed);
  gl_recorder_stop();
  // SetUp left the sprite program current, so the draw has to switch exactly once.
  EXPECT_EQ(gl_recorder_count(GlCall::UseProgram), 1u);
  EXPECT_EQ(gfx_state.current_program, &shader_programs[SHADER_SOLID]);
  // The rectangle is given by its edges, x 10 to 50 and y 10 to 40. The first point lies inside,
  // the second to the right of it and the third below it.
  EXPECT_TRUE(same(at_point(30, 25), 255, 0, 0));
  EXPECT_TRUE(same(at_point(60, 25), 0, 0, 0));
  EXPECT_TRUE(same(at_point(30, 45), 0, 0, 0));

  // A shape without points must return before it touches GL at all, even before it selects a
  // program.
  Shape empty;
  gl_recorder_start();
  gfx_draw_shape(&empty, 0, kShapeRed);
  gl_recorder_stop();
  EXPECT_TRUE(gl_recorder_calls().empty());
}

TEST_F(ShapeDrawing, UploadedShapeDrawsFromItsVertexArray) {
  const float centre[2] = {100, 100};
  Shape circle = mesh_make_circle(centre, 16, 20);
  mesh_upload_shape(&circle);
  ASSERT_NE(circle.vertex_array, 0u);
  // 16 segments need 18 points: the centre, 16 rim points and the first rim point again to close
  // the fan.
  EXPECT_EQ(circle.uploaded_count, 18u);
  GLuint first = circle.vertex_array;
  mesh_upload_shape(&circle);  // again: the old objects are replaced
  // GL may hand a deleted name out again, so the first name may still be alive, but only if it is
  // the name the shape holds now.
  EXPECT_FALSE(gl.IsVertexArray(first) && first != circle.vertex_array);

  // The draw is issued by hand rather than through gfx_draw_shape, so the pixels can only come
  // from the uploaded vertex array. Program, matrix, colour and render state therefore have to be
  // set here first.
  gfx_use_program(SHADER_SOLID);
  gfx_set_model_matrix(gfx_identity_matrix());
  gl.Uniform4f(shader_programs[SHADER_SOLID].uniform_locations[UNIFORM_COLOR], 0, 1, 0, 1);
  gfx_set_render_state(0);
  gfx_bind_vertex_array(circle.vertex_array);
  gl.DrawArrays(static_cast<GLenum>(circle.mode), 0, static_cast<GLsizei>(circle.uploaded_count));
  gfx_bind_vertex_array(0);
  EXPECT_TRUE(same(at_point(100, 100), 0, 255, 0));
  EXPECT_TRUE(same(at_point(115, 100), 0, 255, 0));
  EXPECT_TRUE(same(at_point(125, 100), 0, 0, 0));

  // The name is kept before the release, so GL can still be asked about it afterwards.
  GLuint buffer = circle.vertex_buffer;
  mesh_release_shape(&circle);
  EXPECT_EQ(circle.vertex_array, 0u);
  EXPECT_EQ(circle.uploaded_count, 0u);
  EXPECT_FALSE(gl.IsBuffer(buffer));
  EXPECT_EQ(circle.points.size, 18u) << "the points stay";
}

// The vertex colour (1, 1, 0) times (1, 0.5, 1) gives (1, 0.5, 0), read back as 255, 128, 0. The
// point (190, 140) lies past the slanted edge, as 190/200 + 140/150 is more than 1.
TEST_F(ShapeDrawing, ColouredListMultipliesItsColours) {
  ColorVertex vertices[3] = {
      {{0, 0, 0}, {1, 1, 0, 1}}, {{200, 0, 0}, {1, 1, 0, 1}}, {{0, 150, 0}, {1, 1, 0, 1}}};
  ColorShape list = {GL_TRIANGLES, vertices, 3};
  const float half_red[4] = {1, 0.5f, 1, 1};
  gfx_draw_colored_shape(&list, half_red);
  EXPECT_TRUE(same(at_point(20, 20), 255, 128, 0));
  EXPECT_TRUE(same(at_point(190, 140), 0, 0, 0));
}

TEST_F(ShapeDrawing, TexturedQuadsPlaceTheirCoordinates) {
  TempBundle bundle;
  // Top row red, green; bottom row blue, white.
  const uint8_t rgba[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  ByteBuffer container = texture_container_encode(rgba, 2, 2, TEXTURE_RGBA8888, false);
  bundle.write("corners.plz", utils_lz4_pack(container.data, container.length));

  const float centre[2] = {160, 90};
  const float size[2] = {100, 100};
  // A centre of (160, 90) and a size of 100 x 100 cover x 110 to 210 and y 40 to 140, so each
  // probe sits 5 points inside a corner.
  gfx_draw_sprite("corners.plz", centre, size, 0.0f);
  // Corner centre - a hw - b hh has coordinates (0, 1): the bottom row's left texel.
  EXPECT_TRUE(same(at_point(115, 45), 0, 0, 255));
  EXPECT_TRUE(same(at_point(205, 135), 0, 255, 0));
  EXPECT_TRUE(same(at_point(205, 45), 255, 255, 255));
  gfx_draw_sprite("corners.plz", centre, size, 3.14159265f);
  // Half a turn swaps opposite corners, so the green from (205, 135) now shows at (115, 45).
  EXPECT_TRUE(same(at_point(115, 45), 0, 255, 0)) << "turned a half turn";

  ShaderProgram& sprite = shader_programs[SHADER_SPRITE];
  // Seeds the cached value with one that the first draw doesn't want. That draw must upload
  // u_translucency, and the second finds the cache right and skips it.
  sprite.cached_translucency = 0.5f;
  GLuint texture = texture_get("corners.plz", true, false)->texture;
  const float rect[4] = {0, 0, 20, 20};
  gl_recorder_start();
  gfx_draw_textured_rect(texture, false, rect, 0, 0, 1, 0, 1, 1, 0, 1);
  gfx_draw_textured_rect(texture, true, rect, 0, 0, 1, 0, 1, 1, 0, 1);
  gl_recorder_stop();
  EXPECT_EQ(gl_recorder_count(GlCall::Uniform1f), 1u) << "u_translucency uploaded once";
  EXPECT_EQ(gl_recorder_count(GlCall::DrawElements), 2u);
  // The texture coordinates run from (0, 0) at the rectangle's top left to (1, 1) at its bottom
  // right. Red from the top row is therefore on top here, while the sprite above shows the bottom
  // row there.
  EXPECT_TRUE(same(at_point(2, 2), 255, 0, 0));
  EXPECT_TRUE(same(at_point(18, 18), 255, 255, 255));
}

TEST_F(ShapeDrawing, LineWidthsGoToGlOnlyWhenTheyChangeWithinTheContextsRange) {
  const float max = gfx_max_line_width();
  gl_recorder_start();
  gfx_set_line_width(3);
  gfx_set_line_width(3);
  gfx_set_line_width(5);
  gfx_set_line_width(max + 10);  // GL draws max wide; gfx_draw_shape turns to quads
  gfx_set_line_width(max + 20);
  gl_recorder_stop();
  EXPECT_EQ(gl_recorder_describe(),
            gl_calls_text({{GlCall::LineWidth, {3}}, {GlCall::LineWidth, {5}}, {GlCall::LineWidth, {max}}}));
  // The state keeps the asked width, not the clamped one, so that a draw can still tell that the
  // line is too wide for GL. The last call sent nothing because it clamps to the same max as the
  // one before.
  EXPECT_EQ(gfx_state.line_width, max + 20);
  gfx_set_line_width(1);
}

// A line wider than the context draws comes out as quads of the asked width, in a target large
// enough to hold it.
TEST_F(ShapeDrawing, ALineWiderThanTheContextAllowsIsDrawnAsQuads) {
  const int width = static_cast<int>(gfx_max_line_width()) + 10;
  // The 60 extra rows leave 30 black ones on either side of the line, so its whole width can be
  // counted.
  const int size = width + 60;
  RenderTarget target(size, size, RENDER_TARGET_COLOR, gl_context_drawable(test_gl_context()));
  target.bind();
  // Column-major matrix that maps 0..size to -1..1 on both axes: x = 0 gives -1 and x = size gives
  // 2 - 1 = 1. It replaces the projection of the 320 x 180 drawable, which doesn't fit this
  // target.
  float projection[16] = {};
  projection[0] = 2.0f / static_cast<float>(size);
  projection[5] = 2.0f / static_cast<float>(size);
  projection[10] = -1;
  projection[12] = -1;
  projection[13] = -1;
  projection[15] = 1;
  std::memcpy(gfx_state.projection, projection, sizeof projection);
  // Set after the new projection is in place, because the program is then given view_projection
  // rather than the bare projection.
  gfx_set_camera(gfx_identity_matrix());
  gfx_use_program(SHADER_SOLID);
  gl.UniformMatrix4fv(shader_programs[SHADER_SOLID].uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                      gfx_state.view_projection);
  gl.ClearColor(0, 0, 0, 1);
  gfx_clear(GL_COLOR_BUFFER_BIT);
  Shape line;
  line.mode = GL_LINE_STRIP;
  const float middle = static_cast<float>(size) / 2;
  line.points.append({10, middle, 0});
  line.points.append({static_cast<float>(size) - 10, middle, 0});
  gfx_set_line_width(static_cast<float>(width));
  gfx_draw_shape(&line, 0, kShapeRed);
  gfx_set_line_width(1);
  const int column = size / 2;
  int red_rows = 0;
  // Counts the red pixels of one column through the line's middle, which is its drawn width. The
  // check below leaves one row for rounding at the edges.
  for (int y = 0; y < size; ++y) red_rows += same(test_read_pixel(column, y), 255, 0, 0);
  gfx_unbind_render_target();
  EXPECT_NEAR(red_rows, width, 1);
}

// The launch builds no program, so a wide line may be the solid program's first use: it still draws
// through the identity camera and puts the camera back where the program reads it.
TEST_F(ShapeDrawing, AWideLineAsTheSolidProgramsFirstUseRestoresItsCamera) {
  ShaderProgram& solid = shader_programs[SHADER_SOLID];
  gl.DeleteProgram(solid.program);
  solid = ShaderProgram{};  // as the launch leaves it, with no location known before the build
  // GL ignores an upload to location -1 without raising an error. Code that read the location
  // before the program was built would lose its matrix silently, and the checks below would show
  // it.
  std::fill(std::begin(solid.uniform_locations), std::end(solid.uniform_locations), -1);
  // No earlier program may count as current, so the draw has to go through selecting, and thereby
  // building, the solid program.
  gfx_state.current_program = nullptr;
  gfx_set_camera(gfx_identity_matrix());
  Shape line;
  line.mode = GL_LINE_STRIP;
  line.points.append({10, 90, 0});
  line.points.append({310, 90, 0});
  gfx_set_line_width(gfx_max_line_width() + 10);
  gfx_draw_shape(&line, 0, kShapeRed);
  gfx_set_line_width(1);
  EXPECT_TRUE(same(at_point(160, 90), 255, 0, 0));
  float camera[16];
  // Asks GL for the matrix instead of trusting cached state. solid is a reference, so program and
  // location are those of the new build. A leftover identity would differ from view_projection,
  // which includes the drawable's projection.
  gl.GetUniformfv(solid.program, solid.uniform_locations[UNIFORM_PROJECTION_VIEW], camera);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(camera[i], gfx_state.view_projection[i]) << i;
}

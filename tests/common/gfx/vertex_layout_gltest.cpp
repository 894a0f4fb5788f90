#include <gtest/gtest.h>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/gl_test_context.h"

namespace {

GLint element_binding_of(GLuint vertex_array) {
  gfx_bind_vertex_array(vertex_array);
  GLint bound = -1;
  gl.GetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
  gfx_bind_vertex_array(0);
  return bound;
}

}  // namespace

TEST(VertexArray, RecordsItsIndexBufferOrNone) {
  test_gfx_prepare();
  const float corners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  GLuint vertices = gfx_create_vertex_buffer(corners, sizeof corners);
  // The shared quad index buffer is bound outside any vertex array first: none may inherit it.
  gfx_bind_element_buffer(gfx_state.quad_index_buffer);
  GLuint without = gfx_create_vertex_array(SHADER_SOLID, vertices, 0, &vertex_layouts[5]);
  GLuint with =
      gfx_create_vertex_array(SHADER_SOLID, vertices, gfx_state.quad_index_buffer, &vertex_layouts[5]);
  EXPECT_EQ(element_binding_of(without), 0);
  EXPECT_EQ(static_cast<GLuint>(element_binding_of(with)), gfx_state.quad_index_buffer);
  EXPECT_EQ(gfx_state.bound_vertex_array, 0u);
  EXPECT_EQ(gfx_state.bound_array_buffer, 0u);

  GLuint vertex_arrays[2] = {without, with};
  gl.DeleteVertexArrays(2, vertex_arrays);
  gl.DeleteBuffers(1, &vertices);
}

// Only the slots a layout has, and of those only the ones the program has, are switched on and off.
TEST(VertexLayouts, SwitchOnlyPresentSlotsTheProgramHas) {
  test_gfx_prepare();
  const struct {
    ShaderProgramId program;
    int layout;
    size_t switched;
  } rows[] = {
      {SHADER_SPRITE, 2, 2},     // position, tex0
      {SHADER_MODEL, 4, 1},      // position only
      {SHADER_ROUGH, 15, 5},     // position, normal, tex0, tex1, alpha
      {SHADER_ROAD, 15, 3},      // the road program reads neither tex1 nor alpha
      {SHADER_PARTICLE, 12, 3},  // position, tex0, colour
      {SHADER_MODELNODE, 0, 3},  // position, packed normal, tex0
      {SHADER_ROUGH, 19, 5},     // the rough layout packed as the road batches keep it
  };
  for (const auto& row : rows) {
    gfx_use_program(row.program);
    gfx_bind_vertex_array(0);
    gfx_bind_array_buffer(0);
    static const float vertex[11] = {};
    gl_recorder_start();
    gfx_enable_vertex_layout(vertex, &vertex_layouts[row.layout]);
    gfx_disable_vertex_layout(&vertex_layouts[row.layout]);
    gl_recorder_stop();
    SCOPED_TRACE(shader_program_name(row.program));
    EXPECT_EQ(gl_recorder_count(GlCall::EnableVertexAttribArray), row.switched);
    EXPECT_EQ(gl_recorder_count(GlCall::VertexAttribPointer), row.switched);
    EXPECT_EQ(gl_recorder_count(GlCall::DisableVertexAttribArray), row.switched);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST(VertexLayouts, PointAttributesWithTheLayoutsTypes) {
  test_gfx_prepare();
  gfx_use_program(SHADER_PARTICLE);
  gfx_bind_vertex_array(0);
  gfx_bind_array_buffer(0);
  const ShaderProgram& program = shader_programs[SHADER_PARTICLE];
  gl_recorder_start();
  gfx_enable_vertex_layout(nullptr, &vertex_layouts[12]);
  gl_recorder_stop();
  auto at = [&](AttributeSlot slot) { return double(program.attribute_locations[slot]); };
  EXPECT_EQ(
      gl_recorder_describe(),
      gl_calls_text(
          {{GlCall::EnableVertexAttribArray, {at(ATTRIB_POSITION)}},
           {GlCall::VertexAttribPointer, {at(ATTRIB_POSITION), 3, GL_FLOAT, GL_FALSE, 20, kPointerArg}},
           {GlCall::EnableVertexAttribArray, {at(ATTRIB_TEX0)}},
           {GlCall::VertexAttribPointer, {at(ATTRIB_TEX0), 2, GL_UNSIGNED_BYTE, GL_TRUE, 20, kPointerArg}},
           {GlCall::EnableVertexAttribArray, {at(ATTRIB_COLOR)}},
           {GlCall::VertexAttribPointer,
            {at(ATTRIB_COLOR), 4, GL_UNSIGNED_BYTE, GL_TRUE, 20, kPointerArg}}}));
  gfx_disable_vertex_layout(&vertex_layouts[12]);
}

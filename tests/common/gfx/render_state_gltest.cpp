/*
 * Tests the layer that caches GL state: it may skip calls that change nothing, but must never let
 * the cache and GL drift apart. Some tests record the GL calls and compare them as text, which
 * shows that no call is superfluous; others query GL itself, which shows that none is missing.
 * They start from test_gfx_prepare(), and expectations about skipped calls hold only from the
 * caches it leaves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/gl_test_context.h"

namespace {

// One row of the call table: the states that lead up to a switch and the exact calls the switch
// may make. An empty expected text means no call at all.
struct Transition {
  const char* name;
  std::vector<RenderState> before;  // applied first, from the caches a reset leaves
  RenderState state;                // the state whose GL calls are checked
  std::string expected;
};

// The GL calls of the last state only.
std::string calls_of(const Transition& row) {
  // Prepared anew for each row, so a row depends only on its own before list and not on the row
  // above it.
  test_gfx_prepare();
  for (RenderState state : row.before) gfx_set_render_state(state);
  // Recording starts after the lead-up states, which keeps their calls out of the result.
  gl_recorder_start();
  gfx_set_render_state(row.state);
  gl_recorder_stop();
  return gl_recorder_describe();
}

}  // namespace

// Depth function, blend function and blend equation are cached apart from the switches that turn
// them on. So BLEND_MAX after BLEND_ADD changes only the equation, as both use GL_ONE for both
// factors, and DEPTH_LEQUAL after a state of 0 only enables the test again.
TEST(RenderState, IssuesOnlyTheSwitchesThatChange) {
  const Transition rows[] = {
      // A repeated state issues nothing at all.
      {"repeat blend", {BLEND_ALPHA}, BLEND_ALPHA, ""},
      {"repeat full",
       {DEPTH_WRITE | DEPTH_LEQUAL | CULL_BACK | BLEND_ADD},
       DEPTH_WRITE | DEPTH_LEQUAL | CULL_BACK | BLEND_ADD,
       ""},
      {"repeat zero", {}, 0, ""},
      // Depth: the reset leaves GL_LESS in place.
      {"less after reset", {}, DEPTH_LESS, gl_calls_text({{GlCall::Enable, {GL_DEPTH_TEST}}})},
      {"lequal after reset",
       {},
       DEPTH_LEQUAL,
       gl_calls_text({{GlCall::Enable, {GL_DEPTH_TEST}}, {GlCall::DepthFunc, {GL_LEQUAL}}})},
      {"less to always", {DEPTH_LESS}, DEPTH_ALWAYS, gl_calls_text({{GlCall::DepthFunc, {GL_ALWAYS}}})},
      {"depth function survives test off",
       {DEPTH_LEQUAL, 0},
       DEPTH_LEQUAL,
       gl_calls_text({{GlCall::Enable, {GL_DEPTH_TEST}}})},
      {"write, less, cull",
       {},
       DEPTH_WRITE | DEPTH_LESS | CULL_BACK,
       gl_calls_text({{GlCall::DepthMask, {GL_TRUE}},
                      {GlCall::Enable, {GL_DEPTH_TEST}},
                      {GlCall::Enable, {GL_CULL_FACE}}})},
      {"all off",
       {DEPTH_WRITE | DEPTH_LESS | CULL_BACK | BLEND_ALPHA},
       0,
       gl_calls_text({{GlCall::DepthMask, {GL_FALSE}},
                      {GlCall::Disable, {GL_DEPTH_TEST}},
                      {GlCall::Disable, {GL_CULL_FACE}},
                      {GlCall::Disable, {GL_BLEND}}})},
      // Blend: function and equation only where the cached mode left something else.
      {"add after reset",
       {},
       BLEND_ADD,
       gl_calls_text({{GlCall::Enable, {GL_BLEND}}, {GlCall::BlendFunc, {GL_ONE, GL_ONE}}})},
      {"max after add", {BLEND_ADD}, BLEND_MAX, gl_calls_text({{GlCall::BlendEquation, {GL_MAX}}})},
      {"alpha after max",
       {BLEND_ADD, BLEND_MAX},
       BLEND_ALPHA,
       gl_calls_text({{GlCall::BlendFunc, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}},
                      {GlCall::BlendEquation, {GL_FUNC_ADD}}})},
      {"min after max", {BLEND_MAX}, BLEND_MIN, gl_calls_text({{GlCall::BlendEquation, {GL_MIN}}})},
      {"same mode after blending was off",
       {BLEND_ALPHA, 0},
       BLEND_ALPHA,
       gl_calls_text({{GlCall::Enable, {GL_BLEND}}})},
      {"multiply after alpha",
       {BLEND_ALPHA},
       BLEND_MULTIPLY,
       gl_calls_text({{GlCall::BlendFunc, {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA}},
                      {GlCall::BlendEquation, {GL_FUNC_ADD}}})},
      {"darken after premultiplied",
       {BLEND_PREMULTIPLIED},
       BLEND_DARKEN,
       gl_calls_text({{GlCall::BlendFunc, {GL_ZERO, GL_SRC_ALPHA}}})},
  };
  for (const Transition& row : rows) EXPECT_EQ(calls_of(row), row.expected) << row.name;
}

// Whatever the order of states, GL ends with the blend function and equation of the last mode.
TEST(RenderState, EveryBlendTransitionLeavesTheModesGlState) {
  // Runs all pairs of the eight modes, a mode followed by itself included, and asks GL for the
  // outcome. A shortcut in the cache that is wrong for one pair only would show here.
  struct Mode {
    RenderState bit;
    GLint source, destination, equation;
  };
  const Mode modes[] = {
      {BLEND_ADD, GL_ONE, GL_ONE, GL_FUNC_ADD},
      {BLEND_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD},
      {BLEND_MIN, GL_ONE, GL_ONE, GL_MIN},
      {BLEND_MAX, GL_ONE, GL_ONE, GL_MAX},
      {BLEND_PREMULTIPLIED, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD},
      {BLEND_SCREEN, GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_FUNC_ADD},
      {BLEND_MULTIPLY, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD},
      {BLEND_DARKEN, GL_ZERO, GL_SRC_ALPHA, GL_FUNC_ADD},
  };
  for (const Mode& from : modes) {
    for (const Mode& to : modes) {
      // Neither state has a blend bit, so blending is off in between while the cached function and
      // equation stay behind. The second also changes the depth state.
      for (RenderState between : {RenderState{0}, RenderState{DEPTH_LESS}}) {
        test_gfx_prepare();
        gfx_set_render_state(from.bit);
        gfx_set_render_state(between);
        // The extra DEPTH_WRITE makes the whole state differ from the first one even when both
        // modes are the same, so the blend part has to be compared by itself.
        gfx_set_render_state(to.bit | DEPTH_WRITE);
        GLint source = 0, destination = 0, equation = 0;
        gl.GetIntegerv(GL_BLEND_SRC_RGB, &source);
        gl.GetIntegerv(GL_BLEND_DST_RGB, &destination);
        gl.GetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
        SCOPED_TRACE(testing::Message() << "from " << from.bit << " via " << between << " to " << to.bit);
        EXPECT_TRUE(gl.IsEnabled(GL_BLEND));
        EXPECT_EQ(source, to.source);
        EXPECT_EQ(destination, to.destination);
        EXPECT_EQ(equation, to.equation);
      }
    }
  }
}

// A colour clear with only depth writes on needs no state change. The second clear starts from a
// state that gets in its way and has to undo it first.
TEST(RenderState, ClearIssuesOnlyWhatTheCachedStateNeeds) {
  test_gfx_prepare();
  gfx_set_render_state(DEPTH_WRITE);
  gl_recorder_start();
  gfx_clear(GL_COLOR_BUFFER_BIT);
  gl_recorder_stop();
  EXPECT_EQ(gl_recorder_describe(), gl_calls_text({{GlCall::Clear, {GL_COLOR_BUFFER_BIT}}}));

  // Depth writes are off here. GL applies the depth mask to clears too, so without the DepthMask
  // call the depth buffer would keep its old contents.
  gfx_set_render_state(DEPTH_LEQUAL | CULL_BACK | BLEND_ALPHA);
  gl_recorder_start();
  gfx_clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  gl_recorder_stop();
  EXPECT_EQ(gl_recorder_describe(),
            gl_calls_text({{GlCall::DepthMask, {GL_TRUE}},
                           {GlCall::Disable, {GL_DEPTH_TEST}},
                           {GlCall::Disable, {GL_CULL_FACE}},
                           {GlCall::Disable, {GL_BLEND}},
                           {GlCall::Clear, {GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT}}}));
  // The cache has to record what the clear left in GL, or the next state would skip switches it
  // needs.
  EXPECT_EQ(gfx_state.render_state, RenderState{DEPTH_WRITE});
  // The depth function and blend mode survive a clear: turning them on again issues no function.
  gl_recorder_start();
  gfx_set_render_state(DEPTH_LEQUAL | BLEND_ALPHA);
  gl_recorder_stop();
  EXPECT_EQ(gl_recorder_count(GlCall::DepthFunc) + gl_recorder_count(GlCall::BlendFunc), 0u);
}

// Five binds make three calls, since each repeat is dropped. The array and element buffers are
// cached separately: binding one does not make the other look changed.
TEST(BindingCache, RepeatedBindsIssueNothing) {
  test_gfx_prepare();
  GLuint buffers[2];
  gl.GenBuffers(2, buffers);
  gl_recorder_start();
  gfx_bind_array_buffer(buffers[0]);
  gfx_bind_array_buffer(buffers[0]);
  gfx_bind_element_buffer(buffers[1]);
  gfx_bind_element_buffer(buffers[1]);
  gfx_bind_array_buffer(0);
  gl_recorder_stop();
  EXPECT_EQ(gl_recorder_describe(),
            gl_calls_text({{GlCall::BindBuffer, {GL_ARRAY_BUFFER, double(buffers[0])}},
                           {GlCall::BindBuffer, {GL_ELEMENT_ARRAY_BUFFER, double(buffers[1])}},
                           {GlCall::BindBuffer, {GL_ARRAY_BUFFER, 0}}}));
  // Unbound before deletion so that the cache keeps no dead name. GL may hand the same name out
  // again, and binding that new buffer would then be skipped.
  gfx_bind_element_buffer(0);
  gl.DeleteBuffers(2, buffers);
}

// The element binding belongs to the vertex array, so switching vertex arrays must not leave the
// cache claiming the old one is bound.
TEST(BindingCache, SwitchingVertexArraysForgetsTheElementBinding) {
  test_gfx_prepare();
  GLuint buffer = 0;
  GLuint vertex_array = 0;
  gl.GenBuffers(1, &buffer);
  gl.GenVertexArrays(1, &vertex_array);
  // Bound inside the vertex array, so vertex array 0 still has no element buffer afterwards.
  gfx_bind_vertex_array(vertex_array);
  gfx_bind_element_buffer(buffer);
  gfx_bind_vertex_array(0);
  // This bind must reach GL. A cache that still held the buffer from the other vertex array would
  // skip it, and the query below would return 0.
  gfx_bind_element_buffer(buffer);
  GLint bound = 0;
  gl.GetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), buffer);
  gfx_bind_element_buffer(0);
  gl.DeleteVertexArrays(1, &vertex_array);
  gl.DeleteBuffers(1, &buffer);
}

// A deleted texture must leave each unit that the cache lists it for, while units with other
// textures stay as they are.
TEST(BindingCache, DeletingATextureUnbindsItWhereTheCacheHasIt) {
  test_gfx_prepare();
  GLuint textures[2];
  gl.GenTextures(2, textures);
  gfx_bind_texture(textures[0]);
  // Written straight into the cache, with no GL bind on units 1 and 2, because the cache alone
  // decides which units the delete has to clear.
  gfx_state.bound_textures[2] = textures[0];
  gfx_state.bound_textures[1] = textures[1];
  gl_recorder_start();
  gfx_delete_texture(textures[0]);
  gl_recorder_stop();
  // Unit 0 is already active and needs no ActiveTexture. Unit 2 has to be selected, and unit 0 is
  // selected again afterwards, since later binds count on it being active. Unit 1 appears nowhere.
  EXPECT_EQ(gl_recorder_describe(), gl_calls_text({{GlCall::BindTexture, {GL_TEXTURE_2D, 0}},
                                                   {GlCall::ActiveTexture, {GL_TEXTURE2}},
                                                   {GlCall::BindTexture, {GL_TEXTURE_2D, 0}},
                                                   {GlCall::ActiveTexture, {GL_TEXTURE0}},
                                                   {GlCall::DeleteTextures, {1, kPointerArg}}}));
  EXPECT_EQ(gfx_state.bound_textures[0], 0u);
  EXPECT_EQ(gfx_state.bound_textures[1], textures[1]);
  EXPECT_EQ(gfx_state.bound_textures[2], 0u);
  // Takes back the entry written by hand, as the texture is deleted through GL directly and the
  // cache would not hear of it.
  gfx_state.bound_textures[1] = 0;
  gl.DeleteTextures(1, &textures[1]);
}

// The viewport is given in pixels, the projection in points: 320 by 180 pixels at scale 2 are 160
// by 90 points. The y axis points down, so y = 0 maps to 1 and y = 90 to -1.
TEST(Viewport, ScreenProjectionSpansThePointsAndViewportThePixels) {
  test_gfx_prepare();
  gfx_set_viewport(320, 180, 2.0f);
  GLint viewport[4] = {};
  gl.GetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 320);
  EXPECT_EQ(viewport[3], 180);
  const float* p = gfx_state.projection;
  // (0, 0) is the top left corner and (w / s, h / s) the bottom right one.
  EXPECT_FLOAT_EQ(p[0] * 160.0f + p[12], 1.0f);
  EXPECT_FLOAT_EQ(p[5] * 90.0f + p[13], -1.0f);
  EXPECT_FLOAT_EQ(p[13], 1.0f);
  // The combined matrix has to follow the new projection as well.
  EXPECT_FLOAT_EQ(gfx_state.view_projection[0], p[0]);
}

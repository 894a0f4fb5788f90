/*
 * Turns a stretch of recorded GL calls into a list of draws, each with the state in force when it
 * was issued. Starting takes a snapshot of the current state and then switches the recorder on;
 * stopping replays the recorded calls over that snapshot and adds an entry at each draw call.
 * There is one snapshot for the whole program, so each stop belongs to the latest start and
 * recordings cannot be nested.
 */
#include "tests/support/gl_draw_log.h"

#include "platform/gl/gl_recorder.h"

namespace {

struct Start {
  ShaderProgramId program;
  RenderState state;
  // Kept apart from state, because the function set in GL outlasts a disabled depth test.
  RenderState depth_function;
  bool stencil;
  GLuint vertex_array;
  GLuint texture0;
  GLenum active_unit;
};

Start start;

ShaderProgramId program_of(GLuint name) {
  for (int id = 0; id < SHADER_PROGRAM_COUNT; ++id) {
    if (shader_programs[id].program == name) return static_cast<ShaderProgramId>(id);
  }
  return SHADER_PROGRAM_COUNT;
}

ShaderProgramId current_program_id() {
  if (!gfx_state.current_program) return SHADER_PROGRAM_COUNT;
  // Pointer difference within the table gives the index: a pointer to its third entry yields 2.
  return static_cast<ShaderProgramId>(gfx_state.current_program - shader_programs);
}

RenderState depth_bit(GLenum function) {
  switch (function) {
    case GL_LESS:
      return DEPTH_LESS;
    case GL_LEQUAL:
      return DEPTH_LEQUAL;
    default:
      // Every function other than LESS and LEQUAL is reported as ALWAYS.
      return DEPTH_ALWAYS;
  }
}

}  // namespace

void test_start_draw_log() {
  GLboolean stencil = GL_FALSE;
  gl.GetBooleanv(GL_STENCIL_TEST, &stencil);
  GLint unit = 0;
  gl.GetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  // The binding query answers for the active unit only, so unit 0 is selected for it and the
  // former unit restored after. All this happens before the recorder starts and so stays out of
  // the log.
  if (unit != GL_TEXTURE0) gl.ActiveTexture(GL_TEXTURE0);
  GLint texture0 = 0;
  gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &texture0);
  if (unit != GL_TEXTURE0) gl.ActiveTexture(static_cast<GLenum>(unit));
  GLint vertex_array = 0;
  gl.GetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array);
  start = {current_program_id(),
           gfx_state.render_state,
           gfx_state.depth_function,
           stencil == GL_TRUE,
           static_cast<GLuint>(vertex_array),
           static_cast<GLuint>(texture0),
           static_cast<GLenum>(unit)};
  gl_recorder_start();
}

std::vector<RecordedDraw> test_stop_draw_log() {
  gl_recorder_stop();
  std::vector<RecordedDraw> draws;
  ShaderProgramId program = start.program;
  RenderState state = start.state;
  RenderState function = start.depth_function;
  // At the start the test counts as on when the cached state holds any depth function bit; from
  // then on Enable and Disable decide.
  bool depth_test = (state & RENDER_STATE_DEPTH_MASK) != 0;
  bool stencil = start.stencil;
  GLuint vertex_array = start.vertex_array;
  GLuint texture0 = start.texture0;
  GLenum unit = start.active_unit;
  auto set = [&state](RenderState bit, bool on) { state = on ? (state | bit) : (state & ~bit); };
  for (const GlRecordedCall& call : gl_recorder_calls()) {
    const GLenum arg = static_cast<GLenum>(call.args[0]);
    switch (call.call) {
      case GlCall::UseProgram:
        program = program_of(static_cast<GLuint>(call.args[0]));
        break;
      case GlCall::BindVertexArray:
        vertex_array = static_cast<GLuint>(call.args[0]);
        break;
      case GlCall::ActiveTexture:
        unit = arg;
        break;
      case GlCall::BindTexture:
        // args[0] is the target and args[1] the texture name. Binds on other units are skipped, as
        // only unit 0 is reported.
        if (unit == GL_TEXTURE0) texture0 = static_cast<GLuint>(call.args[1]);
        break;
      case GlCall::DepthMask:
        set(DEPTH_WRITE, call.args[0] != 0);
        break;
      case GlCall::DepthFunc:
        function = depth_bit(arg);
        break;
      case GlCall::Enable:
      case GlCall::Disable: {
        const bool on = call.call == GlCall::Enable;
        if (arg == GL_DEPTH_TEST) depth_test = on;
        if (arg == GL_CULL_FACE) set(CULL_BACK, on);
        if (arg == GL_BLEND) set(BLEND_ALPHA, on);
        if (arg == GL_STENCIL_TEST) stencil = on;
        break;
      }
      case GlCall::DrawArrays:
      case GlCall::DrawElements: {
        // The function is merged in only while the test is on. After DepthFunc(GL_LEQUAL) and
        // Disable(GL_DEPTH_TEST), a draw shows no depth bit; once the test is enabled again, the
        // next draw shows DEPTH_LEQUAL without another DepthFunc.
        RenderState drawn = state & ~RENDER_STATE_DEPTH_MASK;
        if (depth_test) drawn |= function;
        draws.push_back({program, drawn, stencil, vertex_array, texture0});
        break;
      }
      default:
        break;
    }
  }
  return draws;
}

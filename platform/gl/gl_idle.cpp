/*
 * Replaces the GL call table with functions that need no driver. gl_idle_install() first points
 * each entry at a stub that returns zero, then overrides calls that need a more useful answer:
 * object names, compile and link status, state queries, mapped memory and fences. The replacements
 * share a name counter and one mapping buffer; gl_idle_remove() puts the driver's functions back.
 */
#include "platform/gl/gl_idle.h"

#include <vector>

#include "platform/gl/gl_api.h"

namespace {

// A call that does nothing and answers zero (no error, no location, nothing written).
template <typename Function>
struct IdleCall;
// Takes the function pointer type apart, so each entry gets a stub of its exact signature;
// Result() is also valid for void.
template <typename Result, typename... Arguments>
struct IdleCall<Result (*)(Arguments...)> {
  static Result call(Arguments...) { return Result(); }
};

// Counts up across object kinds and is not reset by gl_idle_remove(); the first name is 1, as 0
// means no object in GL.
GLuint idle_last_name = 0;
std::vector<char> idle_mapped;  // the one buffer range mapped at a time
char idle_sync;

void idle_name_objects(GLsizei count, GLuint* names) {
  for (GLsizei i = 0; i < count; ++i) names[i] = ++idle_last_name;
}

// How many values a state query writes for the names the game asks about.
int idle_values_of(GLenum name) {
  switch (name) {
    case GL_VIEWPORT:
    case GL_SCISSOR_BOX:
    case GL_COLOR_CLEAR_VALUE:
    case GL_COLOR_WRITEMASK:
    case GL_BLEND_COLOR:
      return 4;
    case GL_ALIASED_LINE_WIDTH_RANGE:
    case GL_ALIASED_POINT_SIZE_RANGE:
    case GL_DEPTH_RANGE:
    case GL_MAX_VIEWPORT_DIMS:
      return 2;
    default:
      return 1;
  }
}

template <typename Value>
void idle_zeros(GLenum name, Value* values) {
  // For GL_VIEWPORT this writes four zeros, for GL_DEPTH_RANGE two; writing more than the query
  // defines could overrun the caller's array.
  for (int i = 0; i < idle_values_of(name); ++i) values[i] = Value();
}

// Objects are made well: compile, link and validation succeed, no log is left.
void idle_object_state(GLenum name, GLint* value) {
  const bool succeeded = name == GL_COMPILE_STATUS || name == GL_LINK_STATUS || name == GL_VALIDATE_STATUS;
  *value = succeeded ? GL_TRUE : 0;
}

void idle_empty_log(GLsizei size, GLsizei* length, GLchar* log) {
  if (length) *length = 0;
  if (log && size > 0) log[0] = '\0';
}

}  // namespace

void gl_idle_install() {
// Must come before the assignments below, as it sets the whole table.
#define DUSTREK_GL_IDLE(name) gl.name = &IdleCall<decltype(&::gl##name)>::call;
  DUSTREK_GL_FUNCTIONS(DUSTREK_GL_IDLE)
#undef DUSTREK_GL_IDLE
  gl.GenBuffers = idle_name_objects;
  gl.GenFramebuffers = idle_name_objects;
  gl.GenRenderbuffers = idle_name_objects;
  gl.GenTextures = idle_name_objects;
  gl.GenVertexArrays = idle_name_objects;
  gl.CreateProgram = [] { return ++idle_last_name; };
  gl.CreateShader = [](GLenum) { return ++idle_last_name; };
  gl.GetShaderiv = [](GLuint, GLenum name, GLint* value) { idle_object_state(name, value); };
  gl.GetProgramiv = [](GLuint, GLenum name, GLint* value) { idle_object_state(name, value); };
  gl.GetShaderInfoLog = [](GLuint, GLsizei size, GLsizei* length, GLchar* log) {
    idle_empty_log(size, length, log);
  };
  gl.GetProgramInfoLog = [](GLuint, GLsizei size, GLsizei* length, GLchar* log) {
    idle_empty_log(size, length, log);
  };
  gl.GetIntegerv = [](GLenum name, GLint* values) { idle_zeros(name, values); };
  gl.GetFloatv = [](GLenum name, GLfloat* values) { idle_zeros(name, values); };
  gl.GetBooleanv = [](GLenum name, GLboolean* values) { idle_zeros(name, values); };
  gl.GetString = [](GLenum) { return reinterpret_cast<const GLubyte*>("none"); };
  gl.CheckFramebufferStatus = [](GLenum) { return static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE); };
  gl.MapBufferRange = [](GLenum, GLintptr, GLsizeiptr length, GLbitfield) -> void* {
    // Zero-filled, and usable until the next mapping or gl_idle_remove(); unmapping keeps the
    // memory.
    idle_mapped.assign(static_cast<size_t>(length), 0);
    return idle_mapped.data();
  };
  gl.UnmapBuffer = [](GLenum) { return static_cast<GLboolean>(GL_TRUE); };
  // The address only has to be non-null; nothing reads the variable.
  gl.FenceSync = [](GLenum, GLbitfield) { return reinterpret_cast<GLsync>(&idle_sync); };
  gl.ClientWaitSync = [](GLsync, GLbitfield, GLuint64) { return static_cast<GLenum>(GL_ALREADY_SIGNALED); };
}

void gl_idle_remove() {
  // A fresh table takes the driver pointers from its member initialisers.
  gl = GlFunctions{};
  idle_mapped = {};
}

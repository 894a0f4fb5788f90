#pragma once

#include <GLES3/gl3.h>

// Every GL call of the program goes through the table `gl` (gl.Enable(GL_BLEND)), so a test can
// put the recording layer (gl_recorder.h) between the engine and the driver.
//
// The engine was written against OpenGL ES 2 with extensions; on our ES 3.0 context they are core
// calls, and this is the one place that maps them:
//   vertex array objects   glGenVertexArraysOES, glBindVertexArrayOES  -> gl.GenVertexArrays, ...
//   buffer mapping         glMapBufferRangeEXT, glUnmapBufferOES       -> gl.MapBufferRange, gl.UnmapBuffer
//   fences                 glFenceSyncAPPLE, glClientWaitSyncAPPLE     -> gl.FenceSync, gl.ClientWaitSync
//   multisample storage    glRenderbufferStorageMultisampleAPPLE       -> gl.RenderbufferStorageMultisample
//   multisample resolve    glResolveMultisampleFramebufferAPPLE        -> gl_resolve_multisample_framebuffer
//   read / draw framebuffer GL_READ_FRAMEBUFFER_APPLE, ..._DRAW_...     -> GL_READ_FRAMEBUFFER,
//   GL_DRAW_FRAMEBUFFER min / max blending     GL_MIN_EXT, GL_MAX_EXT                      -> GL_MIN, GL_MAX
//   packed depth-stencil   GL_DEPTH24_STENCIL8_OES                     -> GL_DEPTH24_STENCIL8
//   sized formats          GL_RGBA8_OES, GL_DEPTH_COMPONENT24_OES      -> GL_RGBA8, GL_DEPTH_COMPONENT24

#define DUSTREK_GL_FUNCTIONS(X)                                                                              \
  X(ActiveTexture)                                                                                           \
  X(AttachShader)                                                                                            \
  X(BindAttribLocation) X(BindBuffer) X(BindFramebuffer) X(BindRenderbuffer) X(BindTexture) X(               \
      BindVertexArray) X(BlendColor) X(BlendEquation) X(BlendEquationSeparate) X(BlendFunc)                  \
      X(BlendFuncSeparate) X(BlitFramebuffer) X(BufferData) X(BufferSubData) X(CheckFramebufferStatus) X(    \
          Clear) X(ClearColor) X(ClearDepthf) X(ClearStencil) X(ClientWaitSync) X(ColorMask)                 \
          X(CompileShader) X(CompressedTexImage2D) X(CopyTexSubImage2D) X(CreateProgram) X(CreateShader) X(  \
              CullFace) X(DeleteBuffers) X(DeleteFramebuffers) X(DeleteProgram) X(DeleteRenderbuffers)       \
              X(DeleteShader) X(DeleteSync) X(DeleteTextures) X(DeleteVertexArrays) X(DepthFunc) X(          \
                  DepthMask) X(DepthRangef) X(DetachShader) X(Disable) X(DisableVertexAttribArray)           \
                  X(DrawArrays) X(DrawElements) X(Enable) X(EnableVertexAttribArray) X(FenceSync) X(         \
                      Finish) X(Flush) X(FlushMappedBufferRange) X(FramebufferRenderbuffer)                  \
                      X(FramebufferTexture2D) X(FrontFace) X(GenBuffers) X(GenFramebuffers) X(               \
                          GenRenderbuffers) X(GenTextures) X(GenVertexArrays) X(GenerateMipmap)              \
                          X(GetActiveAttrib) X(GetActiveUniform) X(GetAttribLocation) X(GetBooleanv) X(      \
                              GetBufferParameteriv) X(GetError) X(GetFloatv)                                 \
                              X(GetFramebufferAttachmentParameteriv) X(GetIntegerv) X(GetProgramInfoLog) X(  \
                                  GetProgramiv) X(GetRenderbufferParameteriv) X(GetShaderInfoLog)            \
                                  X(GetShaderiv) X(GetString) X(GetTexParameteriv) X(GetUniformLocation) X(  \
                                      GetUniformfv) X(GetUniformiv) X(GetVertexAttribiv) X(Hint) X(IsBuffer) \
                                      X(IsEnabled) X(IsFramebuffer) X(IsProgram) X(IsRenderbuffer) X(        \
                                          IsTexture) X(IsVertexArray) X(LineWidth) X(LinkProgram)            \
                                          X(MapBufferRange) X(PixelStorei) X(PolygonOffset) X(ReadPixels) X( \
                                              RenderbufferStorage) X(RenderbufferStorageMultisample)         \
                                              X(Scissor) X(ShaderSource) X(StencilFunc) X(                   \
                                                  StencilFuncSeparate) X(StencilMask) X(StencilOp)           \
                                                  X(StencilOpSeparate) X(TexImage2D) X(TexParameterf) X(     \
                                                      TexParameteri) X(TexSubImage2D) X(Uniform1f)           \
                                                      X(Uniform1fv) X(Uniform1i) X(Uniform2f) X(Uniform2fv)  \
                                                          X(Uniform3f) X(Uniform3fv) X(Uniform4f)            \
                                                              X(Uniform4fv) X(UniformMatrix3fv)              \
                                                                  X(UniformMatrix4fv) X(UnmapBuffer)         \
                                                                      X(UseProgram) X(ValidateProgram) X(    \
                                                                          VertexAttrib1f) X(VertexAttrib2f)  \
                                                                          X(VertexAttrib3f)                  \
                                                                              X(VertexAttrib4f)              \
                                                                                  X(VertexAttribPointer)     \
                                                                                      X(Viewport)

// One entry per GL function, named without the "gl" prefix, pointing at the driver by default.
struct GlFunctions {
#define DUSTREK_GL_MEMBER(name) decltype(&::gl##name) name = &::gl##name;
  DUSTREK_GL_FUNCTIONS(DUSTREK_GL_MEMBER)
#undef DUSTREK_GL_MEMBER
};

extern GlFunctions gl;

// Names every function of the table, for the recording layer and for messages.
enum class GlCall {
#define DUSTREK_GL_ENUM(name) name,
  DUSTREK_GL_FUNCTIONS(DUSTREK_GL_ENUM)
#undef DUSTREK_GL_ENUM
};

// "glEnable" for GlCall::Enable.
const char* gl_call_name(GlCall call);

// Copies the colour of the bound read framebuffer into the bound draw framebuffer, both width x
// height: the whole-buffer resolve of a multisampled framebuffer.
void gl_resolve_multisample_framebuffer(int width, int height);

/*
 * Builds the GL programs and vertex arrays that draw a unit quad, and turns Cairo pixels into
 * textures. The first ui_gl_program call links the mask and picture programs and fills both vertex
 * arrays, while the colour program is linked when first asked for. Program switches go through
 * gfx_state.current_program, so choosing the program already in use costs no GL call, and code
 * that switches programs directly must update that record too. A GL context must be current before
 * the first call.
 */
#include "ui/ui_gl_program.h"

#include <cstring>
#include <memory>

#include "common/gfx/gfx_state.h"
#include "common/gfx/vertex_layout.h"
#include "platform/base/log.h"

namespace {

// The position doubles as the texture coordinate, so corner (0,0) samples the first uploaded row,
// which is the picture's top.
const char* kUiVertexShader = R"(
attribute vec2 a_position;
uniform mat4 u_projection_view;
uniform mat4 u_model;
varying vec2 v_tex0;
void main() {
  v_tex0 = a_position;
  gl_Position = u_projection_view * (u_model * vec4(a_position, 0.0, 1.0));
}
)";

const char* kUiFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture0;
uniform vec4 u_color;
varying vec2 v_tex0;
void main() {
  gl_FragColor = texture2D(u_texture0, v_tex0) * u_color;
}
)";

const char* kUiMaskFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture0;
varying vec2 v_tex0;
void main() {
  if (texture2D(u_texture0, v_tex0).a < 0.5) discard;
  gl_FragColor = vec4(1.0);
}
)";

const char* kUiColourFragmentShader = R"(
precision mediump float;
uniform vec4 u_color;
void main() {
  gl_FragColor = u_color;
}
)";

UiGlProgram* built = nullptr;

// Compiles and links the quad's vertex shader with `fragment_source`, its texture on unit 0.
void link(ShaderProgram& p, const char* fragment_source, const char* name) {
  const GLuint vertex_shader = gfx_compile_shader(GL_VERTEX_SHADER, kUiVertexShader);
  const GLuint fragment_shader = gfx_compile_shader(GL_FRAGMENT_SHADER, fragment_source);
  p.program = gl.CreateProgram();
  gl.AttachShader(p.program, vertex_shader);
  gl.AttachShader(p.program, fragment_shader);
  // A binding takes effect only at link time, so it must precede LinkProgram. The vertex arrays
  // set up in build feed location 0 and rely on this for each program.
  gl.BindAttribLocation(p.program, 0, "a_position");
  gl.LinkProgram(p.program);
  gfx_release_shaders(p.program, vertex_shader, fragment_shader);
  GLint linked = 0;
  gl.GetProgramiv(p.program, GL_LINK_STATUS, &linked);
  if (!linked) FATAL("the UI %s program does not link", name);
  // -1 marks what a program lacks. GL ignores a uniform set at -1, which lets the colour program
  // pass through the u_texture0 line below without having that uniform.
  for (GLint& location : p.attribute_locations) location = -1;
  for (GLint& location : p.uniform_locations) location = -1;
  p.attribute_locations[ATTRIB_POSITION] = 0;
  p.uniform_locations[UNIFORM_PROJECTION_VIEW] = gl.GetUniformLocation(p.program, "u_projection_view");
  p.uniform_locations[UNIFORM_MODEL] = gl.GetUniformLocation(p.program, "u_model");
  p.uniform_locations[UNIFORM_COLOR] = gl.GetUniformLocation(p.program, "u_color");
  p.uniform_locations[UNIFORM_TEXTURE0] = gl.GetUniformLocation(p.program, "u_texture0");
  // Uniform1i writes to the program in use, so this one must be current first. The record follows
  // at once, or a later use() could skip a switch that is needed.
  gl.UseProgram(p.program);
  gfx_state.current_program = &p;
  gl.Uniform1i(p.uniform_locations[UNIFORM_TEXTURE0], 0);
}

void build(UiGlProgram& ui) {
  // ui_gl_use_colour_program takes a zero colour.program to mean not linked yet, so the record has
  // to start cleared.
  std::memset(&ui, 0, sizeof ui);
  link(ui.mask, kUiMaskFragmentShader, "mask");
  ShaderProgram& p = ui.program;
  link(p, kUiFragmentShader, "picture");
  ui.projection = p.uniform_locations[UNIFORM_PROJECTION_VIEW];
  ui.model = p.uniform_locations[UNIFORM_MODEL];
  ui.color = p.uniform_locations[UNIFORM_COLOR];

  const float quad[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  ui.quad_buffer = gfx_create_vertex_buffer(quad, sizeof quad);
  gl.GenVertexArrays(1, &ui.vertex_array);
  gfx_bind_vertex_array(ui.vertex_array);
  gfx_bind_array_buffer(ui.quad_buffer);
  gl.EnableVertexAttribArray(0);
  // The stride of 8 bytes is two floats. The call captures the array buffer bound at this moment,
  // so binding the buffer must come before it.
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  gl.GenBuffers(1, &ui.parts_buffer);
  gl.GenVertexArrays(1, &ui.parts_array);
  gfx_bind_vertex_array(ui.parts_array);
  gfx_bind_array_buffer(ui.parts_buffer);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  gfx_bind_vertex_array(0);
}

}  // namespace

UiGlProgram& ui_gl_program() {
  if (!built) {
    // Static storage keeps the address fixed, which matters because gfx_state identifies the
    // current program by a pointer into this record.
    static UiGlProgram program;
    build(program);
    built = &program;
  }
  return *built;
}

namespace {

void use(ShaderProgram& program) {
  if (gfx_state.current_program == &program) return;
  gl.UseProgram(program.program);
  gfx_state.current_program = &program;
}

}  // namespace

void ui_gl_use_program() { use(ui_gl_program().program); }

Mat4 ui_gl_points_projection(Size size) {
  Mat4 projection = mat4_identity();
  // In a frame of 200 by 100, m[0] is 0.01 and m[5] is -0.02, so the point (200, 100) lands on (2
  // - 1, -2 + 1) = (1, -1), the bottom right corner of clip space. Neither side may be zero.
  projection.m[0] = 2.0f / size.width;
  projection.m[5] = -2.0f / size.height;
  projection.m[12] = -1;
  projection.m[13] = 1;
  return projection;
}

void ui_gl_use_mask_program() { use(ui_gl_program().mask); }

void ui_gl_use_colour_program() {
  UiGlProgram& ui = ui_gl_program();
  // Not on a launch's first frame, which shows no plain colour.
  if (!ui.colour.program) link(ui.colour, kUiColourFragmentShader, "colour");
  use(ui.colour);
}

const VertexLayout* ui_quad_layout() {
  static const VertexLayout layout = [] {
    VertexLayout l{};
    l.stride = 8;
    for (uint8_t& format : l.formats) format = VERTEX_FORMAT_ABSENT;
    l.formats[ATTRIB_POSITION] = 1 | (3 << 3);  // two floats
    return l;
  }();
  return &layout;
}

// Texture 0 asks for a new texture; otherwise the given one is refilled and its id returned. The
// stride is in bytes and may exceed width * 4, while the copy sent to GL is packed tightly.
GLuint ui_gl_upload_argb(GLuint texture, const unsigned char* data, int width, int height, int stride,
                         bool same_size) {
  // Cairo keeps each pixel as one native-endian word A R G B; GL wants the bytes R G B A.
  // Every byte is written below: no clearing first.
  const auto rgba = std::make_unique_for_overwrite<unsigned char[]>(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    unsigned char* out = &rgba[static_cast<size_t>(y) * width * 4];
    for (int x = 0; x < width; ++x) {
      // The word 0x80402010 becomes the bytes 40 20 10 80. The colours stay premultiplied.
      uint32_t p = row[x];
      out[x * 4 + 0] = static_cast<unsigned char>(p >> 16);
      out[x * 4 + 1] = static_cast<unsigned char>(p >> 8);
      out[x * 4 + 2] = static_cast<unsigned char>(p);
      out[x * 4 + 3] = static_cast<unsigned char>(p >> 24);
    }
  }
  if (texture == 0) return gfx_create_texture(width, height, rgba.get());
  gfx_bind_texture(texture);
  // TexSubImage2D writes into the storage already there, so the caller may pass same_size only if
  // the texture has exactly this width and height. TexImage2D allocates storage anew.
  if (same_size) {
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.get());
  } else {
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.get());
  }
  return texture;
}

/*
 * Keeps the table of shader programs and uploads uniforms with as few GL calls as its caches
 * allow. gfx_use_program builds a program on first use and records it in
 * gfx_state.current_program. The model matrix goes to whichever program is current, while the
 * translucency and light colour setters take an id and switch to that program only when a value
 * has changed. A caller must therefore not count on those setters to leave their program current.
 */
#include "common/gfx/shader_programs.h"

#include <cfloat>
#include <cstring>
#include <string>

#include "common/gfx/gfx_state.h"
#include "platform/base/log.h"

namespace {

// Starting values are chosen to differ from real input, so a first upload is not skipped: -1 for
// translucency and colours, FLT_MAX for the matrix translation. The zeroed name marks the program
// as not built.
ShaderProgram initial_program() {
  ShaderProgram program{};
  program.cached_translucency = -1.0f;
  for (int i = 0; i < 3; ++i) {
    program.cached_ambient[i] = -1.0f;
    program.cached_diffuse[i] = -1.0f;
  }
  const float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, FLT_MAX, FLT_MAX, FLT_MAX, 1};
  std::memcpy(program.cached_model, model, sizeof model);
  return program;
}

// Indexed by ShaderProgramId, so the order must follow the enum; a name inserted in one place
// alone would load the wrong shader pair for the ids after it.
const char* const program_names[SHADER_PROGRAM_COUNT] = {
    "solid",
    "solid_fog",
    "solid_vtxcolor",
    "sprite",
    "decal",
    "decal_fog",
    "decal_transparent",
    "decal_transparent_fog",
    "blobs",
    "blobs_fog",
    "model",
    "model_fog",
    "foliage",
    "foliage_fog",
    "modelnode",
    "modelnode_fog",
    "model_transparent",
    "stencil_volume",
    "stencil_fsquad",
    "road",
    "road_fog",
    "road_transition",
    "road_transition_fog",
    "rough",
    "rough_fog",
    "rough_hill",
    "rough_hill_fog",
    "car",
    "car_fog",
    "car_garage",
    "particle",
    "particle_fog",
    "font",
    "light_beam",
    "car_flare",
    "blur_35",
    "blur_63",
    "blur_lerp",
};

const char* const attribute_names[ATTRIB_COUNT] = {"a_position", "a_tex0",  "a_tex1",
                                                   "a_normal",   "a_color", "a_alpha"};

// Indexed by UniformSlot, in the enum's order.
const char* const uniform_names[UNIFORM_COUNT] = {
    "u_projection_view",
    "u_model",
    "u_lightdir",
    "u_eyepos",
    "u_color",
    "u_texture0",
    "u_texture1",
    "u_texture2",
    "u_texture3",
    "u_translucency",
    "u_reflection",
    "u_ambient",
    "u_diffuse",
    "u_specular_shininess",
    "u_ambient_diffuse",
    "u_inv_pixeloffset",
    "u_lerp",
    "u_fog_color",
    "u_fog_far",
    "u_fog_invlen",
    "u_wetness",
};

// Tells programs apart by their address in the table. A program outside this list gets its matrix
// uploaded at each call, and its cached_model is left alone.
bool compares_model_matrix(const ShaderProgram* program) {
  static const ShaderProgramId comparing[] = {SHADER_SOLID, SHADER_SOLID_FOG, SHADER_SPRITE,
                                              SHADER_MODEL, SHADER_MODEL_FOG, SHADER_MODEL_TRANSPARENT,
                                              SHADER_FONT};
  for (ShaderProgramId id : comparing) {
    if (program == &shader_programs[id]) return true;
  }
  return false;
}

}  // namespace

ShaderProgram shader_programs[SHADER_PROGRAM_COUNT];

namespace {
// The caches hold these values from program start until the first upload; gfx_init keeps them.
const bool caches_initialised = [] {
  // Left zeroed, a first translucency of 0 or a black ambient would compare equal to the cache and
  // never be uploaded.
  for (ShaderProgram& program : shader_programs) program = initial_program();
  return true;
}();
}  // namespace

const char* shader_program_name(ShaderProgramId id) { return program_names[id]; }
const char* attribute_slot_name(AttributeSlot slot) { return attribute_names[slot]; }
const char* uniform_slot_name(UniformSlot slot) { return uniform_names[slot]; }

void gfx_use_program(ShaderProgramId id) {
  ShaderProgram* program = &shader_programs[id];
  // Building comes before the comparison because the build itself leaves the program current, in
  // which case the next test returns early.
  if (program->program == 0) gfx_build_program(id);
  if (gfx_state.current_program == program) return;
  gl.UseProgram(program->program);
  gfx_state.current_program = program;
}

void gfx_set_model_matrix(const float m[16]) {
  ShaderProgram* program = gfx_state.current_program;
  if (!program) FATAL("model matrix set with no current program");
  if (compares_model_matrix(program)) {
    bool equal = true;
    // The comparison is exact, with no tolerance, so a tiny camera or object movement still
    // uploads. A NaN element is unequal to itself and uploads too.
    for (int i = 0; i < 16 && equal; ++i) equal = program->cached_model[i] == m[i];
    if (equal) return;
    std::memcpy(program->cached_model, m, sizeof program->cached_model);
  }
  gl.UniformMatrix4fv(program->uniform_locations[UNIFORM_MODEL], 1, GL_FALSE, m);
}

void gfx_set_translucency(ShaderProgramId id, float translucency) {
  ShaderProgram& program = shader_programs[id];
  if (program.cached_translucency == translucency) return;
  if (program.program == 0) {
    // The build uploads it: a value set ahead compiles no program the scene may never draw with.
    program.cached_translucency = translucency;
    return;
  }
  // glUniform calls write to the current program, so the switch must precede the upload, or the
  // value would land in another program.
  gfx_use_program(id);
  gl.Uniform1f(program.uniform_locations[UNIFORM_TRANSLUCENCY], translucency);
  program.cached_translucency = translucency;
}

void gfx_set_light_colors(ShaderProgramId id, const float ambient[3], const float diffuse[3]) {
  ShaderProgram& program = shader_programs[id];
  const auto upload = [&](UniformSlot slot, float cached[3], const float color[3]) {
    // The colour is compared and sent as a whole: a change from (0.2, 0.2, 0.2) to (0.2, 0.2, 0.3)
    // uploads all three components. Unlike the translucency, a changed colour builds a program
    // that was not built yet.
    if (cached[0] == color[0] && cached[1] == color[1] && cached[2] == color[2]) return;
    gfx_use_program(id);
    gl.Uniform3fv(program.uniform_locations[slot], 1, color);
    for (int i = 0; i < 3; ++i) cached[i] = color[i];
  };
  upload(UNIFORM_DIFFUSE, program.cached_diffuse, diffuse);
  upload(UNIFORM_AMBIENT, program.cached_ambient, ambient);
}

GLuint gfx_compile_shader(GLenum type, const char* source) {
  GLuint shader = gl.CreateShader(type);
  if (shader == 0) return 0;
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  GLint log_length = 0;
  gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &log_length);
  // The reported length counts the terminating null, so 1 means an empty log and 2 is the shortest
  // with any text.
  if (log_length >= 2) {
    LOG("%s shader info:", source);
    std::string info(static_cast<size_t>(log_length), '\0');
    gl.GetShaderInfoLog(shader, log_length, nullptr, info.data());
    LOG("%s", info.c_str());
  }
  return shader;
}

void gfx_release_shaders(GLuint program, GLuint vertex_shader, GLuint fragment_shader) {
  for (GLuint shader : {vertex_shader, fragment_shader}) {
    // Detaching comes first: GL only marks a shader for deletion while it is attached, and frees
    // it once no program holds it.
    gl.DetachShader(program, shader);
    gl.DeleteShader(shader);
  }
}

/*
 * Builds shader programs and the buffers shared by the whole renderer. gfx_init makes the context
 * current, then prepares the vertex layouts and the common quad indices. gfx_build_program
 * compiles and links one program, records where its attributes and uniforms live in the
 * shader_programs table, makes it current and fills in the uniforms that were set before it
 * existed. Failure to get a context, compile or link stops the program.
 */
#include <string>

#include "common/gfx/gfx_scene.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/microstl/micro_vector.h"
#include "common/utils/files.h"
#include "platform/base/log.h"
#include "platform/gl/gl_context.h"

namespace {

// Returns the slot whose name equals the one GL reported, or -1 for a name the slot table lacks,
// which the caller then ignores.
template <typename Slot, int Count>
int slot_of(const char* name, const char* (*slot_name)(Slot)) {
  for (int slot = 0; slot < Count; ++slot) {
    if (std::string(name) == slot_name(static_cast<Slot>(slot))) return slot;
  }
  return -1;
}

void record_locations(ShaderProgram& entry) {
  GLint count = 0;
  GLchar name[128];
  GLint size = 0;
  GLenum type = 0;
  gl.GetProgramiv(entry.program, GL_ACTIVE_ATTRIBUTES, &count);
  for (GLint i = 0; i < count; ++i) {
    // The index i only enumerates the active attributes and need not be the location, so the
    // location is asked for by name. Attributes the linker dropped as unused are not listed and
    // keep -1.
    gl.GetActiveAttrib(entry.program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
    int slot = slot_of<AttributeSlot, ATTRIB_COUNT>(name, attribute_slot_name);
    if (slot >= 0) entry.attribute_locations[slot] = gl.GetAttribLocation(entry.program, name);
  }
  gl.GetProgramiv(entry.program, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    gl.GetActiveUniform(entry.program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
    int slot = slot_of<UniformSlot, UNIFORM_COUNT>(name, uniform_slot_name);
    if (slot < 0) continue;
    entry.uniform_locations[slot] = gl.GetUniformLocation(entry.program, name);
    // The flag lets callers ask whether the program uses a uniform without comparing locations.
    entry.uniform_present[slot] = 1;
  }
}

void compile_and_link(ShaderProgramId id) {
  std::string base = std::string("shaders/") + shader_program_name(id);
  std::string vertex_source = utils_read_bundle_text((base + ".vsh").c_str());
  std::string fragment_source = utils_read_bundle_text((base + ".fsh").c_str());

  ShaderProgram& entry = shader_programs[id];
  // Absent until the linked program reports them, so no upload reaches a real slot by accident.
  for (GLint& location : entry.attribute_locations) location = -1;
  // GL silently ignores a uniform upload to location -1, so a slot the program does not use can be
  // set without a check.
  for (GLint& location : entry.uniform_locations) location = -1;
  for (uint8_t& present : entry.uniform_present) present = 0;

  entry.program = gl.CreateProgram();
  const GLuint vertex_shader = gfx_compile_shader(GL_VERTEX_SHADER, vertex_source.c_str());
  const GLuint fragment_shader = gfx_compile_shader(GL_FRAGMENT_SHADER, fragment_source.c_str());
  // Both shaders are compiled before the check, so the message can show both sources whichever one
  // failed.
  if (vertex_shader == 0 || fragment_shader == 0) {
    FATAL("Error while compiling shader\nvert:\n%s\n\nfrag:\n%s", vertex_source.c_str(),
          fragment_source.c_str());
  }
  gl.AttachShader(entry.program, vertex_shader);
  gl.AttachShader(entry.program, fragment_shader);
  // Every program keeps an attribute at its slot's number, so a mesh's vertex array made for one
  // program (the race's car) draws with another (the garage's car) as well.
  for (int slot = 0; slot < ATTRIB_COUNT; ++slot) {
    gl.BindAttribLocation(entry.program, static_cast<GLuint>(slot),
                          attribute_slot_name(static_cast<AttributeSlot>(slot)));
  }
  // Attribute bindings take effect only at linking, so the loop above has to come first.
  gl.LinkProgram(entry.program);
  // The shaders are needed only up to the link; from here on the linked program holds the
  // executable code.
  gfx_release_shaders(entry.program, vertex_shader, fragment_shader);
  GLint linked = GL_FALSE;
  gl.GetProgramiv(entry.program, GL_LINK_STATUS, &linked);
  if (!linked) {
    // The log is read and printed first, because FATAL does not return.
    GLchar info[1024] = "";
    gl.GetProgramInfoLog(entry.program, sizeof info, nullptr, info);
    LOG("program %s: %s", shader_program_name(id), info);
    FATAL("Failed to link shader program.");
  }
  record_locations(entry);
}

// The texture units of the program's samplers u_texture0, u_texture1, ...: 0, 1, ...
int sampler_count(ShaderProgramId id) {
  // A program that gains or loses a sampler needs its case moved. Programs not listed get no
  // texture unit assigned.
  switch (id) {
    case SHADER_SPRITE:
    case SHADER_DECAL:
    case SHADER_DECAL_FOG:
    case SHADER_FONT:
    case SHADER_BLOBS:
    case SHADER_BLOBS_FOG:
    case SHADER_MODEL:
    case SHADER_MODEL_FOG:
    case SHADER_FOLIAGE:
    case SHADER_FOLIAGE_FOG:
    case SHADER_MODELNODE:
    case SHADER_MODELNODE_FOG:
    case SHADER_MODEL_TRANSPARENT:
    case SHADER_ROAD:
    case SHADER_ROAD_FOG:
    case SHADER_ROAD_TRANSITION:
    case SHADER_ROAD_TRANSITION_FOG:
    case SHADER_CAR_FLARE:
    case SHADER_PARTICLE:
    case SHADER_PARTICLE_FOG:
    case SHADER_BLUR_35:
    case SHADER_BLUR_63:
    case SHADER_LIGHT_BEAM:
      return 1;
    case SHADER_DECAL_TRANSPARENT:
    case SHADER_DECAL_TRANSPARENT_FOG:
    case SHADER_ROUGH:
    case SHADER_ROUGH_FOG:
    case SHADER_CAR:
    case SHADER_CAR_FOG:
    case SHADER_BLUR_LERP:
      return 2;
    case SHADER_ROUGH_HILL:
    case SHADER_ROUGH_HILL_FOG:
    case SHADER_CAR_GARAGE:
      return 3;
    default:
      return 0;
  }
}

// Quad k uses vertices 4k, 4k+1, 4k+2 and 4k, 4k+2, 4k+3, kept in 16 bits: from quad 16,384 on the
// vertex numbers start again at 0.
void create_quad_index_buffer() {
  MicroVector<uint16_t> indices(&heap_allocator);
  indices.reserve_exact(max_vbo_quads * 6);
  for (uint32_t k = 0; k < max_vbo_quads; ++k) {
    // Quad 1 gives 4, 5, 6, 4, 6, 7. At quad 16,384 the product 4k is 65,536, which the cast turns
    // into 0, so a draw past that point has to shift its base vertex.
    for (uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) indices.append(static_cast<uint16_t>(4 * k + corner));
  }
  GLuint buffer = 0;
  gl.GenBuffers(1, &buffer);
  // The indices are uploaded through the array binding, because the element binding belongs to
  // whichever vertex array is bound and would be changed in it. A buffer filled this way can still
  // be bound for elements later.
  gfx_bind_array_buffer(buffer);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size * sizeof(uint16_t)), indices.data,
                GL_DYNAMIC_DRAW);
  gfx_state.quad_index_buffer = buffer;
}

}  // namespace

GLuint gfx_fullscreen_quad() {
  // Made on first use and kept; gfx_init sets the handle to 0, so the quad is made anew after it.
  if (gfx_state.fullscreen_quad) return gfx_state.fullscreen_quad;
  // The corners run lower left, lower right, upper left, upper right, an order that covers the
  // screen when drawn as a triangle strip.
  const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
  GLuint buffer = gfx_create_vertex_buffer(corners, sizeof corners);
  gfx_state.fullscreen_quad = gfx_create_vertex_array(SHADER_STENCIL_FSQUAD, buffer, 0, &vertex_layouts[5]);
  return gfx_state.fullscreen_quad;
}

void gfx_build_program(ShaderProgramId id) {
  compile_and_link(id);
  ShaderProgram& entry = shader_programs[id];
  // Uniform uploads go to the program in use, so it is made current before any of them, and the
  // cache is updated with it to stay in step with GL.
  gl.UseProgram(entry.program);
  gfx_state.current_program = &entry;
  for (int unit = 0; unit < sampler_count(id); ++unit) {
    // This needs the texture slots to be consecutive from UNIFORM_TEXTURE0. A program with three
    // samplers gets units 0, 1 and 2.
    gl.Uniform1i(entry.uniform_locations[UNIFORM_TEXTURE0 + unit], unit);
  }
  if (id == SHADER_STENCIL_FSQUAD) {
    // The full-screen quad draws in clip space: the identity with the z row negated.
    const float flip_z[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    gl.UniformMatrix4fv(entry.uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE, flip_z);
  }
  // World positions until told otherwise: the ground passes set the identity in built programs only.
  if (entry.uniform_present[UNIFORM_MODEL]) {
    gl.UniformMatrix4fv(entry.uniform_locations[UNIFORM_MODEL], 1, GL_FALSE, gfx_identity_matrix());
  }
  // A cached -1 means that there is no value to upload. Any other value was stored before this
  // build and has not reached GL yet.
  if (entry.uniform_present[UNIFORM_TRANSLUCENCY] && entry.cached_translucency != -1.0f) {
    gl.Uniform1f(entry.uniform_locations[UNIFORM_TRANSLUCENCY], entry.cached_translucency);
  }
  // Comes after the locations are recorded and the program is current, since the scene's uploads
  // rely on both.
  gfx_load_scene_into_new_program(id);
}

void gfx_init(GlContext* context) {
  LOG("gfx init");
  gfx_state.context = context;
  // Everything after this line issues GL calls or makes GL objects, which needs a current context.
  if (!gl_context_make_current(context)) FATAL("gfx init: cannot make the GL context current");
  mesh_init_vertex_layouts();
  create_quad_index_buffer();
  // A handle left from an earlier context would name nothing valid in this one.
  gfx_state.fullscreen_quad = 0;
}

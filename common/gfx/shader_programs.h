#pragma once

#include <cstdint>

#include "platform/gl/gl_api.h"

// The table of the 38 shader programs the renderer draws with, each built when first made current
// (the launch compiles none of them). Program NAME is the bundle pair "shaders/NAME.vsh" and
// "shaders/NAME.fsh". A fogged program's twin with fog is the next id.
enum ShaderProgramId : int {
  SHADER_SOLID,
  SHADER_SOLID_FOG,
  SHADER_SOLID_VTXCOLOR,
  SHADER_SPRITE,
  SHADER_DECAL,
  SHADER_DECAL_FOG,
  SHADER_DECAL_TRANSPARENT,
  SHADER_DECAL_TRANSPARENT_FOG,
  SHADER_BLOBS,
  SHADER_BLOBS_FOG,
  SHADER_MODEL,
  SHADER_MODEL_FOG,
  SHADER_FOLIAGE,
  SHADER_FOLIAGE_FOG,
  SHADER_MODELNODE,
  SHADER_MODELNODE_FOG,
  SHADER_MODEL_TRANSPARENT,
  SHADER_STENCIL_VOLUME,
  SHADER_STENCIL_FSQUAD,
  SHADER_ROAD,
  SHADER_ROAD_FOG,
  SHADER_ROAD_TRANSITION,
  SHADER_ROAD_TRANSITION_FOG,
  SHADER_ROUGH,
  SHADER_ROUGH_FOG,
  SHADER_ROUGH_HILL,
  SHADER_ROUGH_HILL_FOG,
  SHADER_CAR,
  SHADER_CAR_FOG,
  SHADER_CAR_GARAGE,
  SHADER_PARTICLE,
  SHADER_PARTICLE_FOG,
  SHADER_FONT,
  SHADER_LIGHT_BEAM,
  SHADER_CAR_FLARE,
  SHADER_BLUR_35,
  SHADER_BLUR_63,
  SHADER_BLUR_LERP,
  SHADER_PROGRAM_COUNT
};

// The number of quads the shared quad index buffer (gfx_state.quad_index_buffer) covers: quad k
// uses vertices 4k, 4k+1, 4k+2 and 4k, 4k+2, 4k+3, each kept in 16 bits.
constexpr int max_vbo_quads = 28000;

// Attribute slots, the same six slots as VertexLayout.
enum AttributeSlot : int {
  ATTRIB_POSITION,  // "a_position"
  ATTRIB_TEX0,      // "a_tex0"
  ATTRIB_TEX1,      // "a_tex1"
  ATTRIB_NORMAL,    // "a_normal"
  ATTRIB_COLOR,     // "a_color"
  ATTRIB_ALPHA,     // "a_alpha"
  ATTRIB_COUNT
};

// Uniform slots with the GLSL type each program declares them with (upload with the matching call).
enum UniformSlot : int {
  UNIFORM_PROJECTION_VIEW,     // "u_projection_view"   mat4
  UNIFORM_MODEL,               // "u_model"             mat4
  UNIFORM_LIGHTDIR,            // "u_lightdir"          vec3, towards the sun
  UNIFORM_EYEPOS,              // "u_eyepos"            vec3
  UNIFORM_COLOR,               // "u_color"             vec4
  UNIFORM_TEXTURE0,            // "u_texture0"          sampler2D
  UNIFORM_TEXTURE1,            // "u_texture1"          sampler2D
  UNIFORM_TEXTURE2,            // "u_texture2"          sampler2D
  UNIFORM_TEXTURE3,            // "u_texture3"          sampler2D
  UNIFORM_TRANSLUCENCY,        // "u_translucency"      float
  UNIFORM_REFLECTION,          // "u_reflection"        vec2
  UNIFORM_AMBIENT,             // "u_ambient"           vec3
  UNIFORM_DIFFUSE,             // "u_diffuse"           vec3
  UNIFORM_SPECULAR_SHININESS,  // "u_specular_shininess" vec4 (specular r, g, b, shininess)
  UNIFORM_AMBIENT_DIFFUSE,     // "u_ambient_diffuse"   vec3
  UNIFORM_INV_PIXELOFFSET,     // "u_inv_pixeloffset"   vec2, one texel along the blur direction
  UNIFORM_LERP,                // "u_lerp"              float
  UNIFORM_FOG_COLOR,           // "u_fog_color"         vec3
  UNIFORM_FOG_FAR,             // "u_fog_far"           float
  UNIFORM_FOG_INVLEN,          // "u_fog_invlen"        float, 1 / (far - near)
  UNIFORM_WETNESS,             // "u_wetness"           float, 0 dry to 1 soaked
  UNIFORM_COUNT
};

// One program of the table. A location the linked program does not report is -1, so an upload or
// attribute pointer for it never lands in a real slot.
struct ShaderProgram {
  GLint attribute_locations[ATTRIB_COUNT];
  GLint uniform_locations[UNIFORM_COUNT];
  uint8_t uniform_present[UNIFORM_COUNT];
  GLuint program;
  // Values last uploaded through the comparing paths; they start where no real value can be.
  float cached_translucency;
  float cached_ambient[3];
  float cached_diffuse[3];
  float cached_model[16];
};

extern ShaderProgram shader_programs[SHADER_PROGRAM_COUNT];

// "solid" for SHADER_SOLID.
const char* shader_program_name(ShaderProgramId id);
const char* attribute_slot_name(AttributeSlot slot);
const char* uniform_slot_name(UniformSlot slot);

// Makes the program current unless it already is; builds it first when it has not been built.
void gfx_use_program(ShaderProgramId id);

// Compiles and links the program, records its locations, sets its samplers' texture units (and the
// full-screen quad's projection), the identity model matrix, a translucency set before the build and
// the scene's uniforms, and leaves it current. A program that does not compile or link stops
// the program with its sources or log.
void gfx_build_program(ShaderProgramId id);

// Uploads m as u_model of the current program. solid, solid_fog, sprite, model, model_fog,
// model_transparent and font compare with their cached matrix first and skip an equal one. With no
// current program (as after a reset) the program stops.
void gfx_set_model_matrix(const float m[16]);

// Uploads u_translucency of the program when it differs from the cached value; only then is the program
// made current. A program not built yet keeps the value for its build to upload.
void gfx_set_translucency(ShaderProgramId id, float translucency);

// Uploads u_diffuse and then u_ambient of the program, each only when it differs from the cached
// value; only then is the program made current.
void gfx_set_light_colors(ShaderProgramId id, const float ambient[3], const float diffuse[3]);

// Creates and compiles one shader and logs its info log; returns its name (0 when GL could not
// create it). A shader that fails to compile shows through the log and the program's link.
GLuint gfx_compile_shader(GLenum type, const char* source);

// Detaches the linked program's two shaders and deletes them: the program keeps its code, and the
// shaders' compiled forms (the driver holds about as much again as the program) are freed.
void gfx_release_shaders(GLuint program, GLuint vertex_shader, GLuint fragment_shader);

// Creates the context's layouts and shared buffers; once, at launch (see gfx_init.cpp).
// The context stays the caller's; it is made current and kept in gfx_state.
struct GlContext;
void gfx_init(GlContext* context);

// The vertex array of the full-screen quad the shadows darken through, made on first use: its
// vertex layout needs its program, and building that program at launch held up the first frame.
GLuint gfx_fullscreen_quad();

/*
 * Feeds the scene's light, fog, sun and camera to the shader programs. Each load first stores its
 * values here, then uploads them to the programs of the matching list that are already built. A
 * program built later picks up the stored values through gfx_load_scene_into_new_program, so both
 * paths share the same upload functions. The lists decide which program takes which uniforms.
 * gfx_reset_state brings GL and its caches into step first, because the uploads switch programs
 * through those caches.
 */
#include "common/gfx/gfx_scene.h"

#include <cmath>
#include <cstring>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/resources/daytime.h"
#include "common/resources/daytime_config.h"
#include "platform/base/log.h"

namespace {

// Programs lit by the daytime's ambient and diffuse colours.
const ShaderProgramId lit_programs[] = {
    SHADER_ROAD,    SHADER_ROAD_FOG,    SHADER_ROAD_TRANSITION, SHADER_ROAD_TRANSITION_FOG,
    SHADER_ROUGH,   SHADER_ROUGH_FOG,   SHADER_ROUGH_HILL,      SHADER_ROUGH_HILL_FOG,
    SHADER_FOLIAGE, SHADER_FOLIAGE_FOG,
};

const ShaderProgramId fog_programs[] = {
    SHADER_PARTICLE_FOG,
    SHADER_CAR_FOG,
    SHADER_ROUGH_FOG,
    SHADER_ROAD_FOG,
    SHADER_ROUGH_HILL_FOG,
    SHADER_DECAL_FOG,
    SHADER_DECAL_TRANSPARENT_FOG,
    SHADER_ROAD_TRANSITION_FOG,
    SHADER_SOLID_FOG,
    SHADER_MODELNODE_FOG,
    SHADER_MODEL_FOG,
    SHADER_FOLIAGE_FOG,
    SHADER_BLOBS_FOG,
};

// The road programs that show how wet the rain leaves the road.
const ShaderProgramId wet_programs[] = {SHADER_ROAD_FOG, SHADER_ROAD_TRANSITION_FOG};

// The decal programs take the light as one colour; the others as a direction.
const ShaderProgramId sun_programs[] = {
    SHADER_DECAL,       SHADER_DECAL_FOG,       SHADER_DECAL_TRANSPARENT,   SHADER_DECAL_TRANSPARENT_FOG,
    SHADER_MODEL,       SHADER_MODEL_FOG,       SHADER_MODEL_TRANSPARENT,   SHADER_FOLIAGE,
    SHADER_FOLIAGE_FOG, SHADER_MODELNODE,       SHADER_MODELNODE_FOG,       SHADER_ROAD,
    SHADER_ROAD_FOG,    SHADER_ROAD_TRANSITION, SHADER_ROAD_TRANSITION_FOG, SHADER_ROUGH,
    SHADER_ROUGH_FOG,   SHADER_ROUGH_HILL,      SHADER_ROUGH_HILL_FOG,      SHADER_CAR,
    SHADER_CAR_FOG,     SHADER_CAR_GARAGE,
};
// The decal programs have to stay the first four entries of sun_programs: upload_sun tells them
// from the others by their index alone.
constexpr int kDecalProgramCount = 4;

GLint location(ShaderProgramId id, UniformSlot slot) { return shader_programs[id].uniform_locations[slot]; }

// A program handle of 0 marks an entry that has not been built.
bool built(ShaderProgramId id) { return shader_programs[id].program != 0; }

template <size_t N>
int index_in(const ShaderProgramId (&ids)[N], ShaderProgramId id) {
  for (size_t i = 0; i < N; ++i) {
    if (ids[i] == id) return static_cast<int>(i);
  }
  return -1;
}

// The scene's uniforms as last loaded. Programs are built on first use: one built later takes them
// then, so that loading a scene compiles no program it never draws with (the fog twins in clear
// weather, the garage's car in a race).
struct SceneUniforms {
  // Each flag stays false until its kind is first loaded, and keeps the unset values next to it
  // from being uploaded.
  bool light = false;
  float ambient[3];
  float diffuse[3];
  bool fog = false;
  float fog_color[3];
  float fog_invlen;
  float fog_far;
  float wetness;
  bool sun = false;
  float ambient_diffuse[3];
  float light_direction[3];
};
SceneUniforms scene;

// The camera each program not built yet takes when it is: the one it was last given.
struct PendingCamera {
  // Set separately, because a program may be given the view-projection, the eye position or both.
  bool view = false;
  bool eye = false;
  float view_projection[16];
  float eye_position[3];
};
PendingCamera pending_cameras[SHADER_PROGRAM_COUNT];

// Uploads the colour when it differs from the program's cached one.
void set_cached_color(ShaderProgramId id, UniformSlot slot, float cached[3], const float color[3]) {
  // The cache belongs to this program, and GL keeps uniforms per program, so equal bytes mean the
  // upload can be left out. The program has to be current.
  if (std::memcmp(cached, color, 3 * sizeof(float)) == 0) return;
  gl.Uniform3fv(location(id, slot), 1, color);
  std::memcpy(cached, color, 3 * sizeof(float));
}

// The scene's uniforms of each kind the program takes, into the current program id.
void upload_light(ShaderProgramId id) {
  if (!scene.light || index_in(lit_programs, id) < 0) return;
  set_cached_color(id, UNIFORM_AMBIENT, shader_programs[id].cached_ambient, scene.ambient);
  set_cached_color(id, UNIFORM_DIFFUSE, shader_programs[id].cached_diffuse, scene.diffuse);
}

void upload_fog(ShaderProgramId id) {
  if (!scene.fog || index_in(fog_programs, id) < 0) return;
  gl.Uniform3fv(location(id, UNIFORM_FOG_COLOR), 1, scene.fog_color);
  gl.Uniform1f(location(id, UNIFORM_FOG_INVLEN), scene.fog_invlen);
  gl.Uniform1f(location(id, UNIFORM_FOG_FAR), scene.fog_far);
  // Wetness travels with the fog, so only road programs that are also in fog_programs receive it.
  if (index_in(wet_programs, id) >= 0) gl.Uniform1f(location(id, UNIFORM_WETNESS), scene.wetness);
}

void upload_camera(ShaderProgramId id) {
  PendingCamera& camera = pending_cameras[id];
  if (camera.view)
    gl.UniformMatrix4fv(location(id, UNIFORM_PROJECTION_VIEW), 1, GL_FALSE, camera.view_projection);
  if (camera.eye) gl.Uniform3fv(location(id, UNIFORM_EYEPOS), 1, camera.eye_position);
  // Cleared once delivered: from now on the program counts as built and gfx_load_camera uploads to
  // it directly.
  camera = PendingCamera{};
}

void upload_sun(ShaderProgramId id) {
  const int index = index_in(sun_programs, id);
  if (!scene.sun || index < 0) return;
  if (index < kDecalProgramCount) {
    gl.Uniform3fv(location(id, UNIFORM_AMBIENT_DIFFUSE), 1, scene.ambient_diffuse);
  } else {
    gl.Uniform3fv(location(id, UNIFORM_LIGHTDIR), 1, scene.light_direction);
  }
}

// Uploads into the programs of the list that are built; the others take the values when built.
template <size_t N>
void upload_to_built(const ShaderProgramId (&ids)[N], void (*upload)(ShaderProgramId)) {
  for (ShaderProgramId id : ids) {
    if (!built(id)) continue;
    // The upload functions write to the current program, so each program is made current first.
    // The last one stays current afterwards.
    gfx_use_program(id);
    upload(id);
  }
}

void load_light(const LightBlock& light) {
  // The values are stored before the upload, since upload_light reads them from scene.
  scene.light = true;
  std::memcpy(scene.ambient, light.ambient, sizeof scene.ambient);
  std::memcpy(scene.diffuse, light.diffuse, sizeof scene.diffuse);
  upload_to_built(lit_programs, upload_light);
}

void load_fog(const FogBlock& fog, float wetness) {
  scene.fog = true;
  scene.wetness = wetness;
  std::memcpy(scene.fog_color, fog.fog_color, sizeof scene.fog_color);
  // The shader gets the inverse length of the fog range: fog from 50 to 250 gives 1 / 200 = 0.005.
  // Near and far must differ.
  scene.fog_invlen = 1.0f / (fog.fog_far - fog.fog_near);
  scene.fog_far = fog.fog_far;
  upload_to_built(fog_programs, upload_fog);
  gfx_set_translucency(SHADER_BLOBS_FOG, fog.translucency);
}

double radians(float degrees) { return static_cast<double>(degrees) * M_PI / 180.0; }

}  // namespace

// Every GL call here is made without looking at the caches, because the caches are what is being
// brought back into step. Each cached value is then set to match the GL calls.
void gfx_reset_bindings() {
  gl.Disable(GL_STENCIL_TEST);
  gl.Disable(GL_DITHER);
  gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.BlendEquation(GL_FUNC_ADD);
  gl.Disable(GL_DEPTH_TEST);
  gl.DepthMask(GL_FALSE);
  gl.Disable(GL_BLEND);
  gl.Disable(GL_CULL_FACE);
  gl.DepthFunc(GL_LESS);
  gl.LineWidth(1.0f);
  gfx_state.line_width = 1.0f;

  gfx_state.render_state = 0;
  // Mode 0 matches no blend mode, so the next one that is set issues its blend function.
  gfx_state.blend_mode = 0;
  gfx_state.depth_function = DEPTH_LESS;
  // This clears the active unit, which the binding functions keep at unit 0. The loop then clears
  // units 1 to 3.
  gl.BindTexture(GL_TEXTURE_2D, 0);
  for (GLenum unit = 1; unit <= 3; ++unit) {
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    gl.BindTexture(GL_TEXTURE_2D, 0);
  }
  // Unit 0 is made active again, because gfx_bind_texture binds without choosing a unit.
  gl.ActiveTexture(GL_TEXTURE0);
  for (GLuint& texture : gfx_state.bound_textures) texture = 0;
  gfx_state.texture_unit3_flag = 0;
  // The vertex array is unbound before the element buffer. The other way round, the element
  // binding of the mesh last drawn would be wiped.
  gl.BindVertexArray(0);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  gfx_state.bound_vertex_array = 0;
  gfx_state.bound_array_buffer = 0;
  gfx_state.bound_element_buffer = 0;
  // Only the cache is cleared; GL's own program stays in use until another is chosen.
  gfx_state.current_program = nullptr;
}

void gfx_reset_state() {
  gfx_reset_bindings();
  const LightBlock& light = res_current_light_block();
  // Has to follow the reset, since loading the light switches programs and so changes the cached
  // current program again.
  load_light(light);
  if (const FogBlock* fog = res_current_fog_block()) {
    load_fog(*fog, res_current_road_wetness());
  } else {
    // Without fog the blobs take their strength from the light: a translucency of 0.3 there gives
    // 0.7 here. With fog, load_fog sets the fog twin instead.
    gfx_set_translucency(SHADER_BLOBS, 1.0f - light.translucency);
  }
  gfx_set_camera(gfx_identity_matrix());
}

void gfx_load_scene_into_new_program(ShaderProgramId id) {
  // Each call does nothing if its kind has not been loaded or the program is not in its list.
  upload_light(id);
  upload_fog(id);
  upload_sun(id);
  upload_camera(id);
}

void gfx_load_camera(std::span<const ShaderProgramId> view_programs,
                     std::span<const ShaderProgramId> eye_programs) {
  for (ShaderProgramId id : view_programs) {
    if (!built(id)) {
      pending_cameras[id].view = true;
      // The matrix is copied, so the program later gets this camera even if gfx_state has moved on
      // to another. A second call before the build replaces it.
      std::memcpy(pending_cameras[id].view_projection, gfx_state.view_projection,
                  sizeof gfx_state.view_projection);
      continue;
    }
    gfx_use_program(id);
    gl.UniformMatrix4fv(location(id, UNIFORM_PROJECTION_VIEW), 1, GL_FALSE, gfx_state.view_projection);
  }
  for (ShaderProgramId id : eye_programs) {
    if (!built(id)) {
      pending_cameras[id].eye = true;
      std::memcpy(pending_cameras[id].eye_position, gfx_state.eye_position, sizeof gfx_state.eye_position);
      continue;
    }
    gfx_use_program(id);
    gl.Uniform3fv(location(id, UNIFORM_EYEPOS), 1, gfx_state.eye_position);
  }
}

void gfx_sun_light_direction(float vertical_degrees, float horizontal_degrees, float direction[3]) {
  const double a = radians(vertical_degrees);
  const double b = radians(horizontal_degrees);
  // At 30 degrees up and 0 across this is about (0.866, 0, 0.5); at 90 degrees up it is (0, 0, 1)
  // whatever the horizontal angle. The division below only removes rounding error.
  const double l[3] = {std::cos(a) * std::cos(b), -std::cos(a) * std::sin(b), std::sin(a)};
  const double length = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
  for (int i = 0; i < 3; ++i) direction[i] = static_cast<float>(l[i] / length);
}

bool gfx_set_sun_direction(float vertical_degrees, float horizontal_degrees) {
  // Written as a negated range test so that NaN is refused too. It comes before any change to the
  // state.
  if (!(vertical_degrees > 0.0f && vertical_degrees < 180.0f)) {
    LOG("sun at %g degrees refused: it must stand strictly between 0 and 180 degrees above the horizon",
        static_cast<double>(vertical_degrees));
    return false;
  }
  const LightBlock& light = res_current_light_block();
  float* l = gfx_state.light_direction;
  gfx_sun_light_direction(vertical_degrees, horizontal_degrees, l);
  gfx_state.sun_azimuth = horizontal_degrees;

  scene.sun = true;
  // Level ground has its normal along +z, so its diffuse share is the z part of the light
  // direction. Ambient 0.4, diffuse 0.6 and a z part of 0.5 give 0.7. The light block is read now,
  // so the sun has to be placed again after the daytime or weather changes.
  for (int i = 0; i < 3; ++i) scene.ambient_diffuse[i] = light.ambient[i] + l[2] * light.diffuse[i];
  std::memcpy(scene.light_direction, l, sizeof scene.light_direction);
  upload_to_built(sun_programs, upload_sun);

  // Column-major: (x, y, z, 1) maps to (x L.z - z L.x, y L.z - z L.y, 0, L.z).
  float* m = gfx_state.shadow_projection;
  // The z row stays zero, which puts every point on the ground. With light (0.6, 0, 0.8), the
  // point (1, 0, 2) gives x = 0.8 - 1.2 = -0.4 and w = 0.8, so its shadow falls at x = -0.5.
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = l[2];
  m[5] = l[2];
  m[8] = -l[0];
  m[9] = -l[1];
  m[15] = l[2];
  return true;
}

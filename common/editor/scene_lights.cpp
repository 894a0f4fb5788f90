/*
 * Hands light colours and cached textures to the editor's draw code through the shared program
 * table. The scene variant looks up the current light block and passes it to the explicit one,
 * which makes the program current before its two colours are compared and uploaded.
 */
#include "common/editor/scene_lights.h"

#include <cstring>

#include "common/gfx/gfx_state.h"
#include "common/resources/daytime_config.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/texture/texture_cache.h"
#include "platform/base/log.h"

namespace {

// The program must already be in use, because glUniform writes to the current one. The cache is
// copied only after an upload, so it mirrors what the program holds.
void upload_cached(ShaderProgramId program, UniformSlot slot, float cached[3], const float colour[3]) {
  if (std::memcmp(cached, colour, 3 * sizeof(float)) == 0) return;
  gl.Uniform3fv(shader_programs[program].uniform_locations[slot], 1, colour);
  std::memcpy(cached, colour, 3 * sizeof(float));
}

}  // namespace

void editor_use_lit_program(ShaderProgramId program, const float ambient[3], const float diffuse[3]) {
  gfx_use_program(program);
  ShaderProgram& entry = shader_programs[program];
  upload_cached(program, UNIFORM_AMBIENT, entry.cached_ambient, ambient);
  upload_cached(program, UNIFORM_DIFFUSE, entry.cached_diffuse, diffuse);
}

void editor_use_scene_lit_program(ShaderProgramId program) {
  const LightBlock& light = res_current_light_block();
  editor_use_lit_program(program, light.ambient, light.diffuse);
}

void editor_bind_texture_desc(int unit, const char* desc) {
  gfx_bind_texture_unit(unit, texture_get(desc, true, false)->texture);
}

GLuint editor_area_surface_texture() {
  const Theme& theme = res_require_current_theme("editor ground");
  // The sign is tested before the cast, since -1 would turn into 4294967295; an index equal to the
  // size is already out of range.
  if (area_surface_index < 0 || static_cast<uint32_t>(area_surface_index) >= theme.surfaces.size) {
    FATAL("editor ground without a track area surface");
  }
  return texture_get(theme.surfaces[static_cast<uint32_t>(area_surface_index)].texture, true, false)->texture;
}

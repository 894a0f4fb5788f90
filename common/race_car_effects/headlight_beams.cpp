/*
 * Builds textured quads that start at a point above the chassis, run along the car's forward axis
 * and turn about it toward the eye. Creation fixes the beam count; with none there is no ring, so
 * update, draw and destroy all test the count first. An update must come before the draw, which
 * uses the buffer written last.
 */
#include "common/race_car_effects/headlight_beams.h"

#include <algorithm>

#include "common/gfx/gfx_state.h"
#include "common/gfx/vertex_layout.h"
#include "common/resources/daytime_config.h"
#include "common/texture/texture_cache.h"

namespace {

// Each table below has one entry per beam, so a count clamped to this keeps the indexing in range.
constexpr int32_t kMaxBeams = 3;
constexpr float kBeamLength[kMaxBeams] = {55.0f, 58.0f, 60.0f};
constexpr float kBeamHalfWidth[kMaxBeams] = {30.4f, 50.4f, 20.0f};
constexpr uint8_t kBeamAlpha[kMaxBeams] = {0, 0, 51};
constexpr int kBeamLayout = 12;
constexpr int kLightPasses = 2;

void put(BeamVertex* v, const Vector3& p, uint8_t u, uint8_t t, uint8_t alpha) {
  *v = BeamVertex{{p.x, p.y, p.z}, {u, t}, {0, 0}, {255, 255, 242, alpha}};
}

int bytes_of(int32_t count) { return static_cast<int>(count * 4 * sizeof(BeamVertex)); }

}  // namespace

void headlight_beams_create(HeadlightBeams* beams) {
  *beams = HeadlightBeams{};
  // Only the upper end is clamped; a negative setting passes through and counts as no beams in the
  // tests below.
  beams->count = std::min(res_current_light_block().headlights, kMaxBeams);
  beams->texture = texture_get("light2.plz", true, false)->texture;
  if (beams->count <= 0) return;
  effect_ring_create(&beams->ring, bytes_of(beams->count), SHADER_LIGHT_BEAM, &vertex_layouts[kBeamLayout]);
}

void headlight_beams_destroy(HeadlightBeams* beams) {
  if (beams->count > 0) effect_ring_destroy(&beams->ring);
  *beams = HeadlightBeams{};
}

void headlight_beam_quads(int32_t count, const Vector3& base, const Vector3& forward, const Vector3& eye,
                          BeamVertex* out) {
  const Vector3 f = phys_normalized(forward);
  for (int32_t i = 0; i < count && i < kMaxBeams; ++i) {
    const Vector3 along = f * kBeamLength[i];
    // Perpendicular to both the beam and the line to the eye, so the quad keeps its axis and shows
    // its face to the camera. With forward along y and the eye straight above, beam 0 covers x
    // from -30.4 to 30.4 and y from 0 to 55 around the base.
    const Vector3 across = phys_normalized(phys_cross(along, eye - base)) * kBeamHalfWidth[i];
    BeamVertex* quad = out + 4 * i;
    // The corners go round the quad, with u running along the beam and the other coordinate across
    // it.
    put(&quad[0], base - across, 0, 0, kBeamAlpha[i]);
    put(&quad[1], base + along - across, 255, 0, kBeamAlpha[i]);
    put(&quad[2], base + along + across, 255, 255, kBeamAlpha[i]);
    put(&quad[3], base + across, 0, 255, kBeamAlpha[i]);
  }
}

void headlight_beams_update(HeadlightBeams* beams, const Vector3& chassis_position, const Vector3& forward) {
  if (beams->count <= 0) return;
  const Vector3 base{chassis_position.x, chassis_position.y, chassis_position.z + 1.0f};
  const Vector3 eye{gfx_state.eye_position[0], gfx_state.eye_position[1], gfx_state.eye_position[2]};
  auto* out = static_cast<BeamVertex*>(effect_ring_begin_write(&beams->ring, bytes_of(beams->count)));
  headlight_beam_quads(beams->count, base, forward, eye, out);
  effect_ring_end_write();
}

void headlight_beams_draw(HeadlightBeams* beams) {
  if (beams->count <= 0) return;
  gfx_use_program(SHADER_LIGHT_BEAM);
  // The vertices are already in world space.
  gfx_set_model_matrix(gfx_identity_matrix());
  gl.UniformMatrix4fv(gfx_state.current_program->uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                      gfx_state.view_projection);
  gfx_set_render_state(BLEND_MULTIPLY);
  // A pass at most doubles the ground under the beam, too little to light a night road.
  for (int pass = 0; pass < kLightPasses; ++pass)
    effect_ring_draw(&beams->ring, beams->texture, beams->count);
}

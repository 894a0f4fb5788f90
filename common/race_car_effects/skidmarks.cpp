/*
 * Turns a drifting car's wheel contacts into ribbons on the ground. Each fixed step
 * skidmarks_update gathers a SkidStep from the car, and skidmarks_step either ends the drift or
 * lets emit_pairs add two vertices per wheel. The four strips grow together, so the size of strip
 * 0 stands for all of them. flush joins them into one static batch, and skidmarks_draw shows both
 * the finished batches and the strips still growing in CPU memory.
 */
#include "common/race_car_effects/skidmarks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/gl_objects.h"
#include "common/physics/raycast_vehicle.h"
#include "common/race_car/race_car.h"
#include "common/resources/daytime.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/texture/texture_cache.h"

namespace {

constexpr float kDriftThreshold = 0.3f;
constexpr float kPairSpacing = 0.5f;
constexpr float kUWrap = 10.0f;
constexpr int kSkidLayout = 11;
constexpr RenderState kSkidState = BLEND_ALPHA | CULL_BACK | DEPTH_LEQUAL;

// Shared by flush, which builds vertex arrays for this program, and by the draw, so both pick the
// same one under the same weather.
ShaderProgramId skid_program() { return current_weather != 1 ? SHADER_PARTICLE_FOG : SHADER_PARTICLE; }

void empty_strips(SkidmarkTrail* trail) {
  for (MicroVector<SkidVertex>& strip : trail->strips) strip.clear();
}

// The entry holds the only names of its GL objects, so they are deleted before it is removed.
void drop_oldest_batch(SkidmarkTrail* trail) {
  SkidmarkBatch& oldest = trail->batches[0];
  gfx_delete_vertex_array(&oldest.vertex_array);
  gfx_delete_buffer(&oldest.vertex_buffer);
  trail->batches.remove_at(0);
}

// Joins the strips into one by repeating the last vertex of a strip and the first of the next,
// which gives triangles without area between wheels. Strips of 4 vertices make 16 + 6 = 22, and
// full ones 4 * 256 + 6, exactly the scratch room. Vertices come in pairs, so with the two repeats
// each strip starts at an even index and keeps its winding, which back-face culling depends on.
void flush(SkidmarkTrail* trail) {
  SkidVertex* out = trail->scratch;
  uint32_t count = 0;
  // The box starts inside out, so the first vertex sets both of its corners.
  SkidmarkBatch batch{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}, 0, 0, 0};
  for (int w = 0; w < 4; ++w) {
    const MicroVector<SkidVertex>& strip = trail->strips[w];
    if (strip.size == 0) continue;
    if (w > 0) out[count++] = strip[0];
    for (const SkidVertex& v : strip) {
      out[count++] = v;
      for (int k = 0; k < 3; ++k) {
        batch.box_min[k] = std::min(batch.box_min[k], v.position[k]);
        batch.box_max[k] = std::max(batch.box_max[k], v.position[k]);
      }
    }
    if (w < 3) out[count++] = strip[strip.size - 1];
  }
  batch.vertex_count = static_cast<int32_t>(count);
  batch.vertex_buffer = gfx_create_vertex_buffer(out, static_cast<int>(count * sizeof(SkidVertex)));
  batch.vertex_array =
      gfx_create_vertex_array(skid_program(), batch.vertex_buffer, 0, &vertex_layouts[kSkidLayout]);
  if (trail->batches.size >= kSkidMaxBatches) drop_oldest_batch(trail);
  trail->batches.append(batch);
  for (MicroVector<SkidVertex>& strip : trail->strips) {
    // A full strip keeps its last pair, copied before the clear, so marks that continue join the
    // finished batch without a gap. A shorter strip was flushed because the drift ended and starts
    // anew.
    if (strip.size >= kSkidStripRoom) {
      const SkidVertex a = strip[strip.size - 2], b = strip[strip.size - 1];
      strip.clear();
      strip.append(a);
      strip.append(b);
    } else {
      strip.clear();
    }
  }
}

void end_drift(SkidmarkTrail* trail) {
  const uint32_t n = trail->strips[0].size;
  // Two vertices are a single pair and form no triangle, so they are dropped without making a
  // batch.
  if (n >= 3) {
    flush(trail);
  } else if (n > 0) {
    empty_strips(trail);
  }
}

void set_vertex(SkidVertex* v, const Vector3& p, float u, float v_coord, const uint8_t color[4]) {
  v->position[0] = p.x;
  v->position[1] = p.y;
  v->position[2] = p.z;
  v->uv[0] = u;
  v->uv[1] = v_coord;
  std::memcpy(v->color, color, 4);
}

void emit_pairs(SkidmarkTrail* trail, const SkidStep& step) {
  // Rises steeply just above the threshold: a drift of 0.65 gives 0.5 to the power 0.3, about
  // 0.81, or 207 of 255 on a surface whose own alpha is 1.
  const float alpha = std::pow(std::max(step.drift - kDriftThreshold, 0.0f) / 0.7f, 0.3f);
  uint8_t color[4];
  for (int k = 0; k < 3; ++k) color[k] = static_cast<uint8_t>(step.color[k] * 255.0f);
  color[3] = static_cast<uint8_t>(alpha * 255.0f * step.color[3]);
  const Vector3 moved = step.position - step.previous_position;
  const float length = phys_length(moved);
  // A car that has not moved has no direction; the zero vector avoids a division by zero and makes
  // both vertices of a pair coincide.
  const Vector3 d = length > 0 ? moved / length : Vector3{};
  for (int w = 0; w < 4; ++w) {
    // Across the direction of travel and in the plane of the contact, half a tyre width to each
    // side.
    const Vector3 side = phys_cross(step.contact_normal[w], d) * (step.tyre_width * 0.5f);
    SkidVertex a{}, b{};
    set_vertex(&a, step.contact_point[w] + side, trail->u, 0.0f, color);
    set_vertex(&b, step.contact_point[w] - side, trail->u, 0.25f, color);
    trail->strips[w].append(a);
    trail->strips[w].append(b);
  }
  // Spacing is measured from the car's position, not from each wheel, so all strips get their
  // pairs in the same step.
  trail->last_point[0] = step.position.x;
  trail->last_point[1] = step.position.y;
  trail->last_point[2] = step.position.z;
}

// A named road surface decides alone: if the theme does not list it, the result is the zero
// colour, not the area's ground. Its zero alpha makes the marks fully transparent. The pointer
// leads into the theme or to a static array, so the caller frees nothing.
const float* surface_skid_color(const RaceCar* car) {
  static const float kNone[4] = {0, 0, 0, 0};
  const Theme* theme = current_theme;
  if (!theme) return kNone;
  if (car->road_surface[0]) {
    for (const ThemeRoadSurface& surface : theme->road_surfaces) {
      if (std::strcmp(surface.name, car->road_surface) == 0) return surface.skidmark_color;
    }
    return kNone;
  }
  if (area_surface_index < 0 || static_cast<uint32_t>(area_surface_index) >= theme->surfaces.size)
    return kNone;
  return theme->surfaces[static_cast<uint32_t>(area_surface_index)].skidmark_color;
}

}  // namespace

void skidmarks_create(SkidmarkTrail* trail) {
  for (MicroVector<SkidVertex>& strip : trail->strips) strip.reserve_exact(kSkidStripRoom);
  trail->texture = texture_get("skidmark.plz|RUV|L", true, false)->texture;
}

void skidmarks_destroy(SkidmarkTrail* trail) {
  while (trail->batches.size > 0) drop_oldest_batch(trail);
  trail->batches = MicroVector<SkidmarkBatch>();
  for (MicroVector<SkidVertex>& strip : trail->strips) strip = MicroVector<SkidVertex>();
}

void skidmarks_step(SkidmarkTrail* trail, const SkidStep& step) {
  bool drifting = step.drift > kDriftThreshold && !step.obstacle_contact;
  // Tested before a pair is added: at 256 vertices the strips are flushed and go on from their
  // last pair, so they never outgrow the scratch array.
  if (drifting && trail->strips[0].size > kSkidStripRoom - 1) flush(trail);
  // One wheel off the ground ends the marks of all four.
  for (int w = 0; w < 4 && drifting; ++w) drifting = step.wheel_contact[w];
  if (!drifting) {
    end_drift(trail);
    return;
  }
  const bool empty = trail->strips[0].size == 0;
  if (empty) {
    // A new trail measures from where the car stood before this step, so the first distance is
    // this step's movement.
    trail->last_point[0] = step.previous_position.x;
    trail->last_point[1] = step.previous_position.y;
    trail->last_point[2] = step.previous_position.z;
  }
  const Vector3 last{trail->last_point[0], trail->last_point[1], trail->last_point[2]};
  const float n = phys_length(step.position - last);
  if (empty || n > kPairSpacing) emit_pairs(trail, step);
  // Added after the pair was emitted, so a pair carries the coordinate from before this step. At
  // 9.9, a distance of 0.4 adds 0.2 and wraps to 0.1.
  trail->u = std::fmod(trail->u + n * 0.5f, kUWrap);
}

void skidmarks_update(SkidmarkTrail* trail, const RaceCar* car, float drift) {
  SkidStep step{};
  step.drift = drift;
  step.obstacle_contact = car->contact_flag != 0;
  for (int w = 0; w < 4; ++w) {
    const WheelInfo& wheel = car->vehicle->wheels[w];
    step.wheel_contact[w] = wheel.in_contact;
    step.contact_point[w] = wheel.contact_point;
    step.contact_normal[w] = wheel.contact_normal;
  }
  step.tyre_width = car->wheel_width;
  step.position = car->current_position;
  step.previous_position = car->previous_position;
  std::memcpy(step.color, surface_skid_color(car), sizeof step.color);
  skidmarks_step(trail, step);
}

void skidmarks_draw(const SkidmarkTrail* trail) {
  const ShaderProgramId program = skid_program();
  gfx_use_program(program);
  gfx_set_model_matrix(gfx_identity_matrix());
  gfx_set_render_state(kSkidState);
  gl.Enable(GL_POLYGON_OFFSET_FILL);
  // Pulls the marks slightly toward the viewer, so they pass the depth test against the ground
  // they lie on.
  gl.PolygonOffset(-1.0f, -1.0f);
  gfx_bind_texture(trail->texture);
  const VertexLayout* layout = &vertex_layouts[kSkidLayout];
  gfx_bind_vertex_array(0);
  // With no buffer bound, the attribute pointers of the open strips are read as CPU addresses, not
  // as offsets into a buffer.
  gfx_bind_array_buffer(0);
  for (const MicroVector<SkidVertex>& strip : trail->strips) {
    if (strip.size < 3) continue;
    gfx_enable_vertex_layout(strip.data, layout);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(strip.size));
    gfx_disable_vertex_layout(layout);
  }
  for (const SkidmarkBatch& batch : trail->batches) {
    if (!gfx_box_in_frustum(batch.box_min, batch.box_max)) continue;
    gfx_bind_vertex_array(batch.vertex_array);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, batch.vertex_count);
  }
  // Unbound so that later vertex setup cannot alter the last batch's array.
  gfx_bind_vertex_array(0);
  gl.Disable(GL_POLYGON_OFFSET_FILL);
}

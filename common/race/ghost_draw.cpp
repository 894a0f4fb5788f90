/*
 * Poses the ghost cars between two simulation steps, decides which are seen and how faded, and
 * draws them with their labels. Each frame ghost_update_poses has to come first, since
 * ghost_draw_list_update measures view and distance from the placed bodies; ghost_draw_all then
 * uses the flags and vertices that update left. Flag i, ghost i of ghost_list and the four label
 * vertices from 4 * i belong together. The fade is stored on the ghost itself, so drawing uses the
 * value of the latest update.
 */
#include "common/race/ghost_draw.h"

#include <cmath>
#include <cstring>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/particles/particle_emitter.h"
#include "common/race_car/car_draw.h"
#include "common/race_car/race_car.h"
#include "common/race_view/race_render.h"

namespace {

constexpr int kLabelVertices = 4;
constexpr int kLabelBytes = kLabelVertices * static_cast<int>(sizeof(ParticleVertex));  // 80
constexpr int kParticleLayout = 12;
constexpr float kLabelLift = 3.0f;  // metres between the ghost and its label's bottom edge
// Turns the label's size in pixels into metres: 128 pixels become 3.2 m.
constexpr float kLabelMetresPerPixel = 0.025f;
// A half turn about the wheel's own up axis, so that the left wheels' mesh faces outwards.
constexpr Quaternion kWheelHalfTurn = {0.0f, 0.0f, 1.0f, -4.371139e-8f};

// A ghost's wheel slots run front left, front right, rear right, rear left.
constexpr int kFrontLeft = CAR_PART_WHEEL_FRONT_LEFT, kFrontRight = kFrontLeft + 1,
              kRearRight = kFrontLeft + 2, kRearLeft = kFrontLeft + 3;

Vector3 part_position(const CarPart& part) {
  return Vector3{part.position[0], part.position[1], part.position[2]};
}

Vector3 drawn_position(const GhostCar& ghost, float alpha) {
  return ghost.previous_position + (ghost.current_position - ghost.previous_position) * alpha;
}

ParticleVertex label_vertex(const Vector3& p, uint8_t u, uint8_t v, uint8_t alpha) {
  return ParticleVertex{{p.x, p.y, p.z}, {u, v}, {0, 0}, {255, 255, 255, alpha}};
}

// The label's four corners, bottom left, bottom right, top left, top right, spanning horizontally
// across the line from the eye to the ghost.
void write_label(const GhostCar& ghost, float alpha, ParticleVertex* out) {
  const Vector3 base = drawn_position(ghost, alpha) + Vector3{0, 0, kLabelLift};
  const float* eye = gfx_state.eye_position;
  // The horizontal line from the eye to the ghost, turned a quarter to the viewer's right: an eye
  // at (0, 0) and a ghost at (0, 10) give (10, 0), normalised to (1, 0).
  Vector3 across{base.y - eye[1], eye[0] - base.x, 0};
  const float length = phys_length(across);
  // With the eye exactly above or below the ghost there is no horizontal direction, so the x axis
  // stands in and the division by zero is avoided.
  across = length > 0 ? across / length : Vector3{1, 0, 0};
  const Vector3 half = across * (0.5f * kLabelMetresPerPixel * static_cast<float>(ghost.label_width));
  const Vector3 up{0, 0, kLabelMetresPerPixel * static_cast<float>(ghost.label_height)};
  // Expects a fade from 0 to 1, which fits a byte; 0.5 becomes 128.
  const auto a = static_cast<uint8_t>(std::lround(ghost.alpha * 255.0f));
  // The order suits a four-vertex triangle strip. v is 255 along the bottom edge and 0 along the
  // top.
  out[0] = label_vertex(base - half, 0, 255, a);
  out[1] = label_vertex(base + half, 255, 255, a);
  out[2] = label_vertex(base - half + up, 0, 0, a);
  out[3] = label_vertex(base + half + up, 255, 0, a);
}

}  // namespace

void ghost_draw_list_init(GhostDrawList* list) {
  *list = GhostDrawList{};
  list->visible.resize_exact(ghost_list.size);
  // With all flags zero, a draw before the first update shows no ghost.
  std::memset(list->visible.data, 0, list->visible.size);
  // Sized for every ghost, seen or not: three ghosts need 3 * 80 = 240 bytes.
  effect_ring_create(&list->labels, static_cast<int>(ghost_list.size) * kLabelBytes, SHADER_PARTICLE,
                     &vertex_layouts[kParticleLayout]);
}

void ghost_draw_list_free(GhostDrawList* list) {
  effect_ring_destroy(&list->labels);
  list->visible.destroy();
}

void ghost_update_poses(float alpha) {
  for (GhostCar* ghost : ghost_list) {
    const Quaternion r = race_slerp(ghost->previous_rotation, ghost->current_rotation, alpha);
    const Vector3 p = drawn_position(*ghost, alpha);
    // The samples hold the chassis origin, which stands z_pos above the model's origin on the ground.
    const Vector3 body = p + phys_quaternion_rotate(r, Vector3{0, 0, -ghost->z_pos});
    car_place_part(&ghost->parts[CAR_PART_BODY], body, r);
    // The wheel pairs give a sideways and a lengthwise distance from the model's origin, the
    // sideways one negated for the left wheels. The wheel radius as height makes the wheels stand
    // on the model's ground plane.
    const float* f = ghost->front_wheel;
    const float* b = ghost->rear_wheel;
    const float h = ghost->wheel_radius;
    const struct {
      int part;
      Vector3 offset;
      bool left;
    } wheels[] = {{kFrontLeft, {-f[0], f[1], h}, true},
                  {kFrontRight, {f[0], f[1], h}, false},
                  {kRearRight, {b[0], b[1], h}, false},
                  {kRearLeft, {-b[0], b[1], h}, true}};
    for (const auto& w : wheels)
      car_place_part(&ghost->parts[w.part], body + phys_quaternion_rotate(r, w.offset),
                     w.left ? r * kWheelHalfTurn : r);
    car_parts_follow_body(ghost->parts);
  }
}

void ghost_draw_list_update(GhostDrawList* list, const RaceCar& player, float alpha) {
  auto* labels = static_cast<ParticleVertex*>(
      effect_ring_begin_write(&list->labels, static_cast<int>(list->visible.size) * kLabelBytes));
  const Vector3 own = part_position(player.parts[CAR_PART_BODY]);
  for (uint32_t i = 0; i < list->visible.size && i < ghost_list.size; ++i) {
    GhostCar& ghost = *ghost_list[i];
    const CarPart& body = ghost.parts[CAR_PART_BODY];
    list->visible[i] = car_in_view(part_position(body), *body.mesh) ? 1 : 0;
    // A hidden ghost's label vertices are left unwritten; ghost_draw_all skips them by the same
    // flag.
    if (!list->visible[i]) continue;
    ghost.distance = phys_length(own - part_position(body));
    ghost.alpha = race_other_car_alpha(ghost.distance);
    if (ghost.label_texture) write_label(ghost, alpha, labels + i * kLabelVertices);
  }
  effect_ring_end_write();
}

void ghost_draw_all(GhostDrawList* list) {
  // The smaller count keeps both arrays in range should their sizes differ.
  const uint32_t count = list->visible.size < ghost_list.size ? list->visible.size : ghost_list.size;
  for (uint32_t i = 0; i < count; ++i) {
    const GhostCar& ghost = *ghost_list[i];
    // A ghost faded out entirely (on the player's car) would only leave its depth behind.
    if (!list->visible[i] || ghost.alpha <= 0) continue;
    const CarPart* parts = ghost.parts;
    car_draw_body(parts[CAR_PART_BODY], parts[CAR_PART_WINDOWS], parts[CAR_PART_BRAKE_LIGHTS],
                  ghost.brake_off_texture, ghost.alpha);
    for (int w : {kFrontRight, kFrontLeft, kRearRight, kRearLeft}) car_draw_wheel(parts[w], ghost.alpha);
  }
  EffectQuadRing& ring = list->labels;
  // Labels get a pass of their own after the cars, so their program and state are set once, and
  // not at all when no label is seen.
  bool program_set = false;
  for (uint32_t i = 0; i < count; ++i) {
    const GhostCar& ghost = *ghost_list[i];
    if (!list->visible[i] || ghost.label_texture == 0) continue;
    if (!program_set) {
      gfx_use_program(SHADER_PARTICLE);
      gfx_set_model_matrix(gfx_identity_matrix());
      gfx_set_render_state(DEPTH_LESS | BLEND_ALPHA);
      gfx_bind_vertex_array(ring.vertex_arrays[ring.index]);
      program_set = true;
    }
    gfx_bind_texture(ghost.label_texture);
    // The first vertex follows from the ghost's index, so ghost 2 starts at vertex 8 even when
    // ghosts before it are hidden.
    gl.DrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(i) * kLabelVertices, kLabelVertices);
  }
  // Replaces the buffer's old fence with one placed after the draws above, so that it signals only
  // once the GPU has finished reading these labels.
  gfx_delete_sync(&ring.fences[ring.index]);
  ring.fences[ring.index] = gfx_insert_sync();
}

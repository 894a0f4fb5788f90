/*
 * Poses a car between its last two fixed steps and draws it. car_interpolate_pose has to come
 * first in a frame: it blends the stored states by alpha and fills the part matrices, flare points
 * and chase camera view, and can append the car's shadow volumes. The draw functions then only
 * read the part matrices, switching shader, blending and lighting for opaque or translucent cars.
 * The last function turns road vertex lists into shadow casters.
 */
#include "common/race_car/car_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/mesh/mesh.h"
#include "common/mesh/shadow_volume.h"
#include "common/model/mat4.h"
#include "common/model/scenery_object.h"
#include "common/physics/raycast_vehicle.h"
#include "common/race_car/race_car.h"
#include "common/resources/daytime.h"
#include "common/resources/daytime_config.h"
#include "common/resources/game_resources.h"
#include "common/texture/texture_cache.h"

namespace {

constexpr float kFlareHalfSize = 0.9f;
constexpr double kCameraHeightFollow = 0.01;
constexpr double kCameraHeightMax = 10.0;
constexpr float kFullWhite[3] = {1, 1, 1};
constexpr int32_t kLampsBrake = 2, kLampsReverse = 3;

// Weather 1 uses the given program and any other the next id, so a program passed here needs its
// other variant directly after it in the enum.
ShaderProgramId in_weather(ShaderProgramId clear) {
  return current_weather == 1 ? clear : static_cast<ShaderProgramId>(clear + 1);
}

Vector3 lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

void to_floats(const Vector3& v, float out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}
void to_floats(const Quaternion& q, float out[4]) {
  out[0] = q.x;
  out[1] = q.y;
  out[2] = q.z;
  out[3] = q.w;
}
Quaternion quaternion_of(const float q[4]) { return Quaternion{q[0], q[1], q[2], q[3]}; }

// The matrix is column-major, with the translation in elements 12 to 14.
Vector3 transform_point(const float m[16], float x, float y, float z) {
  return Vector3{m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                 m[2] * x + m[6] * y + m[10] * z + m[14]};
}

void look_at(const Vector3& e, const Vector3& t, float view[16]) {
  const float eye[3] = {e.x, e.y, e.z};
  const float target[3] = {t.x, t.y, t.z};
  mat4_look_at(eye, target, view);
}

// The chase camera's view of the frame from its blended state, trailing the drawn pose.
void camera_view(RaceCar* car, float alpha) {
  ChaseCamera& camera = car->camera;
  const Quaternion q =
      race_slerp(quaternion_of(camera.previous_orientation), quaternion_of(camera.orientation), alpha);
  const float distance = camera.previous_distance + (camera.distance - camera.previous_distance) * alpha;
  const float height = camera.previous_height + (camera.height - camera.previous_height) * alpha;
  const float pose_z = car->pose_position.z;
  // Each call closes one percent of the gap to the car's height, up to 10: from 0 with the car at
  // 5 it gives 0.05, then 0.0995. Calling this twice in a frame moves it twice.
  car->camera_height = static_cast<float>(
      std::min(car->camera_height + (static_cast<double>(pose_z) - car->camera_height) * kCameraHeightFollow,
               kCameraHeightMax));
  race_camera_view_from_offset(car, phys_quaternion_rotate(q, Vector3{0, height, distance}));
}

void draw_mesh(const Mesh* mesh) {
  gfx_bind_vertex_array(mesh->vertex_array);
  // The null pointer is an offset into the index buffer bound with the vertex array; indices are
  // 16-bit.
  gl.DrawElements(GL_TRIANGLES, mesh->index_count, GL_UNSIGNED_SHORT, nullptr);
}

// The program must already be in use, since glUniform writes to the current one.
void draw_car_part(ShaderProgramId program, const CarPart& part, GLuint texture) {
  gfx_bind_texture(texture);
  gl.Uniform2fv(shader_programs[program].uniform_locations[UNIFORM_REFLECTION], 1, part.reflection);
  draw_mesh(part.mesh);
}

void append_shadow(const Mesh* mesh, const float model[16], MicroVector<Point3>* out) {
  // A part without a mesh or caster simply adds nothing.
  if (mesh && mesh->shadow_caster) mesh_build_shadow_volume(mesh->shadow_caster, model, out);
}

// A loose sphere around the car body.
float body_radius(const Mesh& mesh) {
  // Half the diagonal of the bounding box: 4 by 2 by 1.5 m gives about 2.36 m.
  const float dx = mesh.bounds_2d[2] - mesh.bounds_2d[0], dy = mesh.bounds_2d[3] - mesh.bounds_2d[1];
  const float dz = mesh.z_max - mesh.z_min;
  return 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void car_place_part(CarPart* part, const Vector3& position, const Quaternion& rotation) {
  to_floats(position, part->position);
  to_floats(rotation, part->rotation);
  model_pose_matrix(part->model_matrix, part->position, part->rotation);
}

// Windows and brake lights share the body's pose, so call this after the body has been placed;
// otherwise they keep the pose of an earlier frame.
void car_parts_follow_body(CarPart* parts) {
  const CarPart& body = parts[CAR_PART_BODY];
  for (int i : {CAR_PART_WINDOWS, CAR_PART_BRAKE_LIGHTS}) {
    CarPart& part = parts[i];
    std::memcpy(part.position, body.position, sizeof part.position);
    std::memcpy(part.rotation, body.rotation, sizeof part.rotation);
    std::memcpy(part.model_matrix, body.model_matrix, sizeof part.model_matrix);
  }
}

bool car_in_view(const Vector3& position, const Mesh& body) {
  const float radius = body_radius(body);
  for (int i = 0; i < 4; ++i) {
    const float* plane = gfx_state.frustum_planes[i];
    // The planes need not be normalized: the radius is scaled by the normal's length instead of
    // dividing the distance. The car is rejected only when its whole sphere lies behind one plane.
    const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    if (plane[0] * position.x + plane[1] * position.y + plane[2] * position.z + plane[3] < -radius * length)
      return false;
  }
  return true;
}

// Builds the view from an offset between car and eye. Eye and target both take their height from
// the slowly following camera_height, not from the pose, so sudden height changes of the car reach
// the camera softened. The offset is stored before the pull-in is applied.
void race_camera_view_from_offset(RaceCar* car, const Vector3& o) {
  ChaseCamera& camera = car->camera;
  const Vector3 pose = car->pose_position;
  to_floats(o, camera.eye_offset);
  const float target_z = car->camera_height + camera.target_height;
  const float raw_eye_z = o.z + camera.eye_raise;
  const float length = phys_length(Vector3{o.x, o.y, target_z - raw_eye_z});
  // The eye is pulled toward the car horizontally by the pull-in length.
  const float pull = length > 0 ? 1.0f - camera.pull_in / length : 1.0f;
  // With a length of 8 and a pull-in of 2 the horizontal offset shrinks to 0.75 of itself; the
  // height is not pulled.
  const Vector3 eye{pose.x + o.x * pull, pose.y + o.y * pull, raw_eye_z + car->camera_height};
  to_floats(eye, camera.eye);
  look_at(eye, Vector3{pose.x, pose.y, target_z}, camera.view);
}

Quaternion race_slerp(const Quaternion& a, const Quaternion& b_in, float t) {
  Quaternion b = b_in;
  float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // A quaternion and its negative are the same rotation; flipping one makes the blend take the
  // shorter way round.
  if (c < 0) {
    b = Quaternion{-b.x, -b.y, -b.z, -b.w};
    c = -c;
  }
  float w0 = 1 - t, w1 = t;
  // For nearly equal rotations the sine approaches zero and the division would break down, so the
  // linear weights stay and the normalization below restores unit length.
  if (1 - c > 0.001f) {
    const float theta = std::acos(c);
    const float s = std::sin(theta);
    w0 = std::sin((1 - t) * theta) / s;
    w1 = std::sin(t * theta) / s;
  }
  return phys_normalized(
      Quaternion{a.x * w0 + b.x * w1, a.y * w0 + b.y * w1, a.z * w0 + b.z * w1, a.w * w0 + b.w * w1});
}

// Alpha 0 gives the previous step's pose and 1 the current one. The order matters: the body is
// placed before the flares, followers and shadows that use its matrix, and the camera comes last
// because it reads the new pose. A null shadow list skips the shadows.
void car_interpolate_pose(RaceCar* car, MicroVector<Point3>* shadow, float alpha) {
  car->pose_position = lerp(car->previous_position, car->current_position, alpha);
  car->pose_rotation = race_slerp(car->previous_rotation, car->current_rotation, alpha);
  car->pose_position.w = 0;

  CarPart& body = car->parts[CAR_PART_BODY];
  const Matrix3x3 r = phys_quaternion_to_basis(car->pose_rotation);
  const Vector3 up{r.rows[0].z, r.rows[1].z, r.rows[2].z};  // the car's up axis
  // The body mesh is shifted along the car's own up axis, so the offset tilts with the car on
  // slopes.
  car_place_part(&body, car->pose_position + up * car->vehicle->body_offset, car->pose_rotation);

  const float* f = car->flare_offset;
  // One stored offset serves both flares, with x mirrored for the left one.
  car->flare_right = transform_point(body.model_matrix, f[0], f[1], f[2]);
  car->flare_left = transform_point(body.model_matrix, -f[0], f[1], f[2]);

  // Wheel samples run front left, front right, rear right, rear left.
  constexpr int kWheelParts[4] = {CAR_PART_WHEEL_FRONT_LEFT, CAR_PART_WHEEL_FRONT_RIGHT,
                                  CAR_PART_WHEEL_REAR_RIGHT, CAR_PART_WHEEL_REAR_LEFT};
  // The samples and the parts are ordered differently, so each sample finds its part through the
  // table.
  for (int k = 0; k < 4; ++k) {
    car_place_part(&car->parts[kWheelParts[k]],
                   lerp(car->previous_wheel_positions[k], car->wheel_positions[k], alpha),
                   race_slerp(car->previous_wheel_rotations[k], car->wheel_rotations[k], alpha));
  }
  car_parts_follow_body(car->parts);

  if (shadow && car->shadow_mesh) {
    append_shadow(car->shadow_mesh, body.model_matrix, shadow);
    for (int i : {CAR_PART_WHEEL_FRONT_RIGHT, CAR_PART_WHEEL_FRONT_LEFT, CAR_PART_WHEEL_REAR_LEFT,
                  CAR_PART_WHEEL_REAR_RIGHT})
      append_shadow(car->wheel_shadow_mesh, car->parts[i].model_matrix, shadow);
  }
  camera_view(car, alpha);
}

void car_draw_body(const CarPart& body, const CarPart& windows, const CarPart& lights, GLuint lights_texture,
                   float alpha) {
  const ShaderProgramId program = in_weather(SHADER_CAR);
  gfx_use_program(program);
  // A translucent body adds blending but still writes depth, unlike a translucent wheel.
  gfx_set_render_state(alpha >= 1 ? (DEPTH_WRITE | DEPTH_LESS | CULL_BACK)
                                  : (DEPTH_WRITE | DEPTH_LESS | CULL_BACK | BLEND_ALPHA));
  gfx_set_translucency(program, alpha);
  gfx_bind_texture_unit(1, skybox_texture);
  gfx_set_model_matrix(body.model_matrix);
  // The lights are drawn first under full white, so their texture does not darken with the
  // daytime; the daytime colours are then set for the windows and body.
  gfx_set_light_colors(program, kFullWhite, kFullWhite);
  draw_car_part(program, lights, lights_texture);
  const LightBlock& light = res_current_light_block();
  gfx_set_light_colors(program, light.ambient, light.diffuse);
  draw_car_part(program, windows, windows.texture);
  draw_car_part(program, body, body.texture);
}

// An opaque wheel uses the lit program for the weather. A translucent one has a single program for
// every weather, gets no light colours here and leaves the depth buffer unwritten.
void car_draw_wheel(const CarPart& wheel, float alpha) {
  ShaderProgramId program = SHADER_MODEL_TRANSPARENT;
  if (alpha >= 1) {
    program = in_weather(SHADER_MODEL);
    gfx_use_program(program);
    const LightBlock& light = res_current_light_block();
    gfx_set_light_colors(program, light.ambient, light.diffuse);
    gfx_set_render_state(DEPTH_WRITE | DEPTH_LESS | CULL_BACK);
  } else {
    gfx_use_program(program);
    gfx_set_render_state(DEPTH_LESS | CULL_BACK | BLEND_ALPHA);
    gfx_set_translucency(program, alpha);
  }
  gfx_set_model_matrix(wheel.model_matrix);
  gfx_bind_texture(wheel.texture);
  draw_mesh(wheel.mesh);
}

CarLamps car_lamps(const RaceCar& car, int32_t lamp_state, int32_t race_state) {
  // Brake lights off and flare texture 0, which car_draw_player takes as no flare. A race state
  // outside 0..4 keeps this whatever the lamp state.
  CarLamps lamps{car.brake_off_texture, 0};
  if (race_state < 0 || race_state > 4) return lamps;
  if (lamp_state == kLampsReverse) {
    lamps = {car.reverse_texture, texture_get("flare_front.plz", true, false)->texture};
  } else if (lamp_state == kLampsBrake) {
    lamps = {car.brake_on_texture, texture_get("flare_rear.plz", true, false)->texture};
  }
  return lamps;
}

void car_draw_player(RaceCar* car, int32_t lamp_state, int32_t race_state) {
  const CarLamps lamps = car_lamps(*car, lamp_state, race_state);
  const CarPart* parts = car->parts;
  car_draw_body(parts[CAR_PART_BODY], parts[CAR_PART_WINDOWS], parts[CAR_PART_BRAKE_LIGHTS],
                lamps.lights_texture, 1.0f);
  for (int i : {CAR_PART_WHEEL_FRONT_RIGHT, CAR_PART_WHEEL_FRONT_LEFT, CAR_PART_WHEEL_REAR_LEFT,
                CAR_PART_WHEEL_REAR_RIGHT})
    car_draw_wheel(parts[i], 1.0f);
  // Without a flare the ring is neither updated nor drawn, so it advances only while a lamp is
  // lit.
  if (lamps.flare_texture == 0) return;
  flare_ring_update(&car->flares, car->flare_right, car->flare_left, kFlareHalfSize);
  flare_ring_draw(&car->flares, lamps.flare_texture);
}

// Copies the positions into a plain triangle list, three points per triangle, and builds the
// caster from it. A list that is not a strip must already be in that form.
ShadowCaster* race_shadow_caster_from_list(const MicroVector<RoadVertex>& list, bool as_strip) {
  MicroVector<Point4> triangles;
  auto add = [&](const RoadVertex& v) {
    triangles.append(Point4{v.position[0], v.position[1], v.position[2], 0});
  };
  if (as_strip) {
    // Strip vertices come in pairs across the strip. Six vertices give k = 0 and 2, so two quads;
    // fewer than four give none, and an odd last vertex is dropped.
    for (uint32_t k = 0; k + 3 < list.size; k += 2) {
      const RoadVertex &a = list[k], &b = list[k + 1], &c = list[k + 2], &d = list[k + 3];
      // Both triangles share the diagonal from a to d and wind the same way round, which a raw
      // strip's alternating triangles would not.
      for (const RoadVertex* v : {&a, &b, &d, &a, &d, &c}) add(*v);
    }
  } else {
    for (const RoadVertex& v : list) add(v);
  }
  ShadowCaster* caster = mesh_build_shadow_caster(&triangles);
  // The list is needed only while the caster is being built.
  triangles.destroy();
  return caster;
}

#include "common/race_view/race_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>

#include "common/car/car_curves.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/gfx/shader_programs.h"
#include "common/ground/ground_draw.h"
#include "common/mesh/mesh.h"
#include "common/mesh/shadow_volume.h"
#include "common/race/ghost_draw.h"
#include "common/race/race_state.h"
#include "common/race_car/car_draw.h"
#include "common/race_car/chase_camera.h"
#include "common/race_car/race_car.h"
#include "common/race_car_effects/car_effects.h"
#include "common/race_scenery/race_scenery_draw.h"
#include "common/race_scenery/track_fx.h"
#include "common/race_view/minimap.h"
#include "common/race_view/pause_blur.h"
#include "common/race_view/race_hud.h"
#include "common/race_view/race_scene_target.h"
#include "common/race_view/race_warm_up.h"
#include "common/resources/daytime.h"
#include "common/resources/daytime_config.h"
#include "common/road/road.h"
#include "common/utils/text.h"
#include "platform/gl/gl_context.h"

namespace {

constexpr float kHalfTurn = std::numbers::pi_v<float> * 0.5f;
// The other player's car fades in over its first 8 m.
constexpr float kFadeStart = 0.01f;
constexpr float kFadeLength = 7.99f;
constexpr float kKmhPerStepSpeed = 216.0f;  // metres per step to km/h

// The drawn size in points: the current render target's, else the screen's.
void screen_points(float* width, float* height) {
  if (const RenderTarget* target = gfx_state.current_render_target) {
    *width = static_cast<float>(target->width);
    *height = static_cast<float>(target->height);
    return;
  }
  const float scale = gfx_content_scale();
  *width = static_cast<float>(gfx_state.view_width) / scale;
  *height = static_cast<float>(gfx_state.view_height) / scale;
}

void multiply(const float a[16], const float b[16], float out[16]) {
  float r[16];
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[4 * k + row] * b[4 * c + k];
      r[4 * c + row] = sum;
    }
  }
  std::memcpy(out, r, sizeof r);
}

// The slot's half of the drawable in a two-player race: whole points on the screen, plain halves of a
// render target.
void set_slot_viewport(uint32_t slot) {
  if (const RenderTarget* target = gfx_state.current_render_target) {
    const int half = target->width / 2;
    gl.Viewport(static_cast<GLint>(slot) * half, 0, half, target->height);
    return;
  }
  const float scale = gfx_content_scale();
  // At a fractional scale (the screen's own pixels) there are no whole points: halves of the pixels.
  if (scale != std::trunc(scale)) {
    const GLsizei half = gfx_state.view_width / 2;
    gl.Viewport(static_cast<GLint>(slot) * half, 0, half, gfx_state.view_height);
    return;
  }
  const float half_points = std::floor(static_cast<float>(gfx_state.view_width) / scale * 0.5f);
  const float height_points = std::floor(static_cast<float>(gfx_state.view_height) / scale);
  const auto half = static_cast<GLsizei>(half_points * scale);
  gl.Viewport(static_cast<GLint>(slot) * half, 0, half, static_cast<GLsizei>(height_points * scale));
}

void draw_other_car(uint32_t slot) {
  const RaceCar* own = race_state.cars[slot];
  const RaceCar* other = race_state.cars[1 - slot];
  if (!other) return;
  const CarPart* parts = other->parts;
  if (!car_in_view(other->pose_position, *parts[CAR_PART_BODY].mesh)) return;
  const float alpha = race_other_car_alpha(phys_length(other->pose_position - own->pose_position));
  car_draw_body(parts[CAR_PART_BODY], parts[CAR_PART_WINDOWS], parts[CAR_PART_BRAKE_LIGHTS],
                other->brake_off_texture, alpha);
  for (int i : {CAR_PART_WHEEL_FRONT_RIGHT, CAR_PART_WHEEL_FRONT_LEFT, CAR_PART_WHEEL_REAR_LEFT,
                CAR_PART_WHEEL_REAR_RIGHT})
    car_draw_wheel(parts[i], alpha);
}

// The ground and road programs draw world positions: their model matrix is the identity. One not
// built yet starts with it when it is.
void ground_programs_in_world() {
  const bool fog = current_weather != 1;
  for (ShaderProgramId id : {SHADER_DECAL, SHADER_DECAL_TRANSPARENT, SHADER_ROAD, SHADER_ROAD_TRANSITION,
                             SHADER_ROUGH, SHADER_ROUGH_HILL}) {
    const ShaderProgramId program = fog ? static_cast<ShaderProgramId>(id + 1) : id;
    if (shader_programs[program].program == 0) continue;
    gfx_use_program(program);
    gfx_set_model_matrix(gfx_identity_matrix());
  }
}

// The labels and gear sprites of the slot's HUD from the last race step.
void hud_texts(uint32_t slot) {
  RaceHud* hud = race_state.huds[slot];
  RaceCar* car = race_state.cars[slot];
  if (!hud) return;
  char* time = hud->time_label->text;
  if (race_state.speed_challenge) {
    hud_format_label(time, "%d/%d", static_cast<int>(car->top_speed), race_state.speed_challenge_max);
  } else if (race_state.jump_challenge) {
    hud_format_label(time, "%d/%d", static_cast<int>(car->jump_total), race_state.jump_challenge_max);
  } else {
    char clock[9];
    utils_format_time(
        clock, car->finish_time >= 0 ? car->finish_time : static_cast<int32_t>(race_state.race_time * 100.0));
    hud_format_label(time, "%s", clock);
  }
  const CarDynamics& d = car->dynamics;
  hud_format_label(hud->speed_label->text, "%d", static_cast<int>(d.speed * kKmhPerStepSpeed));
  hud_format_label(hud->damage_label->text, "%d%%",
                   static_cast<int>(std::ceil(100.0f * car_eval_performance(car->condition))));
  if (race_state.state_code == RACE_COUNTDOWN || race_state.state_code == RACE_RUNNING) {
    // Sprites R, N, 1 to 6: reverse while rolling backwards, else the gearbox's gear (0 is N).
    const int shown = d.speed < 0 ? 0 : d.gearbox.gear + 1;
    for (int i = 0; i < 8; ++i) hud->gear_sprites[i]->hidden = i == shown ? 0 : 1;
  }
  if (car->road_distance > 0) car->progress = car->road_distance;
  const Road& road = *race_state.roads[0];
  const float s = road.start, f = road.finish, p = car->progress;
  const float fraction = std::clamp(s < f ? (p - s) / (f - s) : (s - p) / (s - f), 0.0f, 1.0f);
  hud_format_label(hud->progress_label->text, "%d%%", static_cast<int>(100.0f * fraction));
}

void clear_frame(bool sky) {
  float rgb[3] = {0, 0, 0};
  if (sky) race_sky_color(rgb);
  gl.ClearColor(rgb[0], rgb[1], rgb[2], 1);
  gl.ClearStencil(kShadowStencilClear);
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

bool race_drawable() { return race_state.track_loaded && race_state.cars[0] != nullptr; }

// The slot's drawn car pose for this frame; its shadow volume starts the slot's emptied shadow ring,
// which the visible movable objects then join.
void interpolate_car(uint32_t slot) {
  StreamRing* ring = race_state.scene_batches.shadow_rings[slot];
  if (ring) ring->vertices.clear();
  car_interpolate_pose(race_state.cars[slot], ring ? &ring->vertices : nullptr, race_state.interpolation);
}

// The camera of slot 0 turned about the vertical to look at the car from nearly in front: between
// 157.5 and 167.1 degrees to either side.
void aim_camera_from_front(RaceCar* car) {
  const int u = std::rand() & 0x7fff, v = std::rand() & 0x7fff;
  const float side = static_cast<float>(u) * 3.0518509e-5f > 0.5f ? 1.0f : -1.0f;
  const float d = side * (8.0f + static_cast<float>(v) * 1.8311106e-4f);
  const float phi = std::numbers::pi_v<float> - std::numbers::pi_v<float> / d;
  const float* o = car->camera.eye_offset;
  const float c = std::cos(phi), s = std::sin(phi);
  race_camera_view_from_offset(car, Vector3{c * o[0] - s * o[1], s * o[0] + c * o[1], o[2]});
}

}  // namespace

void race_set_projections() {
  float width = 0, height = 0;
  screen_points(&width, &height);
  gfx_screen_projection(width, height, race_state.hud_projection);

  float* minimap = race_state.minimap_projection;
  std::memset(minimap, 0, 16 * sizeof(float));
  minimap[0] = minimap[5] = 1.0f / 144.0f;
  minimap[10] = -2.0f / 27.0f;
  minimap[15] = 1.0f;

  // 56 degrees of vertical view from 1 to 150 m; the two-player halves stand on their side.
  constexpr float kCotangent28 = 1.8807265f;
  float* scene = race_state.scene_projection;
  std::memset(scene, 0, 16 * sizeof(float));
  scene[0] = race_slot_count() == 2 ? 0.9403632f * width / height : kCotangent28 * height / width;
  scene[5] = kCotangent28;
  scene[10] = -1.0134228f;
  scene[11] = -1.0f;
  scene[14] = -2.0134227f;
}

float race_other_car_alpha(float distance) {
  return distance <= kFadeStart ? 0.0f : std::min(1.0f, (distance - kFadeStart) / kFadeLength);
}

void race_slot_projection(const float projection[16], uint32_t slot, float out[16]) {
  if (race_slot_count() != 2) {
    std::memcpy(out, projection, 16 * sizeof(float));
    return;
  }
  const float a = slot == 0 ? -kHalfTurn : kHalfTurn;
  const float c = std::cos(a), s = std::sin(a);
  const float rotation[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  multiply(rotation, projection, out);
}

void race_sky_color(float rgb[3]) {
  if (const FogBlock* fog = res_current_fog_block()) {
    std::copy(fog->fog_color, fog->fog_color + 3, rgb);
    return;
  }
  // A clear blue lit by the daytime's light.
  const LightBlock& light = res_current_light_block();
  constexpr float kSky[3] = {0.42f, 0.62f, 0.92f};
  for (int k = 0; k < 3; ++k)
    rgb[k] = std::fmin(1.0f, kSky[k] * (light.ambient[k] + light.diffuse[k]) * 1.1f);
}

void race_draw_view(uint32_t slot) {
  RaceCar* car = race_state.cars[slot];
  if (race_slot_count() == 2) set_slot_viewport(slot);
  float projection[16];
  race_slot_projection(race_state.scene_projection, slot, projection);
  race_camera_apply(&car->camera, projection);
  GhostDrawList* ghosts = race_state.ghost_draw_lists[slot];
  if (ghosts) ghost_draw_list_update(ghosts, *car, race_state.interpolation);
  car_effects_before_scene(car);
  race_collect_visible_movables(slot);

  ground_programs_in_world();
  ground_draw_race(race_state.ground);
  if (race_state.track_fx) track_fx_draw(race_state.track_fx);
  hud_texts(slot);
  car_draw_player(car, car->dynamics.lamp_state, race_state.state_code);
  car_effects_draw_ground(car);
  race_draw_scenery_passes();
  if (race_slot_count() == 2) {
    draw_other_car(slot);
  } else if (ghosts) {
    ghost_draw_all(ghosts);
  }
  car_effects_draw_dust(car);
  race_draw_shadows_and_trees(slot, car->camera.eye);
  car_effects_draw_late(car);
  gfx_bind_vertex_array(0);
}

void race_draw_overlays(uint32_t slot) {
  // A paused frame being captured shows the view alone.
  if (pause_blur_active()) return;
  const bool two = race_slot_count() == 2;
  if (two) set_slot_viewport(slot);
  race_draw_minimap(slot);

  // The HUD until the result is reported: over the drawable, or in a two-player race over the slot's
  // half, turned toward its player like the view.
  if (race_state.state_code <= RACE_FINISHED && race_state.huds[slot]) {
    RaceHud* hud = race_state.huds[slot];
    // A half's HUD has the half's own size, as its player sees it.
    float points[16], hud_projection[16];
    if (two) gfx_screen_projection(static_cast<float>(hud->width), static_cast<float>(hud->height), points);
    race_slot_projection(two ? points : race_state.hud_projection, slot, hud_projection);
    hud_draw(hud, hud_projection);
  }
}

void race_draw_scene(uint32_t slot) {
  race_draw_view(slot);
  race_draw_overlays(slot);
}

bool race_render() {
  const bool drawable = race_drawable();
  // A scene drawn at a lower scale covers the whole drawable with its picture: nothing to clear there.
  const bool scaled_scene = drawable && race_scene_scale() < 1;
  if (!scaled_scene) clear_frame(drawable);
  if (!drawable) return false;
  GLint viewport[4] = {};
  gl.GetIntegerv(GL_VIEWPORT, viewport);
  // Under a menu: the captured picture fading to its blur, without drawing the race. Under the view
  // before the start, once the picture has faded, the race's drawing is rehearsed beneath it.
  if (pause_blur_active() && !pause_blur_begin(viewport[2], viewport[3])) {
    if (!pause_blur_fading() && race_warm_up_pending()) race_warm_up_step(viewport);
    pause_blur_draw();
    return false;
  }
  const uint32_t slots = race_slot_count();
  ghost_update_poses(race_state.interpolation);
  for (uint32_t slot = 0; slot < slots; ++slot) interpolate_car(slot);
  if (race_scene_target_begin(viewport)) clear_frame(true);
  for (uint32_t slot = 0; slot < slots; ++slot) race_draw_view(slot);
  if (scaled_scene) race_scene_target_end(viewport);
  // Over the scaled scene's opaque picture the overlays' blending leaves the alpha as it is: the frame
  // stays opaque, and no full-screen pass has to make it so.
  if (scaled_scene) gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  for (uint32_t slot = 0; slot < slots; ++slot) race_draw_overlays(slot);
  if (scaled_scene) gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  pause_blur_end(viewport[2], viewport[3]);
  return scaled_scene && !pause_blur_active();
}

bool race_needs_frame() {
  if (!race_drawable()) return false;
  return pause_blur_active() ? pause_blur_fading() || race_warm_up_pending() : !race_state.paused;
}

RaceImage race_take_snapshot(int width, int height) {
  RaceImage image;
  if (!race_drawable() || width <= 0 || height <= 0) return image;
  RenderTarget target(
      width, height,
      RENDER_TARGET_COLOR | RENDER_TARGET_DEPTH | RENDER_TARGET_STENCIL | RENDER_TARGET_MULTISAMPLE,
      gfx_bound_drawable());
  target.bind();
  clear_frame(true);
  RaceCar* car = race_state.cars[0];
  // The drawn pose and the camera's offset as the next frame would have them.
  interpolate_car(0);
  ghost_update_poses(race_state.interpolation);
  const ChaseCamera saved = car->camera;
  aim_camera_from_front(car);
  race_draw_scene(0);
  car->camera = saved;
  gfx_unbind_render_target();

  // Read the resolved picture, bottom row first, and turn it upright.
  GLint framebuffer = 0;
  gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  gl.BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
  gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  image.width = width;
  image.height = height;
  image.rgba.resize(rows.size());
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(&image.rgba[static_cast<size_t>(y) * stride],
                &rows[static_cast<size_t>(height - 1 - y) * stride], stride);
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

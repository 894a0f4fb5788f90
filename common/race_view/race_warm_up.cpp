#include "common/race_view/race_warm_up.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/model/mat4.h"
#include "common/race/race_state.h"
#include "common/race_car/chase_camera.h"
#include "common/race_car/race_car.h"
#include "common/race_view/minimap.h"
#include "common/race_view/race_hud.h"
#include "common/race_view/race_render.h"
#include "common/race_view/race_scene_target.h"
#include "common/road/road.h"
#include "common/road/road_queries.h"
#include "platform/gl/gl_context.h"

namespace {

// The view from a point of the road: from behind and above it, along the driving direction, as the
// chase camera looks.
constexpr float kEyeBehind = 6.0f;
constexpr float kEyeHeight = 3.0f;
constexpr float kLookAhead = 10.0f;
// A view sees about 150 m ahead and some way to the sides: one every 50 m sees everything the chase
// camera meets along the road, up to a number of views that a long track spreads wider.
constexpr float kRoadViewSpacing = 50.0f;
constexpr uint32_t kMinRoadViews = 4;
constexpr uint32_t kMaxRoadViews = 120;

// Every draw stops after its first triangle while it lives: the driver compiles for the draw's state
// all the same, and the pixels cost next to nothing.
class FirstTriangleOnly {
 public:
  FirstTriangleOnly() {
    arrays_ = gl.DrawArrays;
    elements_ = gl.DrawElements;
    gl.DrawArrays = [](GLenum mode, GLint first, GLsizei count) { arrays_(mode, first, std::min(count, 3)); };
    gl.DrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
      elements_(mode, std::min(count, 3), type, indices);
    };
  }
  ~FirstTriangleOnly() {
    gl.DrawArrays = arrays_;
    gl.DrawElements = elements_;
  }
  FirstTriangleOnly(const FirstTriangleOnly&) = delete;
  FirstTriangleOnly& operator=(const FirstTriangleOnly&) = delete;

 private:
  static inline decltype(gl.DrawArrays) arrays_ = nullptr;
  static inline decltype(gl.DrawElements) elements_ = nullptr;
};

// The minimap and every node of the HUD, as a frame of the countdown and the race shows them: over a
// scene drawn at a lower scale, with the alpha left as it is (race_render).
void draw_overlays() {
  const bool scaled_scene = race_scene_scale() < 1;
  if (scaled_scene) gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  race_draw_minimap_in_any_state(0);
  if (RaceHud* hud = race_state.huds[0]) hud_draw_every_node(hud, race_state.hud_projection);
  if (scaled_scene) gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// What a frame draws over its scene, into each kind of target a race frame goes to: the window's own
// framebuffer (the headless one without a window), and a picture of the window as the frame loop
// keeps one. Over the scene's picture when the scene is drawn at a lower scale, as a frame shows it.
void warm_frame_targets(const GLint viewport[4]) {
  const auto draw = [viewport] {
    if (race_scene_target_begin(viewport)) race_scene_target_end(viewport);
    draw_overlays();
  };
  GLint bound = 0;
  gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  if (gfx_state.context) {
    gl_drawable_bind(*gl_context_drawable(gfx_state.context));
    draw();
  }
  RenderTarget* const current = gfx_state.current_render_target;
  RenderTarget picture(viewport[2], viewport[3], RENDER_TARGET_COLOR | RENDER_TARGET_STENCIL,
                       gfx_bound_drawable());
  picture.bind();
  draw();
  gfx_unbind_render_target();
  gfx_state.current_render_target = current;
  gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
  gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// Views along the race road, one every kRoadViewSpacing metres (within the bounds): each sees what
// lies ahead of it beyond the next.
uint32_t road_views(const Road& road) {
  constexpr float kParameterStep = 0.25f;
  float length = 0;
  Vec2 previous = road.eval(road.start);
  const float span = road.finish - road.start;
  const int samples = static_cast<int>(std::ceil(std::fabs(span) / kParameterStep));
  for (int i = 1; i <= samples; ++i) {
    const Vec2 p = road.eval(road.start + span * static_cast<float>(i) / static_cast<float>(samples));
    length += std::hypot(p.x - previous.x, p.y - previous.y);
    previous = p;
  }
  return std::clamp(static_cast<uint32_t>(length / kRoadViewSpacing), kMinRoadViews, kMaxRoadViews);
}

// The scene of slot 0 seen from the point at `fraction` of the way from the race road's start to its
// finish, drawn as a frame draws it.
void warm_road_view(const GLint viewport[4], float fraction) {
  const Road& road = *race_state.roads[0];
  const float x = road.start + (road.finish - road.start) * fraction;
  const Vec2 p = road.eval(x);
  Vec2 t = road.tangent(x);
  const float length = std::hypot(t.x, t.y);
  if (!(length > 0)) return;
  const float sign = (road.start <= road.finish ? 1.0f : -1.0f) / length;
  t = {t.x * sign, t.y * sign};
  const float z = road_get_height(road, x);
  RaceCar* car = race_state.cars[0];
  const ChaseCamera saved = car->camera;
  const float eye[3] = {p.x - kEyeBehind * t.x, p.y - kEyeBehind * t.y, z + kEyeHeight};
  const float target[3] = {p.x + kLookAhead * t.x, p.y + kLookAhead * t.y, z + 1.0f};
  mat4_look_at(eye, target, car->camera.view);
  std::copy(eye, eye + 3, car->camera.eye);
  const bool scaled = race_scene_target_begin(viewport);
  race_draw_view(0);
  if (scaled) race_scene_target_end(viewport);
  car->camera = saved;
}

}  // namespace

bool race_warm_up_pending() {
  return race_state.track_loaded && race_state.cars[0] && race_state.state_code == RACE_PREPARED &&
         (race_state.warm_up_steps == 0 || race_state.warm_up_steps < 1 + race_state.warm_up_road_views);
}

void race_warm_up_step(const GLint viewport[4]) {
  const unsigned step = race_state.warm_up_steps++;
  const FirstTriangleOnly cut;
  if (step == 0) {
    warm_frame_targets(viewport);
    race_state.warm_up_road_views = road_views(*race_state.roads[0]);
  } else {
    warm_road_view(viewport,
                   (static_cast<float>(step) - 0.5f) / static_cast<float>(race_state.warm_up_road_views));
  }
  gfx_bind_vertex_array(0);
}

/*
 * Turns the road segments marked for the minimap into one triangle strip and draws it, with a dot
 * for the car, in a small viewport for each player slot. On creation the segments pass through
 * minimap_band_edges and minimap_strip, and the result is uploaded once. For each draw,
 * race_draw_minimap_in_any_state picks the slot's viewport, projection and car, and minimap_matrix
 * carries the car's movement, so the uploaded strip stays unchanged however the car drives or
 * turns.
 */
#include "common/race_view/minimap.h"

#include <cmath>

#include "common/geometry/polyline.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/gl_objects.h"
#include "common/model/mat4.h"
#include "common/race/race_state.h"
#include "common/race_car/race_car.h"
#include "common/race_view/race_render.h"
#include "common/resources/theme.h"
#include "common/road/road.h"
#include "common/utils/device.h"
#include "platform/base/log.h"
#include "platform/device/device_profile.h"
#include "platform/gl/gl_context.h"

namespace {

constexpr float kArcTolerance = 0.03f;
constexpr float kOffsetParallel = 0.001f;
constexpr int32_t kNarrowestBridge = 9;
// In the same world units as the roads, because the dot is drawn through the same matrix; it grows
// and shrinks with the map's projection.
constexpr float kCarMarkerRadius = 6.0f;
constexpr int kCarMarkerSegments = 12;
constexpr int kTwoFloatLayout = 5;
// Where the map sits: its size by device class and its distance from the bottom or the split.
constexpr float kPhoneSize = 140, kAppleTvSize = 200, kOtherSize = 170;
constexpr float kBottomMargin = 75, kSplitGap = 50;

// Flattens the stretch from road point g to g + 1 by building a two-point spline and taking the
// points of its arc table. The caller must make sure that point g + 1 exists.
MicroVector<Vec2> centre_polyline(const Road& road, uint32_t g) {
  Spline segment;
  segment.points.append(road.points[g]);
  segment.points.append(road.points[g + 1]);
  segment.buildarctable(0, kArcTolerance, -1.0f);
  MicroVector<Vec2> line;
  line.reserve_exact(segment.arctables[0].size);
  for (const ArcTableEntry& entry : segment.arctables[0]) line.append(entry.point);
  return line;
}

// Widens narrow bridges only: a bridge of width 6 counts as 9, so its edges lie 4.5 from the
// centre line, while a plain segment of width 6 keeps 3 on each side.
int32_t band_width(const RoadSegment& segment) {
  const bool bridge = segment.auto_bridge != 0 || segment.bridge != 0;
  return bridge && segment.width < kNarrowestBridge ? kNarrowestBridge : segment.width;
}

GLint uniform(UniformSlot slot) { return shader_programs[SHADER_SOLID].uniform_locations[slot]; }

}  // namespace

MicroVector<MinimapBandEdges> minimap_band_edges(const MicroVector<Road*>& roads) {
  MicroVector<MinimapBandEdges> bands;
  for (const Road* road : roads) {
    if (road->points.size < 2) continue;
    // Starts at -2, not -1: with -1, segment 0 of a second road would pass the "follows the last
    // one" test below and be joined to the previous road's band.
    int64_t last_taken = -2;
    for (uint32_t g = 0; g + 1 < road->points.size && g < road->segments.size; ++g) {
      const RoadSegment& segment = road->segments[g];
      if (!segment.minimap) continue;
      const MicroVector<Vec2> centre = centre_polyline(*road, g);
      const float half = static_cast<float>(band_width(segment)) * 0.5f;
      MinimapBandEdges band;
      band.first = geom_offset_polyline(centre, -half, kOffsetParallel);
      band.second = geom_offset_polyline(centre, half, kOffsetParallel);
      // Neighbouring segments are offset separately, so their edges need not meet where the road
      // bends. Taking over the previous band's last points closes that gap; after an unmarked
      // segment the numbers no longer follow on and the band keeps its own start.
      if (g == last_taken + 1 && bands.size > 0) {
        const MinimapBandEdges& previous = bands[bands.size - 1];
        band.first[0] = previous.first[previous.first.size - 1];
        band.second[0] = previous.second[previous.second.size - 1];
      }
      last_taken = g;
      bands.append(std::move(band));
    }
  }
  return bands;
}

// Two bands of 3 points each give 6 + 2 + 6 = 14 vertices. The joining pair repeats the last
// first-edge point and the next band's opening second-edge point, so the triangles between the
// bands have no area. The loop counts by the first edge and reads the second at the same index, so
// both edges need the same number of points.
MicroVector<Vec2> minimap_strip(const MicroVector<MinimapBandEdges>& bands) {
  MicroVector<Vec2> strip;
  for (const MinimapBandEdges& band : bands) {
    if (strip.size > 0) {
      strip.append(strip[strip.size - 1]);
      strip.append(band.second[0]);
    }
    for (uint32_t k = 0; k < band.first.size; ++k) {
      strip.append(band.second[k]);
      strip.append(band.first[k]);
    }
  }
  return strip;
}

// Overwrites the record without deleting anything, so one that still holds GL objects must go
// through minimap_destroy first. Without marked segments the strip's vertex array stays 0, which
// minimap_draw takes as "no road to draw". The marker's points can go after the upload because
// drawing uses only its vertex array and uploaded_count.
void minimap_create(RaceMinimap* minimap, const MicroVector<Road*>& roads) {
  *minimap = RaceMinimap{};
  const MicroVector<Vec2> strip = minimap_strip(minimap_band_edges(roads));
  if (strip.size > 0) {
    LOG("cesta na minimape ma %d vertexu (triangle strip)", static_cast<int>(strip.size));
    minimap->strip_vertex_count = static_cast<int32_t>(strip.size);
    minimap->strip_buffer = gfx_create_vertex_buffer(strip.data, static_cast<int>(strip.size * sizeof(Vec2)));
    minimap->strip_vertex_array =
        gfx_create_vertex_array(SHADER_SOLID, minimap->strip_buffer, 0, &vertex_layouts[kTwoFloatLayout]);
  }
  const float centre[2] = {0, 0};
  minimap->car_marker = mesh_make_circle(centre, kCarMarkerSegments, kCarMarkerRadius);
  mesh_upload_shape(&minimap->car_marker);
  minimap->car_marker.points = MicroVector<Point3>();
}

void minimap_matrix(const float projection[16], Vec2 car, float angle, float out[16]) {
  const float c = std::cos(-angle), s = std::sin(-angle);
  Mat4 turn_and_shift = mat4_identity();
  turn_and_shift.m[0] = c;
  turn_and_shift.m[1] = s;
  turn_and_shift.m[4] = -s;
  turn_and_shift.m[5] = c;
  // The shift is the car's position after the turn, negated, since the turn is applied first. With
  // angle 90 degrees and the car at (10, 0), c = 0 and s = -1, so the shift is (0, 10): the car
  // lands on (0, 0) and the point (10, 5) on (5, 0).
  turn_and_shift.m[12] = -(c * car.x - s * car.y);
  turn_and_shift.m[13] = -(s * car.x + c * car.y);
  Mat4 p;
  for (int i = 0; i < 16; ++i) p.m[i] = projection[i];
  const Mat4 result = mat4_multiply(p, turn_and_shift);
  for (int i = 0; i < 16; ++i) out[i] = result.m[i];
}

void minimap_draw(RaceMinimap* minimap, const float projection[16], Vec2 car, float angle) {
  const Theme& theme = res_require_current_theme("minimap drawn");
  float matrix[16];
  minimap_matrix(projection, car, angle, matrix);
  gfx_use_program(SHADER_SOLID);
  gfx_set_render_state(BLEND_ALPHA);
  gl.UniformMatrix4fv(uniform(UNIFORM_PROJECTION_VIEW), 1, GL_FALSE, matrix);
  gfx_set_model_matrix(gfx_identity_matrix());
  if (minimap->strip_vertex_array) {
    gl.Uniform4fv(uniform(UNIFORM_COLOR), 1, theme.minimap_road_color);
    gfx_bind_vertex_array(minimap->strip_vertex_array);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, minimap->strip_vertex_count);
  }
  // The dot's circle is built around (0, 0), so the model matrix puts it at the car's world
  // position, and the view matrix then brings it back to the centre of the map.
  Mat4 at_car = mat4_identity();
  at_car.m[12] = car.x;
  at_car.m[13] = car.y;
  gfx_set_model_matrix(at_car.m);
  gl.Uniform4fv(uniform(UNIFORM_COLOR), 1, theme.minimap_car_color);
  gfx_bind_vertex_array(minimap->car_marker.vertex_array);
  gl.DrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(minimap->car_marker.uploaded_count));
  gfx_bind_vertex_array(0);
}

void minimap_destroy(RaceMinimap* minimap) {
  mesh_release_shape(&minimap->car_marker);
  gfx_delete_vertex_array(&minimap->strip_vertex_array);
  gfx_delete_buffer(&minimap->strip_buffer);
  *minimap = RaceMinimap{};
}

void race_minimap_viewport(uint32_t slot, int32_t viewport[4]) {
  const DeviceProfile& device = device_profile_current();
  const float scale = gfx_content_scale();
  // The device's own downsampling (a 3x phone's 2.6 native pixels per point), whatever the race draws at.
  const float ratio = device.native_scale / device.scale;
  const bool phone = isPhoneEarly || isPhoneMid || isPhoneLate;
  const float size = phone ? kPhoneSize * ratio : isAppleTV ? kAppleTvSize : kOtherSize;
  const RenderTarget* target = gfx_state.current_render_target;
  // Points to pixels, except on a render target whose pixels are used directly.
  const float to_pixels = target ? 1.0f : scale;
  // The screen's size in the same units: points of the view, pixels of a target.
  const float screen_width =
      target ? static_cast<float>(target->width) : static_cast<float>(gfx_state.view_width) / scale;
  const float screen_height =
      target ? static_cast<float>(target->height) : static_cast<float>(gfx_state.view_height) / scale;
  float x = 0, y = 0, w = size, h = size;
  // GL counts y from the bottom: slot 0 sits at the top edge left of the middle, slot 1 at the
  // bottom edge right of it. With size 170, ratio 1 and a width of 1024, w is 127.5 and x is 334.5
  // for slot 0 and 562 for slot 1.
  if (race_slot_count() == 2) {
    w = 0.75f * size;
    h = 0.6666667f * size;
    const float half = screen_width * 0.5f;
    x = slot == 0 ? half - kSplitGap * ratio - w : half + kSplitGap * ratio;
    y = slot == 0 ? screen_height - h : 0;
  } else {
    // With ratio 1, height 768 and size 170, y is 523, so the map's upper edge lies 75 below the
    // top of the screen.
    y = (screen_height - kBottomMargin) * ratio - size;
  }
  viewport[0] = static_cast<int32_t>(x * to_pixels);
  viewport[1] = static_cast<int32_t>(y * to_pixels);
  viewport[2] = static_cast<int32_t>(w * to_pixels);
  viewport[3] = static_cast<int32_t>(h * to_pixels);
}

void race_draw_minimap(uint32_t slot) {
  if (race_state.state_code == RACE_COUNTDOWN || race_state.state_code == RACE_RUNNING)
    race_draw_minimap_in_any_state(slot);
}

void race_draw_minimap_in_any_state(uint32_t slot) {
  if (!race_state.minimap) return;
  int32_t viewport[4];
  race_minimap_viewport(slot, viewport);
  // The viewport is shared GL state; it is put back at the end so that later drawing does not land
  // in the map's corner.
  GLint saved[4] = {};
  gl.GetIntegerv(GL_VIEWPORT, saved);
  gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  float projection[16];
  race_slot_projection(race_state.minimap_projection, slot, projection);
  const RaceCar* car = race_state.cars[slot];
  minimap_draw(race_state.minimap, projection, Vec2{car->pose_position.x, car->pose_position.y},
               car->camera.heading);
  gl.Viewport(saved[0], saved[1], saved[2], saved[3]);
}

/*
 * Draws the aids of the current editor mode over the roads: point handles, the two edges of the
 * stroke being drawn, the glow and rotation gizmo of the selected object, and the marks at road
 * ends. The handles depend on visible_segments, so that set must have been refilled earlier in the
 * frame. The selection step also fills the conflict set that the object pass reads to draw those
 * objects translucent, so it has to run before the objects are drawn.
 */
#include <cmath>

#include "common/editor/editor_draw_steps.h"
#include "common/editor/editor_state.h"
#include "common/editor/hit_tests.h"
#include "common/editor/placement_rules.h"
#include "common/geometry/polyline.h"
#include "common/mesh/mesh.h"
#include "common/mesh/shape.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/road/road.h"
#include "common/texture/texture_cache.h"

namespace {

constexpr const char* kSelectedRoadPointImage = "editor_road_point_selected.png|FQ";
constexpr const char* kSelectionGlowImage = "editor_object_selection_glow.png|FQ";
// Equal to kEditorDrawnRoadTolerance, with which the road is built; if the two differ, the preview
// bends at other points than the finished road.
constexpr float kDrawnRoadTolerance = 10.0f;
constexpr float kDrawnRoadArcTolerance = 0.001f;
constexpr float kDrawnRoadHalfWidth = 4.0f;
constexpr float kOffsetParallelLimit = 0.001f;

void draw_sprite(const char* desc, Vec2 centre, Vec2 size, float angle) {
  const float at[2] = {centre.x, centre.y};
  const float extent[2] = {size.x, size.y};
  gfx_draw_sprite(desc, at, extent, angle);
}

// The object the mode has selected, if any.
EditorSceneryObject* selection() {
  switch (editor_state.mode) {
    case EDITOR_MODE_START:
      return editor_state.start_gate;
    case EDITOR_MODE_FINISH:
      return editor_state.finish_gate;
    case EDITOR_MODE_CHECKPOINTS:
      return editor_state.selected_checkpoint;
    case EDITOR_MODE_OBJECTS:
      return editor_state.selected_object;
    default:
      return nullptr;
  }
}

// Half the diagonal of the object's model footprint, never less than the pick radius.
float glow_radius(const EditorSceneryObject& object) {
  // The foliage mesh wins when there is one. With no mesh at all the radius falls back to the pick
  // radius; half sizes of 3 and 4 give 5, unless the pick radius is larger.
  const Mesh* shape = object.foliage_mesh ? object.foliage_mesh : object.mesh;
  const float half_diagonal = shape ? std::hypot(shape->footprint_rect.hx, shape->footprint_rect.hy) : 0.0f;
  return std::max(editor_pick_radius(), half_diagonal);
}

bool wholly_inside_area(const AxisBox& box) {
  const float w = static_cast<float>(area_width) * kAreaCell;
  const float h = static_cast<float>(area_height) * kAreaCell;
  return box.min_x >= std::min(0.0f, w) && box.max_x <= w && box.min_y >= std::min(0.0f, h) && box.max_y <= h;
}

// The gizmo sits on the rim of the glow in the direction of the heading: an object at (10, 20)
// with heading 0 and radius 5 gets it centred on (15, 20). The image itself stays upright.
void draw_rotation_gizmo(const EditorSceneryObject& object, float radius) {
  const Vec2 half = editor_image_ground_size(kEditorRotationGizmoImage) * 0.5f;
  const float cx = object.position[0] + radius * std::cos(object.heading);
  const float cy = object.position[1] + radius * std::sin(object.heading);
  const float rect[4] = {cx - half.x, cy - half.y, cx + half.x, cy + half.y};
  const GLuint texture = texture_get(kEditorRotationGizmoImage, true, false)->texture;
  gfx_draw_textured_rect(texture, true, rect, 0, 1, 1, 1, 1, 0, 0, 0);
}

MicroVector<Vec2> drawn_road_centreline() {
  MicroVector<Vec2> kept = geom_simplify_polyline(editor_state.drawn_points, kDrawnRoadTolerance);
  Spline spline;
  for (Vec2 p : kept) spline.points.append({{0, 0}, p, {0, 0}, 0});
  spline.calchandles();
  MicroVector<Vec2> centreline;
  // Written as i + 1 < size because the size is unsigned: with no points, size - 1 would wrap. The
  // last entry of each arc table is left out.
  for (uint32_t i = 0; i + 1 < spline.points.size; ++i) {
    spline.buildarctable(i, kDrawnRoadArcTolerance, -1);
    const MicroVector<ArcTableEntry>& table = spline.arctables[i];
    for (uint32_t k = 0; k + 1 < table.size; ++k) centreline.append(table[k].point);
  }
  return centreline;
}

}  // namespace

void editor_draw_road_handles() {
  const Vec2 size = editor_image_ground_size(kEditorRoadPointImage);
  for (uint32_t r = 0; r < editor_state.roads.size; ++r) {
    Road* road = editor_state.roads[r];
    const uint32_t points = road->points.size;
    for (uint32_t i = 0; i < points; ++i) {
      // Point i goes with segment i, so its handle shows only while that segment is in view. The
      // last point starts no segment and is drawn without the test.
      if (i + 1 != points && !editor_state.visible_segments.contains({r, i})) continue;
      const bool selected =
          road == editor_state.selected_road && static_cast<int32_t>(i) == editor_state.selected_point;
      // Both images take the plain handle's size, so selecting a point does not resize it.
      draw_sprite(selected ? kSelectedRoadPointImage : kEditorRoadPointImage, road->points[i].position, size,
                  0);
    }
  }
}

void editor_draw_drawn_road() {
  if (editor_state.drawn_points.size < 2) return;
  const MicroVector<Vec2> centreline = drawn_road_centreline();
  const float* road_colour = res_require_current_theme("editor drawn road").minimap_road_color;
  const float colour[4] = {road_colour[0], road_colour[1], road_colour[2], 1};
  for (float side : {kDrawnRoadHalfWidth, -kDrawnRoadHalfWidth}) {
    const MicroVector<Vec2> edge = geom_offset_polyline(centreline, side, kOffsetParallelLimit);
    Shape line;
    line.mode = GL_LINE_STRIP;
    for (Vec2 p : edge) line.points.append({p.x, p.y, 0});
    gfx_draw_shape(&line, 0, colour);
  }
}

void editor_draw_selection(OrderedObjectSet* conflicts) {
  EditorSceneryObject* object = selection();
  if (!object) return;
  const float radius = glow_radius(*object);
  const float diameter = 2 * radius;
  draw_sprite(kSelectionGlowImage, {object->position[0], object->position[1]}, {diameter, diameter}, 0);
  for (EditorSceneryObject* other : editor_collect_conflicting_objects(object)) conflicts->insert(other);
  // For gates and checkpoints the other checkpoints are tested as well, skipping the selected one,
  // which may be in that list itself. These modes end here, without a gizmo or the area test.
  if (editor_state.mode != EDITOR_MODE_OBJECTS) {
    for (EditorSceneryObject* checkpoint : editor_state.checkpoints) {
      if (checkpoint != object && editor_objects_conflict(object, checkpoint)) conflicts->insert(checkpoint);
    }
    return;
  }
  draw_rotation_gizmo(*object, radius);
  // An object reaching past the area's edge joins its own conflicts and so turns translucent
  // itself; touching the edge exactly still counts as inside.
  if (!wholly_inside_area(object->footprint.box)) conflicts->insert(object);
}

void editor_draw_road_ends() {
  const Vec2 size = editor_image_ground_size(kEditorRoadEndImage);
  for (const Road* road : editor_state.roads) {
    if (road->points.empty()) continue;
    // A road's parameter counts its points, so one of 5 points ends at 4. The empty check above
    // keeps the unsigned subtraction from wrapping.
    const float last = static_cast<float>(road->points.size - 1);
    const Vec2 tangent = road->tangent(last);
    draw_sprite(kEditorRoadEndImage, road->points[road->points.size - 1].position, size,
                std::atan2(tangent.y, tangent.x));
  }
}

/*
 * Draws a segment as a stack of layers: ground parts, road surface, borders, then the outlines,
 * fills and arrow that depend on editor_state. Only the opaque state writes depth, so among the
 * blended layers the order of the calls decides what ends up on top. Transitions use this
 * segment's geometry with the previous segment's texture, which is why the helpers take the road
 * and an index instead of a segment alone. Each textured layer sets its program, matrix and render
 * state anew through use_program.
 */
#include "common/editor/segment_drawing.h"

#include <cmath>

#include "common/editor/editor_state.h"
#include "common/editor/hit_tests.h"
#include "common/editor/scene_lights.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/shape.h"
#include "common/resources/game_resources.h"
#include "common/resources/theme.h"
#include "common/road/road.h"
#include "common/road/road_edge_points.h"

namespace {

constexpr RenderState kOpaque = DEPTH_WRITE | DEPTH_LESS | CULL_BACK;          // 21
constexpr RenderState kBlended = BLEND_ALPHA | CULL_BACK | DEPTH_LESS;         // 84
// Fragments of equal depth pass here, so a transition in the same plane as a raised, depth-writing
// surface still shows; DEPTH_LESS would reject it.
constexpr RenderState kBlendedOnTop = BLEND_ALPHA | CULL_BACK | DEPTH_LEQUAL;  // 88
// Has no CULL_BACK, so border strips are drawn whichever way their triangles wind.
constexpr RenderState kBorder = BLEND_ALPHA | DEPTH_LEQUAL;                    // 72
constexpr float kOutline[4] = {1, 1, 1, 0.5f};
constexpr float kSelectedOutline[4] = {1, 1, 0, 1};
constexpr float kMinimapOutline[4] = {1, 0, 1, 1};
constexpr float kAidLineWidth = 5;
constexpr float kMinimapLineWidth = 3;
constexpr const char* kDirectionArrow = "editor_direction_arrow.png|FQ";

const VertexLayout& road_layout() { return vertex_layouts[13]; }
const VertexLayout& road_alpha_layout() { return vertex_layouts[14]; }
const VertexLayout& rough_layout() { return vertex_layouts[15]; }
const VertexLayout& positions_layout() { return vertex_layouts[16]; }

// With array 0 and buffer 0 bound, GL takes mesh.data as an address in client memory; with a
// buffer bound it would be read as an offset into that buffer. The data has to live only until
// DrawArrays returns, and the layout is disabled afterwards so that no later draw reads through a
// stale pointer. An empty mesh leaves the GL state untouched.
void draw_list(const MicroVector<RoadVertex>& mesh, const VertexLayout& layout, GLenum mode) {
  if (mesh.empty()) return;
  gfx_bind_vertex_array(0);
  gfx_bind_array_buffer(0);
  gfx_enable_vertex_layout(mesh.data, &layout);
  gl.DrawArrays(mode, 0, static_cast<GLsizei>(mesh.size));
  gfx_disable_vertex_layout(&layout);
}

// Comes before the extra texture units and the draw of each layer. The identity matrix means
// vertex positions are used as they are stored.
void use_program(ShaderProgramId program, RenderState state, GLuint texture) {
  editor_use_scene_lit_program(program);
  gfx_set_model_matrix(gfx_identity_matrix());
  gfx_set_render_state(state);
  gfx_bind_texture(texture);
}

void draw_hill_sides(const RoadSegment& s) {
  if (s.level == 0 || s.hill_slope_mesh.empty()) return;
  use_program(SHADER_MODEL, kOpaque, editor_area_surface_texture());
  draw_list(s.hill_slope_mesh, road_layout(), GL_TRIANGLES);
}

// Texture 0 means the side has no edge surface. A segment at level 0 gets SHADER_ROUGH, blended
// over the ground, with the mask on unit 1; one at level 2 gets SHADER_ROUGH_HILL, opaque, and
// needs unit 2 as well.
void draw_edge_surface(const MicroVector<RoadVertex>& mesh, int32_t texture, bool flat) {
  if (texture == 0 || mesh.empty()) return;
  const ShaderProgramId program = flat ? SHADER_ROUGH : SHADER_ROUGH_HILL;
  use_program(program, flat ? kBlended : kOpaque, static_cast<GLuint>(texture));
  gfx_bind_texture_unit(1, rough_mask_texture);
  // Where a hill side runs flat it shows the area's ground.
  if (!flat) gfx_bind_texture_unit(2, editor_area_surface_texture());
  draw_list(mesh, rough_layout(), GL_TRIANGLES);
}

// Lays the previous segment's edge texture over this one's edge, so it must follow
// draw_edge_surface. If the previous side has no texture there is nothing to blend from.
void draw_edge_transition(const MicroVector<RoadVertex>& mesh, int32_t previous_texture) {
  if (previous_texture == 0 || mesh.empty()) return;
  use_program(SHADER_ROUGH, kBlendedOnTop, static_cast<GLuint>(previous_texture));
  gfx_bind_texture_unit(1, rough_mask_texture);
  draw_list(mesh, rough_layout(), GL_TRIANGLES);
}

void draw_bridge(const RoadSegment& s) {
  const Theme& theme = res_require_current_theme("editor bridge");
  use_program(SHADER_MODEL, kOpaque, 0);
  // Both texture pairs share the program and state set above; just unit 0 changes between the
  // parapets and the ramp walls.
  editor_bind_texture_desc(0, theme.bridge_border);
  draw_list(s.left_parapet_mesh, road_layout(), GL_TRIANGLES);
  draw_list(s.right_parapet_mesh, road_layout(), GL_TRIANGLES);
  editor_bind_texture_desc(0, theme.bridge_approach);
  draw_list(s.entry_ramp_wall_mesh, road_layout(), GL_TRIANGLES);
  draw_list(s.exit_ramp_wall_mesh, road_layout(), GL_TRIANGLES);
}

void draw_ground_parts(const Road& road, uint32_t i) {
  const RoadSegment& s = road.segments[i];
  draw_hill_sides(s);
  // Flat here means level 0 alone, so a bridge at level 0 keeps the flat edge look although
  // editor_segment_raised counts it as raised.
  draw_edge_surface(s.left_side_mesh, s.left_side_texture, s.level == 0);
  draw_edge_surface(s.right_side_mesh, s.right_side_texture, s.level == 0);
  // Segment 0 has no predecessor, and the edges of a bridge are not carried over into the segment
  // after it.
  if (i > 0 && !editor_segment_bridge(road.segments[i - 1])) {
    const RoadSegment& previous = road.segments[i - 1];
    draw_edge_transition(s.left_side_blend_mesh, previous.left_side_texture);
    draw_edge_transition(s.right_side_blend_mesh, previous.right_side_texture);
  }
  if (editor_segment_bridge(s)) draw_bridge(s);
}

void draw_surface(const Road& road, uint32_t i) {
  const RoadSegment& s = road.segments[i];
  // A raised road is opaque and writes depth, while a flat one blends into the ground beneath and
  // leaves depth alone.
  use_program(SHADER_ROAD, editor_segment_raised(s) ? kOpaque : kBlended,
              static_cast<GLuint>(s.road_texture));
  draw_list(s.road_mesh, road_layout(), GL_TRIANGLE_STRIP);
  // The test on i guards the i - 1 lookup below. The blend mesh uses the layout with alpha, which
  // lets the previous road type fade out over the surface just drawn.
  if (i > 0 && !s.road_blend_mesh.empty()) {
    use_program(SHADER_ROAD_TRANSITION, kBlendedOnTop,
                static_cast<GLuint>(road.segments[i - 1].road_texture));
    draw_list(s.road_blend_mesh, road_alpha_layout(), GL_TRIANGLE_STRIP);
  }
}

void draw_borders(const RoadSegment& s) {
  if (editor_segment_raised(s)) return;
  const struct {
    int32_t texture;
    const MicroVector<RoadVertex>* mesh;
  } sides[2] = {{s.left_border_texture, &s.left_border_mesh}, {s.right_border_texture, &s.right_border_mesh}};
  for (const auto& side : sides) {
    if (side.texture == 0) continue;
    use_program(SHADER_ROAD, kBorder, static_cast<GLuint>(side.texture));
    draw_list(*side.mesh, road_layout(), GL_TRIANGLE_STRIP);
  }
}

void draw_outline(const Road& road, uint32_t i, bool left_wide, bool right_wide, RenderState state,
                  const float colour[4]) {
  Shape outline = road_get_edge_points(road, i, left_wide, right_wide);
  gfx_draw_shape(&outline, state, colour);
}

const float* selection_colour(const RoadSegment& s) { return s.selected ? kSelectedOutline : kOutline; }

// Depth-tested against the ground when flat; on top of everything when raised.
RenderState aid_state(const RoadSegment& s) {
  return editor_segment_raised(s) ? RenderState{0} : RenderState{DEPTH_LEQUAL};
}

// Covers hills from level 1 up; levels below that get no overlay, and from level 10 on the theme's
// colour gives way to red with the same alpha.
void draw_hill_overlay(const RoadSegment& s) {
  if (s.level < 1 || s.road_mesh.empty()) return;
  MicroVector<ColorVertex> vertices;
  vertices.reserve_exact(s.road_mesh.size);
  for (const RoadVertex& v : s.road_mesh) {
    // The vertex alpha rises with height: 0 on the ground, 0.2 * 2.5 = 0.5 at height 2.5, and 1 at
    // height 5.
    vertices.append({{v.position[0], v.position[1], v.position[2]}, {1, 1, 1, 0.2f * v.position[2]}});
  }
  const float* touchable = res_require_current_theme("editor hill overlay").editor_hill_touchable;
  const float too_high[4] = {1, 0, 0, touchable[3]};
  const ColorShape list{GL_TRIANGLE_STRIP, vertices.data, static_cast<int32_t>(vertices.size)};
  gfx_draw_colored_shape(&list, s.level >= 10 ? too_high : touchable);
}

void draw_minimap_fill(const RoadSegment& s) {
  const Theme& theme = res_require_current_theme("editor minimap segments");
  gfx_use_program(SHADER_SOLID);
  gfx_set_render_state(aid_state(s) | BLEND_ALPHA);
  gfx_set_model_matrix(gfx_identity_matrix());
  // Has to follow gfx_use_program, since the colour goes to whichever program is current.
  gl.Uniform4fv(shader_programs[SHADER_SOLID].uniform_locations[UNIFORM_COLOR], 1,
                s.minimap ? theme.editor_segment_minimap_on : theme.editor_segment_minimap_off);
  editor_draw_road_positions(s.road_mesh, GL_TRIANGLE_STRIP);
}

// Outlines mark what a tap in the current mode can act on: the straight modes outline just the
// segments whose flag would change, and the surface mode leaves bridges out.
void draw_mode_aids(const Road& road, uint32_t i) {
  const RoadSegment& s = road.segments[i];
  gfx_set_line_width(kAidLineWidth);
  switch (editor_state.mode) {
    case EDITOR_MODE_ROAD_PROPERTIES:
      draw_outline(road, i, false, false, aid_state(s), selection_colour(s));
      break;
    case EDITOR_MODE_ROAD_SURFACE:
      if (!editor_segment_bridge(s)) {
        const int32_t side = editor_state.edge_side;
        // Side 1 widens the left edge only, side 2 the right edge only, and any other value both.
        draw_outline(road, i, side != 2, side != 1, aid_state(s), selection_colour(s));
      }
      break;
    case EDITOR_MODE_CREATE_STRAIGHT:
      if (!road.points[i].straight) draw_outline(road, i, false, false, aid_state(s), kOutline);
      break;
    case EDITOR_MODE_REMOVE_STRAIGHT:
      if (road.points[i].straight) draw_outline(road, i, false, false, aid_state(s), kOutline);
      break;
    case EDITOR_MODE_BRIDGES_AND_HILLS:
      draw_hill_overlay(s);
      // State 0 switches depth testing off even for flat segments, and drawing after the overlay
      // keeps the outline visible above it.
      draw_outline(road, i, false, false, 0, selection_colour(s));
      break;
    case EDITOR_MODE_MINIMAP_SEGMENTS:
      draw_minimap_fill(s);
      break;
    default:
      break;
  }
}

// Where bridges get no outline in the surface mode they get no arrow either; keep this in step
// with draw_mode_aids.
bool shows_direction(const RoadSegment& s) {
  switch (editor_state.mode) {
    case EDITOR_MODE_ROAD_PROPERTIES:
    case EDITOR_MODE_BRIDGES_AND_HILLS:
      return true;
    case EDITOR_MODE_ROAD_SURFACE:
      return !editor_segment_bridge(s);
    default:
      return false;
  }
}

void draw_direction_arrow(const Road& road, uint32_t i) {
  // Half a unit past the index is the middle of the segment's parameter range, for example 3.5 for
  // segment 3.
  const float t = static_cast<float>(i) + 0.5f;
  const Vec2 centre = road.eval(t);
  const Vec2 tangent = road.tangent(t);
  float angle = std::atan2(tangent.y, tangent.x);
  // The tangent follows rising parameters, so a race running from 6 to 2 needs the arrow turned by
  // half a circle: a tangent of (0, 1) gives pi/2, which becomes -pi/2.
  if (road.finish < road.start) angle -= static_cast<float>(M_PI);
  const Vec2 size = editor_image_ground_size(kDirectionArrow);
  const float at[2] = {centre.x, centre.y};
  const float extent[2] = {size.x, size.y};
  gfx_draw_sprite(kDirectionArrow, at, extent, angle);
}

}  // namespace

bool editor_segment_bridge(const RoadSegment& segment) { return segment.auto_bridge || segment.bridge; }

// Any level other than 0 counts, negative ones included, unlike the hill overlay, which starts at
// 1.
bool editor_segment_raised(const RoadSegment& segment) {
  return editor_segment_bridge(segment) || segment.level != 0;
}

void editor_draw_road_positions(const MicroVector<RoadVertex>& mesh, GLenum mode) {
  draw_list(mesh, positions_layout(), mode);
}

// The index must be below the segment count. Ground parts come first because the flat road and its
// borders blend over them.
void editor_draw_segment(const Road& road, uint32_t i, bool minimap) {
  const RoadSegment& s = road.segments[i];
  if (!minimap) draw_ground_parts(road, i);
  draw_surface(road, i);
  if (!minimap) draw_borders(s);
  // Depends on the minimap being shown, not on which view is being drawn, so flagged segments are
  // outlined in the main view too.
  if (editor_state.minimap_shown && s.minimap) {
    gfx_set_line_width(kMinimapLineWidth);
    draw_outline(road, i, false, false, DEPTH_LEQUAL, kMinimapOutline);
  }
  if (minimap) return;
  draw_mode_aids(road, i);
  if (shows_direction(s)) draw_direction_arrow(road, i);
}

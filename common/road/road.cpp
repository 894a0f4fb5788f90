/*
 * Edits a road as lists that run in step: segment s, and its arc table once there is one, lies
 * between points s and s + 1, so n points go with n - 1 segments. Inserting or removing a point
 * also renumbers the segment indices and road parameters stored inside later segments. Each edit
 * runs calchandles first and road_update_borders after it, because the outlines are built from the
 * handles. Copying and destroying a segment share one walk over its lists.
 */
#include "common/road/road.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/base/log.h"

namespace {

// Calls f(target list, source list) for each of the segment's 27 lists, in record order.
template <typename Target, typename Source, typename F>
void visit_lists(Target& t, Source& s, F&& f) {
  // road_segment_assign and road_segment_destroy both reach the lists through here, so a list
  // missing from this walk is neither copied nor freed by them.
  f(t.arc_samples, s.arc_samples);
  f(t.coarse_left_edge, s.coarse_left_edge);
  f(t.coarse_right_edge, s.coarse_right_edge);
  f(t.centre_points, s.centre_points);
  f(t.left_edge, s.left_edge);
  f(t.right_edge, s.right_edge);
  f(t.left_border_edge, s.left_border_edge);
  f(t.right_border_edge, s.right_border_edge);
  f(t.left_verge_edge, s.left_verge_edge);
  f(t.right_verge_edge, s.right_verge_edge);
  f(t.left_hill_edge, s.left_hill_edge);
  f(t.right_hill_edge, s.right_hill_edge);
  f(t.heights, s.heights);
  f(t.normals, s.normals);
  f(t.road_mesh, s.road_mesh);
  f(t.road_blend_mesh, s.road_blend_mesh);
  f(t.left_border_mesh, s.left_border_mesh);
  f(t.right_border_mesh, s.right_border_mesh);
  f(t.left_side_mesh, s.left_side_mesh);
  f(t.right_side_mesh, s.right_side_mesh);
  f(t.left_side_blend_mesh, s.left_side_blend_mesh);
  f(t.right_side_blend_mesh, s.right_side_blend_mesh);
  f(t.left_parapet_mesh, s.left_parapet_mesh);
  f(t.right_parapet_mesh, s.right_parapet_mesh);
  f(t.entry_ramp_wall_mesh, s.entry_ramp_wall_mesh);
  f(t.exit_ramp_wall_mesh, s.exit_ramp_wall_mesh);
  f(t.hill_slope_mesh, s.hill_slope_mesh);
}

// Margins of the outlines around a segment's curve, beyond half its effective width.
constexpr float kRoadOutlineMargin = 0.5f;
constexpr float kVergeOutlineMargin = 4.6f;
constexpr float kHillFootprintPerLevel = 1.15f;

// The settings a new segment takes over from the one it continues: names, level, width, minimap.
void inherit_settings(RoadSegment* segment, const RoadSegment& from) {
  // Bridge flags and ramp values are not taken over, so the new segment keeps its own defaults for
  // them. Level and width must be in place before road_update_borders, which sizes the outlines by
  // them.
  road_copy_name(segment->road_type, from.road_type);
  road_copy_name(segment->left_border, from.left_border);
  road_copy_name(segment->right_border, from.right_border);
  road_copy_name(segment->left_side, from.left_side);
  road_copy_name(segment->right_side, from.right_side);
  segment->level = from.level;
  segment->width = from.width;
  segment->minimap = from.minimap;
}

// Ramp ends and starts are road parameters: a segment that moves to another index takes them along.
// Unset values (-1, or 0 before the first build) stay as they are.
void shift_ramp_params(RoadSegment* segment, float by) {
  for (float* t : {&segment->bridge_entry_end, &segment->bridge_exit_start, &segment->hill_entry_end,
                   &segment->hill_exit_start}) {
    // Example: a ramp that ends at 3.4 on segment 3 ends at 4.4 once an insertion before it makes
    // it segment 4.
    if (*t > 0) *t += by;
  }
}

SplinePoint bare_point(Vec2 position) { return SplinePoint{{0, 0}, position, {0, 0}, 0}; }

// Grows a full vector to exactly one more element, as point insertion does.
template <typename Vector>
void grow_by_one(Vector& vector) {
  if (vector.size == vector.capacity) vector.reserve_exact(vector.size + 1);
}

// Resizes an object-form vector to exactly n elements of capacity n; new elements are default.
template <typename T>
void reserve_exactly(MicroVector<T>& vector, uint32_t n) {
  if (n == 0) {
    vector.destroy();
    return;
  }
  MicroVector<T> fresh;
  fresh.reserve_exact(n);
  uint32_t kept = std::min(vector.size, n);
  // Elements are moved into new storage, so pointers and references to them do not survive the
  // call; when n is below the size, the elements from n on are dropped.
  for (uint32_t i = 0; i < kept; ++i) fresh.append(std::move(vector[i]));
  while (fresh.size < n) fresh.append(T());
  vector = std::move(fresh);
}

}  // namespace

RoadSegment& RoadSegment::operator=(const RoadSegment& other) {
  road_segment_assign(this, other);
  return *this;
}

// A bridge is at least 9 wide: 6 becomes 9 and 10 stays 10, while 6 off a bridge stays 6.
int32_t road_width_as(int32_t width, bool bridge) { return bridge && width < 10 ? 9 : width; }

int32_t road_effective_width(const RoadSegment& segment) {
  return road_width_as(segment.width, segment.auto_bridge || segment.bridge);
}

void road_reserve_segments(Road* road, uint32_t n) { reserve_exactly(road->segments, n); }

void road_reserve_arctables(Road* road, uint32_t n) { reserve_exactly(road->arctables, n); }

void road_segment_assign(RoadSegment* target, const RoadSegment& source) {
  if (target == &source) return;
  visit_lists(*target, source, [](auto& to, const auto& from) { to.assign(from); });
  // The plain members are copied one by one from here on, so a member added to RoadSegment is lost
  // in copies until it gets a line here.
  target->auto_bridge = source.auto_bridge;
  target->bridge = source.bridge;
  target->minimap = source.minimap;
  target->level = source.level;
  target->width = source.width;
  target->road_outline = source.road_outline;
  target->verge_outline = source.verge_outline;
  target->hill_outline = source.hill_outline;
  std::memcpy(target->road_type, source.road_type, sizeof target->road_type);
  std::memcpy(target->left_border, source.left_border, sizeof target->left_border);
  std::memcpy(target->right_border, source.right_border, sizeof target->right_border);
  std::memcpy(target->left_side, source.left_side, sizeof target->left_side);
  std::memcpy(target->right_side, source.right_side, sizeof target->right_side);
  target->road_texture = source.road_texture;
  target->left_border_texture = source.left_border_texture;
  target->right_border_texture = source.right_border_texture;
  target->left_side_texture = source.left_side_texture;
  target->right_side_texture = source.right_side_texture;
  target->bridge_entry_end = source.bridge_entry_end;
  target->bridge_exit_start = source.bridge_exit_start;
  target->bridge_entry_length = source.bridge_entry_length;
  target->bridge_exit_length = source.bridge_exit_length;
  target->hill_entry_end = source.hill_entry_end;
  target->hill_exit_start = source.hill_exit_start;
  target->hill_entry_length = source.hill_entry_length;
  target->hill_exit_length = source.hill_exit_length;
  target->bridge_entry_samples = source.bridge_entry_samples;
  target->bridge_exit_samples = source.bridge_exit_samples;
  target->hill_entry_samples = source.hill_entry_samples;
  target->hill_exit_samples = source.hill_exit_samples;
  target->blend_samples = source.blend_samples;
  target->coarse_box = source.coarse_box;
  target->first_crossing = source.first_crossing;
  target->selected = source.selected;
  target->dirty = source.dirty;
}

void road_segment_destroy(RoadSegment* segment) {
  visit_lists(*segment, *segment, [](auto& list, auto&) { list.destroy(); });
}

void road_copy_name(char (&field)[kRoadNameMax + 1], const char* name) {
  // The scan stops after kRoadNameMax + 1 bytes, enough to tell that a name is too long without
  // reading on to its terminator.
  size_t length = strnlen(name, kRoadNameMax + 1);
  if (length > kRoadNameMax) FATAL("road name longer than %u characters: %.40s", kRoadNameMax, name);
  std::memcpy(field, name, length);
  field[length] = 0;
}

void road_update_borders(Road* road, int32_t first, int32_t last) {
  // Clamping lets callers pass an index plus or minus 2 near either end of the road: an insertion
  // at 1 asks for -1 onwards and starts at 0.
  first = std::max(first, 0);
  last = std::min(last, int32_t(road->segments.size));
  for (int32_t s = first; s < last; ++s) {
    RoadSegment& segment = road->segments[s];
    const SplinePoint& a = road->points[s];
    const SplinePoint& b = road->points[s + 1];
    // Example for width 8, level 4 and no bridge: half is 4, so the road outline reaches 4.5 from
    // the curve, the verge outline 8.6 and the hill outline 8.6 + 4 * 1.15 = 13.2.
    float half = float(road_effective_width(segment)) * 0.5f;
    segment.road_outline = geom_curve_bounding_rect(a.position, a.out_handle, b.in_handle, b.position,
                                                    half + kRoadOutlineMargin);
    segment.verge_outline = geom_curve_bounding_rect(a.position, a.out_handle, b.in_handle, b.position,
                                                     half + kVergeOutlineMargin);
    segment.hill_outline = segment.level != 0
                               ? geom_curve_bounding_rect(a.position, a.out_handle, b.in_handle, b.position,
                                                          half + kVergeOutlineMargin +
                                                              kHillFootprintPerLevel * float(segment.level))
                               : segment.verge_outline;
  }
}

void road_append_point(Road* road, Vec2 position) {
  bool adds_segment = road->points.size > 0;
  if (adds_segment) {
    RoadSegment segment;
    if (!road->segments.empty()) inherit_settings(&segment, road->segments[road->segments.size - 1]);
    road->segments.append(std::move(segment));
  }
  road->points.append(bare_point(position));
  if (adds_segment) road->arctables.append(MicroVector<ArcTableEntry>());
  road->calchandles();
  int32_t segments = int32_t(road->segments.size);
  road_update_borders(road, segments - 2, segments);
}

void road_insert_point(Road* road, uint32_t index, Vec2 position) {
  if (index < 1 || index >= road->points.size) {
    FATAL("road point %u inserted outside the road's %u points", index, road->points.size);
  }
  grow_by_one(road->segments);
  road->segments.insert_at(index, RoadSegment());
  inherit_settings(&road->segments[index], road->segments[index - 1]);
  // Only the segments behind the new one have moved up; the one at index - 1 keeps its index and
  // its ramp values.
  for (uint32_t k = index + 1; k < road->segments.size; ++k) shift_ramp_params(&road->segments[k], 1);
  for (RoadSegment& segment : road->segments) {
    // Inserting at 3 turns a stored crossing segment 3 into 4 and leaves 2 alone.
    if (segment.first_crossing >= int32_t(index)) ++segment.first_crossing;
  }
  // Tables may not be built yet (a road the editor has just drawn); they are made by the builder.
  if (index <= road->arctables.size) {
    grow_by_one(road->arctables);
    road->arctables.insert_at(index, MicroVector<ArcTableEntry>());
  }
  grow_by_one(road->points);
  road->points.insert_at(index, bare_point(position));
  road->calchandles();
  // Covers both halves of the split segment, index - 1 and index, and one neighbour on each side.
  road_update_borders(road, int32_t(index) - 2, int32_t(index) + 2);
}

void road_remove_point(Road* road, uint32_t index) {
  uint32_t n = road->points.size;
  if (index >= n) FATAL("road point %u removed from a road of %u points", index, n);
  bool had_segments = !road->segments.empty();
  // The segment that starts at the point goes, except for the last point, which starts none. With
  // 5 points, removing point 2 drops segment 2, and segment 1 then reaches to the old point 3;
  // removing point 4 drops segment 3.
  uint32_t dropped = index + 1 == n && n >= 2 ? n - 2 : index;
  if (had_segments) {
    road->segments.remove_at(dropped);
    // The freed slot now holds the segment that followed, so the shift starts at dropped itself.
    for (uint32_t k = dropped; k < road->segments.size; ++k) shift_ramp_params(&road->segments[k], -1);
    for (RoadSegment& segment : road->segments) {
      int32_t& crossing = segment.first_crossing;
      if (crossing == int32_t(dropped)) crossing = kRoadCrossingUnknown;  // look again
      // A value just reset above meets this test too, which works only while kRoadCrossingUnknown
      // is not greater than dropped.
      if (crossing > int32_t(dropped)) --crossing;
    }
    if (dropped < road->arctables.size) road->arctables.remove_at(dropped);
  }
  road->points.remove_at(index);

  // Two straight segments must not meet: the second one becomes a curve.
  if (had_segments && dropped > 0 && dropped < road->points.size && road->points[dropped - 1].straight &&
      road->points[dropped].straight) {
    LOG("kolize rovinek -> jednu odstranuji");
    road->points[dropped].straight = 0;
    road->calchandles();
    road_update_borders(road, int32_t(dropped) - 2, int32_t(dropped) + 1);
  }
  road->calchandles();
  road_update_borders(road, int32_t(index) - 2, int32_t(index) + 2);
  if (road->points.empty()) {
    road->segments.destroy();
    road->arctables.destroy();
  }
}

void road_release_meshes(Road* road) {
  for (RoadSegment& s : road->segments) {
    // Only the 13 vertex meshes go; edges, centre points, heights and normals stay. A new mesh
    // list has to be added here as well as in visit_lists.
    for (MicroVector<RoadVertex>* mesh :
         {&s.road_mesh, &s.road_blend_mesh, &s.left_border_mesh, &s.right_border_mesh, &s.left_side_mesh,
          &s.right_side_mesh, &s.left_side_blend_mesh, &s.right_side_blend_mesh, &s.left_parapet_mesh,
          &s.right_parapet_mesh, &s.entry_ramp_wall_mesh, &s.exit_ramp_wall_mesh, &s.hill_slope_mesh}) {
      mesh->destroy();
    }
  }
}

void road_destroy(Road* road) {
  // The Road itself is not deleted: it is left empty with its counters at 0, so road_append_point
  // can start it again from a first point.
  road->checkpoints.destroy();
  road->segments.destroy();
  road->segment_start_lengths.destroy();
  road->arctables.destroy();
  road->points.destroy();
  road->total_length = 0;
  road->secondary = 0;
  road->start = 0;
  road->finish = 0;
}

#include "common/road/road_build.h"

#include <algorithm>
#include <cstring>

#include "common/microstl/micro_set.h"
#include "common/resources/theme.h"
#include "common/road/road_build_steps.h"
#include "common/texture/texture_cache.h"
#include "platform/base/log.h"

int32_t hill_slope_rings = 0;

namespace {

// The road's own arc tables follow the curve closely; the centreline samples of the race and the
// physics are coarser and never more than a chord of 20 apart.
constexpr float kRoadTableTolerance = 0.001f;
constexpr float kSampleTableTolerance = 0.06f;
constexpr float kSampleTableMaxChord = 20.0f;
constexpr uint32_t kWorkingSetNodesPerBlock = 64;

// The first entry of the list with exactly this name, or null.
template <typename Entry>
const Entry* find_entry(const MicroVector<Entry>& entries, const char* name) {
  for (const Entry& entry : entries) {
    if (std::strcmp(entry.name, name) == 0) return &entry;
  }
  return nullptr;
}

// Calls f(kind, name, entries, texture id field) for the five names of a segment.
template <typename Segment, typename F>
void visit_names(Segment& s, const Theme& theme, F&& f) {
  f("road type", s.road_type, theme.road_surfaces, s.road_texture);
  f("left border", s.left_border, theme.road_borders, s.left_border_texture);
  f("right border", s.right_border, theme.road_borders, s.right_border_texture);
  f("left side", s.left_side, theme.surfaces, s.left_side_texture);
  f("right side", s.right_side, theme.surfaces, s.right_side_texture);
}

// A theme without entries: the lookups of a null current_theme find nothing.
const Theme& theme_or_empty(const Theme* theme) {
  static const Theme empty;
  return theme ? *theme : empty;
}

void look_up_textures(RoadSegment* segment, uint32_t row) {
  visit_names(*segment, theme_or_empty(current_theme),
              [row](const char* kind, const char* name, const auto& entries, int32_t& id) {
                id = 0;
                if (!name[0]) return;
                const auto* entry = find_entry(entries, name);
                if (!entry) {
                  // Loaders refuse such tracks; a road the editor builds meanwhile is drawn untextured.
                  LOG("road segment %u: %s \"%s\" is not in the current theme", row, kind, name);
                  return;
                }
                id = int32_t(texture_get(entry->texture, true, false)->texture);
              });
}

// How far an edit of one row reaches: a row reads its neighbours' kinds, levels, textures, end
// points and first or last normals, and a neighbour's own sampling can change with the edited row, so
// the rows two away read changed points too.
constexpr int32_t kRowReach = 2;

void insert_reach(MicroSet* set, int32_t row, int32_t count) {
  for (int32_t r = std::max(row - kRowReach, 0); r <= std::min(row + kRowReach, count - 1); ++r)
    set->insert(r);
}

// The automatic bridges. Rows whose bridge state changes join the set with the rows they reach and
// the bridge runs around them.
void update_auto_bridges(Road* road, MicroSet* set, const MicroVector<AxisBox>& old_boxes) {
  int32_t n = int32_t(road->segments.size);
  MicroVector<uint8_t> bridges(scratch_allocator);
  road_find_crossings(road, *set, old_boxes, &bridges);
  for (int32_t p = 0; p < n; ++p) {
    RoadSegment& s = road->segments[p];
    bool changed = s.auto_bridge ? bridges[p] != 1 : bridges[p] != (s.bridge ? 1 : 0);
    if (!changed) continue;
    insert_reach(set, p, n);
    for (int32_t q = p; q > 0 && bridges[q - 1]; --q) set->insert(q - 1);
    for (int32_t q = p + 1; q < n && bridges[q]; ++q) set->insert(q);
    s.auto_bridge = bridges[p];
  }
}

// The centreline samples of every row of the set, each from a copy of the points its curve depends
// on (the row's two points and one on each side) with the handles computed afresh.
void build_arc_samples(Road* road, const MicroSet& set) {
  Spline window;
  uint32_t points = road->points.size;
  for (int32_t row : set) {
    uint32_t first = row >= 1 ? uint32_t(row) - 1 : 0;
    uint32_t last = std::min(uint32_t(row) + 2, points - 1);
    window.points.clear();
    for (uint32_t i = first; i <= last; ++i) window.points.append(road->points[i]);
    window.calchandles();
    uint32_t local = uint32_t(row) - first;
    window.buildarctable(local, kSampleTableTolerance, kSampleTableMaxChord);
    road->segments[row].arc_samples.assign(window.arctables[local]);
  }
}

}  // namespace

void road_build_geometry(Road* road, const MicroHashSet& rows, MicroVector<int32_t>* rebuilt) {
  int32_t count = int32_t(road->segments.size);
  MicroSet set(kWorkingSetNodesPerBlock, scratch_allocator);
  for (int32_t key : rows) {
    if (key >= 0 && key < count) insert_reach(&set, key, count);
  }
  int32_t last = -1;
  for (int32_t row : set) last = row;

  MicroVector<AxisBox> old_boxes(scratch_allocator);
  for (int32_t row : set) old_boxes.append(road->segments[row].coarse_box);
  for (int32_t row : set) {
    RoadSegment& s = road->segments[row];
    s.dirty = 0;
    look_up_textures(&s, uint32_t(row));
    road->buildarctable(uint32_t(row), kRoadTableTolerance, -1);
    road_sample_arc_points(*road, uint32_t(row), &s.centre_points);
    road_build_coarse_edges(road, uint32_t(row), row == last);
  }
  update_auto_bridges(road, &set, old_boxes);
  // A changed bridge state changes the effective width the outlines are drawn with.
  for (int32_t row : set) road_update_borders(road, row, row + 1);
  build_arc_samples(road, set);
  road->calclengths();
  for (int32_t row : set) {
    road_build_centre_points(road, uint32_t(row));
    road_build_edge_lines(road, uint32_t(row));
    road_build_blend_samples(road, uint32_t(row));
  }
  for (int32_t row : set) road_join_edges(road, uint32_t(row));
  for (int32_t row : set) road_build_heights(road, uint32_t(row));
  for (int32_t row : set) road_build_normals(road, uint32_t(row));
  road_build_strips(road, set);
  road_build_side_meshes(road, set);
  float parapet_s = 0;
  for (int32_t row : set) {
    road_clear_raised_meshes(&road->segments[row]);
    road_build_bridge_meshes(road, uint32_t(row), &parapet_s);
    road_build_blend_meshes(road, uint32_t(row));
    road_build_hill_slopes(road, uint32_t(row), hill_slope_rings);
  }
  if (rebuilt) {
    rebuilt->clear();
    for (int32_t row : set) rebuilt->append(row);
  }
}

void road_rebuild_dirty(Road* road) {
  MicroHashSet rows(scratch_allocator);
  for (uint32_t i = 0; i < road->segments.size; ++i) {
    if (road->segments[i].dirty) rows.insert(int32_t(i));
  }
  road_build_geometry(road, rows);
}

bool road_check_surface_names(const Road& road, const Theme* theme) {
  bool known = true;
  for (uint32_t row = 0; row < road.segments.size; ++row) {
    visit_names(road.segments[row], theme_or_empty(theme),
                [&](const char* kind, const char* name, const auto& entries, const int32_t&) {
                  if (!name[0] || find_entry(entries, name)) return;
                  LOG("road segment %u: %s \"%s\" is not in theme \"%s\"", row, kind, name,
                      theme ? theme->name : "(none)");
                  known = false;
                });
  }
  return known;
}

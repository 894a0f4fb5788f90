#include <algorithm>
#include <cmath>

#include "common/road/road_build_steps.h"

namespace {

// Texture scales: the road and borders repeat every 15 units along, the side surfaces every 16 units
// of the ground and every 40 units along (the mean of both lines' steps).
constexpr float kStripUnitsPerRepeat = 15.0f;
constexpr float kSideGroundScale = 1.0f / 16.0f;
constexpr float kSideAlongScale = 0.025f;

// The six corners of a side step: which are at the step's start point (the others are at its end).
constexpr bool kSideCornerAtStart[6] = {true, true, false, true, false, false};

uint32_t strip_points(const RoadSegment& s, const MicroVector<Vec2>& a, const MicroVector<Vec2>& b) {
  return std::min(std::min(a.size, b.size), std::min(s.heights.size, s.normals.size));
}

// Strips of one kind over every row of the set, the texture running on from row to row. `line`
// picks the two lines of a row, or returns false when the row has no such strip (it is emptied).
template <typename Lines>
void build_strip_pass(Road* road, const MicroSet& rows, MicroVector<RoadVertex> RoadSegment::*list,
                      Lines&& lines) {
  float u = 0;
  for (int32_t row : rows) {
    RoadSegment& s = road->segments[row];
    const MicroVector<Vec2>* a = nullptr;
    const MicroVector<Vec2>* b = nullptr;
    if (lines(s, &a, &b)) {
      u = road_build_strip(s, &(s.*list), *a, *b, u);
    } else {
      (s.*list).clear();
    }
  }
}

void set_side_alpha(MicroVector<RoadVertex>* list, uint32_t step, float at_start, float at_end) {
  for (uint32_t k = 0; k < 6; ++k) (*list)[step * 6 + k].alpha = kSideCornerAtStart[k] ? at_start : at_end;
}

// The verge of one side of a row, between the verge line and the road edge.
void build_side(Road* road, uint32_t row, bool left, float* w) {
  RoadSegment& s = road->segments[row];
  MicroVector<RoadVertex>& list = left ? s.left_side_mesh : s.right_side_mesh;
  const MicroVector<Vec2>& outer = left ? s.left_verge_edge : s.right_verge_edge;
  const MicroVector<Vec2>& inner = left ? s.left_edge : s.right_edge;
  const MicroVector<float>& h = s.heights;
  list.clear();
  uint32_t n = std::min(std::min(outer.size, inner.size), h.size);
  if (road_is_bridge(s) || n < 2) return;
  list.reserve_exact(6 * (n - 1));

  for (uint32_t i = 1; i < n; ++i) {
    float w0 = *w;
    *w += (road_distance(inner[i - 1], inner[i]) + road_distance(outer[i - 1], outer[i])) * kSideAlongScale;
    auto corner = [&](bool on_inner, uint32_t index) {
      Vec2 p = on_inner ? inner[index] : outer[index];
      RoadVertex v = road_make_vertex(p, h[index], {0, 0, 1}, p.x * kSideGroundScale, p.y * kSideGroundScale);
      v.tex1[0] = index == i ? *w : w0;
      v.tex1[1] = on_inner ? 1 : 0;
      v.alpha = 1;
      list.append(v);
    };
    if (left) {
      corner(false, i - 1), corner(true, i - 1), corner(true, i);
      corner(false, i - 1), corner(true, i), corner(false, i);
    } else {
      corner(true, i - 1), corner(false, i - 1), corner(false, i);
      corner(true, i - 1), corner(false, i), corner(true, i);
    }
  }
  *w = std::fmod(*w, 1.0f);

  // Ground coordinates start near 0 in every segment, keeping them precise.
  float min_s = list[0].tex0[0], min_t = list[0].tex0[1];
  for (const RoadVertex& v : list) {
    min_s = std::min(min_s, v.tex0[0]);
    min_t = std::min(min_t, v.tex0[1]);
  }
  for (RoadVertex& v : list) {
    v.tex0[0] -= min_s;
    v.tex0[1] -= min_t;
  }

  // The verge fades in after a bridge or a side without texture, and out before a bridge.
  uint32_t steps = n - 1;
  if (row >= 1) {
    const RoadSegment& prev = road->segments[row - 1];
    if (road_is_bridge(prev) || (left ? prev.left_side_texture : prev.right_side_texture) == 0) {
      uint32_t k = road_steps_within(s.centre_points, kRoadBlendDistance, false);
      k = std::min(std::max(k, 1u), steps);
      for (uint32_t q = 0; q < k; ++q) set_side_alpha(&list, q, float(q) / float(k), float(q + 1) / float(k));
    }
  }
  if (row + 1 < road->segments.size && road_is_bridge(road->segments[row + 1])) {
    uint32_t k = road_steps_within(s.centre_points, kRoadBlendDistance, true);
    k = std::min(std::max(k, 1u), steps);
    for (uint32_t j = 0; j < k; ++j) {
      set_side_alpha(&list, steps - 1 - j, float(j + 1) / float(k), float(j) / float(k));
    }
  }
}

// The first `count` vertices of the base list again, or nothing (storage freed).
void copy_head(MicroVector<RoadVertex>* overlay, const MicroVector<RoadVertex>& base, uint32_t count) {
  if (count == 0 || count > base.size) {
    overlay->destroy();
    return;
  }
  overlay->clear();
  overlay->reserve_exact(count);
  for (uint32_t i = 0; i < count; ++i) overlay->append(base[i]);
}

void build_side_blend(const RoadSegment& prev, RoadSegment* s, bool left) {
  MicroVector<RoadVertex>& overlay = left ? s->left_side_blend_mesh : s->right_side_blend_mesh;
  int32_t before = left ? prev.left_side_texture : prev.right_side_texture;
  int32_t texture = left ? s->left_side_texture : s->right_side_texture;
  uint32_t b = uint32_t(std::max(s->blend_samples, 0));
  bool fades = !road_is_bridge(prev) && !road_is_bridge(*s) && before != 0 && before != texture;
  copy_head(&overlay, left ? s->left_side_mesh : s->right_side_mesh, fades ? b * 6 : 0);
  for (uint32_t q = 0; q < overlay.size / 6; ++q) {
    set_side_alpha(&overlay, q, 1 - float(q) / float(b), 1 - float(q + 1) / float(b));
  }
}

}  // namespace

float road_build_strip(const RoadSegment& segment, MicroVector<RoadVertex>* list, const MicroVector<Vec2>& a,
                       const MicroVector<Vec2>& b, float u) {
  uint32_t n = strip_points(segment, a, b);
  list->clear();
  list->reserve_exact(2 * n);
  for (uint32_t i = 0; i < n; ++i) {
    if (i > 0)
      u += (road_distance(a[i - 1], a[i]) + road_distance(b[i - 1], b[i])) / (2 * kStripUnitsPerRepeat);
    const RoadNormal& nr = segment.normals[i];
    RoadVec3 normal{nr.x, nr.y, nr.z};
    list->append(road_make_vertex(a[i], segment.heights[i], normal, u, 0));
    list->append(road_make_vertex(b[i], segment.heights[i], normal, u, 1));
  }
  return std::fmod(u, 1.0f);
}

void road_build_strips(Road* road, const MicroSet& rows) {
  build_strip_pass(road, rows, &RoadSegment::road_mesh, [](const RoadSegment& s, auto** a, auto** b) {
    *a = &s.left_edge;
    *b = &s.right_edge;
    return true;
  });
  build_strip_pass(road, rows, &RoadSegment::left_border_mesh, [](const RoadSegment& s, auto** a, auto** b) {
    *a = &s.left_edge;
    *b = &s.left_border_edge;
    return !road_is_bridge(s) && s.left_border_texture != 0;
  });
  build_strip_pass(road, rows, &RoadSegment::right_border_mesh, [](const RoadSegment& s, auto** a, auto** b) {
    *a = &s.right_edge;
    *b = &s.right_border_edge;
    return !road_is_bridge(s) && s.right_border_texture != 0;
  });
}

void road_build_side_meshes(Road* road, const MicroSet& rows) {
  for (bool left : {true, false}) {
    float w = 0;
    for (int32_t row : rows) build_side(road, uint32_t(row), left, &w);
  }
}

void road_build_blend_meshes(Road* road, uint32_t row) {
  RoadSegment& s = road->segments[row];
  if (row == 0) {
    s.road_blend_mesh.destroy();
    s.left_side_blend_mesh.destroy();
    s.right_side_blend_mesh.destroy();
    return;
  }
  const RoadSegment& prev = road->segments[row - 1];
  uint32_t b = uint32_t(std::max(s.blend_samples, 0));
  copy_head(&s.road_blend_mesh, s.road_mesh, prev.road_texture != s.road_texture ? b * 2 : 0);
  for (uint32_t i = 0; i < s.road_blend_mesh.size / 2; ++i) {
    float alpha = b > 1 ? 1 - float(i) / float(b - 1) : 0;
    s.road_blend_mesh[2 * i].alpha = alpha;
    s.road_blend_mesh[2 * i + 1].alpha = alpha;
  }
  build_side_blend(prev, &s, true);
  build_side_blend(prev, &s, false);
}

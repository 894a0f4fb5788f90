/*
 * Bakes the static shadows of a track into cells in two stages: one computes the geometry on the
 * CPU, the other sorts it into cells and fills the GL buffers through batch_assemble_cells.
 * Sprites and blobs share the laying code and differ only in the function that makes a tree's
 * shape. Volumes keep their silhouettes between the stages and are extruded in both. The result of
 * the first stage must stay alive and unchanged until the fill returns, because the fill reads its
 * vertices or silhouettes. Drawing then collects the visible cells below a tree node and issues
 * them as runs.
 */
#include "common/model/shadow_batch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/mesh.h"
#include "common/mesh/shadow_volume.h"
#include "common/mesh/tri_box_clip.h"
#include "common/model/batch_cells.h"
#include "common/model/hill_surface.h"
#include "common/model/mat4.h"
#include "common/model/scenery_object.h"
#include "common/resources/daytime.h"
#include "common/resources/daytime_config.h"

// Read while tree shadows are laid, so it must be set before that begins, and the function has to
// accept calls from whichever thread does the laying.
GroundHeightQuery shadow_ground_height = nullptr;

namespace {

constexpr uint32_t kShadowWeightLimit = 65536;

float ground_height(Vec2 p) { return shadow_ground_height ? shadow_ground_height(p.x, p.y) : 0.0f; }

// The heading's bin of 36 degrees, 0 to 9; headings below 0 or from 360 up wrap around.
uint32_t heading_bin(float heading) {
  float h = heading * 57.29578f;
  // fmod keeps the sign: -450 degrees becomes -90, which the next line lifts to 270, bin 7.
  if (h < 0.0f || h >= 360.0f) h = std::fmod(h, 360.0f);
  if (h < 0.0f) h += 360.0f;
  // Written as a negated test because NaN fails every comparison. A tiny negative angle plus 360
  // can round to exactly 360 and goes to bin 0 as well.
  if (!(h >= 0.0f && h < 360.0f)) h = 0.0f;  // not finite, or a rounding onto 360
  // The factor is 1/36. Just below 360 the product can round up to 10, which would reach into the
  // next tree's entries, hence the limit of 9.
  return std::min(static_cast<uint32_t>(h * 0.027777778f), 9u);
}

// The shadow of one tree: where it lies on the ground and its triangles.
struct ShadowShape {
  // Runs around the quad from the corner with (u0, v0); lay_shadow pairs texture corners and
  // triangles by this order.
  Vec2 corners[4];    // P0..P3 of the flat quad
  float uv[4];        // u0, v0, u1, v1 across the quad
  // Also the region searched for hills, so it must enclose the whole shadow.
  AxisBox box;        // the tree's item box
  // With a side of 0 or less no hill is clipped, but the flat quad is still laid.
  float size[2];      // the clip box
  Mat4 frame;         // clip box to world
  // Left zeroed when box_overlap is set.
  OrientedRect rect;  // hills are clipped where they overlap this rectangle,
  bool box_overlap;   // or, when set, the item box
};

// A sprite's quad is turned, so its rectangle rules out hills that only meet the looser box around
// it. A blob's square is parallel to the axes and its box is already exact.
bool overlaps(const ShadowShape& shape, const OrientedRect& footprint) {
  return shape.box_overlap ? geom_test_aabb_obb_overlap(shape.box, footprint)
                           : geom_test_obb_overlap(shape.rect, footprint);
}

// Appends the pieces of the hills the shape overlaps to out, then the flat quad at height 0 unless hill
// pieces lie on ground whose four corners are all at height 0 (the hill alone carries the shadow).
void lay_shadow(const ShadowShape& shape, const MicroVector<HillSurface>& hills, const HillGrid& grid,
                std::vector<uint32_t>* nearby, TriBoxClipper* clip, MicroVector<ClipVertex>* out) {
  const uint32_t first = out->size;
  // Inverted once for the shape and shared by all its hills.
  const Mat4 inverse = mat4_invert(shape.frame);
  const float du = shape.uv[2] - shape.uv[0], dv = shape.uv[3] - shape.uv[1];
  // Both overlap tests fail where the boxes do not meet.
  grid.find(shape.box, nearby);
  for (uint32_t h : *nearby) {
    const HillSurface& hill = hills[h];
    if (!overlaps(shape, hill.footprint) || shape.size[0] <= 0.0f || shape.size[1] <= 0.0f) continue;
    tri_box_clip(clip, &hill.vertices, shape.size, shape.frame.m, inverse.m);
    for (ClipVertex v : clip->output) {
      // Maps the clipper's 0 to 1 onto the shape's part of the texture: with u0 = 0.25 and u1 =
      // 0.5, a clipped 0.5 becomes 0.375.
      v.uv[0] = shape.uv[0] + v.uv[0] * du;
      v.uv[1] = shape.uv[1] + v.uv[1] * dv;
      out->append(v);
    }
  }
  bool hill_only = out->size > first;
  // The ground is asked only if a hill piece was added, and the loop ends at the first corner off
  // height 0. The comparison is exact: a corner at 0.01 keeps the flat quad. Without a ground
  // query every corner counts as 0, so one hill piece is enough to drop the quad.
  for (int k = 0; k < 4 && hill_only; ++k) hill_only = ground_height(shape.corners[k]) == 0.0f;
  if (hill_only) return;
  const float u[4] = {shape.uv[0], shape.uv[2], shape.uv[2], shape.uv[0]};
  const float v[4] = {shape.uv[1], shape.uv[1], shape.uv[3], shape.uv[3]};
  // Two triangles that share the diagonal from P0 to P2.
  for (int k : {0, 1, 2, 0, 2, 3})
    out->append({{shape.corners[k].x, shape.corners[k].y, 0.0f}, {u[k], v[k]}});
}

// Sprites and blobs: per tree the shape, laid onto the ground and hills.
template <typename MakeShape>
LaidShadows lay_tree_shadows(SceneryObject* const* trees, uint32_t count,
                             const MicroVector<HillSurface>& hills, MakeShape make_shape) {
  LaidShadows laid;
  if (count == 0) return laid;
  // The grid is built once for all trees, after the early return, so an empty list costs nothing.
  const HillGrid grid(hills);
  std::vector<uint32_t> nearby;
  TriBoxClipper clip;
  tri_box_clip_init(&clip);
  // The shadows' vertices in blocks that never move once filled, each shadow's whole in one block: a
  // single list grown past its first guess copied a forest's megabytes at every growth.
  constexpr uint32_t kBlockVertices = 1u << 16;
  MicroVector<ClipVertex> shadow;
  for (uint32_t i = 0; i < count; ++i) {
    ShadowShape shape{};
    // The foliage test must come before make_shape, since the blob version reads the foliage mesh
    // without testing it.
    if (!trees[i]->foliage_mesh || !make_shape(*trees[i], &shape)) continue;
    shadow.clear();
    lay_shadow(shape, hills, grid, &nearby, &clip, &shadow);
    // A shadow is never split: with 65530 of 65536 vertices used, one of 12 opens a new block and
    // the last 6 places stay empty. A shadow larger than a block gets one of its own size.
    if (laid.blocks.empty() || laid.blocks.back().size + shadow.size > laid.blocks.back().capacity) {
      laid.blocks.emplace_back().reserve_exact(std::max(kBlockVertices, shadow.size));
    }
    MicroVector<ClipVertex>& block = laid.blocks.back();
    const uint32_t first = block.size;
    // The check above keeps this within the reserved capacity, so vertices that earlier items
    // point to stay where they are.
    block.resize_exact(first + shadow.size);
    std::copy(shadow.begin(), shadow.end(), block.data + first);
    // The item points into the block and owns nothing. Its top is 0 even when pieces lie on a
    // hill.
    laid.items.push_back({block.data + first, shadow.size, shape.box, 0.0f});
  }
  return laid;
}

}  // namespace

LaidShadows model_lay_shadow_sprites(SceneryObject* const* trees, uint32_t count,
                                     const MicroVector<HillSurface>& hills) {
  const DaytimeConfig& config = res_current_daytime_config();
  // The azimuth is in degrees and counts against the mathematical direction: 90 gives an angle of
  // -90 degrees, with x_axis = (0, -1) and y_axis = (1, 0).
  const float angle = -gfx_state.sun_azimuth * 0.017453292f;
  const float c = std::cos(angle), s = std::sin(angle);
  auto make_shape = [&](const SceneryObject& tree, ShadowShape* shape) {
    // Must come before the cast below, which would turn -1 into a huge index.
    if (tree.tree_index < 0) return false;
    // Each tree has ten entries, one per heading bin: tree 2 at 90 degrees falls into bin 2 and
    // uses entry 22.
    const uint32_t k = 10 * static_cast<uint32_t>(tree.tree_index) + heading_bin(tree.heading);
    // Both tables are checked, as one may be shorter than the other.
    if (k >= config.veg_shadow_uvs.size || k >= config.veg_shadow_rects.size) return false;
    const TextureRect& uv = config.veg_shadow_uvs[k];
    const GroundRect& g = config.veg_shadow_rects[k];
    const Vec2 p = {tree.position[0], tree.position[1]}, x_axis = {c, s}, y_axis = {-s, c};
    // The ground rectangle is measured from the tree's foot along the sun's axes. At azimuth 0 a
    // tree at (10, 20) with x0 = -1 and y0 = 2 has its first corner at (9, 22). The tree's heading
    // only picks the entry and does not turn the quad.
    shape->corners[0] = p + x_axis * g.x0 + y_axis * g.y0;
    shape->corners[1] = p + x_axis * g.x1 + y_axis * g.y0;
    shape->corners[2] = p + x_axis * g.x1 + y_axis * g.y1;
    shape->corners[3] = p + x_axis * g.x0 + y_axis * g.y1;
    shape->uv[0] = uv.u0;
    shape->uv[1] = uv.v0;
    shape->uv[2] = uv.u1;
    shape->uv[3] = uv.v1;
    shape->rect = geom_min_area_rect(shape->corners, 4);
    shape->box = shape->rect.box;
    shape->size[0] = g.x1 - g.x0;
    shape->size[1] = g.y1 - g.y0;
    // The clip frame sits in the middle of the ground rectangle, not at the tree's foot: x0 = -1
    // and x1 = 5 give a width of 6 and a centre 2 along x_axis.
    const Vec2 centre = p + x_axis * ((g.x0 + g.x1) * 0.5f) + y_axis * ((g.y0 + g.y1) * 0.5f);
    shape->frame = {{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, centre.x, centre.y, tree.z, 1}};
    return true;
  };
  return lay_tree_shadows(trees, count, hills, make_shape);
}

LaidShadows model_lay_blob_shadows(SceneryObject* const* trees, uint32_t count,
                                   const MicroVector<HillSurface>& hills) {
  auto make_shape = [](const SceneryObject& tree, ShadowShape* shape) {
    const OrientedRect& foot = tree.foliage_mesh->footprint_rect;
    // 0.6 of the half diagonal: hx = 3 and hy = 4 give 5 and so r = 3, a square with sides of 6.
    // The half diagonal does not depend on the heading, so the mesh's unturned rectangle will do.
    const float r = 0.6f * std::sqrt(foot.hx * foot.hx + foot.hy * foot.hy);
    const float x = tree.position[0], y = tree.position[1];
    shape->corners[0] = {x - r, y - r};
    shape->corners[1] = {x + r, y - r};
    shape->corners[2] = {x + r, y + r};
    shape->corners[3] = {x - r, y + r};
    const float uv[4] = {0, 0, 1, 1};
    std::copy(uv, uv + 4, shape->uv);
    shape->box = {x - r, y - r, x + r, y + r};
    shape->size[0] = shape->size[1] = 2 * r;
    shape->frame = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, tree.z, 1}};
    shape->box_overlap = true;
    return true;
  };
  return lay_tree_shadows(trees, count, hills, make_shape);
}

void model_fill_tree_shadow_batch(ShadowBatch* batch, int cell_size, const LaidShadows& laid,
                                  ScratchArena* arena) {
  // Frees what an earlier fill left, so the same batch can be filled again.
  batch_free_cells(&batch->cells, &batch->tree, &batch->buffers);
  // The weather is read here and not when the shadows are laid, so it must be set before the fill.
  const ShaderProgramId program = current_weather == 1 ? SHADER_BLOBS : SHADER_BLOBS_FOG;
  batch_assemble_cells(&batch->cells, &batch->tree, &batch->buffers, cell_size, kShadowWeightLimit,
                       laid.items.data(), static_cast<uint32_t>(laid.items.size()), false, program,
                       &vertex_layouts[2], arena);
}

PlacedVolumes model_place_shadow_volumes(ShadowCaster* const* casters, const float* matrices,
                                         uint32_t count) {
  PlacedVolumes placed;
  MicroVector<Point3> volume;
  for (uint32_t i = 0; i < count; ++i) {
    // Skipped casters leave no gap in the results, which is why each placement records its
    // caster's index.
    if (!casters[i]) continue;
    const float* model = matrices + 16 * static_cast<size_t>(i);
    const uint32_t first_edge = placed.silhouettes.size;
    mesh_find_silhouette(casters[i], model, &placed.silhouettes);
    const uint32_t edges = placed.silhouettes.size - first_edge;
    // No edges means nothing was added to silhouettes, and there would be no first vertex for the
    // box below.
    if (edges == 0) continue;
    // Chaining has to come before the extrusion: it puts the edges into strip order in place and
    // returns the number of strip vertices to make room for.
    volume.resize_exact(mesh_chain_silhouette(casters[i], placed.silhouettes.data + first_edge, edges));
    mesh_extrude_silhouette_strip(casters[i], model, placed.silhouettes.data + first_edge, edges,
                                  volume.data);
    // Starts from the first vertex, because a zeroed box would stretch each volume's box to the
    // world origin.
    AxisBox box = {volume[0].x, volume[0].y, volume[0].x, volume[0].y};
    float top = 0.0f;
    for (const Point3& p : volume) {
      box = geom_box_with_point(box, p.x, p.y);
      top = std::max(top, p.z);
    }
    placed.placements.push_back({i, first_edge, edges});
    // Pushed together with the placement, so both lists share one index, which the fill relies on.
    // The vertex pointer is null because the vertices are made again during the fill; only their
    // count is kept.
    placed.items.push_back({nullptr, volume.size, box, top});
  }
  return placed;
}

void model_fill_shadow_volume_batch(ShadowVolumeBatch* batch, int cell_size, ShadowCaster* const* casters,
                                    const float* matrices, const PlacedVolumes& placed, ScratchArena* arena) {
  batch_free_cells(&batch->cells, &batch->tree, &batch->buffers);
  const std::vector<BatchItem<Point3>>& items = placed.items;
  batch_assemble_cells(&batch->cells, &batch->tree, &batch->buffers, cell_size, kShadowWeightLimit,
                       items.data(), static_cast<uint32_t>(items.size()), true, SHADER_STENCIL_VOLUME,
                       &vertex_layouts[4], arena, [&](uint32_t item, Point3* out) {
                         // Extrudes straight into the place given for this item. Casters and
                         // matrices must be the ones used for placing, unchanged, since the room
                         // was counted from them.
                         const PlacedVolumes::Placement& placement = placed.placements[item];
                         mesh_extrude_silhouette_strip(
                             casters[placement.caster], matrices + 16 * static_cast<size_t>(placement.caster),
                             placed.silhouettes.data + placement.first_edge, placement.edges, out);
                       });
}

// Does both stages in one call on the GL thread. The placed volumes are a temporary that lives
// until the fill returns.
void model_build_shadow_volume_batch(ShadowVolumeBatch* batch, int cell_size, ShadowCaster* const* casters,
                                     const float* matrices, uint32_t count, ScratchArena* arena) {
  model_fill_shadow_volume_batch(batch, cell_size, casters, matrices,
                                 model_place_shadow_volumes(casters, matrices, count), arena);
}

void model_draw_shadow_sprite_batch(ShadowBatch* batch, CellTreeNode* node) {
  batch_draw_flat_cells(batch->cells, &batch->buffers, node, nullptr);
}

void model_draw_blob_shadow_batch(ShadowBatch* batch, CellTreeNode* node) {
  batch_draw_flat_cells(batch->cells, &batch->buffers, node, nullptr);
}

void model_draw_shadow_volume_batch(ShadowVolumeBatch* batch, CellTreeNode* node) {
  BatchBuffers& buffers = batch->buffers;
  // The run list is kept between frames to reuse its memory; without clearing, the last frame's
  // runs would be drawn again.
  buffers.runs.clear();
  batch_collect_raised_cells(batch->cells, node, &buffers.runs);
  if (buffers.runs.empty()) return;
  // Must stay a strip, the form in which the silhouettes were extruded.
  batch_draw_runs(buffers, GL_TRIANGLE_STRIP);
}

void model_free_shadow_sprite_batch(ShadowBatch* batch) {
  batch_free_cells(&batch->cells, &batch->tree, &batch->buffers);
}

void model_free_blob_shadow_batch(ShadowBatch* batch) {
  batch_free_cells(&batch->cells, &batch->tree, &batch->buffers);
}

void model_free_shadow_volume_batch(ShadowVolumeBatch* batch) {
  batch_free_cells(&batch->cells, &batch->tree, &batch->buffers);
}

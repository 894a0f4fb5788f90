/*
 * Merges scenery objects that share a texture into one vertex and one index buffer, with vertices
 * already moved to world space, and draws them by visible cell. A build groups the objects by
 * their footprints into tree leaves, measures the leaves, then transforms and uploads them one at
 * a time. Leaf j becomes cell j, which links the tree used for culling to the index ranges that
 * are drawn. Light colours are worked out at build time and sent to the current program when
 * drawing.
 */
#include "common/model/scenery_batch.h"

#include <algorithm>

#include "common/celltree/scratch_arena.h"
#include "common/geometry/hull.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/mesh.h"
#include "common/model/batch_cells.h"
#include "common/model/scenery_object.h"
#include "common/resources/daytime.h"
#include "common/resources/daytime_config.h"
#include "common/resources/theme.h"

namespace {

constexpr uint32_t kSceneryWeightLimit = 65536;

void transform_vertex(const float* m, const MeshVertex& in, SceneryVertex* out) {
  const float* p = in.position;
  const float* n = in.normal;
  float normal[3];
  for (int r = 0; r < 3; ++r) {
    out->position[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    // Leaves out the translation, which must not affect a direction. Using the matrix itself is
    // right for rotations and equal scaling; any change of length remains in the value that is
    // packed.
    normal[r] = m[r] * n[0] + m[4 + r] * n[1] + m[8 + r] * n[2];
  }
  out->normal = gfx_pack_normal(normal);
  out->uv[0] = in.uv[0];
  out->uv[1] = in.uv[1];
}

// Appends the rectangle's four corners in order around it and advances count by 4, so points needs
// four places for each object.
void add_footprint_corners(const OrientedRect& f, Vec2* points, uint32_t* count) {
  Vec2 u = f.u * f.hx;
  Vec2 v = f.v * f.hy;
  points[(*count)++] = f.centre - u - v;
  points[(*count)++] = f.centre - u + v;
  points[(*count)++] = f.centre + u + v;
  points[(*count)++] = f.centre + u - v;
}

// An object whose theme object has no mesh adds no vertices.
const Mesh& object_mesh(const SceneryObject& object) {
  static const Mesh no_mesh;
  return object.mesh ? *object.mesh : no_mesh;
}

void upload_colour(ShaderProgram* program, UniformSlot slot, float* cached, const float* colour) {
  // The cached copy belongs to the program, so batches drawn in turn with equal colours upload
  // once. It stays correct only if every upload of the uniform also updates it.
  if (cached[0] == colour[0] && cached[1] == colour[1] && cached[2] == colour[2]) return;
  gl.Uniform3fv(program->uniform_locations[slot], 1, colour);
  std::copy(colour, colour + 3, cached);
}

}  // namespace

void model_build_scenery_batch(SceneryBatch* batch, int cell_size, const MicroVector<SceneryObject*>& objects,
                               ScratchArena* arena) {
  model_free_scenery_batch(batch);
  const uint32_t n = objects.size;
  if (n == 0) return;
  // Texture and light factors come from the first object alone, so the caller must pass objects
  // that agree on them.
  const SceneryObject& first = *objects[0];
  batch->texture = first.texture;
  const LightBlock& light = res_current_light_block();
  const ThemeObject& theme_object = *current_theme->object_table[first.object_index];
  for (int c = 0; c < 3; ++c) {
    batch->ambient[c] = light.ambient[c] * theme_object.ambient_coef;
    batch->diffuse[c] = light.diffuse[c] * theme_object.diffuse_coef;
  }

  auto* boxes = static_cast<AxisBox*>(scratch_alloc(arena, n * sizeof(AxisBox), 4));
  auto* weights = static_cast<uint32_t*>(scratch_alloc(arena, n * sizeof(uint32_t), 4));
  for (uint32_t i = 0; i < n; ++i) {
    boxes[i] = objects[i]->footprint.box;
    // An object weighs as much as its mesh has vertices, so the tree's weight limit bounds
    // vertices rather than objects.
    weights[i] = static_cast<uint32_t>(object_mesh(*objects[i]).vertex_count);
  }
  MicroVector<BatchLeaf> leaves;
  batch->tree = batch_build_tree(boxes, n, weights, kSceneryWeightLimit, cell_size, arena, &leaves);
  scratch_release(arena, weights);
  scratch_release(arena, boxes);

  // Measures before allocating: the work arrays fit the largest leaf and are reused for each one,
  // while the GL buffers hold them all. Leaves of 300 and 500 vertices need a work array of 500
  // and a vertex buffer of 800.
  uint32_t max_vertices = 0, max_indices = 0, max_objects = 0, total_vertices = 0, total_indices = 0;
  for (const BatchLeaf& leaf : leaves) {
    uint32_t vertices = 0, indices = 0;
    for (uint16_t item : leaf.node->items) {
      // Items are numbered from their leaf's base, so the base must be added to reach the object.
      const Mesh& mesh = object_mesh(*objects[leaf.base + item]);
      vertices += static_cast<uint32_t>(mesh.vertex_count);
      indices += static_cast<uint32_t>(mesh.index_count);
    }
    max_vertices = std::max(max_vertices, vertices);
    max_indices = std::max(max_indices, indices);
    max_objects = std::max(max_objects, leaf.node->items.size);
    total_vertices += vertices;
    total_indices += indices;
  }
  auto* vertices = static_cast<SceneryVertex*>(scratch_alloc(arena, max_vertices * sizeof(SceneryVertex), 4));
  auto* indices = static_cast<uint32_t*>(scratch_alloc(arena, max_indices * sizeof(uint32_t), 4));
  auto* points = static_cast<Vec2*>(scratch_alloc(arena, 4 * max_objects * sizeof(Vec2), 8));

  BatchBuffers& buffers = batch->buffers;
  // Created at full size without data; each cell then writes its own part in the loop below.
  buffers.vertex_buffer =
      batch_gpu.create_vertex_buffer(nullptr, static_cast<int>(total_vertices * sizeof(SceneryVertex)));
  buffers.index_buffer =
      batch_gpu.create_index_buffer(nullptr, static_cast<int>(total_indices * sizeof(uint32_t)));
  const ShaderProgramId program = current_weather == 1 ? SHADER_MODELNODE : SHADER_MODELNODE_FOG;
  batch->cells.reserve_exact(leaves.size);
  uint32_t first_vertex = 0, first_index = 0;
  for (uint32_t j = 0; j < leaves.size; ++j) {
    CellTreeNode* node = leaves[j].node;
    uint32_t vertex_count = 0, index_count = 0, point_count = 0;
    // Starts at ground level, so a cell's culling height is never negative, even if all its
    // objects lie below 0.
    float top = 0.0f;
    for (uint16_t item : node->items) {
      const SceneryObject& object = *objects[leaves[j].base + item];
      const Mesh& mesh = object_mesh(object);
      // Taken before the vertex loop moves vertex_count on. Mesh indices count from the mesh's own
      // first vertex, and this shifts them to the shared buffer: in a cell starting at vertex 500,
      // after a mesh of 24 vertices, index 3 becomes 527.
      const uint32_t base = first_vertex + vertex_count;
      for (int32_t v = 0; v < mesh.vertex_count; ++v)
        transform_vertex(object.model_matrix, mesh.vertices[v], &vertices[vertex_count++]);
      for (int32_t k = 0; k < mesh.index_count; ++k) indices[index_count++] = mesh.indices[k] + base;
      top = std::max(top, mesh.z_max + object.z);
      add_footprint_corners(object.footprint, points, &point_count);
    }
    // Ties the leaf to the cell appended next, so the numbering must follow the order of the
    // cells.
    batch_number_leaf(node, j);
    SceneryCell& cell = batch->cells.append(SceneryCell());
    cell.top = top;
    geom_build_convex_hull(points, point_count, cell.hull);
    // Offsets and sizes are in bytes here, while first_vertex and the cell's range count elements.
    batch_gpu.write_vertex_buffer(buffers.vertex_buffer,
                                  static_cast<int>(first_vertex * sizeof(SceneryVertex)), vertices,
                                  static_cast<int>(vertex_count * sizeof(SceneryVertex)));
    batch_gpu.write_index_buffer(buffers.index_buffer, static_cast<int>(first_index * sizeof(uint32_t)),
                                 indices, static_cast<int>(index_count * sizeof(uint32_t)));
    cell.range = {first_index, index_count};
    // Advanced only after the upload and the range have used the old values; the next cell begins
    // right behind this one.
    first_vertex += vertex_count;
    first_index += index_count;
  }
  buffers.vertex_array =
      batch_gpu.create_vertex_array(program, buffers.vertex_buffer, buffers.index_buffer, &vertex_layouts[0]);
  // The work arrays go back in the reverse order of their allocation, as boxes and weights did
  // above.
  scratch_release(arena, points);
  scratch_release(arena, indices);
  scratch_release(arena, vertices);
}

void model_draw_scenery_batch(SceneryBatch* batch, CellTreeNode* node) {
  // The run list is kept in the batch between draws, so the previous draw's ranges must be removed
  // first.
  batch->buffers.runs.clear();
  batch_collect_raised_cells(batch->cells, node, &batch->buffers.runs);
  if (batch->buffers.runs.empty()) return;
  gfx_bind_texture(batch->texture);
  // The caller chooses the program; the colours go to whichever one is current, because Uniform3fv
  // acts on the program in use. With none set, the upload is skipped.
  if (ShaderProgram* program = gfx_state.current_program) {
    upload_colour(program, UNIFORM_AMBIENT, program->cached_ambient, batch->ambient);
    upload_colour(program, UNIFORM_DIFFUSE, program->cached_diffuse, batch->diffuse);
  }
  batch_draw_runs(batch->buffers, GL_TRIANGLES);
}

void model_free_scenery_batch(SceneryBatch* batch) {
  batch_free_cells(&batch->cells, &batch->tree, &batch->buffers);
}

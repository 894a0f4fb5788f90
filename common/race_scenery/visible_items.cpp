/*
 * Draws the foliage of the visible trees by copying their vertices, placed in the world, into one
 * stream per view, so that each texture needs a single draw call. Creation copies the theme's
 * foliage meshes and measures how far the placed foliage reaches beyond the tree's leaves; drawing
 * queries with that reach, tests each foliage box against the frustum, sorts, fills the stream and
 * uploads it. Meshes, buffers and work lists sit in one static batch shared by the item lists: the
 * first create builds it and a destroy frees it. Vegetation shadows come from a separate batch.
 */
#include "common/race_scenery/visible_items.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/gl_objects.h"
#include "common/mesh/mesh.h"
#include "common/model/scenery_object.h"
#include "common/model/shadow_batch.h"
#include "common/resources/daytime.h"
#include "common/resources/daytime_config.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "common/texture/texture_cache.h"
#include "platform/base/log.h"

namespace {

constexpr uint32_t kListRoom = 512;
constexpr int32_t kMaxFoliageVertices = 65536;  // the most a theme's foliage meshes hold together
// Foliage is cut out by its texture's alpha and drawn opaque: it writes depth and needs no blending.
constexpr RenderState kFoliageState = DEPTH_WRITE | DEPTH_LESS | CULL_BACK;

// A tree kind's foliage mesh, kept for placing its trees each frame.
struct FoliageKind {
  std::vector<MeshVertex> vertices;
  // These count from the kind's own first vertex; place_tree shifts them for the stream.
  std::vector<uint16_t> indices;
  float min[3] = {};  // the mesh's box
  float max[3] = {};
};

// One call's trees: a texture and its indices in the frame's stream.
struct FoliageGroup {
  GLuint texture;
  uint32_t first_index;
  uint32_t index_count;
};

// The kinds, and the stream each view fills with its visible trees placed in the world, by texture.
struct FoliageBatch {
  std::vector<FoliageKind> kinds;  // per tree kind of the theme
  GLuint vertex_buffer = 0;
  GLuint index_buffer = 0;
  GLuint vertex_array = 0;
  // Each view's work lists.
  std::vector<uint32_t> order;
  std::vector<MeshVertex> stream_vertices;
  // 32 bits wide, because the trees of one view can together pass the 65536 vertices that 16 bits
  // can address.
  std::vector<uint32_t> stream_indices;
  std::vector<FoliageGroup> groups;
};

FoliageBatch* foliage = nullptr;

bool fog() { return current_weather != 1; }

bool build_foliage(const Theme& theme) {
  std::vector<const Mesh*> meshes;
  int64_t vertices = 0;
  for (const ThemeObject& kind : theme.tree_objects) {
    const Mesh* mesh = kind.mesh_foliage[0] ? res_get_mesh(kind.mesh_foliage, false) : nullptr;
    // A kind without foliage keeps its place as null, so that kinds can be indexed by tree_index.
    meshes.push_back(mesh);
    if (mesh) vertices += mesh->vertex_count;
  }
  // Checked before the batch is allocated, so a refusal leaves foliage null and
  // visible_items_create reports it.
  if (vertices > kMaxFoliageVertices) {
    LOG("theme %s: its foliage meshes hold %lld vertices, more than %d", theme.name,
        static_cast<long long>(vertices), kMaxFoliageVertices);
    return false;
  }
  auto* batch = new FoliageBatch;
  for (const Mesh* mesh : meshes) {
    FoliageKind& kind = batch->kinds.emplace_back();
    if (!mesh || mesh->vertex_count == 0) continue;
    kind.vertices.assign(mesh->vertices, mesh->vertices + mesh->vertex_count);
    kind.indices.assign(mesh->indices, mesh->indices + mesh->index_count);
    mesh_vertex_box(*mesh, kind.min, kind.max);
  }
  // A theme without foliage vertices still gets a batch but no GL objects; visible_items_draw
  // stops at the zero vertex array.
  if (vertices > 0) {
    batch->vertex_buffer = gfx_create_stream_buffer(nullptr, 0);
    batch->index_buffer = gfx_create_index_buffer(nullptr, 0);
    batch->vertex_array =
        gfx_create_vertex_array(fog() ? SHADER_FOLIAGE_FOG : SHADER_FOLIAGE, batch->vertex_buffer,
                                batch->index_buffer, &vertex_layouts[6]);
  }
  foliage = batch;
  return true;
}

void free_foliage() {
  if (!foliage) return;
  gfx_delete_vertex_array(&foliage->vertex_array);
  gfx_delete_buffer(&foliage->vertex_buffer);
  gfx_delete_buffer(&foliage->index_buffer);
  delete foliage;
  foliage = nullptr;
}

const FoliageKind* kind_of(const SceneryObject& tree) {
  // Null stands for a tree with nothing to draw: no batch, an index outside the theme's kinds, or
  // a kind without indices. Creation and collection skip such trees.
  if (!foliage || tree.tree_index < 0 || static_cast<size_t>(tree.tree_index) >= foliage->kinds.size())
    return nullptr;
  const FoliageKind& kind = foliage->kinds[static_cast<size_t>(tree.tree_index)];
  return kind.indices.empty() ? nullptr : &kind;
}

// The tree's foliage box in the world.
void foliage_box(const SceneryObject& tree, const FoliageKind& kind, float min[3], float max[3]) {
  mesh_placed_box(tree.model_matrix, kind.min, kind.max, min, max);
}

// Appends the tree's foliage placed in the world to the stream.
void place_tree(const SceneryObject& tree, const FoliageKind& kind) {
  const float* m = tree.model_matrix;
  // Indices are shifted by the vertices already in the stream: with 100 there, the mesh's index 3
  // becomes 103.
  const auto base = static_cast<uint32_t>(foliage->stream_vertices.size());
  for (const MeshVertex& in : kind.vertices) {
    MeshVertex out;
    const float* p = in.position;
    const float* n = in.normal;
    // The matrix is column-major with the translation in elements 12 to 14. Normals leave it out,
    // since a direction does not move.
    for (int r = 0; r < 3; ++r) {
      out.position[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
      out.normal[r] = m[r] * n[0] + m[4 + r] * n[1] + m[8 + r] * n[2];
    }
    out.uv[0] = in.uv[0];
    out.uv[1] = in.uv[1];
    foliage->stream_vertices.push_back(out);
  }
  for (uint16_t index : kind.indices) foliage->stream_indices.push_back(base + index);
}

// Fills the stream with the listed trees, texture by texture (each texture's nearest first, for the
// depth test to spare the farther ones' pixels), and notes each texture's call.
void fill_stream(const VisibleItemList& list) {
  FoliageBatch& f = *foliage;
  const MicroVector<VisibleItem>& items = list.items;
  f.order.resize(items.size);
  for (uint32_t i = 0; i < items.size; ++i) f.order[i] = i;
  // The sort must be stable: the items arrive nearest first, and equal textures have to keep that
  // order.
  std::stable_sort(f.order.begin(), f.order.end(), [&items](uint32_t a, uint32_t b) {
    return items[a].item->texture < items[b].item->texture;
  });
  f.stream_vertices.clear();
  f.stream_indices.clear();
  f.groups.clear();
  for (uint32_t i : f.order) {
    const SceneryObject& tree = *items[i].item;
    // A texture change opens a group at the current end of the indices. Two trees of texture 5
    // with 300 indices each and one of texture 8 with 120 give the groups (5, 0, 600) and (8, 600,
    // 120).
    if (f.groups.empty() || f.groups.back().texture != tree.texture)
      f.groups.push_back({tree.texture, static_cast<uint32_t>(f.stream_indices.size()), 0});
    // The kind cannot be null here, as visible_items_collect lists only trees that have one.
    place_tree(tree, *kind_of(tree));
    f.groups.back().index_count =
        static_cast<uint32_t>(f.stream_indices.size()) - f.groups.back().first_index;
  }
}

}  // namespace

bool visible_items_create(VisibleItemList* list, ObjectTree2D* trees) {
  if (!foliage && !build_foliage(res_require_current_theme("foliage batch"))) return false;
  list->items.reserve_exact(kListRoom);
  list->reach = {};
  // The reach is measured with the matrices as they stand now, so the trees need their final
  // places, hill heights included, before this call. A null tree leaves the reach inverted, which
  // matches nothing.
  for (uint32_t node = 0; trees && node < trees->node_capacity; ++node) {
    const auto& leaf = trees->nodes[node];
    const auto* tree = static_cast<const SceneryObject*>(leaf.payload);
    // Only leaves, at height 0, are taken as holding a scenery object.
    const FoliageKind* kind = leaf.height == 0 && tree ? kind_of(*tree) : nullptr;
    if (!kind) continue;
    float min[3], max[3];
    foliage_box(*tree, *kind, min, max);
    view_reach_add(&list->reach, leaf.box, min, max);
  }
  return true;
}

void visible_items_collect(VisibleItemList* list, ObjectTree2D* trees, const float eye[3],
                           const AxisBox& view) {
  list->items.clear();
  list->found.clear();
  // The tree query is a coarse test on the ground plane; the frustum test below then drops foliage
  // that is outside the view in three dimensions.
  aabb2d_query_box(trees, view, &list->found);
  for (void* payload : list->found) {
    auto* tree = static_cast<SceneryObject*>(payload);
    const FoliageKind* kind = kind_of(*tree);
    if (!kind) continue;
    float min[3], max[3];
    foliage_box(*tree, *kind, min, max);
    if (!gfx_box_in_frustum(min, max)) continue;
    // Measured to the tree's standing point, not to the middle of its foliage; it serves only for
    // ordering.
    const float dx = tree->position[0] - eye[0], dy = tree->position[1] - eye[1], dz = tree->z - eye[2];
    list->items.append(VisibleItem{tree, std::sqrt(dx * dx + dy * dy + dz * dz)});
  }
  std::sort(list->items.begin(), list->items.end(),
            [](const VisibleItem& a, const VisibleItem& b) { return a.distance < b.distance; });
}

void visible_items_draw(VisibleItemList* list, ObjectTree2D* trees, const float eye[3]) {
  if (!foliage || !foliage->vertex_array) return;
  visible_items_collect(list, trees, eye, view_reach_query_box(list->reach));
  if (list->items.empty()) return;
  fill_stream(*list);
  gfx_use_program(fog() ? SHADER_FOLIAGE_FOG : SHADER_FOLIAGE);
  gfx_set_render_state(kFoliageState);
  gfx_set_model_matrix(gfx_identity_matrix());
  gfx_bind_vertex_array(0);
  gfx_bind_array_buffer(foliage->vertex_buffer);
  // The whole store is replaced for each view, so the stream may be of a different size every time
  // and no capacity has to be tracked.
  gl.BufferData(GL_ARRAY_BUFFER,
                static_cast<GLsizeiptr>(foliage->stream_vertices.size() * sizeof(MeshVertex)),
                foliage->stream_vertices.data(), GL_DYNAMIC_DRAW);
  gfx_bind_array_buffer(0);
  // The element buffer binding belongs to the vertex array, so binding the array selects the index
  // buffer that the next upload fills.
  gfx_bind_vertex_array(foliage->vertex_array);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                static_cast<GLsizeiptr>(foliage->stream_indices.size() * sizeof(uint32_t)),
                foliage->stream_indices.data(), GL_DYNAMIC_DRAW);
  for (const FoliageGroup& group : foliage->groups) {
    gfx_bind_texture(group.texture);
    // With an index buffer bound, the last argument is a byte offset: a group starting at index
    // 600 starts at byte 2400.
    gl.DrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(group.index_count), GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<uintptr_t>(group.first_index) * sizeof(uint32_t)));
  }
}

void visible_items_destroy(VisibleItemList* list) {
  // This frees the shared batch, so the next visible_items_create builds it again from the theme
  // current then.
  free_foliage();
  list->items.destroy();
  list->found.destroy();
}

// True even for a theme without foliage, whose batch holds no GL objects.
bool visible_items_have_batch() { return foliage != nullptr; }

void veg_shadows_draw(ShadowBatch* batch) {
  // A daytime without vegetation shadows names no texture and leaves the batch empty.
  const char* texture_name = res_current_daytime_config().veg_shadows_texture;
  if (!batch->tree || !texture_name[0]) return;
  gfx_use_program(fog() ? SHADER_BLOBS_FOG : SHADER_BLOBS);
  gfx_set_render_state(68);
  const TextureInfo* texture = texture_get(texture_name, true, false);
  // A texture that could not be had binds 0 instead of being dereferenced.
  gfx_bind_texture(texture ? texture->texture : 0);
  model_draw_shadow_sprite_batch(batch, batch->tree);
}

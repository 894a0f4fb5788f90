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
constexpr int32_t kMaxFoliageVertices = 65536;  // what 16-bit indices reach

struct FoliageRange {
  uint32_t first_index;
  uint32_t index_count;
};

struct FoliageBatch {
  std::vector<FoliageRange> ranges;  // per tree kind of the theme
  GLuint vertex_buffer = 0;
  GLuint index_buffer = 0;
  GLuint vertex_array = 0;
};

FoliageBatch* foliage = nullptr;

bool fog() { return current_weather != 1; }

bool build_foliage(const Theme& theme) {
  std::vector<const Mesh*> meshes;
  int64_t vertices = 0, indices = 0;
  for (const ThemeObject& kind : theme.tree_objects) {
    const Mesh* mesh = kind.mesh_foliage[0] ? res_get_mesh(kind.mesh_foliage, false) : nullptr;
    meshes.push_back(mesh);
    if (!mesh) continue;
    vertices += mesh->vertex_count;
    indices += mesh->index_count;
  }
  if (vertices > kMaxFoliageVertices) {
    LOG("theme %s: its foliage meshes hold %lld vertices, more than %d", theme.name,
        static_cast<long long>(vertices), kMaxFoliageVertices);
    return false;
  }
  auto* batch = new FoliageBatch;
  std::vector<MeshVertex> vertex_data;
  std::vector<uint16_t> index_data;
  vertex_data.reserve(static_cast<size_t>(vertices));
  index_data.reserve(static_cast<size_t>(indices));
  for (const Mesh* mesh : meshes) {
    FoliageRange range{static_cast<uint32_t>(index_data.size()), 0};
    if (mesh) {
      const auto base = static_cast<uint16_t>(vertex_data.size());
      vertex_data.insert(vertex_data.end(), mesh->vertices, mesh->vertices + mesh->vertex_count);
      for (int32_t i = 0; i < mesh->index_count; ++i)
        index_data.push_back(static_cast<uint16_t>(mesh->indices[i] + base));
      range.index_count = static_cast<uint32_t>(mesh->index_count);
    }
    batch->ranges.push_back(range);
  }
  if (!vertex_data.empty()) {
    batch->vertex_buffer = gfx_create_vertex_buffer(
        vertex_data.data(), static_cast<int>(vertex_data.size() * sizeof(MeshVertex)));
    batch->index_buffer =
        gfx_create_index_buffer(index_data.data(), static_cast<int>(index_data.size() * sizeof(uint16_t)));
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

// The tree's box in the world: its footprint's box from its lowest to its highest point.
void item_box(const SceneryObject& tree, float min[3], float max[3]) {
  const Mesh* shape = tree.foliage_mesh ? tree.foliage_mesh : tree.mesh;
  const AxisBox& box = tree.footprint.box;
  min[0] = box.min_x;
  min[1] = box.min_y;
  max[0] = box.max_x;
  max[1] = box.max_y;
  min[2] = tree.z + (shape ? shape->z_min : 0.0f);
  max[2] = tree.z + (shape ? shape->z_max : 0.0f);
}

}  // namespace

bool visible_items_create(VisibleItemList* list) {
  if (!foliage && !build_foliage(res_require_current_theme("foliage batch"))) return false;
  list->items.reserve_exact(kListRoom);
  return true;
}

void visible_items_collect(VisibleItemList* list, ObjectTree2D* trees, const float eye[3],
                           const AxisBox& view) {
  list->items.clear();
  list->found.clear();
  aabb2d_query_box(trees, view, &list->found);
  for (void* payload : list->found) {
    auto* tree = static_cast<SceneryObject*>(payload);
    float min[3], max[3];
    item_box(*tree, min, max);
    if (!gfx_box_in_frustum(min, max)) continue;
    const float dx = tree->position[0] - eye[0], dy = tree->position[1] - eye[1], dz = tree->z - eye[2];
    list->items.append(VisibleItem{tree, std::sqrt(dx * dx + dy * dy + dz * dz)});
  }
  std::sort(list->items.begin(), list->items.end(),
            [](const VisibleItem& a, const VisibleItem& b) { return a.distance < b.distance; });
}

void visible_items_draw(VisibleItemList* list, ObjectTree2D* trees, const float eye[3], const AxisBox& view) {
  visible_items_collect(list, trees, eye, view);
  if (list->items.empty() || !foliage || !foliage->vertex_array) return;
  gfx_use_program(fog() ? SHADER_FOLIAGE_FOG : SHADER_FOLIAGE);
  gfx_set_render_state(84);
  gfx_bind_vertex_array(foliage->vertex_array);
  for (const VisibleItem& entry : list->items) {
    const SceneryObject& tree = *entry.item;
    if (tree.tree_index < 0 || static_cast<size_t>(tree.tree_index) >= foliage->ranges.size()) continue;
    const FoliageRange& range = foliage->ranges[static_cast<size_t>(tree.tree_index)];
    if (range.index_count == 0) continue;
    gfx_bind_texture(tree.texture);
    gfx_set_model_matrix(tree.model_matrix);
    gl.DrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(range.index_count), GL_UNSIGNED_SHORT,
        reinterpret_cast<const void*>(static_cast<uintptr_t>(range.first_index) * sizeof(uint16_t)));
  }
}

void visible_items_destroy(VisibleItemList* list) {
  free_foliage();
  list->items.destroy();
  list->found.destroy();
}

bool visible_items_have_batch() { return foliage != nullptr; }

void veg_shadows_draw(ShadowBatch* batch) {
  // A daytime without vegetation shadows names no texture and leaves the batch empty.
  const char* texture_name = res_current_daytime_config().veg_shadows_texture;
  if (!batch->tree || !texture_name[0]) return;
  gfx_use_program(fog() ? SHADER_BLOBS_FOG : SHADER_BLOBS);
  gfx_set_render_state(68);
  const TextureInfo* texture = texture_get(texture_name, true, false);
  gfx_bind_texture(texture ? texture->texture : 0);
  model_draw_shadow_sprite_batch(batch, batch->tree);
}

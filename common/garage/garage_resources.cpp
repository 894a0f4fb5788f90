#include "common/garage/garage_resources.h"

#include "common/gfx/gfx_state.h"
#include "common/mesh/mesh.h"
#include "common/resources/mesh_cache.h"

namespace {

StringHashMap<TextureInfo, kTextureDescBytes> owned_textures;
// The meshes the scene brought into the cache (the value is unused).
StringHashMap<uint8_t, kMeshNameBytes> owned_meshes;

}  // namespace

TextureInfo garage_texture(const char* desc) {
  if (const TextureInfo* owned = owned_textures.find(desc)) return *owned;
  // The uncached load fills a shared record: copy it at once.
  owned_textures.insert_or_assign(desc, *texture_get(desc, false, false));
  return *owned_textures.find(desc);
}

Mesh* garage_mesh(const char* file_name) {
  const bool cached = mesh_cache.find(file_name) != nullptr;
  Mesh* mesh = res_get_mesh(file_name, true);
  if (!cached) owned_meshes.insert_or_assign(file_name, 1);
  // A mesh another screen loaded for its CPU data alone gets its GL objects now.
  mesh_upload(mesh);
  return mesh;
}

void garage_release_resources() {
  for (auto& slot : owned_textures) gfx_delete_texture(slot.value.texture);
  owned_textures.destroy();
  for (auto& slot : owned_meshes) res_release_mesh(slot.key);
  owned_meshes.destroy();
}

int garage_owned_texture_count() { return static_cast<int>(owned_textures.count); }
int garage_owned_mesh_count() { return static_cast<int>(owned_meshes.count); }

/*
 * Loads meshes by file name, hands out one shared pointer for each and frees them on request. The
 * cache destroys the meshes, so a caller must not destroy what it gets.
 */
#include "common/resources/mesh_cache.h"

#include <cstring>
#include <optional>

#include "common/resources/mesh_file.h"
#include "common/utils/codecs.h"
#include "common/utils/files.h"
#include "platform/base/log.h"

StringHashMap<Mesh*, kMeshNameBytes> mesh_cache;

Mesh* res_get_mesh(const char* file_name, bool upload) {
  if (Mesh** cached = mesh_cache.find(file_name)) return *cached;
  size_t length = std::strlen(file_name);
  // Checked before the file is read: a name of kMeshNameBytes characters would leave no room for
  // the terminator that the copy below includes.
  if (length >= kMeshNameBytes) FATAL("mesh %s: name of %zu characters", file_name, length);

  std::optional<ByteBuffer> bytes = utils_lz4_unpack(utils_read_bundle_file(file_name));
  if (!bytes) FATAL("mesh %s: damaged LZ4 data", file_name);
  Mesh* mesh = mesh_create();
  std::memcpy(mesh->name, file_name, length + 1);
  mesh_file_parse(mesh, bytes->data, static_cast<uint32_t>(bytes->length), file_name);
  mesh_cache.insert_or_assign(file_name, mesh);
  if (upload) mesh_upload(mesh);
  return mesh;
}

bool res_release_mesh(const char* file_name) {
  Mesh** cached = mesh_cache.find(file_name);
  if (!cached) return false;
  // Copied out first, because cached points into the map and is of no use after the erase.
  Mesh* mesh = *cached;
  mesh_cache.erase(file_name);
  mesh_delete_gl_objects(mesh);
  mesh_destroy(mesh);
  return true;
}

void res_release_all_meshes() {
  for (auto& slot : mesh_cache) {
    mesh_delete_gl_objects(slot.value);
    mesh_destroy(slot.value);
  }
  mesh_cache.destroy();
}

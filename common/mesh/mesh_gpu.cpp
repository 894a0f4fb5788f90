/*
 * Creates and deletes the GL objects of a mesh: a vertex buffer, an index buffer and a vertex
 * array that ties both to a shader program picked by mesh kind and weather. The weather counts
 * only at upload, since a mesh that already has a vertex array is left as it is.
 */
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/gl_objects.h"
#include "common/mesh/mesh.h"
#include "common/resources/daytime.h"

namespace {

ShaderProgramId program_of_kind(MeshKind kind) {
  if (kind == MESH_KIND_CAR_PART) return SHADER_CAR;  // the same in every weather
  ShaderProgramId program = kind == MESH_KIND_FOLIAGE ? SHADER_FOLIAGE : SHADER_MODEL;
  // Relies on the enum placing each program's variant for weather other than 1 directly after it.
  return current_weather != 1 ? static_cast<ShaderProgramId>(program + 1) : program;
}

}  // namespace

void mesh_upload(Mesh* mesh) {
  if (mesh->vertex_array != 0 || mesh->kind == MESH_KIND_COLLISION_ONLY) return;
  if (mesh->vertex_count == 0 || mesh->vertices == nullptr) return;
  mesh->vertex_buffer =
      gfx_create_vertex_buffer(mesh->vertices, mesh->vertex_count * static_cast<int>(sizeof(MeshVertex)));
  mesh->index_buffer =
      gfx_create_index_buffer(mesh->indices, mesh->index_count * static_cast<int>(sizeof(uint16_t)));
  mesh->vertex_array = gfx_create_vertex_array(program_of_kind(mesh->kind), mesh->vertex_buffer,
                                               mesh->index_buffer, &vertex_layouts[6]);
}

void mesh_delete_gl_objects(Mesh* mesh) {
  gfx_delete_vertex_array(&mesh->vertex_array);
  gfx_delete_buffer(&mesh->vertex_buffer);
  gfx_delete_buffer(&mesh->index_buffer);
}

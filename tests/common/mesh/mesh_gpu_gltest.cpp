/*
 * Checks the GL side of a mesh's life: what an upload creates, when it does nothing, and what
 * deletion and cache release leave behind. The recorder shows which GL calls an upload makes,
 * while queries on the context confirm that objects exist or are gone. Attribute slots are
 * compared with the locations of the program that later draws the mesh, since the upload itself
 * must not build that program.
 */
#include <gtest/gtest.h>

#include <optional>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/mesh/mesh.h"
#include "common/resources/daytime.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/mesh_file.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/mesh_models.h"
#include "tests/support/temp_bundle.h"

namespace {

// TearDown also runs after a failed ASSERT, so a recording left open is stopped and the global
// weather returns to 1 for the next test.
class MeshGpu : public testing::Test {
 protected:
  void SetUp() override { test_gfx_prepare(); }
  void TearDown() override {
    gl_recorder_stop();
    current_weather = 1;
  }
};

// The attribute slots the vertex array has enabled.
std::vector<int> enabled_slots(GLuint vertex_array) {
  // The enabled flags belong to the bound vertex array, hence the bind before the queries. Slots
  // come out in ascending order, which the expected lists must follow.
  std::vector<int> slots;
  gfx_bind_vertex_array(vertex_array);
  for (int slot = 0; slot < ATTRIB_COUNT; ++slot) {
    GLint enabled = GL_FALSE;
    gl.GetVertexAttribiv(static_cast<GLuint>(slot), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    if (enabled) slots.push_back(slot);
  }
  gfx_bind_vertex_array(0);
  return slots;
}

}  // namespace

// The upload builds none of the programs that draw the mesh: its vertex array points position,
// normal and texture coordinates at their slots, where every program of a kind and weather reads them.
TEST_F(MeshGpu, UploadBuildsNoProgramOfTheKindAndWeather) {
  struct Case {
    MeshKind kind;
    int32_t weather;
    ShaderProgramId program;
  };
  const Case cases[] = {
      {0, 1, SHADER_MODEL},
      {7, 3, SHADER_MODEL_FOG},
      {MESH_KIND_FOLIAGE, 1, SHADER_FOLIAGE},
      {MESH_KIND_FOLIAGE, 3, SHADER_FOLIAGE_FOG},
      {MESH_KIND_CAR_PART, 2, SHADER_CAR},  // the car program in every weather
  };
  for (const Case& c : cases) {
    Mesh* mesh = test_make_cube_mesh(c.kind, false);
    current_weather = c.weather;
    shader_programs[c.program].program = 0;  // as a fresh process has it
    // With another program in use, switching to the mesh's program during the upload would be
    // recorded as a UseProgram call.
    gfx_use_program(SHADER_SOLID);
    gl_recorder_start();
    mesh_upload(mesh);
    gl_recorder_stop();
    EXPECT_EQ(gl_recorder_count(GlCall::LinkProgram), 0u) << c.kind;
    EXPECT_EQ(gl_recorder_count(GlCall::UseProgram), 0u) << c.kind;
    EXPECT_EQ(enabled_slots(mesh->vertex_array),
              (std::vector<int>{ATTRIB_POSITION, ATTRIB_TEX0, ATTRIB_NORMAL}))
        << c.kind;
    // The program is first needed here, after the recording has ended.
    gfx_use_program(c.program);
    for (AttributeSlot slot : {ATTRIB_POSITION, ATTRIB_TEX0, ATTRIB_NORMAL}) {
      const GLint location = shader_programs[c.program].attribute_locations[slot];
      // A location of -1 means the linked program does not use that attribute; position is
      // required in every case.
      if (location >= 0 || slot == ATTRIB_POSITION) {
        EXPECT_EQ(location, slot) << c.kind;
      }
    }
    EXPECT_TRUE(gl.IsVertexArray(mesh->vertex_array));
    EXPECT_TRUE(gl.IsBuffer(mesh->vertex_buffer));
    GLint size = 0;
    gfx_bind_vertex_array(0);
    gfx_bind_array_buffer(mesh->vertex_buffer);
    gl.GetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // The cube's 8 vertices of 28 bytes each, 224 in all.
    EXPECT_EQ(size, 8 * 28);
    // The names are copied because deletion clears the mesh's own fields.
    GLuint vertex_array = mesh->vertex_array;
    GLuint buffer = mesh->vertex_buffer;
    mesh_delete_gl_objects(mesh);
    EXPECT_EQ(gfx_state.bound_array_buffer, 0u) << "unbound before the delete";
    EXPECT_FALSE(gl.IsVertexArray(vertex_array));
    EXPECT_FALSE(gl.IsBuffer(buffer));
    EXPECT_EQ(mesh->vertex_array, 0u);
    mesh_destroy(mesh);
  }
}

// Three reasons to upload nothing: a kind that is never drawn, a mesh without data, and a model
// whose objects already exist. The model's first upload therefore comes before the recording.
TEST_F(MeshGpu, CollisionOnlyAndUploadedMeshesGetNothingNew) {
  Mesh* collision = test_make_cube_mesh(MESH_KIND_COLLISION_ONLY, false);
  Mesh* empty = mesh_create();
  Mesh* model = test_make_cube_mesh(0, false);
  mesh_upload(model);
  gl_recorder_start();
  mesh_upload(collision);
  mesh_upload(empty);
  mesh_upload(model);
  gl_recorder_stop();
  EXPECT_TRUE(gl_recorder_calls().empty()) << gl_recorder_describe();
  EXPECT_EQ(collision->vertex_array, 0u);
  EXPECT_EQ(empty->vertex_array, 0u);
  mesh_delete_gl_objects(model);
  for (Mesh* mesh : {collision, empty, model}) mesh_destroy(mesh);
}

TEST_F(MeshGpu, ReleaseDeletesTheCachedMeshesGlObjects) {
  TempBundle bundle;
  Mesh* cube = test_make_cube_mesh(0, true);
  // The cube is packed into a bundle file and read back, so the mesh under test belongs to the
  // cache and is not destroyed here.
  bundle.write("cube.mlz", mesh_file_pack(*cube));
  mesh_destroy(cube);
  Mesh* mesh = res_get_mesh("cube.mlz", true);
  GLuint vertex_array = mesh->vertex_array;
  ASSERT_NE(vertex_array, 0u);
  // Left bound on purpose: the release must also reset the cached binding.
  gfx_bind_vertex_array(vertex_array);
  res_release_all_meshes();
  EXPECT_FALSE(gl.IsVertexArray(vertex_array));
  EXPECT_EQ(gfx_state.bound_vertex_array, 0u);
  EXPECT_EQ(mesh_cache.count, 0u);
}

/*
 * Checks the mesh file format and the cache that keeps one mesh per name. Cubes are built in
 * memory, packed into a temporary bundle and read back through res_get_mesh. Most death tests
 * instead damage the unpacked bytes, or the mesh before it is encoded, and pass the result
 * straight to mesh_file_parse. Meshes a test makes itself are its own to destroy, while those from
 * res_get_mesh belong to the cache until res_release_all_meshes.
 */
#include "common/resources/mesh_cache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/physics/internal_edge_info.h"
#include "common/resources/mesh_file.h"
#include "common/utils/lz4_pack.h"
#include "tests/support/mesh_models.h"
#include "tests/support/temp_bundle.h"

namespace {

// The cache is global, so TearDown empties it even when an ASSERT has ended a test early.
// Otherwise a later test could get an old mesh under a name it has just written.
class MeshCache : public testing::Test {
 protected:
  void TearDown() override { res_release_all_meshes(); }

  void write_mesh(const char* name, const Mesh& mesh) { bundle_.write(name, mesh_file_pack(mesh)); }

  TempBundle bundle_;
};

// The unpacked bytes of a full kind-0 cube and the offsets of its sections.
constexpr uint32_t kIndexCountAt = 0x40 + 12;
// Every offset is that of the count before it, plus 4 bytes for that count, plus its records. The
// index count is at 64 + 12 = 76, and 36 indices of 2 bytes put the vertex count at 76 + 4 + 72 =
// 152.
constexpr uint32_t kVertexCountAt = kIndexCountAt + 4 + 36 * 2;
// Eight vertices of 28 bytes follow their count: 152 + 4 + 224 = 380.
constexpr uint32_t kCollisionVertexCountAt = kVertexCountAt + 4 + 8 * 28;
constexpr uint32_t kCollisionIndexCountAt = kCollisionVertexCountAt + 4 + 8 * 12;
// The collision index count is at 380 + 4 + 96 = 480, which puts the flag at 480 + 4 + 72 = 556.
// These offsets hold only for the full cube of kind 0; a change to the cube or to the format moves
// them.
constexpr uint32_t kCollisionFlagAt = kCollisionIndexCountAt + 4 + 36 * 2;
// The file ends with 18 edges and then 12 triangles of 24 bytes each, 432 + 288 = 720 bytes, so
// the tests find them by counting back from the end.
constexpr uint32_t kShadowRecordBytes = 18 * 24 + 12 * 24;

std::vector<uint8_t> full_cube_bytes() {
  Mesh* mesh = test_make_cube_mesh(0, true);
  ByteBuffer raw = mesh_file_encode(*mesh);
  mesh_destroy(mesh);
  return std::vector<uint8_t>(raw.data, raw.data + raw.length);
}

// The lowest byte goes first: 1000 is 0x3E8 and is stored as E8 03 00 00. The caller must leave
// room for four bytes at the offset.
void put_u32(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Parses into a throwaway mesh; used inside death tests, where it must stop the program.
void parse(const std::vector<uint8_t>& bytes) {
  Mesh* mesh = mesh_create();
  mesh_file_parse(mesh, bytes.data(), static_cast<uint32_t>(bytes.size()), "cube.mlz");
  mesh_destroy(mesh);
}

}  // namespace

TEST_F(MeshCache, WrittenMeshReadsBackWithEveryField) {
  struct Case {
    MeshKind kind;
    bool full;
  };
  const Case cases[] = {
      {0, true},                          // ordinary model with collision data and shadow caster
      {MESH_KIND_FOLIAGE, true},          // with the pair list before the heights
      {MESH_KIND_CAR_PART, false},        // flags 0: no edge info, tree or caster
      {MESH_KIND_COLLISION_ONLY, false},  //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Mesh* written = test_make_cube_mesh(c.kind, c.full);
    // The kind is part of the name because the cache goes by name: with one name for all cases,
    // the later ones would get the first mesh again.
    std::string name = "model" + std::to_string(c.kind) + ".mlz";
    write_mesh(name.c_str(), *written);
    Mesh* read = res_get_mesh(name.c_str(), false);
    EXPECT_STREQ(read->name, name.c_str());
    test_expect_same_mesh(*written, *read);
    EXPECT_EQ(read->edge_info != nullptr, c.full);
    EXPECT_EQ(read->shadow_caster != nullptr, c.full);
    // The meshes are requested without upload, so no vertex array is made and the test needs no
    // GL.
    EXPECT_EQ(read->vertex_array, 0u);
    mesh_destroy(written);
  }
}

TEST_F(MeshCache, PairListOnlyInFoliageFiles) {
  Mesh* mesh = test_make_cube_mesh(0, false);
  mesh->pairs.append({3, 4});
  write_mesh("plain.mlz", *mesh);
  mesh_destroy(mesh);
  Mesh* read = res_get_mesh("plain.mlz", false);
  EXPECT_EQ(read->pairs.size, 0u);
  // If the file did hold the pair, a reader that expects none would take its bytes for the
  // heights, and this value would be wrong.
  EXPECT_EQ(read->vertical_first, 0.25f) << "the heights follow the footprint directly";
}

TEST_F(MeshCache, FootprintBoxComesFromItsCorners) {
  struct Case {
    float u[2], v[2];
    AxisBox box;
  };
  const Case cases[] = {
      {{1, 0}, {0, 1}, {8, -1, 12, 1}}, {{0, 1}, {-1, 0}, {9, -2, 11, 2}},  // turned a quarter
  };
  int n = 0;
  for (const Case& c : cases) {
    Mesh* mesh = test_make_cube_mesh(0, false);
    // The box is left at zero, so the expected one has to be worked out from the centre, the half
    // sizes and the two axes. Unturned, 10 ± 2 and 0 ± 1 give 8, -1, 12, 1. With u along y and v
    // along -x the half sizes change places: 10 ± 1 and 0 ± 2 give 9, -2, 11, 2.
    mesh->footprint_rect = {{10, 0}, 2, 1, {c.u[0], c.u[1]}, {c.v[0], c.v[1]}, {}};
    std::string name = "footprint" + std::to_string(n++) + ".mlz";
    write_mesh(name.c_str(), *mesh);
    mesh_destroy(mesh);
    // The reference stays good after the statement because the cache keeps the mesh.
    const AxisBox& box = res_get_mesh(name.c_str(), false)->footprint_rect.box;
    EXPECT_EQ(box.min_x, c.box.min_x);
    EXPECT_EQ(box.min_y, c.box.min_y);
    EXPECT_EQ(box.max_x, c.box.max_x);
    EXPECT_EQ(box.max_y, c.box.max_y);
  }
}

TEST_F(MeshCache, SharesOneMeshPerNameUntilReleased) {
  Mesh* mesh = test_make_cube_mesh(0, false);
  write_mesh("shared.mlz", *mesh);
  Mesh* first = res_get_mesh("shared.mlz", false);
  // With the file gone, only the cache can answer the next request.
  std::remove((bundle_.dir() + "/shared.mlz").c_str());
  EXPECT_EQ(res_get_mesh("shared.mlz", true), first) << "the second request does not read the file";
  EXPECT_EQ(first->vertex_array, 0u) << "a mesh loaded without upload stays without GL objects";
  EXPECT_EQ(mesh_cache.count, 1u);

  res_release_all_meshes();
  EXPECT_EQ(mesh_cache.count, 0u);
  // The capacity must be 0 too, so the release gives back the table itself and not only its
  // entries.
  EXPECT_EQ(mesh_cache.capacity(), 0u);
  res_release_all_meshes();  // an empty cache: nothing to do

  // The first file had kind 0, so a 7 can only come from the file written now.
  mesh->kind = 7;
  write_mesh("shared.mlz", *mesh);
  mesh_destroy(mesh);
  EXPECT_EQ(res_get_mesh("shared.mlz", false)->kind, 7) << "after the release the file is read again";
}

using MeshCacheDeathTest = MeshCache;

// The alias gives these tests the MeshCache fixture under a suite name ending in DeathTest, which
// googletest runs ahead of other suites.
TEST_F(MeshCacheDeathTest, TruncatedFileStopsNamingIt) {
  std::vector<uint8_t> bytes = full_cube_bytes();
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  // One cut inside every section: header, heights, indices, vertices, collision points and indices,
  // the flags, the edge info, the tree and the shadow records.
  const uint32_t cuts[] = {0,
                           3,
                           0x3F,
                           kIndexCountAt + 2,
                           kIndexCountAt + 40,
                           kVertexCountAt + 100,
                           kCollisionVertexCountAt + 50,
                           kCollisionIndexCountAt + 10,
                           kCollisionFlagAt,
                           kCollisionFlagAt + 10,
                           kCollisionFlagAt + 100,
                           size - kShadowRecordBytes - 20,
                           size - kShadowRecordBytes - 1,
                           size - 1};
  for (uint32_t cut : cuts) {
    // The first cut bytes are kept, so a cut of 0 leaves an empty file and size - 1 drops only the
    // last byte.
    std::vector<uint8_t> cut_bytes(bytes.begin(), bytes.begin() + cut);
    EXPECT_DEATH(parse(cut_bytes), "mesh cube.mlz: .*") << "cut at " << cut;
  }
}

TEST_F(MeshCacheDeathTest, CountsPastTheEndStopNamingTheFile) {
  struct Case {
    uint32_t at;
    uint32_t value;
    const char* message;
  };
  const std::vector<uint8_t> bytes = full_cube_bytes();
  // Two counts of 4 bytes each stand right before the shadow data, the one for the records first
  // and the one for the triangles after it.
  const uint32_t shadow_at = static_cast<uint32_t>(bytes.size()) - kShadowRecordBytes - 8;
  // The large values test the size arithmetic as well as the limits. 0x80000000 indices of 2 bytes
  // need 0x100000000 bytes, which is 0 in 32 bits and would seem to fit. 0xFFFFFFFF is -1 as a
  // signed number, and the render index count reports it as negative. The edge info starts one
  // byte after the collision flag, with the size of its hash table 24 bytes further on.
  const Case cases[] = {
      {kIndexCountAt, 0x7FFFFFF0u, "indices needs"},
      {kIndexCountAt, 0xFFFFFFFFu, "negative indices count"},
      {kVertexCountAt, 0x01000000u, "vertices needs"},
      {kCollisionVertexCountAt, 0xFFFFFFFFu, "collision vertices needs"},
      {kCollisionIndexCountAt, 0x80000000u, "collision indices needs"},
      {kCollisionFlagAt + 1 + 24, 1000, "edge hash table needs"},
      {shadow_at, 19, "shadow records needs"},
      {shadow_at + 4, 0x7FFFFFFFu, "shadow triangles needs"},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy, so the message can only come from its own count.
    std::vector<uint8_t> damaged = bytes;
    put_u32(damaged, c.at, c.value);
    EXPECT_DEATH(parse(damaged), std::string("mesh cube.mlz: ") + c.message) << c.at;
  }
}

TEST_F(MeshCacheDeathTest, IndicesOutsideTheirArraysStop) {
  std::vector<uint8_t> bytes = full_cube_bytes();
  std::vector<uint8_t> render = bytes;
  // This is the low byte of the first index, which becomes 8. The cube's 8 vertices are numbered 0
  // to 7, so it is the first value out of range.
  render[kIndexCountAt + 4] = 8;
  EXPECT_DEATH(parse(render), "mesh cube.mlz: index 0 is 8, there are 8");
  std::vector<uint8_t> collision = bytes;
  // The 4 skips the count and the 2 skips index 0, so the byte belongs to index 1, as the message
  // says.
  collision[kCollisionIndexCountAt + 4 + 2] = 200;
  EXPECT_DEATH(parse(collision), "mesh cube.mlz: collision index 1 is 200");
  std::vector<uint8_t> shadow = bytes;
  shadow[bytes.size() - 12 * 24 + 12] = 18;  // first triangle's first edge index
  EXPECT_DEATH(parse(shadow), "mesh cube.mlz: shadow edge index 0 is 18, there are 18");
}

// A hash table entry starts a chain, which follows the next links until -1. In the undamaged
// record chain 0 is empty, chain 1 visits entries 0 and 2, and chain 2 visits entry 1. No entry
// may be reached twice, within a chain or from two: with hash_table[0] set to 2, chain 0 takes
// entry 2 and chain 1 then meets it again.
TEST_F(MeshCacheDeathTest, EdgeInfoWhoseLinksCannotBeFollowedStops) {
  // The cube's record: hash table {-1, 0, 1}, next links {2, -1, -1}, three keys and values.
  struct Case {
    const char* what;
    std::function<void(InternalEdgeInfo&)> damage;
    const char* message;
  } cases[] = {
      // sizes
      {"a value short", [](InternalEdgeInfo& e) { e.values.resize(2); },
       "edge keys \\(3\\) and values \\(2\\)"},
      {"no next links", [](InternalEdgeInfo& e) { e.next_links.resize(0); },
       "edge next links \\(0\\) are fewer"},
      // links outside the entries
      {"hash entry past the end", [](InternalEdgeInfo& e) { e.hash_table[1] = 3; },
       "edge hash table entry 1 is 3, there are 3 entries"},
      {"hash entry below -1", [](InternalEdgeInfo& e) { e.hash_table[0] = -2; },
       "edge hash table entry 0 is -2"},
      {"next link past the end", [](InternalEdgeInfo& e) { e.next_links[2] = 100; },
       "edge next link 2 is 100, there are 3 entries"},
      // loops and joined chains
      {"a link to itself", [](InternalEdgeInfo& e) { e.next_links[0] = 0; },
       "edge chain of hash table entry 1 reaches entry 0 twice"},
      {"a longer loop", [](InternalEdgeInfo& e) { e.next_links[2] = 0; },
       "edge chain of hash table entry 1 reaches entry 0 twice"},
      {"two chains joined", [](InternalEdgeInfo& e) { e.hash_table[0] = 2; },
       "edge chain of hash table entry 1 reaches entry 2 twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mesh* mesh = test_make_cube_mesh(0, true);
    // The mesh is damaged before it is encoded, so the sizes in the file agree with the shortened
    // arrays. The parser gets a complete file whose links are wrong, not one that ends too soon.
    c.damage(*mesh->edge_info);
    ByteBuffer raw = mesh_file_encode(*mesh);
    mesh_destroy(mesh);
    const std::vector<uint8_t> bytes(raw.data, raw.data + raw.length);
    EXPECT_DEATH(parse(bytes), std::string("mesh cube.mlz: ") + c.message);
  }
}

TEST_F(MeshCacheDeathTest, BrokenPackingAndLongNamesStop) {
  // The length is passed because the zero bytes would end a C string: 4 bytes and 7 letters make
  // 11.
  ByteBuffer garbage = byte_buffer_from_bytes("\x40\x00\x00\x00garbage", 11);
  bundle_.write("garbage.mlz", garbage);
  EXPECT_DEATH(res_get_mesh("garbage.mlz", false), "mesh garbage.mlz: damaged LZ4 data");
  // Packing no bytes still gives data that unpacks, to nothing, so the stop comes from the
  // parser's first read, the kind, and not from the unpacking.
  ByteBuffer empty = utils_lz4_pack(nullptr, 0);
  bundle_.write("empty.mlz", empty);
  EXPECT_DEATH(res_get_mesh("empty.mlz", false), "mesh empty.mlz: kind needs 4 bytes");
  // The 44 letters and the 4 characters of ".mlz" make 48. No file of this name is written, so the
  // name itself must stop the program before a file is looked for.
  std::string long_name(44, 'x');
  long_name += ".mlz";
  EXPECT_DEATH(res_get_mesh(long_name.c_str(), false), "name of 48 characters");
  EXPECT_DEATH(res_get_mesh("missing.mlz", false), "missing.mlz");
}

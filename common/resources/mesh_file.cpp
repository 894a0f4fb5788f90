/*
 * Turns the unpacked bytes of a model file into a Mesh and back. Parsing moves one MeshReader
 * through the sections in file order and passes the same cursor to the collision and shadow
 * readers, so a section read too short or too long would shift everything after it. Array counts
 * read here are checked against the remaining bytes before the arrays are allocated, and indices
 * once the size of the array they point into is known. Encoding appends the same sections in the
 * same order through MeshWriter, so a change of layout must be made on both sides.
 */
#include "common/resources/mesh_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "common/mesh/mesh.h"
#include "common/mesh/shadow_volume.h"
#include "common/physics/internal_edge_info.h"
#include "common/physics/quantized_bvh.h"
#include "common/utils/little_endian.h"
#include "common/utils/lz4_pack.h"
#include "platform/base/log.h"

namespace {

// A cursor over the unpacked bytes that only moves forward and never past the end.
class MeshReader {
 public:
  // Keeps the pointers without copying, so data and file must outlive the reader.
  MeshReader(const uint8_t* data, uint32_t size, const char* file) : data_(data), size_(size), file_(file) {}

  uint8_t u8(const char* what) {
    need(1, what);
    return data_[at_++];
  }
  uint16_t u16(const char* what) {
    need(2, what);
    uint16_t v = utils_read_le16(data_ + at_);
    at_ += 2;
    return v;
  }
  uint32_t u32(const char* what) {
    need(4, what);
    const uint8_t* p = data_ + at_;
    at_ += 4;
    return utils_read_le32(p);
  }
  int32_t i32(const char* what) { return static_cast<int32_t>(u32(what)); }
  float f32(const char* what) { return std::bit_cast<float>(u32(what)); }
  void floats(float* out, int n, const char* what) {
    for (int i = 0; i < n; ++i) out[i] = f32(what);
  }

  // A count of elements of element_bytes each that must all lie within the data.
  uint32_t count(bool is_signed, uint32_t element_bytes, const char* what) {
    // The cursor stops right after the count; the elements are left for take. A signed count with
    // its top bit set is refused as negative, while an unsigned one goes straight to the size
    // check.
    uint32_t raw = u32(what);
    if (is_signed && static_cast<int32_t>(raw) < 0) FATAL("mesh %s: negative %s count %d", file_, what, raw);
    // Multiplied in 64 bits: 0x40000000 elements of 4 bytes would wrap to 0 in 32 bits and pass.
    need(static_cast<uint64_t>(raw) * element_bytes, what);
    return raw;
  }
  // The bytes of the elements just counted.
  const uint8_t* take(uint64_t bytes, const char* what) {
    need(bytes, what);
    const uint8_t* p = data_ + at_;
    // The cast loses nothing, since need has just limited bytes to what is left of a 32-bit size.
    at_ += static_cast<uint32_t>(bytes);
    return p;
  }

  const uint8_t* data() const { return data_; }
  uint32_t size() const { return size_; }
  // Writable, so that a reader with an offset of its own can move the cursor on.
  uint32_t& offset() { return at_; }
  const char* file() const { return file_; }

  // Stops the program unless `bytes` more bytes follow.
  void need(uint64_t bytes, const char* what) const {
    // The subtraction relies on at_ not exceeding size_, which holds while each advance follows a
    // need; an offset written through offset() must keep to it too. With size_ 100 and at_ 96, 4
    // bytes pass and 5 stop.
    if (bytes > size_ - at_) {
      FATAL("mesh %s: %s needs %llu bytes at offset %u, the file has %u", file_, what,
            static_cast<unsigned long long>(bytes), at_, size_);
    }
  }

 private:
  const uint8_t* data_;
  uint32_t size_;
  uint32_t at_ = 0;
  const char* file_;
};

// Takes the values in file order: centre, half extents, axis u, axis v. The box is derived from
// all of them, so it is computed last.
void set_footprint(OrientedRect& rect, const float f[8]) {
  rect.centre = {f[0], f[1]};
  rect.hx = f[2];
  rect.hy = f[3];
  rect.u = {f[4], f[5]};
  rect.v = {f[6], f[7]};
  rect.box = geom_rect_corner_box(rect);
}

template <typename T>
void read_list(MeshReader& in, MicroVector<T>& list, const char* what) {
  uint32_t n = in.count(false, sizeof(T), what);
  const uint8_t* bytes = in.take(static_cast<uint64_t>(n) * sizeof(T), what);
  list.resize_exact(n);
  // An empty list need not have storage, and memcpy must not be given a null pointer even for zero
  // bytes.
  if (n) std::memcpy(static_cast<void*>(list.data), bytes, static_cast<size_t>(n) * sizeof(T));
}

template <typename T>
void read_aligned(MeshReader& in, AlignedArray<T>& array, const char* what) {
  // Read as signed, unlike in read_list, so the cast to int for resize cannot turn negative.
  uint32_t n = in.count(true, sizeof(T), what);
  const uint8_t* bytes = in.take(static_cast<uint64_t>(n) * sizeof(T), what);
  array.resize(static_cast<int>(n));
  if (n) std::memcpy(static_cast<void*>(array.data()), bytes, static_cast<size_t>(n) * sizeof(T));
}

// Stops at the first index that is not below limit. With limit 0 a single index is enough to stop;
// with count 0 the array is not touched, so it may be null.
void check_indices(const uint16_t* indices, uint32_t count, uint32_t limit, const char* what,
                   const char* file) {
  for (uint32_t i = 0; i < count; ++i) {
    if (indices[i] >= limit) FATAL("mesh %s: %s %u is %u, there are %u", file, what, i, indices[i], limit);
  }
}

void read_collision_block(MeshReader& in, Mesh* mesh) {
  InternalEdgeInfo* info = new InternalEdgeInfo();
  mesh->edge_info = info;
  info->convex_epsilon = in.f32("edge thresholds");
  info->planar_epsilon = in.f32("edge thresholds");
  info->equal_vertex_threshold = in.f32("edge thresholds");
  info->edge_distance_threshold = in.f32("edge thresholds");
  info->zero_area_threshold = in.f32("edge thresholds");
  info->max_edge_angle = in.f32("edge thresholds");
  read_aligned(in, info->hash_table, "edge hash table");
  read_aligned(in, info->next_links, "edge next links");
  read_aligned(in, info->keys, "edge keys");
  read_aligned(in, info->values, "edge values");
  // The check takes the whole edge info, so it has to follow all four arrays. An empty text means
  // that the links can be followed.
  const std::string fault = phys_edge_info_link_fault(*info);
  if (!fault.empty()) FATAL("mesh %s: %s", in.file(), fault.c_str());

  mesh->bvh = new QuantizedBvh();
  // The tree reader advances this size_t, starting from the cursor. The result is written back
  // below so that parsing goes on where the tree ended, at the shadow flag.
  size_t offset = in.offset();
  if (!mesh->bvh->read(in.data(), in.size(), offset)) FATAL("mesh %s: damaged collision tree", in.file());
  in.offset() = static_cast<uint32_t>(offset);
}

// Both counts come before the records. An edge is 6 floats and a triangle 3 floats and 6 u16
// values, so either takes 24 bytes.
void read_shadow_block(MeshReader& in, Mesh* mesh) {
  int32_t edges = static_cast<int32_t>(in.count(true, 24, "shadow edges"));
  int32_t triangles = static_cast<int32_t>(in.count(true, 24, "shadow triangles"));
  // Each count was checked alone, but the records share the remaining bytes. With 300 bytes left,
  // 10 edges and 10 triangles need 240 each and pass alone, while the 480 together stop here,
  // before the allocation.
  in.need((static_cast<uint64_t>(edges) + static_cast<uint64_t>(triangles)) * 24, "shadow records");
  ShadowCaster* caster = mesh_alloc_shadow_caster(edges, triangles);
  mesh->shadow_caster = caster;
  for (int32_t i = 0; i < edges; ++i) {
    in.floats(caster->edges[i].a, 3, "shadow edge");
    in.floats(caster->edges[i].b, 3, "shadow edge");
  }
  for (int32_t i = 0; i < triangles; ++i) {
    ShadowTriangle& t = caster->triangles[i];
    in.floats(t.normal, 3, "shadow triangle");
    for (uint16_t& edge : t.edges) edge = in.u16("shadow triangle");
    for (uint16_t& flip : t.flips) flip = in.u16("shadow triangle");
    // Triangles name edges by their position in the list above: with 4 edges, index 3 passes and 4
    // stops.
    check_indices(t.edges, 3, static_cast<uint32_t>(edges), "shadow edge index", in.file());
  }
}

// Little-endian writing.
class MeshWriter {
 public:
  // Copies memory as it lies, mirroring the memcpy calls of the parser. An element type written
  // this way must have the layout of the file, without padding.
  void bytes(const void* p, size_t n) {
    out.insert(out.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  }
  void u8(uint8_t v) { out.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    // Low byte first, whatever the order of the host: 0x12345678 goes out as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8) u8(static_cast<uint8_t>(v >> shift));
  }
  void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
  void floats(const float* v, int n) {
    for (int i = 0; i < n; ++i) f32(v[i]);
  }
  template <typename T>
  void counted(const T* items, uint32_t n) {
    // A count below 2^31 has the same bytes signed or unsigned, so this serves both kinds of count
    // the reader tells apart.
    u32(n);
    if (n) bytes(items, static_cast<size_t>(n) * sizeof(T));
  }
  template <typename T>
  void counted(const AlignedArray<T>& items) {
    counted(items.data(), static_cast<uint32_t>(items.size()));
  }

  // Public because the tree writer appends to it directly.
  std::vector<uint8_t> out;
};

void write_collision_block(MeshWriter& out, const Mesh& mesh) {
  // One flag covers edge info and tree, and the reader expects both after it, so a missing one is
  // written from a default object instead of being left out.
  InternalEdgeInfo empty_info;
  const InternalEdgeInfo& info = mesh.edge_info ? *mesh.edge_info : empty_info;
  const float thresholds[6] = {info.convex_epsilon,         info.planar_epsilon,
                               info.equal_vertex_threshold, info.edge_distance_threshold,
                               info.zero_area_threshold,    info.max_edge_angle};
  out.floats(thresholds, 6);
  out.counted(info.hash_table);
  out.counted(info.next_links);
  out.counted(info.keys);
  out.counted(info.values);
  QuantizedBvh empty_tree;
  phys_bvh_write(mesh.bvh ? *mesh.bvh : empty_tree, out.out);
}

void write_shadow_block(MeshWriter& out, const ShadowCaster& caster) {
  out.u32(static_cast<uint32_t>(caster.edge_count));
  out.u32(static_cast<uint32_t>(caster.triangle_count));
  for (int32_t i = 0; i < caster.edge_count; ++i) {
    out.floats(caster.edges[i].a, 3);
    out.floats(caster.edges[i].b, 3);
  }
  for (int32_t i = 0; i < caster.triangle_count; ++i) {
    const ShadowTriangle& t = caster.triangles[i];
    out.floats(t.normal, 3);
    for (uint16_t edge : t.edges) out.u16(edge);
    for (uint16_t flip : t.flips) out.u16(flip);
  }
}

}  // namespace

void mesh_file_parse(Mesh* mesh, const uint8_t* data, uint32_t size, const char* file_name) {
  MeshReader in(data, size, file_name);
  mesh->kind = static_cast<MeshKind>(in.u32("kind"));
  in.floats(mesh->bounds_2d, 4, "bounds");
  in.floats(mesh->bounding_circle, 3, "bounding circle");
  float footprint[8];
  in.floats(footprint, 8, "footprint");
  set_footprint(mesh->footprint_rect, footprint);

  // The kind must be known by now: in files of other kinds the heights follow the footprint
  // directly.
  if (mesh->kind == MESH_KIND_FOLIAGE) read_list(in, mesh->pairs, "pairs");
  mesh->vertical_first = in.f32("heights");
  mesh->z_min = in.f32("heights");
  mesh->z_max = in.f32("heights");

  int32_t index_count = static_cast<int32_t>(in.count(true, 2, "indices"));
  mesh_alloc_indices(mesh, index_count);
  // With no elements the take is skipped along with the copy, as the cursor already stands at the
  // next section.
  if (index_count)
    std::memcpy(mesh->indices, in.take(static_cast<uint64_t>(index_count) * 2, "indices"), index_count * 2u);
  int32_t vertex_count = static_cast<int32_t>(in.count(true, sizeof(MeshVertex), "vertices"));
  mesh_alloc_vertices(mesh, vertex_count);
  if (vertex_count) {
    std::memcpy(static_cast<void*>(mesh->vertices),
                in.take(static_cast<uint64_t>(vertex_count) * sizeof(MeshVertex), "vertices"),
                static_cast<size_t>(vertex_count) * sizeof(MeshVertex));
  }
  // Has to wait for the vertices, which follow the indices in the file and whose count is the
  // limit.
  check_indices(mesh->indices, static_cast<uint32_t>(index_count), static_cast<uint32_t>(vertex_count),
                "index", file_name);

  read_list(in, mesh->collision_vertices, "collision vertices");
  read_list(in, mesh->collision_indices, "collision indices");
  check_indices(mesh->collision_indices.data, mesh->collision_indices.size, mesh->collision_vertices.size,
                "collision index", file_name);

  // A value other than 1 counts as absent: no block is skipped, and the very next byte is taken as
  // the shadow flag.
  if (in.u8("collision flag") == 1) read_collision_block(in, mesh);
  if (in.u8("shadow flag") == 1) read_shadow_block(in, mesh);
}

ByteBuffer mesh_file_encode(const Mesh& mesh) {
  MeshWriter out;
  out.u32(static_cast<uint32_t>(mesh.kind));
  out.floats(mesh.bounds_2d, 4);
  out.floats(mesh.bounding_circle, 3);
  const OrientedRect& r = mesh.footprint_rect;
  // Same order as in set_footprint. The box is left out because parsing derives it again.
  const float footprint[8] = {r.centre.x, r.centre.y, r.hx, r.hy, r.u.x, r.u.y, r.v.x, r.v.y};
  out.floats(footprint, 8);
  if (mesh.kind == MESH_KIND_FOLIAGE) out.counted(mesh.pairs.data, mesh.pairs.size);
  const float heights[3] = {mesh.vertical_first, mesh.z_min, mesh.z_max};
  out.floats(heights, 3);
  out.counted(mesh.indices, static_cast<uint32_t>(mesh.index_count));
  out.counted(mesh.vertices, static_cast<uint32_t>(mesh.vertex_count));
  out.counted(mesh.collision_vertices.data, mesh.collision_vertices.size);
  out.counted(mesh.collision_indices.data, mesh.collision_indices.size);
  bool has_collision = mesh.edge_info || mesh.bvh;
  out.u8(has_collision ? 1 : 0);
  if (has_collision) write_collision_block(out, mesh);
  out.u8(mesh.shadow_caster ? 1 : 0);
  if (mesh.shadow_caster) write_shadow_block(out, *mesh.shadow_caster);
  return byte_buffer_from_bytes(out.out.data(), static_cast<int32_t>(out.out.size()));
}

ByteBuffer mesh_file_pack(const Mesh& mesh) {
  ByteBuffer raw = mesh_file_encode(mesh);
  return utils_lz4_pack(raw.data, raw.length);
}

// The stored form of a QuantizedBvh inside a mesh file's collision data, little-endian throughout:
// i32 node count N, box minimum and maximum and quantization (3 × f32 each), one unused byte, i32
// subtree header count S (unaligned), N nodes of 16 bytes, S headers of 20 bytes.

#include <bit>
#include <cstring>

#include "common/physics/quantized_bvh.h"
#include "platform/base/log.h"

namespace {

constexpr std::size_t kStreamHeaderBytes = 45;
constexpr std::size_t kNodeBytes = 16;
constexpr std::size_t kSubtreeHeaderBytes = 20;

class StreamIn {
 public:
  explicit StreamIn(const uint8_t* bytes) : bytes_(bytes) {}

  uint32_t u32() {
    uint32_t v = static_cast<uint32_t>(bytes_[0]) | static_cast<uint32_t>(bytes_[1]) << 8 |
                 static_cast<uint32_t>(bytes_[2]) << 16 | static_cast<uint32_t>(bytes_[3]) << 24;
    bytes_ += 4;
    return v;
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  float f32() { return std::bit_cast<float>(u32()); }
  uint16_t u16() {
    uint16_t v = static_cast<uint16_t>(bytes_[0] | bytes_[1] << 8);
    bytes_ += 2;
    return v;
  }
  Vector3 vector() {
    Vector3 v;
    v.x = f32();
    v.y = f32();
    v.z = f32();
    return v;
  }
  void box(uint16_t quantized_min[3], uint16_t quantized_max[3]) {
    for (int a = 0; a < 3; ++a) quantized_min[a] = u16();
    for (int a = 0; a < 3; ++a) quantized_max[a] = u16();
  }
  void skip(std::size_t n) { bytes_ += n; }

 private:
  const uint8_t* bytes_;
};

class StreamOut {
 public:
  explicit StreamOut(std::vector<uint8_t>& out) : out_(out) {}

  void u32(uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<uint8_t>(v >> shift));
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
  void u16(uint16_t v) {
    out_.push_back(static_cast<uint8_t>(v));
    out_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void vector(const Vector3& v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
  }
  void box(const uint16_t quantized_min[3], const uint16_t quantized_max[3]) {
    for (int a = 0; a < 3; ++a) u16(quantized_min[a]);
    for (int a = 0; a < 3; ++a) u16(quantized_max[a]);
  }

 private:
  std::vector<uint8_t>& out_;
};

// Walks index nodes by escape without checks, so every escape must stay inside the node array.
bool escapes_stay_inside(const uint8_t* node_bytes, int32_t node_count) {
  for (int32_t i = 0; i < node_count; ++i) {
    StreamIn in(node_bytes + static_cast<std::size_t>(i) * kNodeBytes + 12);
    int64_t value = in.i32();
    if (value < 0 && -value > static_cast<int64_t>(node_count) - i) {
      LOG("bvh stream: node %d escapes by %lld past the %d nodes", i, static_cast<long long>(-value),
          node_count);
      return false;
    }
  }
  return true;
}

}  // namespace

bool QuantizedBvh::read(const uint8_t* data, std::size_t size, std::size_t& offset) {
  std::size_t left = offset <= size ? size - offset : 0;
  if (left < kStreamHeaderBytes) {
    LOG("bvh stream: %zu bytes left, the header needs %zu", left, kStreamHeaderBytes);
    return false;
  }
  const uint8_t* stream = data + offset;
  StreamIn header(stream);
  int32_t node_count = header.i32();
  Vector3 box_min = header.vector();
  Vector3 box_max = header.vector();
  Vector3 steps = header.vector();
  header.skip(1);
  int32_t header_count = header.i32();
  if (node_count < 0 || header_count < 0) {
    LOG("bvh stream: negative count (%d nodes, %d subtree headers)", node_count, header_count);
    return false;
  }
  std::size_t needed = kStreamHeaderBytes + kNodeBytes * static_cast<std::size_t>(node_count) +
                       kSubtreeHeaderBytes * static_cast<std::size_t>(header_count);
  if (needed > left) {
    LOG("bvh stream: %d nodes and %d subtree headers need %zu bytes, %zu left", node_count, header_count,
        needed, left);
    return false;
  }
  if (!escapes_stay_inside(stream + kStreamHeaderBytes, node_count)) return false;

  current_node_index = node_count;
  bvh_aabb_min = box_min;
  bvh_aabb_max = box_max;
  quantization = steps;
  inverse_quantization = {1.0f / steps.x, 1.0f / steps.y, 1.0f / steps.z, 0.0f};
  subtree_header_count = header_count;
  nodes.resize(node_count);
  subtree_headers.resize(header_count);

  StreamIn in(stream + kStreamHeaderBytes);
  for (QuantizedBvhNode& node : nodes) {
    in.box(node.quantized_aabb_min, node.quantized_aabb_max);
    node.escape_index_or_triangle_index = in.i32();
  }
  for (BvhSubtreeHeader& subtree : subtree_headers) {
    in.box(subtree.quantized_aabb_min, subtree.quantized_aabb_max);
    subtree.root_node_index = in.i32();
    subtree.subtree_size = in.i32();
  }
  offset += needed;
  return true;
}

void phys_bvh_write(const QuantizedBvh& bvh, std::vector<uint8_t>& out) {
  StreamOut stream(out);
  stream.i32(bvh.current_node_index);
  stream.vector(bvh.bvh_aabb_min);
  stream.vector(bvh.bvh_aabb_max);
  stream.vector(bvh.quantization);
  out.push_back(0);
  stream.i32(bvh.subtree_headers.size());
  for (int i = 0; i < bvh.current_node_index; ++i) {
    const QuantizedBvhNode& node = bvh.nodes[i];
    stream.box(node.quantized_aabb_min, node.quantized_aabb_max);
    stream.i32(node.escape_index_or_triangle_index);
  }
  for (const BvhSubtreeHeader& subtree : bvh.subtree_headers) {
    stream.box(subtree.quantized_aabb_min, subtree.quantized_aabb_max);
    stream.i32(subtree.root_node_index);
    stream.i32(subtree.subtree_size);
  }
}

#include "common/physics/mesh_topology.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "common/physics/indexed_triangle_mesh.h"
#include "common/physics/linear_math.h"

namespace {

// The search for near vertices hashes them into cells far wider than the near distance, so that most
// vertices need to look into their own cell only.
constexpr double kCellWidthInNearDistances = 32.0;
// A cell number must fit 32 bits.
constexpr double kLargestCell = 1073741824.0;

struct CellSlot {
  int32_t x, y, z;
  int32_t first = -1;  // the cell's first vertex, -1 for an empty slot
};

class VertexCells {
 public:
  VertexCells(int vertices, double width) : inverse_width_(1.0 / width) {
    size_t capacity = 16;
    while (capacity < 2 * static_cast<size_t>(vertices)) capacity *= 2;
    slots_.resize(capacity);
    next_.assign(static_cast<size_t>(vertices), -1);
  }

  // The cell of a finite position and where in it (0 to 1 along each axis); false when it lies too far
  // out.
  bool locate(const Vector3& p, int32_t cell[3], double within[3]) const {
    for (int axis = 0; axis < 3; ++axis) {
      const double scaled = static_cast<double>(p[axis]) * inverse_width_;
      if (!(std::fabs(scaled) < kLargestCell)) return false;
      const double floor = std::floor(scaled);
      cell[axis] = static_cast<int32_t>(floor);
      within[axis] = scaled - floor;
    }
    return true;
  }

  void insert(const int32_t cell[3], int32_t vertex) {
    CellSlot& slot = find(cell[0], cell[1], cell[2]);
    if (slot.first < 0) slot = {cell[0], cell[1], cell[2], -1};
    next_[static_cast<size_t>(vertex)] = slot.first;
    slot.first = vertex;
  }

  template <typename F>
  void for_each_in(int32_t x, int32_t y, int32_t z, F&& f) {
    for (int32_t v = find(x, y, z).first; v >= 0; v = next_[static_cast<size_t>(v)]) f(v);
  }

 private:
  CellSlot& find(int32_t x, int32_t y, int32_t z) {
    const size_t mask = slots_.size() - 1;
    size_t i = (static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                static_cast<uint32_t>(z) * 83492791u) &
               mask;
    while (slots_[i].first >= 0 && !(slots_[i].x == x && slots_[i].y == y && slots_[i].z == z)) {
      i = (i + 1) & mask;
    }
    return slots_[i];
  }

  double inverse_width_;
  std::vector<CellSlot> slots_;
  std::vector<int32_t> next_;  // the next vertex of the same cell
};

std::vector<Vector3> read_vertices(const IndexedMeshPart& part) {
  std::vector<Vector3> vertices(static_cast<size_t>(std::max(part.vertex_count, 0)));
  const char* bytes = reinterpret_cast<const char*>(part.vertex_base);
  for (size_t i = 0; i < vertices.size(); ++i) {
    const float* v =
        reinterpret_cast<const float*>(bytes + static_cast<std::ptrdiff_t>(i) * part.vertex_stride);
    vertices[i] = {v[0], v[1], v[2], 0.0f};
  }
  return vertices;
}

// Per vertex the lowest index at exactly its position, or MeshTopology::kUnknown.
std::vector<int32_t> vertex_identities(const std::vector<Vector3>& vertices, float near_distance2) {
  const auto count = static_cast<int32_t>(vertices.size());
  std::vector<int32_t> identity(vertices.size(), MeshTopology::kUnknown);
  if (!(near_distance2 > 0.0f) || !std::isfinite(near_distance2)) return identity;
  // A little over the near distance, for the rounding of the squared distance it is compared with.
  const double reach = std::sqrt(static_cast<double>(near_distance2)) * 1.001;
  const double width = std::exp2(std::ceil(std::log2(reach * kCellWidthInNearDistances)));
  VertexCells cells(count, width);
  std::vector<double> within(3 * vertices.size());
  std::vector<int32_t> cell_of(3 * vertices.size());
  std::vector<bool> located(vertices.size(), false);
  for (int32_t v = 0; v < count; ++v) {
    const size_t at = 3 * static_cast<size_t>(v);
    const Vector3& p = vertices[static_cast<size_t>(v)];
    // A position that is not finite is near nothing, not even itself.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
    // Too far out for the cells: what lies near it is not known, so nothing is.
    if (!cells.locate(p, &cell_of[at], &within[at]))
      return std::vector<int32_t>(vertices.size(), MeshTopology::kUnknown);
    located[static_cast<size_t>(v)] = true;
    cells.insert(&cell_of[at], v);
  }
  const double edge = reach / width;
  for (int32_t v = 0; v < count; ++v) {
    if (!located[static_cast<size_t>(v)]) continue;
    const Vector3& p = vertices[static_cast<size_t>(v)];
    const size_t at = 3 * static_cast<size_t>(v);
    int32_t low[3], high[3];
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = cell_of[at + axis] - (within[at + axis] < edge ? 1 : 0);
      high[axis] = cell_of[at + axis] + (within[at + axis] > 1.0 - edge ? 1 : 0);
    }
    int32_t lowest = v;
    bool near = false;
    for (int32_t x = low[0]; x <= high[0]; ++x) {
      for (int32_t y = low[1]; y <= high[1]; ++y) {
        for (int32_t z = low[2]; z <= high[2]; ++z) {
          cells.for_each_in(x, y, z, [&](int32_t u) {
            const Vector3& q = vertices[static_cast<size_t>(u)];
            if (q.x == p.x && q.y == p.y && q.z == p.z) {
              lowest = std::min(lowest, u);
            } else if (phys_length2(p - q) < near_distance2) {
              near = true;
            }
          });
        }
      }
    }
    identity[static_cast<size_t>(v)] = near ? MeshTopology::kUnknown : lowest;
  }
  return identity;
}

}  // namespace

MeshTopology::MeshTopology(const IndexedMeshPart& part, float near_distance2) {
  const std::vector<int32_t> identity = vertex_identities(read_vertices(part), near_distance2);
  const int triangles = std::max(part.triangle_count, 0);
  corner_ids_.assign(3 * static_cast<size_t>(triangles), kUnknown);
  first_at_.assign(identity.size() + 1, 0);
  const char* index_bytes = reinterpret_cast<const char*>(part.index_base);
  for (int t = 0; t < triangles; ++t) {
    const auto* index =
        reinterpret_cast<const uint16_t*>(index_bytes + static_cast<std::ptrdiff_t>(t) * part.index_stride);
    if (index[0] >= part.vertex_count || index[1] >= part.vertex_count || index[2] >= part.vertex_count)
      continue;
    for (int k = 0; k < 3; ++k) {
      const int32_t id = identity[index[k]];
      corner_ids_[3 * static_cast<size_t>(t) + k] = id;
      if (id >= 0) ++first_at_[static_cast<size_t>(id) + 1];
    }
  }
  for (size_t i = 1; i < first_at_.size(); ++i) first_at_[i] += first_at_[i - 1];
  triangles_at_.resize(static_cast<size_t>(first_at_.back()));
  std::vector<int32_t> filled(first_at_.begin(), first_at_.end() - 1);
  for (int t = 0; t < triangles; ++t) {
    for (int k = 0; k < 3; ++k) {
      const int32_t id = corner_ids_[3 * static_cast<size_t>(t) + k];
      if (id >= 0) triangles_at_[static_cast<size_t>(filled[static_cast<size_t>(id)]++)] = t;
    }
  }
}

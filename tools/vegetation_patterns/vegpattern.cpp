// Writes a vegetation distribution file: trees spread evenly but without a visible grid (Poisson-disc
// sampling, every two trees at least the spacing apart) over the 4800 x 1200 world-unit pattern,
// each with a random heading and one of the group's objects:
//   vegpattern out.dist spacing object_count seed
// The file is one zlib stream of 7-byte little-endian records: u16 x and y in tenths of a world
// unit, u16 heading in 1/8192 radians, u8 object index.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <vector>

#include "common/utils/byte_buffer.h"
#include "common/utils/codecs.h"
#include "platform/base/paths.h"

namespace {

constexpr float kWidth = 4800.0f;
constexpr float kHeight = 1200.0f;
constexpr float kTwoPi = 6.2831853f;
// Candidates tried around an active point before it is retired.
constexpr int kCandidates = 30;

struct Point {
  float x, y;
};

// Bridson's algorithm on a background grid of cells of spacing / sqrt(2), one point per cell.
std::vector<Point> poisson_disc(float spacing, std::mt19937& random) {
  float cell = spacing / std::sqrt(2.0f);
  int columns = static_cast<int>(std::ceil(kWidth / cell));
  int rows = static_cast<int>(std::ceil(kHeight / cell));
  std::vector<int> grid(static_cast<size_t>(columns) * rows, -1);
  std::vector<Point> points;
  std::vector<int> active;
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto add = [&](Point p) {
    grid[static_cast<size_t>(static_cast<int>(p.y / cell)) * columns + static_cast<int>(p.x / cell)] =
        static_cast<int>(points.size());
    active.push_back(static_cast<int>(points.size()));
    points.push_back(p);
  };
  auto far_enough = [&](Point p) {
    int cx = static_cast<int>(p.x / cell);
    int cy = static_cast<int>(p.y / cell);
    for (int y = std::max(cy - 2, 0); y <= std::min(cy + 2, rows - 1); ++y) {
      for (int x = std::max(cx - 2, 0); x <= std::min(cx + 2, columns - 1); ++x) {
        int index = grid[static_cast<size_t>(y) * columns + x];
        if (index < 0) continue;
        float dx = points[index].x - p.x;
        float dy = points[index].y - p.y;
        if (dx * dx + dy * dy < spacing * spacing) return false;
      }
    }
    return true;
  };
  add({unit(random) * kWidth, unit(random) * kHeight});
  while (!active.empty()) {
    size_t slot = static_cast<size_t>(random() % active.size());
    Point centre = points[active[slot]];
    bool placed = false;
    for (int i = 0; i < kCandidates && !placed; ++i) {
      float angle = unit(random) * kTwoPi;
      float radius = spacing * (1.0f + unit(random));
      Point p = {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
      // Kept inside by a decimetre so the rounded position stays in the pattern.
      if (p.x < 0.0f || p.y < 0.0f || p.x >= kWidth - 0.1f || p.y >= kHeight - 0.1f || !far_enough(p))
        continue;
      add(p);
      placed = true;
    }
    if (!placed) {
      active[slot] = active.back();
      active.pop_back();
    }
  }
  return points;
}

void append_u16(std::vector<uint8_t>& bytes, uint32_t value) {
  bytes.push_back(static_cast<uint8_t>(value & 0xff));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: vegpattern out.dist spacing object_count seed\n");
    return 2;
  }
  float spacing = std::strtof(argv[2], nullptr);
  int object_count = std::atoi(argv[3]);
  // Below 4 x sqrt(2) two trees could share a 4 x 4 pattern cell and one would be lost.
  if (!(spacing >= 5.8f) || object_count < 1 || object_count > 25) {
    std::fprintf(stderr, "vegpattern: spacing must be at least 5.8 and objects 1 to 25\n");
    return 2;
  }
  std::mt19937 random(static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)));
  std::vector<uint8_t> records;
  std::uniform_int_distribution<int> object(0, object_count - 1);
  std::uniform_int_distribution<uint32_t> heading(0, static_cast<uint32_t>(kTwoPi * 8192.0f));
  for (Point p : poisson_disc(spacing, random)) {
    append_u16(records, static_cast<uint32_t>(std::lround(p.x * 10.0f)));
    append_u16(records, static_cast<uint32_t>(std::lround(p.y * 10.0f)));
    append_u16(records, heading(random));
    records.push_back(static_cast<uint8_t>(object(random)));
  }
  ByteBuffer raw = byte_buffer_from_bytes(records.data(), static_cast<int32_t>(records.size()));
  ByteBuffer packed = utils_deflate_buffer(raw);
  if (!path_write_file_atomic(argv[1], std::string_view(reinterpret_cast<const char*>(packed.data),
                                                        static_cast<size_t>(packed.length)))) {
    std::fprintf(stderr, "vegpattern: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

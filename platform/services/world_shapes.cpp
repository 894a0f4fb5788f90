/*
 * Turns world shapes into a compact binary text and back. Writing puts the magic and both counts
 * first, then the land rings and the borders; reading walks the same order with one Reader and
 * gives up at the first thing that does not fit. The boxes are not stored but worked out again
 * from the points. The bundle's shapes go through the same reader once and are then shared.
 */
#include "platform/services/world_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "platform/foundation/bundle.h"

namespace {

constexpr char kMagic[4] = {'D', 'W', 'M', '1'};
// Both directions scale by this, so -1..1 maps to -32767..32767 evenly and -32768 is never
// written.
constexpr float kStep = 32767;

void put_u32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void put_i16(std::string& out, int16_t value) {
  // Unsigned bits make the shift plain: -2 is 0xFFFE and goes out as FE, FF.
  const auto bits = static_cast<uint16_t>(value);
  out.push_back(static_cast<char>(bits & 0xFF));
  out.push_back(static_cast<char>(bits >> 8));
}

int16_t quantised(float degrees, float half_range) {
  // The clamp keeps a value past the range from overflowing the 16 bits. Latitude 45 is 0.5 of 90,
  // so 16383.5, rounded to 16384; it reads back as about 45.0014.
  return static_cast<int16_t>(std::lround(std::clamp(degrees / half_range, -1.0f, 1.0f) * kStep));
}

void put_lines(std::string& out, const std::vector<WorldLine>& lines) {
  for (const WorldLine& line : lines) {
    put_u32(out, static_cast<uint32_t>(line.points.size()));
    for (const WorldPoint& point : line.points) {
      put_i16(out, quantised(point.latitude, 90));
      put_i16(out, quantised(point.longitude, 180));
    }
  }
}

// Reads little-endian numbers, failing once the bytes run out.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool u32(uint32_t* value) {
    if (left() < 4) return false;
    *value = 0;
    for (int i = 0; i < 4; ++i) *value |= static_cast<uint32_t>(byte(i)) << (8 * i);
    // Moves on only after a full read, so a failed one leaves the position where it was.
    at_ += 4;
    return true;
  }
  bool i16(int16_t* value) {
    if (left() < 2) return false;
    *value = static_cast<int16_t>(static_cast<uint16_t>(byte(0) | (byte(1) << 8)));
    at_ += 2;
    return true;
  }
  size_t left() const { return bytes_.size() - at_; }

 private:
  // Goes through an unsigned type because a signed char of 0xFF would widen to -1 and set the
  // higher bytes too.
  uint8_t byte(size_t i) const { return static_cast<uint8_t>(bytes_[at_ + i]); }
  std::string_view bytes_;
  size_t at_ = 0;
};

bool read_lines(Reader& in, uint32_t count, const char* what, std::vector<WorldLine>* lines) {
  lines->reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    // Zero gives the log below a number to print when the count itself is cut off.
    uint32_t points = 0;
    // Each point takes four bytes: a count past what is left is a spoilt file, not an allocation.
    if (!in.u32(&points) || points < 2 || points > in.left() / 4) {
      LOG("world shapes: %s %u has a point count of %u for %zu bytes left", what, i, points, in.left());
      return false;
    }
    WorldLine line;
    line.points.resize(points);
    for (WorldPoint& point : line.points) {
      int16_t latitude = 0, longitude = 0;
      // The results need no check: the count test above made sure that four bytes are left for
      // each point.
      in.i16(&latitude);
      in.i16(&longitude);
      point = {latitude / kStep * 90, longitude / kStep * 180};
    }
    // Starts from a real point, since a box started at 0,0 would stretch there from any line lying
    // elsewhere.
    line.min = line.max = line.points.front();
    for (const WorldPoint& point : line.points) {
      line.min = {std::min(line.min.latitude, point.latitude), std::min(line.min.longitude, point.longitude)};
      line.max = {std::max(line.max.latitude, point.latitude), std::max(line.max.longitude, point.longitude)};
    }
    lines->push_back(std::move(line));
  }
  return true;
}

}  // namespace

// Each line needs at least two points, or world_shapes_read turns the whole text down.
std::string world_shapes_write(const WorldShapes& shapes) {
  std::string out(kMagic, sizeof kMagic);
  put_u32(out, static_cast<uint32_t>(shapes.land.size()));
  put_u32(out, static_cast<uint32_t>(shapes.borders.size()));
  put_lines(out, shapes.land);
  put_lines(out, shapes.borders);
  return out;
}

std::optional<WorldShapes> world_shapes_read(std::string_view bytes) {
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    LOG("world shapes: not a world shapes file (no \"DWM1\")");
    return std::nullopt;
  }
  Reader in(bytes.substr(sizeof kMagic));
  uint32_t land = 0, borders = 0;
  if (!in.u32(&land) || !in.u32(&borders)) {
    LOG("world shapes: the counts are cut off");
    return std::nullopt;
  }
  WorldShapes shapes;
  // Land must be read first, as both calls move the same reader on; a failure in it skips the
  // borders.
  if (!read_lines(in, land, "land ring", &shapes.land) || !read_lines(in, borders, "border", &shapes.borders))
    return std::nullopt;
  // Leftover bytes mean that the counts and the contents disagree, so the shapes are refused as a
  // whole.
  if (in.left() != 0) {
    LOG("world shapes: %zu bytes after the last line", in.left());
    return std::nullopt;
  }
  return shapes;
}

std::shared_ptr<const WorldShapes> world_shapes_bundle() {
  static const std::shared_ptr<const WorldShapes> shapes = [] {
    std::shared_ptr<const WorldShapes> read;
    std::string bytes;
    const std::string path = Bundle::mainBundle().pathForResource("world_map", "bin");
    if (!path.empty() && path_read_file(path, &bytes)) {
      if (std::optional<WorldShapes> shapes = world_shapes_read(bytes))
        read = std::make_shared<const WorldShapes>(std::move(*shapes));
    }
    if (!read) LOG("the world's shapes world_map.bin are missing or spoilt: the map shows only the sea");
    return read;
  }();
  return shapes;
}

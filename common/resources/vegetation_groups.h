#pragma once

#include <cstdint>

#include "common/microstl/micro_vector.h"
#include "common/utils/byte_buffer.h"

// The three vegetation groups of the resource list: which theme trees a group plants and where. Each
// group's pattern is a fixed grid of 4 x 4 world-unit cells, 1200 to a row and 300 rows (4800 x 1200
// world units), so the vegetation grid finds a cell's tree with one index computation.

constexpr int kVegetationGroupCount = 3;  // group ids 1 to 3
constexpr int kVegetationMaxNames = 25;
constexpr int kVegetationNameBytes = 6;  // names of at most 5 characters
constexpr int kVegetationPatternRow = 1200;
constexpr int kVegetationPatternCells = 360000;
constexpr uint8_t kVegetationNoTree = 255;
constexpr int kVegetationFileBytes = 128;  // a distribution file name has at most 127 characters

// A cell's tree as its record holds it (8 bytes, half the floats': a pattern is 360,000 cells).
struct VegetationCell {
  uint16_t raw_x, raw_y;                    // tenths of a world unit
  uint16_t raw_heading;                     // 1/8192 radians
  uint8_t object_index;                     // into the group's tree_names; kVegetationNoTree for none
  float x() const { return raw_x * 0.1f; }  // the tree's world position
  float y() const { return raw_y * 0.1f; }
  float heading() const { return raw_heading / 8192.0f; }  // radians
};

struct VegetationGroup {
  int32_t id;
  int32_t object_count;                                        // names in use in tree_names
  char tree_names[kVegetationMaxNames][kVegetationNameBytes];  // theme object names
  float editor_color[4];                                       // as written in the file
  char distribution_file[kVegetationFileBytes];                // bundle file of the pattern's records
  MicroVector<VegetationCell> pattern;  // kVegetationPatternCells cells once read, else empty
};

// Group id g is element g - 1.
extern VegetationGroup vegetation_groups[kVegetationGroupCount];

// The group's pattern (group id 1 to 3), read from its distribution file the first time: the launch
// leaves the three patterns (3 MB each) to the first race or editor that plants trees. A group without
// a file has an empty pattern; a file that is not a zlib or gzip stream of records stops the program,
// naming it.
const MicroVector<VegetationCell>& res_vegetation_pattern(int32_t group);

// Frees the patterns read from distribution files (res_vegetation_pattern reads one again when next
// asked): a race plants its trees at its load and needs none after. A pattern made in memory stays.
void res_release_vegetation_patterns();

// The cell of the pattern that a world point lies in (x from 0 to 4800, y from 0 to 1200).
inline int32_t vegetation_pattern_cell(float x, float y) {
  return static_cast<int32_t>(x * 0.25f) + static_cast<int32_t>(y * 0.25f) * kVegetationPatternRow;
}

// Fills the group's pattern from the inflated records of its distribution file: 7 bytes each,
// little-endian u16 x and y in tenths of a world unit, u16 heading in 1/8192 radians, u8 object
// index. Cells without a record hold no tree; a later record for a cell replaces an earlier one. The
// group's names must be set first. Stops the program, naming file_name and the record, when the bytes
// are not whole records, a record lies outside the pattern or names an object the group lacks.
void res_fill_vegetation_pattern(VegetationGroup* group, const ByteBuffer& records, const char* file_name);

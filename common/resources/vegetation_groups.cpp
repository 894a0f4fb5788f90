/*
 * Expands the packed tree records of a vegetation group into a grid that can be indexed by cell.
 * res_vegetation_pattern inflates the group's file when the grid is empty, has
 * res_fill_vegetation_pattern check and place the records, and returns the group's own grid, not a
 * copy. res_release_vegetation_patterns empties the grids that came from files, so a reference
 * kept across it shows an empty pattern until the next request.
 */
#include "common/resources/vegetation_groups.h"

#include <algorithm>

#include "common/utils/codecs.h"
#include "common/utils/files.h"
#include "common/utils/little_endian.h"
#include "platform/base/log.h"

VegetationGroup vegetation_groups[kVegetationGroupCount];

namespace {

constexpr int kRecordBytes = 7;
// A distribution file inflates to at most one record per pattern cell, and records may repeat a
// cell; this leaves room for that while keeping a broken file from taking all memory.
constexpr int32_t kMaxDistributionBytes = 64 << 20;

}  // namespace

void res_fill_vegetation_pattern(VegetationGroup* group, const ByteBuffer& records, const char* file_name) {
  if (records.length % kRecordBytes != 0) {
    FATAL("%s: %d bytes are not whole records of %d bytes", file_name, records.length, kRecordBytes);
  }
  MicroVector<VegetationCell>& pattern = group->pattern;
  pattern.resize_exact(kVegetationPatternCells);
  std::fill(pattern.data, pattern.data + pattern.size, VegetationCell{0, 0, 0, kVegetationNoTree});
  int32_t count = records.length / kRecordBytes;
  for (int32_t i = 0; i < count; ++i) {
    // The record is decoded field by field because it is packed into 7 bytes, while a
    // VegetationCell takes 8.
    const uint8_t* record = records.data + i * kRecordBytes;
    uint16_t x = utils_read_le16(record);
    uint16_t y = utils_read_le16(record + 2);
    uint16_t heading = utils_read_le16(record + 4);
    uint8_t object_index = record[6];
    // Tenths times 0.025 are cells of 4 units: x 1234 and y 500 give column 30 and row 12, so cell
    // 30 + 12 * 1200 = 14430.
    int32_t cell =
        static_cast<int32_t>(x * 0.025f) + static_cast<int32_t>(y * 0.025f) * kVegetationPatternRow;
    // The column needs its own test: x 48000 is column 1200, which would otherwise land in the
    // first cell of the next row.
    if (static_cast<int32_t>(x * 0.025f) >= kVegetationPatternRow || cell >= kVegetationPatternCells) {
      FATAL("%s: record %d at (%u, %u) lies outside the vegetation pattern", file_name, i, x, y);
    }
    // A record may carry kVegetationNoTree and so clear a cell that an earlier record filled.
    if (object_index != kVegetationNoTree && object_index >= group->object_count) {
      FATAL("%s: record %d names object %u of a group with %d", file_name, i, object_index,
            group->object_count);
    }
    pattern[static_cast<uint32_t>(cell)] = {x, y, heading, object_index};
  }
}

const MicroVector<VegetationCell>& res_vegetation_pattern(int32_t group) {
  VegetationGroup& g = vegetation_groups[group - 1];
  // A group read without a distribution file (made in memory) plants nothing.
  if (!g.pattern.empty() || g.distribution_file[0] == '\0') return g.pattern;
  std::optional<ByteBuffer> records =
      utils_inflate_buffer(utils_read_bundle_file(g.distribution_file), 0, kMaxDistributionBytes);
  if (!records) FATAL("%s: not a zlib or gzip stream of vegetation records", g.distribution_file);
  res_fill_vegetation_pattern(&g, *records, g.distribution_file);
  return g.pattern;
}

void res_release_vegetation_patterns() {
  for (VegetationGroup& group : vegetation_groups) {
    if (group.distribution_file[0] != '\0') group.pattern.destroy();
  }
}

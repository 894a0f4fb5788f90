// Normals packed for the vertex layouts' signed 10-10-10-2 format, read back as GL ES 3 reads them.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/gfx/vertex_layout.h"

namespace {

// Component i as the GPU reads a normalised signed 10-bit number: c / 511, at least -1.
float unpacked(uint32_t packed, int i) {
  int32_t c = static_cast<int32_t>((packed >> (10 * i)) & 0x3FFu);
  if (c >= 512) c -= 1024;
  return std::max(static_cast<float>(c) / 511.0f, -1.0f);
}

TEST(PackedNormal, EachComponentReadsBackWithinHalfAStepAndTheTopBitsStayClear) {
  const struct {
    float normal[3];
    float read[3];  // what the GPU reads: the normal, clamped to -1 to 1
  } rows[] = {
      {{1, 0, 0}, {1, 0, 0}},
      {{0, -1, 0}, {0, -1, 0}},
      {{0, 0, 1}, {0, 0, 1}},
      {{0.6f, 0, -0.8f}, {0.6f, 0, -0.8f}},
      {{-0.267f, 0.534f, 0.802f}, {-0.267f, 0.534f, 0.802f}},
      {{1e-4f, -1e-4f, 0}, {0, 0, 0}},
      {{2, -3, 0.5f}, {1, -1, 0.5f}},  // an unnormalised model normal
  };
  for (const auto& row : rows) {
    const uint32_t packed = gfx_pack_normal(row.normal);
    EXPECT_EQ(packed >> 30, 0u);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(testing::Message()
                   << row.normal[0] << " " << row.normal[1] << " " << row.normal[2] << ", component " << i);
      EXPECT_NEAR(unpacked(packed, i), row.read[i], 0.5f / 511.0f);
    }
  }
}

}  // namespace

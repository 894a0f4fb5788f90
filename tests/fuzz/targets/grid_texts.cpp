// The ground's "decals" and the vegetation's "vegetation_coverage" texts of a track document. The
// first byte picks the text and the area (1 to 4 by 1 to 4 units), the rest is the text.
// Differential: a payload that decodes, packed again, decodes to the same bytes.
#include <cstring>
#include <optional>
#include <string>

#include "common/ground/ground_grid.h"
#include "common/utils/codecs.h"
#include "common/vegetation/vegetation_grid.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

std::optional<ByteBuffer> decode(bool ground, const std::string& text, uint32_t width, uint32_t height) {
  return ground ? ground_decode_decals(text.c_str(), width, height)
                : vegetation_decode_coverage(text.c_str(), width, height);
}

}  // namespace

FUZZ_TARGET(grid_texts) {
  if (size == 0) return 0;
  const bool ground = data[0] & 1;
  // Cells per area unit: the ground's 50, the vegetation's 100.
  const uint32_t per_unit = ground ? 50 : 100;
  const uint32_t width = per_unit * (1 + ((data[0] >> 1) & 3));
  const uint32_t height = per_unit * (1 + ((data[0] >> 3) & 3));
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::optional<ByteBuffer> payload = decode(ground, text, width, height);
  if (!payload) return 0;
  const std::string again_text = utils_base64_encode(utils_deflate_buffer(*payload));
  std::optional<ByteBuffer> again = decode(ground, again_text, width, height);
  fuzz_require(again && again->length == payload->length &&
                   std::memcmp(again->data, payload->data, size_t(payload->length)) == 0,
               "a packed payload decodes to itself");
  return 0;
}

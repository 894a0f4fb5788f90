// LZ4-packed bundle data (meshes and textures are kept so). Differential: what unpacks packs and
// unpacks to the same bytes.
#include "common/utils/lz4_pack.h"

#include <cstring>
#include <optional>

#include "common/utils/codecs.h"
#include "tests/fuzz/fuzz_target.h"

FUZZ_TARGET(lz4_pack) {
  std::optional<ByteBuffer> raw = utils_lz4_unpack(byte_buffer_from_bytes(data, int32_t(size)));
  if (!raw) return 0;
  std::optional<ByteBuffer> again = utils_lz4_unpack(utils_lz4_pack(raw->data, raw->length));
  fuzz_require(again && again->length == raw->length &&
                   (raw->length == 0 || std::memcmp(again->data, raw->data, size_t(raw->length)) == 0),
               "packed bytes unpack to themselves");
  return 0;
}

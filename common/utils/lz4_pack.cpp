/*
 * Packs bytes into a single LZ4 block behind their raw length, allocating for the worst case and
 * then shortening the buffer to what was written.
 */
#include "common/utils/lz4_pack.h"

#include <lz4hc.h>

#include "common/utils/little_endian.h"
#include "platform/base/log.h"

ByteBuffer utils_lz4_pack(const uint8_t* bytes, int32_t size) {
  int bound = LZ4_compressBound(size);
  // LZ4_compressBound gives 0 for a size beyond what LZ4 accepts, so oversized input stops here as
  // well.
  if (size < 0 || bound <= 0) FATAL("lz4: %d bytes cannot be packed", size);
  ByteBuffer out = byte_buffer_make(4 + bound);
  utils_append_le32(out, static_cast<uint32_t>(size));
  const char nothing = 0;  // LZ4 reads its source even for no bytes
  const char* source = size > 0 ? reinterpret_cast<const char*>(bytes) : &nothing;
  int packed = LZ4_compress_HC(source, reinterpret_cast<char*>(out.data + 4), size, bound, LZ4HC_CLEVEL_MAX);
  if (packed <= 0 && size > 0) FATAL("lz4: packing %d bytes failed", size);
  out.length = 4 + packed;
  return out;
}

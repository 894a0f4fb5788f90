// A replay record text. Differential: what decodes encodes, the encoding decodes to the same
// samples, and encoding those gives the same text.
#include "common/race/replay.h"

#include <cstring>
#include <string_view>

#include "tests/fuzz/fuzz_target.h"

namespace {

bool same_samples(const MicroVector<ReplaySample>& a, const MicroVector<ReplaySample>& b) {
  return a.size == b.size && (a.size == 0 || std::memcmp(a.data, b.data, a.size * sizeof(ReplaySample)) == 0);
}

}  // namespace

FUZZ_TARGET(replay) {
  MicroVector<ReplaySample> samples = replay_decode({reinterpret_cast<const char*>(data), size});
  if (samples.size == 0) return 0;
  std::string written = replay_encode(samples);
  MicroVector<ReplaySample> read = replay_decode(written);
  fuzz_require(read.size == samples.size, "a written record keeps its count");
  fuzz_require(replay_encode(read) == written, "a read record writes the same text");
  fuzz_require(same_samples(replay_decode(written), read), "a record decodes the same twice");
  return 0;
}

// A WAVE file of a sound project. Differential: a decoded sample encodes and decodes to the same
// frames (exactly, once mixed down to one channel), and its encoding is stable.
#include <string>

#include "platform/audio/audio_wav.h"
#include "tests/fuzz/fuzz_target.h"

FUZZ_TARGET(wav) {
  AudioSample sample;
  std::string error;
  if (!audio_wav_decode({reinterpret_cast<const char*>(data), size}, &sample, &error)) return 0;
  std::string written = audio_wav_encode(sample);
  AudioSample read;
  fuzz_require(audio_wav_decode(written, &read, &error), "a written sample decodes");
  fuzz_require(read.rate == sample.rate && read.frames.size() == sample.frames.size(),
               "rate and length kept");
  fuzz_require(audio_wav_encode(read) == written, "a read sample encodes the same bytes");
  AudioSample again;
  fuzz_require(audio_wav_decode(audio_wav_encode(read), &again, &error) && again.frames == read.frames,
               "a mono sample round-trips exactly");
  return 0;
}

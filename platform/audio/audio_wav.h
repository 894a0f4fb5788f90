#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A mono sound held as 16-bit values at its own sample rate (half the memory of floats); a value v
// plays as v / 32768.
struct AudioSample {
  std::vector<int16_t> frames;
  int rate = 0;
  float at(size_t frame) const { return float(frames[frame]) * (1.0f / 32768.0f); }
};

// The sample rates a file may have: what the mixer can resample to its own rate.
inline constexpr uint32_t kAudioWavMinRate = 1000;
inline constexpr uint32_t kAudioWavMaxRate = 384000;

// Reads a RIFF WAVE file of 16-bit PCM with one or more channels (mixed down to mono, the channels'
// mean rounded to the nearest value). Returns false with the reason in `error` for a file that cannot
// be read or has another encoding.
bool audio_wav_read(const std::string& path, AudioSample* out, std::string* error);

// Decodes the bytes of a WAVE file, as audio_wav_read does for a file; a rate outside the range above
// is refused.
bool audio_wav_decode(const std::string& bytes, AudioSample* out, std::string* error);

// The WAVE file (16-bit PCM, mono) of the sample, the exact inverse of the decoder for what it reads.
// The rate must be within the range above.
std::string audio_wav_encode(const AudioSample& sample);

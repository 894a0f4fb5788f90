#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A mono sound held as floats in [-1, 1] at its own sample rate.
struct AudioSample {
  std::vector<float> frames;
  int rate = 0;
};

// The sample rates a file may have: what the mixer can resample to its own rate.
inline constexpr uint32_t kAudioWavMinRate = 1000;
inline constexpr uint32_t kAudioWavMaxRate = 384000;

// Reads a RIFF WAVE file of 16-bit PCM with one or more channels (mixed down to mono). Returns false
// with the reason in `error` for a file that cannot be read or has another encoding.
bool audio_wav_read(const std::string& path, AudioSample* out, std::string* error);

// Decodes the bytes of a WAVE file, as audio_wav_read does for a file. A stored value v reads as
// v / 32768; a rate outside the range above is refused.
bool audio_wav_decode(const std::string& bytes, AudioSample* out, std::string* error);

// The WAVE file (16-bit PCM, mono) of the sample, the exact inverse of the decoder for what it reads;
// values outside [-1, 1] are clamped (+1 is stored as 32767). The rate must be within the range above.
std::string audio_wav_encode(const AudioSample& sample);

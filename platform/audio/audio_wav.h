#pragma once

#include <string>
#include <vector>

// A mono sound held as floats in [-1, 1] at its own sample rate.
struct AudioSample {
  std::vector<float> frames;
  int rate = 0;
};

// Reads a RIFF WAVE file of 16-bit PCM with one or more channels (mixed down to mono). Returns false
// with the reason in `error` for a file that cannot be read or has another encoding.
bool audio_wav_read(const std::string& path, AudioSample* out, std::string* error);

// Decodes the bytes of a WAVE file, as audio_wav_read does for a file.
bool audio_wav_decode(const std::string& bytes, AudioSample* out, std::string* error);

// The WAVE file (16-bit PCM, mono) of the sample; values outside [-1, 1] are clamped.
std::string audio_wav_encode(const AudioSample& sample);

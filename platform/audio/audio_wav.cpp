/*
 * Converts between the bytes of a WAVE file and a mono 16-bit AudioSample. Decoding walks the
 * chunks in file order, needs the format chunk before the data chunk and stops at the first data
 * chunk. Encoding writes the smallest such file, one format chunk and one data chunk. Numbers are
 * read and written byte by byte, low byte first, so the result does not depend on the machine's
 * byte order.
 */
#include "platform/audio/audio_wav.h"

#include <cmath>
#include <cstdint>

#include "platform/base/paths.h"

namespace {

// The caller must make sure that four bytes exist at the offset; nothing is checked here.
uint32_t wav_u32(const std::string& bytes, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t wav_u16(const std::string& bytes, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
  return uint16_t(p[0] | p[1] << 8);
}

void wav_put_u32(std::string* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(char((value >> (8 * i)) & 0xff));
}

void wav_put_u16(std::string* out, uint16_t value) {
  out->push_back(char(value & 0xff));
  out->push_back(char(value >> 8));
}

}  // namespace

// Writes to the sample only once nothing more can fail, so a refused file leaves it as it was.
bool audio_wav_decode(const std::string& bytes, AudioSample* out, std::string* error) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    *error = "not a RIFF WAVE file";
    return false;
  }
  int channels = 0, bits = 0;
  uint32_t stored_rate = 0;
  bool have_format = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    std::string id = bytes.substr(at, 4);
    size_t size = wav_u32(bytes, at + 4);
    size_t body = at + 8;
    // The loop condition keeps body within the file, so the subtraction cannot wrap; adding size
    // to body instead could overflow where size_t has 32 bits.
    if (size > bytes.size() - body) {
      *error = "chunk \"" + id + "\" runs past the end of the file";
      return false;
    }
    if (id == "fmt ") {
      if (size < 16) {
        *error = "format chunk too short";
        return false;
      }
      int encoding = wav_u16(bytes, body);
      channels = wav_u16(bytes, body + 2);
      bits = wav_u16(bytes, body + 14);
      if (encoding != 1 || bits != 16 || channels < 1) {
        *error = "only 16-bit PCM is supported (encoding " + std::to_string(encoding) + ", " +
                 std::to_string(bits) + " bits, " + std::to_string(channels) + " channels)";
        return false;
      }
      stored_rate = wav_u32(bytes, body + 4);
      if (stored_rate < kAudioWavMinRate || stored_rate > kAudioWavMaxRate) {
        *error = "sample rate " + std::to_string(stored_rate) + " is outside " +
                 std::to_string(kAudioWavMinRate) + " to " + std::to_string(kAudioWavMaxRate) + " Hz";
        return false;
      }
      have_format = true;
    } else if (id == "data") {
      if (!have_format) {
        *error = "data chunk before the format chunk";
        return false;
      }
      // Whole frames only: 10 bytes of stereo data give 10 / 4 = 2 frames, and the last 2 bytes
      // are ignored.
      size_t count = size / (2 * size_t(channels));
      out->rate = int(stored_rate);
      out->frames.resize(count);
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.data() + body);
      if (channels == 1) {
        // Most of the bundle's sounds: one step per sample, in a loop the compiler vectorises.
        for (size_t i = 0; i < count; ++i) out->frames[i] = int16_t(data[2 * i] | data[2 * i + 1] << 8);
        return true;
      }
      for (size_t i = 0; i < count; ++i) {
        int sum = 0;
        for (int c = 0; c < channels; ++c) sum += int16_t(wav_u16(bytes, body + (i * channels + c) * 2));
        // Halves round away from zero: 3 and 4 give 3.5 and so 4, while -3 and -4 give -4.
        out->frames[i] = int16_t(std::lround(double(sum) / channels));
      }
      return true;
    }
    // Chunks start at even offsets, so an odd size is followed by a padding byte: a size of 5
    // moves on by 6.
    at = body + size + (size & 1);
  }
  *error = "no data chunk";
  return false;
}

bool audio_wav_read(const std::string& path, AudioSample* out, std::string* error) {
  std::string bytes;
  if (!path_read_file(path, &bytes)) {
    *error = "cannot open " + path;
    return false;
  }
  if (!audio_wav_decode(bytes, out, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

std::string audio_wav_encode(const AudioSample& sample) {
  uint32_t data_size = uint32_t(sample.frames.size() * 2);
  std::string out;
  out.reserve(44 + data_size);
  out += "RIFF";
  // The RIFF size leaves out its own 8-byte header: 44 header bytes less 8 is 36, plus the data.
  wav_put_u32(&out, 36 + data_size);
  out += "WAVEfmt ";
  wav_put_u32(&out, 16);
  wav_put_u16(&out, 1);
  wav_put_u16(&out, 1);
  wav_put_u32(&out, uint32_t(sample.rate));
  wav_put_u32(&out, uint32_t(sample.rate) * 2u);
  wav_put_u16(&out, 2);
  wav_put_u16(&out, 16);
  out += "data";
  wav_put_u32(&out, data_size);
  for (int16_t value : sample.frames) wav_put_u16(&out, uint16_t(value));
  return out;
}

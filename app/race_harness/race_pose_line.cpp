/*
 * Builds a pose line by appending to the caller's buffer: each writer puts its characters at out
 * and returns the place after them, so the calls chain and the length is the last pointer minus
 * the first. Doubles are taken apart by their bits, so the digits are exact. No terminating null
 * is written.
 */
#include "app/race_harness/race_pose_line.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "app/race_harness/race_harness.h"

namespace {

char* write_text(char* out, const char* text) {
  const size_t length = std::strlen(text);
  std::memcpy(out, text, length);
  return out + length;
}

template <typename Integer>
char* write_integer(char* out, Integer value) {
  // The longest 64-bit integer takes 20 characters, so 24 are enough and the error code is not
  // needed.
  return std::to_chars(out, out + 24, value).ptr;
}

}  // namespace

char* race_write_hex_double(char* out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Read from the bit, not by comparing with 0, so that -0.0 keeps its minus.
  if (bits >> 63) *out++ = '-';
  const int exponent_bits = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (exponent_bits == 0x7ff) return write_text(out, fraction ? "nan" : "inf");
  if (exponent_bits == 0 && fraction == 0) return write_text(out, "0x0p+0");
  // A subnormal number reads 0x0.<fraction>p-1022, a normal one 0x1.<fraction>p<exponent>; the
  // fraction's thirteen digits lose their trailing zeros.
  out = write_text(out, exponent_bits ? "0x1" : "0x0");
  if (fraction) {
    *out++ = '.';
    // 52 bits make thirteen hex digits. For 1.5 the fraction is 0x8000000000000: twelve zeros are
    // shifted out, one digit stays, and the text is 0x1.8p+0. Zeros at the front stay, because
    // digits counts them.
    int digits = 13;
    while ((fraction & 0xf) == 0) {
      fraction >>= 4;
      --digits;
    }
    for (int i = digits - 1; i >= 0; --i)
      out[i] = "0123456789abcdef"[(fraction >> (4 * (digits - 1 - i))) & 0xf];
    out += digits;
  }
  const int exponent = exponent_bits ? exponent_bits - 1023 : -1022;
  *out++ = 'p';
  *out++ = exponent < 0 ? '-' : '+';
  return write_integer(out, exponent < 0 ? -exponent : exponent);
}

size_t race_pose_line(char* out, size_t index, const RaceHarnessSample& sample) {
  char* end = write_text(out, "pose ");
  end = write_integer(end, index);
  *end++ = ' ';
  end = write_integer(end, sample.state);
  *end++ = ' ';
  end = race_write_hex_double(end, sample.race_time);
  *end++ = ' ';
  end = race_write_hex_double(end, static_cast<double>(sample.speed_kmh));
  *end++ = ' ';
  *end++ = sample.on_road ? '1' : '0';
  const float parts[] = {sample.position.x, sample.position.y, sample.position.z, sample.rotation.x,
                         sample.rotation.y, sample.rotation.z, sample.rotation.w};
  for (const float part : parts) {
    *end++ = ' ';
    end = race_write_hex_double(end, static_cast<double>(part));
  }
  *end++ = '\n';
  return static_cast<size_t>(end - out);
}

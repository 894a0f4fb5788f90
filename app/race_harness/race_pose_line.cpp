#include "app/race_harness/race_pose_line.h"

#include <charconv>
#include <cmath>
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
  return std::to_chars(out, out + 24, value).ptr;
}

}  // namespace

char* race_write_hex_double(char* out, double value) {
  if (std::signbit(value)) *out++ = '-';
  if (std::isnan(value)) return write_text(out, "nan");
  if (std::isinf(value)) return write_text(out, "inf");
  out = write_text(out, "0x");
  // The shortest exact hexadecimal form, as "%a" has it: no trailing zero digits, "0p+0" for zero.
  return std::to_chars(out, out + 30, std::fabs(value), std::chars_format::hex).ptr;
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

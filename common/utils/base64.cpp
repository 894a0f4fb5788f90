#include <cstring>

#include "common/utils/codecs.h"
#include "platform/base/log.h"

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, -1 for "=" and -2 for anything else.
int base64_value(char c) {
  if (c == '=') return -1;
  const char* found = c ? std::strchr(kBase64Alphabet, c) : nullptr;
  return found ? static_cast<int>(found - kBase64Alphabet) : -2;
}

}  // namespace

std::optional<ByteBuffer> utils_base64_decode(const char* text) {
  size_t size = std::strlen(text);
  if (size > INT32_MAX) {
    LOG("base64: text of %zu characters is too long", size);
    return std::nullopt;
  }
  // Characters after the last whole group are ignored, as the stored data of older versions expects,
  // but they must still be base64.
  size_t whole = size / 4 * 4;
  for (size_t i = whole; i < size; ++i) {
    if (base64_value(text[i]) == -2) {
      LOG("base64: character %zu is not base64", i);
      return std::nullopt;
    }
  }
  ByteBuffer out = byte_buffer_make(static_cast<int32_t>(size));
  for (size_t group = 0; group < whole; group += 4) {
    bool last = group + 4 == whole;
    int v[4];
    for (int i = 0; i < 4; ++i) {
      v[i] = base64_value(text[group + i]);
      if (v[i] == -2) {
        LOG("base64: character %zu is not base64", group + i);
        return std::nullopt;
      }
    }
    // "=" may only pad the end: "xx==" or "xxx=" in the last group.
    bool pad3 = v[2] == -1, pad4 = v[3] == -1;
    if (v[0] == -1 || v[1] == -1 || (pad3 && !pad4) || ((pad3 || pad4) && !last)) {
      LOG("base64: misplaced padding in the group at %zu", group);
      return std::nullopt;
    }
    int c = pad3 ? 0 : v[2], d = pad4 ? 0 : v[3];
    uint8_t* o = out.data + out.length;
    o[0] = static_cast<uint8_t>(v[0] << 2 | v[1] >> 4);
    o[1] = static_cast<uint8_t>((v[1] << 4 | c >> 2) & 0xFF);
    o[2] = static_cast<uint8_t>((c << 6 | d) & 0xFF);
    out.length += 3 - pad3 - pad4;
  }
  return out;
}

std::string utils_base64_encode(const ByteBuffer& bytes) {
  std::string text;
  text.reserve((static_cast<size_t>(bytes.length) + 2) / 3 * 4);
  for (int32_t i = 0; i < bytes.length; i += 3) {
    int32_t left = bytes.length - i;
    uint32_t word = uint32_t{bytes.data[i]} << 16;
    if (left > 1) word |= uint32_t{bytes.data[i + 1]} << 8;
    if (left > 2) word |= bytes.data[i + 2];
    text += kBase64Alphabet[word >> 18 & 63];
    text += kBase64Alphabet[word >> 12 & 63];
    text += left > 1 ? kBase64Alphabet[word >> 6 & 63] : '=';
    text += left > 2 ? kBase64Alphabet[word & 63] : '=';
  }
  return text;
}

#include "common/utils/digest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

#include "platform/base/log.h"

namespace {

std::string digest_hex(const EVP_MD* kind, const char* bytes, size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_size = 0;
  if (EVP_Digest(bytes, size, digest, &digest_size, kind, nullptr) != 1) FATAL("digest failed");
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < digest_size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

// Length in UTF-16 code units of UTF-8 text: one per character, two for those beyond U+FFFF
// (whose UTF-8 form starts with 0xF0 or above).
size_t utf16_length(const std::string& text) {
  size_t units = 0;
  for (unsigned char byte : text) {
    if ((byte & 0xC0) != 0x80) ++units;
    if (byte >= 0xF0) ++units;
  }
  return units;
}

}  // namespace

std::string utils_md5_hex(const std::string& text) {
  return digest_hex(EVP_md5(), text.c_str(), std::strlen(text.c_str()));
}

std::string utils_sha1_hex(const std::string& text) {
  // Text that is not UTF-8 can count more units than it has bytes.
  return digest_hex(EVP_sha1(), text.data(), std::min(utf16_length(text), text.size()));
}

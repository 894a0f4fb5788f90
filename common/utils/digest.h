#pragma once

#include <string>

// MD5 of the text's UTF-8 bytes up to its first 0, as 32 lower-case hexadecimal digits.
std::string utils_md5_hex(const std::string& text);

// SHA-1 as 40 lower-case hexadecimal digits of the first n bytes of the text's UTF-8 form, n being
// the text's length in UTF-16 code units: all of an ASCII text, a shorter prefix of a text with
// other characters, never more than the text's bytes (bytes that are not UTF-8 may count as more
// units). Stored checksums are made this way, so the prefix rule must stay.
std::string utils_sha1_hex(const std::string& text);

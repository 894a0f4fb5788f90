#include "common/utils/digest.h"

#include <gtest/gtest.h>

#include <string>

TEST(Digest, Md5HashesTheWholeUtf8Text) {
  struct Case {
    const char *text, *md5;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"caf\xc3\xa9", "07117fe4a1ebd544965dc19573183da2"},  // "café": all five bytes
  };
  for (const Case& c : cases) EXPECT_EQ(utils_md5_hex(c.text), c.md5) << c.text;
}

// Stored profile checksums were made by hashing as many UTF-8 bytes as the text has UTF-16 units.
TEST(Digest, Sha1HashesAPrefixAsLongAsTheUtf16Length) {
  struct Case {
    const char *text, *sha1;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      // "café": 5 bytes, 4 units: the digest of "caf\xc3"
      {"caf\xc3\xa9", "445303e8e06aff19e5b37a3640371b46571626e5"},
      // "Ålborg 😀!": 13 bytes, 10 units (the emoji is a surrogate pair): the first 10 bytes
      {"\xc3\x85lborg \xf0\x9f\x98\x80!", "7f136b79b019e262b893e9316d604c7bca3a3a08"},
  };
  for (const Case& c : cases) EXPECT_EQ(utils_sha1_hex(c.text), c.sha1) << c.text;
}

// Bytes that are not UTF-8 may count more units than there are bytes: the prefix stops at the end.
TEST(Digest, Sha1OfTextThatIsNotUtf8NeverReadsPastTheText) {
  struct Case {
    std::string text;
    const char* sha1;
  } cases[] = {
      {"\xff", "85e53271e14006f0265921d02d4d736cdc580b0b"},       // 2 units, 1 byte
      {"ab\xf0", "805de08b26a1f687ad141f106a85f26837667ed3"},     // a cut 4-byte sequence
      {"\x80\x80x", "c78ebd3c85a39a596d9f5cfd2b8d240bc1b9c125"},  // stray continuations: 1 unit
      {std::string(2'000'000, '\xff'), "cff0d0bc2096914ca8927c24f4c226b7ce4eafb4"},
  };
  for (const Case& c : cases) EXPECT_EQ(utils_sha1_hex(c.text), c.sha1) << c.text.size();
}

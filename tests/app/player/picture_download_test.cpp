/*
 * Tests the checks around a downloaded picture without downloading one: which addresses may be
 * fetched, which ids may name a cache file, and which bytes become a JPEG. The tests share no
 * state, and each probes both sides of its limits.
 */
#include "app/player/picture_download.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/online_player.h"
#include "tests/support/scoped_env.h"

namespace {

TEST(PictureDownload, OnlyHttpsAddressesWithAHostAreAllowed) {
  const struct {
    const char* address;
    bool allowed;
  } cases[] = {
      {"https://127.0.0.1:8443/p/1.jpg", true},
      {"HTTPS://host/p", true},
      {"https://host", true},
      {"http://host/p.jpg", false},
      {"ftp://host/p", false},
      {"file:///etc/passwd", false},
      {"https:///p", false},
      {"https://", false},
      {"https://host/a b", false},
      {"https://host/a\nb", false},
      {"//host/p", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(picture_address_allowed(c.address), c.allowed) << c.address;
}

TEST(PictureDownload, CacheFilesAreNamedOnlyFromPlainIds) {
  ScopedEnv cache("XDG_CACHE_HOME", "/tmp/picture_names");
  EXPECT_EQ(picture_cache_file("Ab_9-z"), "/tmp/picture_names/dustrek/Ab_9-z.jpg");
  EXPECT_TRUE(picture_cache_file(std::string(64, 'a')));
  // One character over the limit of 64 is refused, and so is every dot or slash, which keeps
  // "../x" from leaving the cache folder.
  for (const std::string& id :
       {std::string(), std::string(65, 'a'), std::string(".."), std::string("../x"), std::string("a/b"),
        std::string("a.b"), std::string("a b"), std::string("\xC3\xA9")}) {
    EXPECT_FALSE(picture_cache_file(id)) << id;
  }
}

TEST(PictureDownload, PicturesBecomeJpegsWithinTheirCaps) {
  std::optional<std::string> jpeg = picture_jpeg_from_bytes(test_picture_bytes(kPictureMaxSide, 2));
  ASSERT_TRUE(jpeg);
  // FF D8 is the marker every JPEG starts with.
  EXPECT_EQ(jpeg->substr(0, 2), "\xFF\xD8");
  EXPECT_FALSE(picture_jpeg_from_bytes(test_picture_bytes(kPictureMaxSide + 1, 2)));
  EXPECT_FALSE(picture_jpeg_from_bytes(test_picture_bytes(2, kPictureMaxSide + 1)));
  EXPECT_FALSE(picture_jpeg_from_bytes("no picture"));
  EXPECT_FALSE(picture_jpeg_from_bytes(""));
  std::string heavy = test_picture_bytes(4, 4);
  // Padding leaves the 4 by 4 sides small while the length goes one byte over its cap.
  heavy.resize(kPictureMaxBytes + 1, '\0');
  EXPECT_FALSE(picture_jpeg_from_bytes(heavy));
}

}  // namespace

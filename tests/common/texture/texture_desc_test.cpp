/*
 * Checks that a bad texture description or an unusable bundle file ends the program with a message
 * naming the cause. EXPECT_DEATH runs each texture_get in a child process, so the cases cannot
 * affect each other.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/texture/image_file.h"
#include "common/texture/texture_cache.h"
#include "common/texture/texture_container.h"
#include "common/utils/lz4_pack.h"
#include "tests/support/temp_bundle.h"

// Bundle textures that cannot be used stop the program before any GL call, so these run without GL.
TEST(TextureDescDeathTest, UnusableDescsAndFilesStop) {
  TempBundle bundle;
  const uint8_t rgba[3 * 2 * 4] = {};
  bundle.write("odd.png", image_encode_png(rgba, 3, 2));
  // Packed correctly, but 12 bytes are fewer than a container header, so it fails only after
  // unpacking.
  ByteBuffer broken = utils_lz4_pack(reinterpret_cast<const uint8_t*>("DTX0........"), 12);
  bundle.write("broken.plz", broken);
  // Written without packing, so it already fails in the LZ4 step.
  bundle.write("garbage.plz", byte_buffer_from_bytes("\x50\x00\x00\x00junk", 8));

  struct Case {
    std::string desc;
    const char* message;
  };
  // The messages are regular expressions, hence the escaped bar and brackets. No skid.plz exists
  // in the bundle: flags are judged before the file is looked for.
  const Case cases[] = {
      {"skid.plz|", "texture skid.plz\\|: unknown flag \"\""},
      {"skid.plz||L", "unknown flag \"\""},
      {"skid.plz|X", "unknown flag \"X\""},
      {"skid.plz|l", "unknown flag \"l\""},
      {std::string(124, 'n') + ".plz", "name of 128 characters"},
      {"photo.jpg|FQ", "FQ is not allowed for a JPEG"},
      {"odd.png", "odd width 3"},
      {"missing.png", "no image missing.png"},
      {"broken.plz|L", "Error loading texture broken.plz \\(not a texture container\\)"},
      {"garbage.plz", "Error loading texture garbage.plz \\(LZ4 data is damaged\\)"},
      {"missing.plz", "missing.plz"},
  };
  for (const Case& c : cases) {
    EXPECT_DEATH(texture_get(c.desc.c_str(), true, false), c.message) << c.desc;
  }
}

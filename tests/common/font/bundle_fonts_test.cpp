// The bundle's three bitmap fonts, as the font generator rendered them, read back by the font loader.
#include <gtest/gtest.h>

#include <string>

#include "common/font/font.h"
#include "common/texture/image_file.h"
#include "common/utils/files.h"

// Follows each font from the name the program asks for to its bundle file, the parsed glyph table
// and the texture, then looks for visible pixels under each glyph. A glyph missing from the table,
// or one pointing at an empty part of the image, fails with its character code.
TEST(BundleFonts, NeutralFilesHoldTheGlyphsTheHudDraws) {
  const struct {
    const char* asked;
    const char* glyphs;
    bool kerned;
  } fonts[] = {
      {"etelka40.font",
       " !\"#$%&'()*+,-./"
       "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"
       "\xC3\xA9\xC3\xBC\xC5\x81",
       true},
      {"etelka60_numbers.font", " %+-./0123456789:", false},
      {"etelka100_numbers.font", " %+-./0123456789:", false},
  };
  // The fonts are listed from small to large and each must be taller than the one before; starting
  // at 0 also demands a positive height of the first.
  float previous_line_height = 0;
  for (const auto& entry : fonts) {
    SCOPED_TRACE(entry.asked);
    const std::string file = font_bundle_file(entry.asked);
    EXPECT_EQ(file.find("etelka"), std::string::npos) << file;
    Font font{};
    const std::string texture = font_parse(&font, utils_read_bundle_text(file.c_str()), file.c_str());
    EXPECT_GT(font.line_height, previous_line_height);
    previous_line_height = font.line_height;

    // The image name is the part before the first '|'. Without one, find gives npos and the whole
    // text is used.
    const std::string image_name = texture.substr(0, texture.find('|'));
    std::optional<Image> image = image_decode(utils_read_bundle_file(image_name.c_str()), image_name.c_str());
    ASSERT_TRUE(image);
    const int width = image->width, height = image->height;
    const uint8_t* pixels = image->pixels.data;
    // The loop has no step of its own, because font_decode_utf8 moves p past each character, which
    // may take several bytes.
    for (const char* p = entry.glyphs; *p;) {
      const int32_t code = font_decode_utf8(&p);
      const Glyph* glyph = font.glyphs.find(code);
      ASSERT_NE(glyph, nullptr) << code;
      EXPECT_GT(glyph->advance, 0) << code;
      // The glyph's texture rectangle holds its coverage (a space has none).
      int covered = 0;
      // u and v run from 0 to 65535 across the whole image: in a texture 512 wide, a u of 32768
      // gives pixel 256.
      const int x0 = glyph->u * width / 65535, y0 = glyph->v * height / 65535;
      // Glyph sizes are half the size in texture pixels, hence the doubling.
      for (int y = y0; y < y0 + static_cast<int>(glyph->height * 2); ++y)
        for (int x = x0; x < x0 + static_cast<int>(glyph->width * 2); ++x)
          covered += pixels[(y * width + x) * 4 + 3] > 128;
      if (code != ' ') {
        EXPECT_GT(covered, 0) << code;
      }
    }
    // The text font carries the face's kerning: "AV" sits tighter than its advances.
    if (entry.kerned) {
      // A letter measured alone has no neighbour to be kerned with, so the sum is the width
      // without kerning.
      EXPECT_LT(font_measure_text(&font, "AV"),
                font_measure_text(&font, "A") + font_measure_text(&font, "V"));
    }
  }
}

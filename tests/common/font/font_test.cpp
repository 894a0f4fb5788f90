/*
 * Runs the font parser, the glyph and kerning tables, the UTF-8 decoder, text measuring and glyph
 * layout on small descriptors held in memory, and compares the results with numbers worked out by
 * hand. Tests that need a font parse their own copy, so none depends on what another left behind.
 * The expected widths and corners follow from the halved metrics of the descriptor below: an
 * advance of 22 pixels there is 11 here. The last test gives the parser unusable descriptors and
 * expects the process to end with a message that starts with the descriptor's name.
 */
#include "common/font/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/font/text_layout.h"

namespace {

// Pixel values; every metric is halved on loading. 'A' (65), 'V' (86), 'B' (66), 'é' (233) and
// '€' (8364); no glyph for 'x'.
const char* const kFontJson = R"({"lineHeight": 40, "scaleW": 256, "scaleH": 128, "texture": "f.png|L",
  "chars": [[65, 64, 32, 20, 30, 1, 4, 22],
            [86, 0, 0, 18, 30, -1, 4, 20.5],
            [66, 100, 50, 16, 30, 2, 4, 18],
            [233, 10, 10, 14, 30, 0, 2, 16],
            [8364, 0, 64, 20, 30, 0, 4, 24]],
  "kernings": [[65, 86, -4], [86, 65, -3.5]]})";

// The constructor body parses into the zeroed font once both members exist. font_parse fills the
// font and returns the texture descriptor, which is kept as text, so no picture is needed.
struct LoadedFont {
  Font font{};
  std::string texture;
  explicit LoadedFont(const char* json) { texture = font_parse(&font, json, "test.font"); }
};

}  // namespace

TEST(Font, ParsesHalvedMetricsAndTextureUnits) {
  LoadedFont loaded(kFontJson);
  const Font& font = loaded.font;
  EXPECT_EQ(loaded.texture, "f.png|L");
  EXPECT_FLOAT_EQ(font.line_height, 20);
  EXPECT_EQ(font.glyphs.count, 5u);
  const Glyph* a = font.glyphs.find('A');
  ASSERT_NE(a, nullptr);
  // 64 x 65535 / 256 = 16383.75, truncated; 32 x 65535 / 128 = 16383.75.
  EXPECT_EQ(a->u, 16383);
  EXPECT_EQ(a->v, 16383);
  EXPECT_EQ(a->uv_width, 5119);  // 20 x 65535 / 256 = 5119.92
  // 30 x 65535 / 128 = 15359.77, truncated like the others.
  EXPECT_EQ(a->uv_height, 15359);
  EXPECT_FLOAT_EQ(a->width, 10);
  EXPECT_FLOAT_EQ(a->height, 15);
  EXPECT_FLOAT_EQ(a->x_offset, 0.5f);
  EXPECT_FLOAT_EQ(a->y_offset, 2);
  EXPECT_FLOAT_EQ(a->advance, 11);
  // The key depends on the order of the pair: the row [65, 86, -4] answers for "AV" and gives -4 /
  // 2 = -2, while a pair without a row gives null and not 0.
  ASSERT_NE(font.kernings.find(font_kerning_key('A', 'V')), nullptr);
  EXPECT_FLOAT_EQ(*font.kernings.find(font_kerning_key('A', 'V')), -2);
  EXPECT_EQ(font.kernings.find(font_kerning_key('A', 'B')), nullptr);
}

// A table doubles when the count asked for reaches half its capacity: 3 of 8 still fits, 4 of 8
// gives 16, 7 of 16 fits and 8 gives 32.
TEST(Font, TablesGrowAtHalfLoadAndOverwriteKeys) {
  GlyphTable table;
  const struct {
    uint32_t reserve;
    uint32_t capacity;
  } steps[] = {{1, 8}, {2, 8}, {3, 8}, {4, 16}, {7, 16}, {8, 32}};
  int32_t key = -1;  // negative keys land in the top slots
  for (const auto& step : steps) {
    font_reserve_glyphs(table, step.reserve);
    EXPECT_EQ(table.capacity, step.capacity) << step.reserve;
    // The advance repeats the key, so an overwritten entry can be told from the first one. The
    // keys are -1, 6, 13, 20, 27 and 34.
    table.insert(key, Glyph{.advance = static_cast<float>(key)});
    key += 7;
  }
  EXPECT_EQ(table.count, 6u);
  // Entries put in before a growth must still be found after the tables of 16 and 32 replaced the
  // smaller one.
  for (int32_t k = -1; k < key; k += 7) ASSERT_NE(table.find(k), nullptr) << k;
  table.insert(-1, Glyph{.advance = 99});
  EXPECT_EQ(table.count, 6u);
  EXPECT_FLOAT_EQ(table.find(-1)->advance, 99);
  EXPECT_EQ(table.find(1000), nullptr);
}

TEST(Font, DecodesUtf8ByteByByte) {
  // Literals such as "\x80" "A" are split because a hex escape takes in every hex digit after it,
  // and A is one.
  const struct {
    const char* text;
    std::vector<int32_t> codes;
  } rows[] = {
      {"A", {65}},
      {"\xC3\xA9", {233}},
      {"\xE2\x82\xAC", {8364}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      // Bytes that cannot lead a sequence: one code point -1 each.
      {"\xC0\x80", {-1, -1}},
      {"\x80"
       "A",
       {-1, 65}},
      {"\xF8\xFF", {-1, -1}},
      // A sequence cut short by a byte that does not continue it, or by the end.
      {"\xC3"
       "A",
       {-1, 65}},
      {"\xE2\x82", {-1, -1}},
  };
  for (const auto& row : rows) {
    std::vector<int32_t> codes;
    // The decoder moves p itself and has to take at least one byte per call, or this loop would
    // not end. A failed sequence takes only its first byte: "\xE2\x82" gives -1 for the lead, then
    // -1 for the stray second byte.
    for (const char* p = row.text; *p;) codes.push_back(font_decode_utf8(&p));
    EXPECT_EQ(codes, row.codes) << row.text;
  }
}

TEST(Font, MeasuresAdvancesAndKerningSkippingMissingGlyphs) {
  LoadedFont loaded(kFontJson);
  LoadedFont plain(R"({"lineHeight": 40, "scaleW": 256, "scaleH": 128, "texture": "f.png",
    "chars": [[65, 64, 32, 20, 30, 1, 4, 22], [86, 0, 0, 18, 30, -1, 4, 20.5]]})");
  // Halved advances: A 11, V 10.25, B 9, é 8, € 12. "AxV" measures 11 + 10.25 - 2 = 19.25, so a
  // missing glyph does not part the pair around it.
  const struct {
    const Font* font;
    const char* text;
    float width;
  } rows[] = {
      {&loaded.font, "", 0},
      {&loaded.font, "A", 11},  // no kerning after the last character
      {&loaded.font, "AV", 11 + 10.25f - 2},
      {&loaded.font, "VA", 10.25f + 11 - 1.75f},
      {&loaded.font, "AB", 11 + 9},
      {&loaded.font, "\xC3\xA9\xE2\x82\xAC", 8 + 12},
      // Code points without a glyph count as absent: 'x', an invalid byte, an emoji.
      {&loaded.font, "AxV", 11 + 10.25f - 2},
      {&loaded.font,
       "A\xFF"
       "V\xF0\x9F\x98\x80",
       11 + 10.25f - 2},
      {&loaded.font, "xxx", 0},
      // A font without kernings: advances alone.
      {&plain.font, "AV", 11 + 10.25f},
  };
  for (const auto& row : rows) EXPECT_FLOAT_EQ(font_measure_text(row.font, row.text), row.width) << row.text;
}

TEST(TextLayout, PlacesGlyphQuadsFromPenAndLineBox) {
  LoadedFont loaded(kFontJson);
  const Font& font = loaded.font;
  const char* text = "AxV";
  ASSERT_EQ(text_count_glyphs(&font, text), 2);
  // Room for four corners for each of the two glyphs that exist; the 'x' needs none.
  TextVertex vertices[8];
  ASSERT_EQ(text_layout(&font, text, 100, 50, vertices), 8);

  // 'A': pen 100, line box top 50 - 20 = 30.
  const Glyph* a = font.glyphs.find('A');
  const float a_left = 100.5f, a_top = 32;
  // Corners run left top, right top, right bottom, left bottom. The casts are there because the
  // sum of two uint16_t is an int, which braces refuse to narrow.
  const TextVertex expected_a[4] = {
      {a_left, a_top, a->u, a->v},
      {a_left + 10, a_top, uint16_t(a->u + a->uv_width), a->v},
      {a_left + 10, a_top + 15, uint16_t(a->u + a->uv_width), uint16_t(a->v + a->uv_height)},
      {a_left, a_top + 15, a->u, uint16_t(a->v + a->uv_height)}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(vertices[i].x, expected_a[i].x) << i;
    EXPECT_FLOAT_EQ(vertices[i].y, expected_a[i].y) << i;
    EXPECT_EQ(vertices[i].u, expected_a[i].u) << i;
    EXPECT_EQ(vertices[i].v, expected_a[i].v) << i;
  }
  // 'V' follows after A's advance and the pair's kerning; the missing 'x' takes no room.
  EXPECT_FLOAT_EQ(vertices[4].x, 100 + 11 - 2 - 0.5f);
  EXPECT_FLOAT_EQ(vertices[4].y, 32);
  // Vertex 6 is the right bottom corner of 'V', 18 / 2 = 9 to the right of its left edge.
  EXPECT_FLOAT_EQ(vertices[6].x, 100 + 11 - 2 - 0.5f + 9);
}

TEST(TextLayout, CutsOutsideTextsAtCodePointBoundaries) {
  const std::string a63(63, 'a'), a64(64, 'a'), a62(62, 'a');
  const struct {
    std::string text;
    std::string kept;
  } rows[] = {
      {"Pilot", "Pilot"},
      {a64, a64},
      {a64 + "bcd", a64},
      // A two-byte 'é' that would straddle byte 64 is dropped whole; one that ends at 64 stays.
      {a63 + "\xC3\xA9", a63},
      {a62 + "\xC3\xA9", a62 + "\xC3\xA9"},
      {a62 + "\xE2\x82\xAC" + "z", a62},
      {a63 + "\xF0\x9F\x98\x80", a63},
  };
  for (const auto& row : rows) {
    char out[TEXT_LABEL_BYTES];
    // With the buffer full of 'q', a missing terminator shows up as extra letters in the string
    // read back.
    std::memset(out, 'q', sizeof out);
    text_copy_cut(out, row.text.c_str());
    EXPECT_EQ(std::string(out), row.kept) << row.text;
  }
}

// Apart from the two texts that are not usable JSON at all, a row breaks one rule and keeps the
// rest valid. The expected text is matched as a regular expression in a child process, so this
// process survives each row. The 100000 brackets must end at the depth limit, not by running out
// of stack.
TEST(FontDeathTest, UnusableDescriptorsStopNamingTheFile) {
  const struct {
    std::string json;
    const char* message;
  } rows[] = {
      {R"({"scaleW": 1, "scaleH": 1, "texture": "t"})", "test.font: \"lineHeight\" is missing"},
      {R"({"lineHeight": 1, "scaleW": 0, "scaleH": 1, "texture": "t"})",
       "test.font: \"scaleW\" and \"scaleH\""},
      {R"({"lineHeight": 1, "scaleW": 1, "scaleH": 1})", "test.font: \"texture\" is missing"},
      {R"({"lineHeight": 1, "scaleW": 1, "scaleH": 1, "texture": "t", "chars": [[65, 1, 2]]})",
       "test.font: a row of \"chars\" is not 8 numbers"},
      {"{", "test.font: not a JSON object"},
      {std::string(100000, '['), "test.font: nested deeper than 256 levels"},
  };
  for (const auto& row : rows) {
    Font font{};
    EXPECT_DEATH(font_parse(&font, row.json, "test.font"), row.message) << row.json;
  }
}

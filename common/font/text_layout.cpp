/*
 * Turns UTF-8 text into glyph quads by moving a pen along one line. Counting and layout share the
 * same rule for skipping code points, which lets a caller size the output from text_count_glyphs
 * before text_layout writes to it without a bounds check.
 */
#include "common/font/text_layout.h"

#include <cstring>

#include "common/font/font.h"

int text_count_glyphs(const Font* font, const char* text) {
  int count = 0;
  while (*text)
    if (font->glyphs.find(font_decode_utf8(&text))) ++count;
  return count;
}

int text_layout(const Font* font, const char* text, float x, float y, TextVertex* out) {
  int count = 0;
  float pen = x;
  int32_t previous = -1;
  const float line_top = y - font->line_height;
  while (*text) {
    int32_t code = font_decode_utf8(&text);
    const Glyph* g = font->glyphs.find(code);
    if (!g) continue;
    // The first drawn glyph has no left neighbour, and a font without kernings saves the lookup.
    if (count && font->kernings.count) {
      if (const float* kerning = font->kernings.find(font_kerning_key(previous, code))) pen += *kerning;
    }
    const float left = pen + g->x_offset, top = line_top + g->y_offset;
    const float right = left + g->width, bottom = top + g->height;
    const uint16_t u = g->u, v = g->v;
    const auto u2 = static_cast<uint16_t>(u + g->uv_width), v2 = static_cast<uint16_t>(v + g->uv_height);
    TextVertex* quad = out + 4 * count;
    quad[0] = {left, top, u, v};
    quad[1] = {right, top, u2, v};
    quad[2] = {right, bottom, u2, v2};
    quad[3] = {left, bottom, u, v2};
    pen += g->advance;
    previous = code;
    ++count;
  }
  return count * 4;
}

void text_copy_cut(char out[TEXT_LABEL_BYTES], const char* text) {
  size_t length = std::strlen(text);
  if (length >= TEXT_LABEL_BYTES) {
    // text[length] is the first byte dropped. With 63 ASCII bytes and then a two-byte character,
    // text[64] is a continuation byte, so the cut moves back to 63 and the whole character goes.
    length = TEXT_LABEL_BYTES - 1;
    // Back up over continuation bytes to the start of the code point that would be split.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(out, text, length);
  out[length] = 0;
}

#pragma once

#include <cstdint>

struct Font;

// Text laid out into glyph quads, and the size rule of the texts a label holds.

constexpr int TEXT_LABEL_BYTES = 65;  // at most 64 bytes of UTF-8 and the terminator

// One glyph corner: position in font units, texture coordinate in 0..65535 (vertex layout 8).
struct TextVertex {
  float x, y;
  uint16_t u, v;
};

// The number of code points of the text that the font has a glyph for: those a layout draws.
int text_count_glyphs(const Font* font, const char* text);

// Writes four vertices per drawn glyph into out (room for 4 x text_count_glyphs) and returns the
// number written: (left, top), (right, top), (right, bottom), (left, bottom) per glyph, the pen
// starting at x and the line box ending at y. Code points without a glyph are skipped; kerning
// applies between neighbouring drawn glyphs.
int text_layout(const Font* font, const char* text, float x, float y, TextVertex* out);

// Copies a text from outside (a player's name) into a label-sized field, cut at a code point
// boundary when it is longer than 64 bytes.
void text_copy_cut(char out[TEXT_LABEL_BYTES], const char* text);

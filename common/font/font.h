#pragma once

#include <cstdint>
#include <string>

#include "platform/gl/gl_api.h"

// Bitmap fonts: a texture of glyphs described by a JSON file in the bundle:
//   {"lineHeight": px, "scaleW": texture width, "scaleH": texture height, "texture": texture description,
//    "chars": [[id, x, y, width, height, xoffset, yoffset, xadvance], ...],
//    "kernings": [[first id, second id, amount], ...]}
// (ids are code points; "chars" and "kernings" may be absent). Every metric is half the file's pixel
// value: fonts are drawn at half their texture resolution.

struct Glyph {
  uint16_t u, v;                 // top-left corner in the texture, 0..65535
  uint16_t uv_width, uv_height;  // extent in the texture, 0..65535
  float width, height;
  float x_offset, y_offset;
  float advance;
};

// An int-keyed open-addressing table: capacity a power of two (0 before the first insertion), slot
// = key AND (capacity - 1), linear probing, a lookup ends at an empty slot.
template <typename V>
struct FontTable {
  struct Slot {
    int32_t key;
    V value;
    bool empty;
  };
  Slot* slots = nullptr;
  uint32_t capacity = 0;
  uint32_t count = 0;

  FontTable() = default;
  FontTable(const FontTable&) = delete;
  FontTable& operator=(const FontTable&) = delete;
  ~FontTable() { delete[] slots; }

  const V* find(int32_t key) const {
    if (!capacity) return nullptr;
    for (uint32_t i = static_cast<uint32_t>(key) & (capacity - 1);; i = (i + 1) & (capacity - 1)) {
      if (slots[i].empty) return nullptr;
      if (slots[i].key == key) return &slots[i].value;
    }
  }

  // Room for n entries: nothing while n < capacity / 2; else the smallest power of two at least
  // max(8, capacity) and greater than 2n, with every entry re-inserted.
  void reserve(uint32_t n) {
    if (n < capacity / 2) return;
    uint32_t grown = capacity < 8 ? 8 : capacity;
    while (grown <= 2 * n) grown *= 2;
    Slot* old = slots;
    uint32_t old_capacity = capacity;
    slots = new Slot[grown];
    capacity = grown;
    count = 0;
    for (uint32_t i = 0; i < grown; ++i) slots[i].empty = true;
    for (uint32_t i = 0; i < old_capacity; ++i)
      if (!old[i].empty) insert(old[i].key, old[i].value);
    delete[] old;
  }

  // Sets key's value; the caller has reserved room (an existing key is overwritten).
  void insert(int32_t key, const V& value) {
    for (uint32_t i = static_cast<uint32_t>(key) & (capacity - 1);; i = (i + 1) & (capacity - 1)) {
      Slot& slot = slots[i];
      if (slot.empty || slot.key == key) {
        if (slot.empty) ++count;
        slot = {key, value, false};
        return;
      }
    }
  }
};

using GlyphTable = FontTable<Glyph>;
using KerningTable = FontTable<float>;

struct Font {
  float line_height;
  GlyphTable glyphs;      // by code point
  KerningTable kernings;  // by first code point x 65536 + second
  GLuint texture;         // the caller's for the rest of the run
};

// The kerning table's key of a pair, first x 65536 + second in 32-bit wrap-around arithmetic.
inline int32_t font_kerning_key(int32_t first, int32_t second) {
  return static_cast<int32_t>(static_cast<uint32_t>(first) * 65536u + static_cast<uint32_t>(second));
}

// The reserve rule of both tables (see FontTable::reserve).
void font_reserve_glyphs(GlyphTable& glyphs, uint32_t n);
void font_reserve_kernings(KerningTable& kernings, uint32_t n);

// The bundle file that holds the font the game asks for by name: the bundle's font map "fonts.json"
// ({"bitmap_fonts": {"asked.font": "file.font", ...}}) names it; a name the map lacks is the file.
std::string font_bundle_file(const char* name);

// Fills font from the bundle font the game asks for by name (font_bundle_file) and loads its
// texture without the texture cache (the texture is the font's for the rest of the run); returns
// font. Broken bundle data stops the program with a message naming the file.
Font* font_load(Font* font, const char* name);

// Fills the font's metrics, glyphs and kernings from descriptor text (no texture); returns the
// texture description the descriptor names. Stops the program, naming `file_name`, on a broken descriptor.
std::string font_parse(Font* font, const std::string& text, const char* file_name);

// The code point starting at *text, advancing *text past it: -1 (one byte consumed) for a byte that
// cannot start a sequence and for a sequence cut short.
int32_t font_decode_utf8(const char** text);

// Width of a UTF-8 text in font units: advances plus kerning between neighbours. Code points the
// font has no glyph for are skipped, as if absent from the text. 0 for an empty text.
float font_measure_text(const Font* font, const char* text);

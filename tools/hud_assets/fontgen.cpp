// Renders one bitmap font of the game from an OpenType face: the glyph texture "NAME.png" and the
// descriptor "NAME.font" that the engine's font loader reads (metrics in texture pixels, kerning
// pairs from the face's positioning tables).
//
//   fontgen FACE PIXELS CHARSET FEATURES OUT_DIR NAME
//     CHARSET  "text" (printable ASCII and Latin-1/Latin Extended-A letters) or "numbers"
//              (digits and the signs of times, speeds and percentages)
//     FEATURES OpenType features applied to every glyph, comma-separated ("tnum"), or "-"
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/hud_assets/shelf_pack.h"

namespace {

// One rendered glyph. width and height are the bitmap's size in pixels, left is its offset from
// the pen, and top is the height of its first row above the baseline. coverage holds width *
// height bytes with no padding between rows.
struct GlyphImage {
  uint32_t code;
  hb_codepoint_t glyph;
  int width, height, left, top;
  float advance;
  std::vector<unsigned char> coverage;
};

// The code points to render, in ascending order. An unknown name ends the program.
std::vector<uint32_t> charset(const std::string& name) {
  std::vector<uint32_t> codes;
  if (name == "numbers") {
    for (char c : std::string(" %+-./0123456789:")) codes.push_back(static_cast<unsigned char>(c));
  } else if (name == "text") {
    for (uint32_t c = 0x20; c <= 0x7E; ++c) codes.push_back(c);
    for (uint32_t c = 0xA0; c <= 0x17F; ++c) codes.push_back(c);
  } else {
    std::fprintf(stderr, "fontgen: unknown character set \"%s\"\n", name.c_str());
    std::exit(1);
  }
  return codes;
}

// The fixed features come first in the list. When a tag appears twice HarfBuzz lets the later one
// win, so FEATURES can override them.
std::vector<hb_feature_t> features(const std::string& list) {
  std::vector<hb_feature_t> result;
  // Ligatures and contextual alternates would merge or change pairs: every glyph stands alone.
  std::string all = "-liga,-calt,kern" + (list == "-" ? std::string() : "," + list);
  size_t start = 0;
  // The last piece ends at all.size(), which puts start one past it and ends the loop.
  // "-liga,-calt,kern" is 16 characters long: pieces start at 0, 6 and 12, then start becomes 17.
  while (start <= all.size()) {
    size_t end = all.find(',', start);
    if (end == std::string::npos) end = all.size();
    hb_feature_t feature;
    if (hb_feature_from_string(all.c_str() + start, static_cast<int>(end - start), &feature))
      result.push_back(feature);
    start = end + 1;
  }
  return result;
}

// Shapes the code points; returns the glyph ids and advances (26.6 pixels).
struct Shaped {
  std::vector<hb_codepoint_t> glyphs;
  std::vector<hb_position_t> advances;
};

// Direction, script and language are set explicitly, so HarfBuzz does not have to guess them from
// one or two characters. The result may hold more or fewer glyphs than codes, so callers check the
// count first.
Shaped shape(hb_font_t* font, const std::vector<uint32_t>& codes, const std::vector<hb_feature_t>& feats) {
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf32(buffer, codes.data(), static_cast<int>(codes.size()), 0,
                      static_cast<int>(codes.size()));
  hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
  hb_buffer_set_language(buffer, hb_language_from_string("en", -1));
  hb_shape(font, buffer, feats.data(), static_cast<unsigned>(feats.size()));
  unsigned count = 0;
  hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  Shaped shaped;
  for (unsigned i = 0; i < count; ++i) {
    // After hb_shape the codepoint field holds a glyph id, no longer a character. The arrays
    // belong to the buffer, so they are copied out before it is destroyed.
    shaped.glyphs.push_back(infos[i].codepoint);
    shaped.advances.push_back(positions[i].x_advance);
  }
  hb_buffer_destroy(buffer);
  return shaped;
}

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fontgen: %s\n", what);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: fontgen FACE PIXELS CHARSET FEATURES OUT_DIR NAME\n");
    return 1;
  }
  const int pixels = std::atoi(argv[2]);
  const std::string out = std::string(argv[5]) + "/" + argv[6];
  const std::vector<hb_feature_t> feats = features(argv[4]);

  FT_Library library;
  FT_Face face;
  check(FT_Init_FreeType(&library) == 0, "cannot start FreeType");
  check(FT_New_Face(library, argv[1], 0, &face) == 0, "cannot open the face");
  check(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) == 0, "cannot size the face");
  // The font takes its scale from the face's current size, so the size has to be set before this.
  hb_font_t* font = hb_ft_font_create_referenced(face);
  // FreeType's size metrics are in 1/64 pixel: 1920 becomes 30.
  const float ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
  const float line_height = std::ceil(static_cast<float>(face->size->metrics.height) / 64.0f);

  std::vector<GlyphImage> glyphs;
  for (uint32_t code : charset(argv[3])) {
    // Shaping even a lone character applies the requested features, so the glyph id and advance
    // are those after substitution. The glyph is therefore loaded by id and not by character.
    Shaped shaped = shape(font, {code}, feats);
    if (shaped.glyphs.size() != 1 || shaped.glyphs[0] == 0) continue;  // the face lacks it
    check(FT_Load_Glyph(face, shaped.glyphs[0], FT_LOAD_RENDER) == 0, "cannot render a glyph");
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    GlyphImage image{code,
                     shaped.glyphs[0],
                     static_cast<int>(bitmap.width),
                     static_cast<int>(bitmap.rows),
                     face->glyph->bitmap_left,
                     face->glyph->bitmap_top,
                     static_cast<float>(shaped.advances[0]) / 64.0f,
                     {}};
    // The bitmap lives in the face's glyph slot, which the next load overwrites, so it is copied
    // now. Going row by row by pitch drops any padding at the row ends.
    for (int row = 0; row < image.height; ++row)
      image.coverage.insert(image.coverage.end(), bitmap.buffer + row * bitmap.pitch,
                            bitmap.buffer + row * bitmap.pitch + image.width);
    glyphs.push_back(std::move(image));
  }

  // Kerning of the printable ASCII pairs: what shaping the pair adds to the first glyph's advance.
  std::vector<std::array<float, 3>> kernings;
  for (const GlyphImage& first : glyphs) {
    if (first.code > 0x7E) continue;
    for (const GlyphImage& second : glyphs) {
      if (second.code > 0x7E) continue;
      Shaped pair = shape(font, {first.code, second.code}, feats);
      // If the pair turned into other glyphs, the difference in advance would not be kerning
      // between these two.
      if (pair.glyphs.size() != 2 || pair.glyphs[0] != first.glyph || pair.glyphs[1] != second.glyph)
        continue;
      // A first glyph that advances 640/64 = 10 alone and 600/64 = 9.375 in the pair gives -0.625,
      // which pulls the second one closer.
      float amount = static_cast<float>(pair.advances[0]) / 64.0f - first.advance;
      if (amount != 0)
        kernings.push_back({static_cast<float>(first.code), static_cast<float>(second.code), amount});
    }
  }

  std::vector<PackedRect> sizes;
  for (const GlyphImage& g : glyphs) sizes.push_back({0, 0, g.width, g.height});
  PackResult packed{};
  // Doubles the width until the packed height is no larger than it: 256 wide and 300 high moves on
  // to 512.
  for (int width = 128; width <= 4096; width *= 2) {
    packed = shelf_pack(sizes, width, 1);
    if (!packed.rects.empty() && packed.height <= width) break;
  }
  check(!packed.rects.empty(), "the glyphs do not fit a texture");

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, packed.width, packed.height);
  // Cairo requires a flush before its pixels are touched directly, and mark_dirty afterwards.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::memset(data, 0, static_cast<size_t>(stride) * packed.height);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const PackedRect& at = packed.rects[i];
    for (int row = 0; row < glyphs[i].height; ++row) {
      // stride counts bytes, so the row is found before the cast; at.x then counts whole pixels.
      auto* pixel = reinterpret_cast<uint32_t*>(data + (at.y + row) * stride) + at.x;
      for (int col = 0; col < glyphs[i].width; ++col) {
        uint32_t a = glyphs[i].coverage[row * glyphs[i].width + col];
        // Cairo's ARGB32 stores colour multiplied by alpha, so white at coverage 128 is
        // 0x80808080.
        pixel[col] = a << 24 | a << 16 | a << 8 | a;  // white, premultiplied
      }
    }
  }
  cairo_surface_mark_dirty(surface);
  check(cairo_surface_write_to_png(surface, (out + ".png").c_str()) == CAIRO_STATUS_SUCCESS,
        "cannot write the PNG");
  cairo_surface_destroy(surface);

  FILE* file = std::fopen((out + ".font").c_str(), "w");
  check(file != nullptr, "cannot write the descriptor");
  std::fprintf(file, "{\"lineHeight\": %g, \"scaleW\": %d, \"scaleH\": %d, \"texture\": \"%s.png|L\",\n",
               line_height, packed.width, packed.height, argv[6]);
  std::fprintf(file, " \"chars\": [");
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const GlyphImage& g = glyphs[i];
    const PackedRect& at = packed.rects[i];
    // The seventh value is the distance from the line's top down to the bitmap: an ascender of 30
    // and a top of 22 give 8.
    std::fprintf(file, "%s\n  [%u, %d, %d, %d, %d, %d, %g, %g]", i ? "," : "", g.code, at.x, at.y, g.width,
                 g.height, g.left, ascender - static_cast<float>(g.top), g.advance);
  }
  std::fprintf(file, "],\n \"kernings\": [");
  for (size_t i = 0; i < kernings.size(); ++i)
    std::fprintf(file, "%s\n  [%g, %g, %g]", i ? "," : "", kernings[i][0], kernings[i][1], kernings[i][2]);
  std::fprintf(file, "]}\n");
  std::fclose(file);

  // The HarfBuzz font holds its own reference to the face, so it goes first, and the library that
  // owns the face goes last.
  hb_font_destroy(font);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 0;
}

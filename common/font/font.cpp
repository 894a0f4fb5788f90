/*
 * Loads bitmap fonts from JSON descriptors and measures text with them. font_load resolves the
 * asked name to a bundle file, parses that file into the glyph and kerning tables, and then
 * fetches the texture the descriptor names. Broken data ends in FATAL, so code after a check can
 * rely on the types it tested. Measuring decodes UTF-8 one code point at a time and looks each up
 * in the tables.
 */
#include "common/font/font.h"

#include <rapidjson/document.h>

#include "common/texture/texture_cache.h"
#include "common/utils/files.h"
#include "platform/base/log.h"

void font_reserve_glyphs(GlyphTable& glyphs, uint32_t n) { glyphs.reserve(n); }
void font_reserve_kernings(KerningTable& kernings, uint32_t n) { kernings.reserve(n); }

namespace {

// One row of "chars" or "kernings": an array of at least `count` numbers, the first `integers` of
// them integers.
const rapidjson::Value& checked_row(const rapidjson::Value& row, unsigned count, unsigned integers,
                                    const char* file_name, const char* key) {
  bool ok = row.IsArray() && row.Size() >= count;
  // For a "chars" row (8, 5), cells 0 to 4 must be integers and cells 5 to 7 may be fractions.
  // Extra cells are ignored, and ok stops the loop at the first bad one.
  for (unsigned i = 0; ok && i < count; ++i) ok = i < integers ? row[i].IsInt() : row[i].IsNumber();
  if (!ok) FATAL("%s: a row of \"%s\" is not %u numbers", file_name, key, count);
  return row;
}

float number(const rapidjson::Value& value) { return static_cast<float>(value.GetDouble()); }

// Texture extent: the pixel value over the texture size, in 16 bits.
uint16_t texture_units(int pixels, float inverse_size) {
  // Pixel 128 of a 512-wide texture gives 128 * 65535 / 512 = 16383.75, cut to 16383. The result
  // fits 16 bits as long as the pixel value lies between 0 and the texture size.
  return static_cast<uint16_t>(static_cast<float>(pixels) * 65535.0f * inverse_size);
}

// A missing list comes back as null, which callers treat as having no rows; a member of the wrong
// type is fatal.
const rapidjson::Value* list_member(const rapidjson::Document& document, const char* key,
                                    const char* file_name) {
  auto member = document.FindMember(key);
  if (member == document.MemberEnd()) return nullptr;
  if (!member->value.IsArray()) FATAL("%s: \"%s\" is not a list", file_name, key);
  return &member->value;
}

}  // namespace

// The name itself is returned when there is no fonts.json, no "bitmap_fonts" in it, or no entry
// for the name. A map that is present but malformed stops the program instead.
std::string font_bundle_file(const char* name) {
  if (!utils_bundle_path("fonts.json")) return name;
  const std::string text = utils_read_bundle_text("fonts.json");
  // RapidJSON's default parser recurses once per nesting level, so the depth is checked before
  // Parse.
  utils_check_bundle_json_depth(text, "fonts.json");
  rapidjson::Document parsed;
  parsed.Parse(text.c_str(), text.size());
  // Read through a const reference: comparing RapidJSON's non-const member iterators is ambiguous in C++20.
  const rapidjson::Document& map = parsed;
  if (map.HasParseError() || !map.IsObject()) FATAL("fonts.json: not a JSON object");
  auto fonts = map.FindMember("bitmap_fonts");
  if (fonts == map.MemberEnd()) return name;
  if (!fonts->value.IsObject()) FATAL("fonts.json: \"bitmap_fonts\" is not an object");
  auto file = fonts->value.FindMember(name);
  if (file == fonts->value.MemberEnd()) return name;
  if (!file->value.IsString()) FATAL("fonts.json: the file of \"%s\" is not a text", name);
  return file->value.GetString();
}

std::string font_parse(Font* font, const std::string& text, const char* file_name) {
  utils_check_bundle_json_depth(text, file_name);
  rapidjson::Document parsed;
  parsed.Parse(text.c_str(), text.size());
  const rapidjson::Document& document = parsed;
  if (document.HasParseError() || !document.IsObject()) FATAL("%s: not a JSON object", file_name);
  auto line_height = document.FindMember("lineHeight");
  auto scale_w = document.FindMember("scaleW");
  auto scale_h = document.FindMember("scaleH");
  auto texture = document.FindMember("texture");
  if (line_height == document.MemberEnd() || !line_height->value.IsNumber())
    FATAL("%s: \"lineHeight\" is missing or not a number", file_name);
  // Zero must be refused here because both sizes are divided by below.
  if (scale_w == document.MemberEnd() || !scale_w->value.IsInt() || scale_w->value.GetInt() <= 0 ||
      scale_h == document.MemberEnd() || !scale_h->value.IsInt() || scale_h->value.GetInt() <= 0)
    FATAL("%s: \"scaleW\" and \"scaleH\" must be positive integers", file_name);
  if (texture == document.MemberEnd() || !texture->value.IsString())
    FATAL("%s: \"texture\" is missing or not a text", file_name);

  font->line_height = number(line_height->value) * 0.5f;
  const float inverse_w = 1.0f / static_cast<float>(scale_w->value.GetInt());
  const float inverse_h = 1.0f / static_cast<float>(scale_h->value.GetInt());
  if (const rapidjson::Value* chars = list_member(document, "chars", file_name)) {
    for (const rapidjson::Value& row : chars->GetArray()) {
      const rapidjson::Value& c = checked_row(row, 8, 5, file_name, "chars");
      Glyph glyph;
      glyph.u = texture_units(c[1].GetInt(), inverse_w);
      glyph.v = texture_units(c[2].GetInt(), inverse_h);
      glyph.uv_width = texture_units(c[3].GetInt(), inverse_w);
      glyph.uv_height = texture_units(c[4].GetInt(), inverse_h);
      glyph.width = static_cast<float>(c[3].GetInt()) * 0.5f;
      glyph.height = static_cast<float>(c[4].GetInt()) * 0.5f;
      glyph.x_offset = number(c[5]) * 0.5f;
      glyph.y_offset = number(c[6]) * 0.5f;
      glyph.advance = number(c[7]) * 0.5f;
      // Reserving before each insert gives the table its first slots and keeps one empty, without
      // which probing would not end. The fourth glyph, for example, grows the capacity from 8 to
      // 16. A repeated id overwrites the earlier glyph.
      font_reserve_glyphs(font->glyphs, font->glyphs.count + 1);
      font->glyphs.insert(c[0].GetInt(), glyph);
    }
  }
  if (const rapidjson::Value* kernings = list_member(document, "kernings", file_name)) {
    for (const rapidjson::Value& row : kernings->GetArray()) {
      const rapidjson::Value& k = checked_row(row, 3, 2, file_name, "kernings");
      font_reserve_kernings(font->kernings, font->kernings.count + 1);
      // The pair 65, 86 is stored under 65 * 65536 + 86 = 4259926.
      font->kernings.insert(font_kerning_key(k[0].GetInt(), k[1].GetInt()), number(k[2]) * 0.5f);
    }
  }
  // The text is copied into the returned string, since the parsed document is destroyed on return.
  return texture->value.GetString();
}

Font* font_load(Font* font, const char* name) {
  const std::string file = font_bundle_file(name);
  const std::string desc = font_parse(font, utils_read_bundle_text(file.c_str()), file.c_str());
  font->texture = texture_get(desc.c_str(), false, false)->texture;
  return font;
}

// The lead byte gives the sequence length and the top bits, and each following byte adds six more:
// C3 A9 becomes (3 << 6) | 0x29 = 233. Leads 0x80 to 0xC1 and those from 0xF8 up are refused. A
// terminator is not a continuation byte, so a sequence cut short by the end of the text is not
// read past it.
int32_t font_decode_utf8(const char** text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(*text);
  unsigned char lead = bytes[0];
  int follow;
  int32_t code;
  if (lead < 0x80) {
    follow = 0;
    code = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    follow = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    follow = 2;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF7) {
    follow = 3;
    code = lead & 0x07;
  } else {
    *text += 1;
    return -1;
  }
  for (int i = 1; i <= follow; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) {
      *text += 1;
      return -1;
    }
    code = (code << 6) | (bytes[i] & 0x3F);
  }
  *text += 1 + follow;
  return code;
}

// Must skip and kern as text_layout does, or measured and drawn widths would differ. previous
// moves on only for glyphs that are found, so a pair kerns across a skipped code point.
float font_measure_text(const Font* font, const char* text) {
  float width = 0;
  int32_t previous = -1;
  bool any = false;
  while (*text) {
    int32_t code = font_decode_utf8(&text);
    const Glyph* glyph = font->glyphs.find(code);
    if (!glyph) continue;
    if (any) {
      const float* kerning = font->kernings.find(font_kerning_key(previous, code));
      if (kerning) width += *kerning;
    }
    width += glyph->advance;
    previous = code;
    any = true;
  }
  return width;
}

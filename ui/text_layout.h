#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ui/color.h"
#include "ui/geometry.h"
#include "ui/ui_font.h"

typedef struct _cairo cairo_t;

enum class TextAlignment { Left, Center, Right };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateTail };

// A colour for `length` bytes of UTF-8 text from byte `location`.
struct TextColorRange {
  size_t location = 0;
  size_t length = 0;
  Color color;

  bool operator==(const TextColorRange&) const = default;
};

// How a piece of text is set: Pango lays it out with the face of the font's name.
struct TextStyle {
  UIFont font;
  float kerning = 0;  // extra points between letters
  TextAlignment alignment = TextAlignment::Left;
  // Lines at most (0: as many as needed); one line never wraps.
  int numberOfLines = 1;
  LineBreakMode lineBreakMode = LineBreakMode::TruncateTail;
};

// The size the text takes in points: one line, or wrapped at `width` when the style allows more.
Size text_measure(const std::string& text, const TextStyle& style, float width = 0);
// One line of the text in the font.
Size text_size(const std::string& text, const UIFont& font);

// Draws the text into `rect` (vertically centred, aligned and broken as the style says) in
// `color`, with the ranges in their own colours.
void text_draw(cairo_t* cr, const std::string& text, const TextStyle& style, const Rect& rect,
               const Color& color, const std::vector<TextColorRange>& ranges = {});

// The text in upper case by Unicode's rules (ß becomes SS, é É).
std::string text_uppercase(const std::string& utf8);

#pragma once

#include <cstdint>

#include "common/font/text_layout.h"
#include "common/gfx/gfx_stream.h"

struct Font;

// The GL side of one piece of text: the glyph quads of a UTF-8 string in three streaming buffers.
// Set the string and draw once per frame; an unchanged text stops being rebuilt once all three
// buffers hold it.

constexpr int TEXT_LABEL_BUFFER_BYTES = 3072;  // 64 glyphs, the most a 64-byte text has

struct TextLabel {
  int32_t current;  // the buffer filled last
  float built_x[GFX_STREAM_BUFFERS];
  float built_y[GFX_STREAM_BUFFERS];
  char built_text[GFX_STREAM_BUFFERS][TEXT_LABEL_BYTES];
  GLsync fences[GFX_STREAM_BUFFERS];
  uint8_t fence_wanted[GFX_STREAM_BUFFERS];
  GLuint vertex_buffers[GFX_STREAM_BUFFERS];
  GLuint vertex_arrays[GFX_STREAM_BUFFERS];
  int32_t vertex_counts[GFX_STREAM_BUFFERS];
  const Font* font;  // not owned
};

// Creates the three buffers and vertex arrays for the font: nothing built, each buffer marked as
// built for the empty text at (-100, -100).
void text_init(TextLabel* label, const Font* font);

// Makes the next buffer hold the text's glyph quads, the pen starting at x and the line box ending at
// y; a buffer that already holds this text at this place is left alone. The text is the program's
// own: more than 64 bytes stops it (cut outside texts with text_copy_cut first).
void text_set_string(TextLabel* label, const char* text, float x, float y);

// Draws the current buffer and fences it. The caller has set program font, BLEND_ALPHA, the model
// matrix and u_color.
void text_draw(TextLabel* label);

// Deletes the vertex arrays, buffers and fences.
void text_free(TextLabel* label);

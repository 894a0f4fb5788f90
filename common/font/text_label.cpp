/*
 * Draws one string through a ring of stream buffers. text_set_string steps to the next buffer and
 * refills it only if its own recorded text or position differs; text_draw then draws that same
 * buffer, so setting comes before drawing. The fence left by a draw is handed to the map call when
 * the buffer comes round again.
 */
#include "common/font/text_label.h"

#include <cstring>

#include "common/font/font.h"
#include "common/gfx/vertex_layout.h"
#include "platform/base/log.h"

void text_init(TextLabel* label, const Font* font) {
  *label = {};
  label->font = font;
  for (int i = 0; i < GFX_STREAM_BUFFERS; ++i) {
    label->built_x[i] = -100;
    label->built_y[i] = -100;
    label->fence_wanted[i] = 1;
  }
  gfx_create_stream_buffers(label->vertex_buffers, label->vertex_arrays, TEXT_LABEL_BUFFER_BYTES, SHADER_FONT,
                            &vertex_layouts[8]);
}

void text_set_string(TextLabel* label, const char* text, float x, float y) {
  const int b = label->current = (label->current + 1) % GFX_STREAM_BUFFERS;
  if (x == label->built_x[b] && y == label->built_y[b] && std::strcmp(text, label->built_text[b]) == 0) {
    // An unchanged buffer is not written, so it needs no fence now and text_draw is told not to
    // insert one.
    gfx_delete_sync(&label->fences[b]);
    label->fence_wanted[b] = 0;
    return;
  }
  const size_t length = std::strlen(text);
  if (length >= TEXT_LABEL_BYTES) FATAL("text label: \"%.64s...\" is longer than 64 bytes", text);
  std::memcpy(label->built_text[b], text, length + 1);
  label->built_x[b] = x;
  label->built_y[b] = y;

  const int glyphs = text_count_glyphs(label->font, text);
  // Nothing is mapped for a text without drawable glyphs; the zero vertex count makes text_draw
  // skip the draw call.
  if (glyphs == 0) {
    gfx_delete_sync(&label->fences[b]);
    label->vertex_counts[b] = 0;
    label->fence_wanted[b] = 0;
    return;
  }
  // Four vertices of 12 bytes make 48 bytes a glyph, so 64 glyphs fill the 3072-byte buffer
  // exactly.
  const int bytes = glyphs * 4 * static_cast<int>(sizeof(TextVertex));
  auto* vertices =
      static_cast<TextVertex*>(gfx_map_stream_buffer(label->vertex_buffers[b], &label->fences[b], bytes));
  label->vertex_counts[b] = text_layout(label->font, text, x, y, vertices);
  gfx_unmap_stream_buffer();
  label->fence_wanted[b] = 1;
}

void text_draw(TextLabel* label) {
  const int b = label->current;
  if (label->vertex_counts[b] < 1) {
    gfx_delete_sync(&label->fences[b]);
    return;
  }
  gfx_draw_quads(label->vertex_arrays[b], label->font->texture, label->vertex_counts[b]);
  if (label->fence_wanted[b]) label->fences[b] = gfx_insert_sync();
}

void text_free(TextLabel* label) {
  gfx_delete_stream_buffers(label->vertex_buffers, label->vertex_arrays, label->fences);
}

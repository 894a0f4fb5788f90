#include <gtest/gtest.h>

#include "common/font/font.h"
#include "common/font/text_label.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/gl_test_context.h"

namespace {

// The bundle's text font, loaded once for the binary (its texture lives for the run, as in the game).
const Font& text_font() {
  static Font* font = font_load(new Font{}, "etelka40.font");
  return *font;
}

// Sets the label's text and counts the buffer uploads and draws it makes.
struct FrameCalls {
  size_t uploads, draws;
};
FrameCalls set_and_draw(TextLabel& label, const char* text, float x, float y) {
  gl_recorder_start();
  text_set_string(&label, text, x, y);
  text_draw(&label);
  gl_recorder_stop();
  return {gl_recorder_count(GlCall::MapBufferRange), gl_recorder_count(GlCall::DrawElements)};
}

}  // namespace

TEST(TextLabel, RebuildsEachBufferOnceForAnUnchangedText) {
  test_gfx_prepare();
  TextLabel label;
  text_init(&label, &text_font());
  // A new label given the empty text where it starts matches its initial state.
  for (int frame = 0; frame < 3; ++frame) {
    FrameCalls calls = set_and_draw(label, "", -100, -100);
    EXPECT_EQ(calls.uploads, 0u);
    EXPECT_EQ(calls.draws, 0u);
  }
  const struct {
    const char* text;
    float x;
    size_t uploads;
  } frames[] = {
      {"12:34.56", 10, 1}, {"12:34.56", 10, 1}, {"12:34.56", 10, 1},  // one buffer after another
      {"12:34.56", 10, 0}, {"12:34.56", 10, 0}, {"12:34.56", 10, 0},  // all three hold it now
      {"12:34.56", 11, 1}, {"12:34.56", 11, 1}, {"12:34.56", 11, 1},  // moved: built again
      {"12:34.56", 11, 0},
  };
  for (const auto& frame : frames) {
    FrameCalls calls = set_and_draw(label, frame.text, frame.x, 30);
    EXPECT_EQ(calls.uploads, frame.uploads);
    EXPECT_EQ(calls.draws, 1u);
  }
  EXPECT_EQ(label.vertex_counts[label.current], 4 * 8);
  text_free(&label);
  for (GLuint buffer : label.vertex_buffers) EXPECT_EQ(buffer, 0u);
  for (GLsync fence : label.fences) EXPECT_EQ(fence, nullptr);
}

// Glyphs the font lacks are skipped: an emoji and an invalid byte draw nothing and take no room.
TEST(TextLabel, SkipsCodePointsWithoutGlyphs) {
  test_gfx_prepare();
  TextLabel label;
  text_init(&label, &text_font());
  FrameCalls calls = set_and_draw(label, "\xF0\x9F\x98\x80\xFF", 0, 30);
  EXPECT_EQ(calls.draws, 0u);
  set_and_draw(label, "A\xF0\x9F\x98\x80V", 0, 30);
  EXPECT_EQ(label.vertex_counts[label.current], 8);
  text_free(&label);
}

TEST(TextLabel, DrawsGlyphPixelsWhereTheLayoutPutsThem) {
  test_gfx_prepare();
  gl.ClearColor(0, 0, 0, 1);
  gfx_clear(GL_COLOR_BUFFER_BIT);
  gfx_use_program(SHADER_FONT);
  gl.UniformMatrix4fv(gfx_state.current_program->uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                      gfx_state.projection);
  gfx_set_model_matrix(gfx_identity_matrix());
  gfx_set_render_state(BLEND_ALPHA);
  gl.Uniform4f(gfx_state.current_program->uniform_locations[UNIFORM_COLOR], 1, 1, 1, 1);

  const Font& font = text_font();
  TextLabel label;
  text_init(&label, &font);
  // A tall bar of a glyph, far from the edges; the screen is in points, y down.
  const float pen = 100, baseline_box = 100;
  text_set_string(&label, "l", pen, baseline_box);
  text_draw(&label);
  TextVertex quad[4];
  ASSERT_EQ(text_layout(&font, "l", pen, baseline_box, quad), 4);
  const int centre_x = static_cast<int>((quad[0].x + quad[1].x) / 2);
  const int centre_y = static_cast<int>((quad[0].y + quad[2].y) / 2);
  auto pixel_at = [](int x, int y) { return test_read_pixel(x, kTestDrawableHeight - 1 - y); };

  Rgba inside = pixel_at(centre_x, centre_y);
  EXPECT_GT(inside.r, 200);
  EXPECT_GT(inside.g, 200);
  // Beside the glyph, above and below its box: the cleared black.
  for (auto [x, y] : {std::pair{centre_x + 12, centre_y}, std::pair{centre_x - 12, centre_y},
                      std::pair{centre_x, static_cast<int>(quad[0].y) - 3},
                      std::pair{centre_x, static_cast<int>(quad[2].y) + 3}}) {
    EXPECT_EQ(pixel_at(x, y).r, 0) << x << ", " << y;
  }
  text_free(&label);
}

/*
 * Draws HUD nodes on a real GL context and checks what reaches GL: text positions, the number of
 * draw calls, blend state, pixels and buffer bindings. Each test first prepares the context, then
 * loads the projection into the programs, and only then draws. Where position matters, a node is
 * animated with a zero time step before the draw, which composes its transform without advancing
 * its clock. The font is shared by the tests and stays loaded between them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "common/font/font.h"
#include "common/font/text_label.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/hud/hud_node.h"
#include "common/resources/sprite_atlas.h"
#include "common/texture/texture_cache.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/gl_test_context.h"

namespace {

const Font& numbers_font() {
  // Loaded on the first call and kept until the process ends, so text nodes may hold its address.
  static Font* font = font_load(new Font{}, "etelka60_numbers.font");
  return *font;
}

// The HUD projection (screen points, y down) in the three programs the nodes draw with.
void load_hud_projection() {
  // A uniform belongs to one program and glUniform writes to the program in use, so each must be
  // made current before its matrix is set.
  for (ShaderProgramId program : {SHADER_FONT, SHADER_SPRITE, SHADER_SOLID}) {
    gfx_use_program(program);
    gl.UniformMatrix4fv(gfx_state.current_program->uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                        gfx_state.projection);
  }
}

// Counts both kinds of draw call, since text and rectangles need not use the same one.
size_t draws_of(HudNode* node) {
  gl_recorder_start();
  hud_draw_node(node, 1);
  gl_recorder_stop();
  return gl_recorder_count(GlCall::DrawArrays) + gl_recorder_count(GlCall::DrawElements);
}

}  // namespace

TEST(HudDraw, TextsKeepTheSameMarginFromEitherEdge) {
  test_gfx_prepare();
  load_hud_projection();
  const Font& font = numbers_font();
  const float width = 200, height = 60;
  // Half the vertical slack also serves as the side margin. With a line height of 40 the margin is
  // 10, and a text 80 wide starts at 10, 60 or 110 for left, centre and right.
  const float margin = (height - font.line_height) / 2;
  const float measured = font_measure_text(&font, "123");
  const struct {
    int8_t alignment;
    float pen;
  } rows[] = {{-1, margin}, {0, (width - measured) / 2}, {1, width - measured - margin}};
  for (const auto& row : rows) {
    HudRef node = hud_create_text_node(row.alignment, &font, 10, 10, width, height);
    std::strcpy(node->text, "123");
    hud_animate_node(node.get(), hud_identity_transform, 0);
    hud_draw_node(node.get(), 1);
    const TextLabel* label = node->label;
    EXPECT_FLOAT_EQ(label->built_x[label->current], row.pen) << int(row.alignment);
    // This equals margin + line_height, so the same margin remains below the line: 10 + 40 = 50 of
    // 60.
    EXPECT_FLOAT_EQ(label->built_y[label->current], (font.line_height + height) / 2);
  }
}

TEST(HudDraw, BackgroundsHiddenSubtreesAndChildOrder) {
  test_gfx_prepare();
  load_hud_projection();
  HudRef text = hud_create_text_node(-1, &numbers_font(), 0, 0, 100, 40);
  std::strcpy(text->text, "42");
  EXPECT_EQ(draws_of(text.get()), 1u);  // background alpha 0: the text alone
  text->background_alpha = 0.5f;
  EXPECT_EQ(draws_of(text.get()), 2u);

  HudRef root = hud_create_group_node(0, 0, 320, 180);
  HudRef first = hud_create_group_node(0, 0, 10, 10);
  hud_add_child(root.get(), first.get());
  hud_add_child(root.get(), text.get());
  // The temporary reference ends with this statement, leaving the parent's as the only one that
  // keeps the grandchild alive.
  hud_add_child(first.get(), hud_create_group_node(0, 0, 1, 1).get());
  // Groups draw nothing themselves; both calls are the text's background and glyphs.
  EXPECT_EQ(draws_of(root.get()), 2u);
  root->hidden = 1;
  EXPECT_EQ(draws_of(root.get()), 0u);
  root->hidden = 0;
  text->hidden = 1;
  EXPECT_EQ(draws_of(root.get()), 0u);

  // A solid rectangle blends only when translucent.
  text->hidden = 0;
  text->kind = HUD_SOLID;
  text->alpha = 0.5f;
  hud_draw_node(root.get(), 1);
  // The text node is the root's last child, so the state left after the draw is its own.
  EXPECT_EQ(gfx_state.render_state, RenderState{BLEND_ALPHA});
  text->alpha = 1;
  hud_draw_node(root.get(), 1);
  EXPECT_EQ(gfx_state.render_state, 0u);

  // Parent and child hold references to each other, so a tree left joined would never be freed.
  hud_remove_from_parent(first->children[0].get());
  hud_remove_from_parent(first.get());
  hud_remove_from_parent(text.get());
}

TEST(HudDraw, AtlasSpritesDrawTheirPictureAtTheirPlace) {
  test_gfx_prepare();
  load_hud_projection();
  gl.ClearColor(0, 0, 0, 1);
  gfx_clear(GL_COLOR_BUFFER_BIT);
  std::unique_ptr<SpriteAtlas> atlas(res_load_atlas("controls_tp.json"));
  const std::string desc = std::string(atlas->image) + "|FQ";
  const TextureInfo texture = *texture_get(desc.c_str(), false, false);

  const struct {
    const char* frame;
    int vertices;
    // An outline of n points makes n - 2 triangles: 4 points give 6 vertices and 8 points give 18.
    float x, y;
  } rows[] = {{"race_button_brake_up.png", 6, 20, 20}, {"race_button_turn_left_up.png", 18, 180, 40}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.frame);
    const Sprite* sprite = atlas->sprites.find(row.frame);
    ASSERT_NE(sprite, nullptr);
    HudRef node = hud_create_atlas_node(*sprite, texture, row.x, row.y);
    EXPECT_EQ(node->vertex_count, row.vertices);
    EXPECT_FLOAT_EQ(node->width, sprite->rect[2]);
    hud_animate_node(node.get(), hud_identity_transform, 0);
    hud_draw_node(node.get(), 1);
    // Near the left edge, halfway down: the button's coloured face; left of the node: nothing.
    const int x = static_cast<int>(row.x + node->width * 0.15f),
              y = static_cast<int>(row.y + node->height / 2);
    // HUD y runs down while GL rows count from the bottom, so row y is read at height - 1 - y.
    Rgba face = test_read_pixel(x, kTestDrawableHeight - 1 - y);
    EXPECT_GT(face.r + face.g + face.b, 120) << face.r << " " << face.g << " " << face.b;
    Rgba outside = test_read_pixel(static_cast<int>(row.x) - 3, kTestDrawableHeight - 1 - y);
    EXPECT_EQ(outside.r + outside.g + outside.b, 0);
  }
  // Both nodes drew from this one texture, so it goes only after the loop.
  gfx_delete_texture(texture.texture);
}

// Destroying a node while a text label's vertex array is bound leaves that array's quad indices bound in it,
// so the label draws again.
TEST(HudDraw, DestroyingANodeKeepsTheBoundLabelDrawable) {
  test_gfx_prepare();
  load_hud_projection();
  HudRef text = hud_create_text_node(-1, &numbers_font(), 0, 0, 100, 40);
  std::strcpy(text->text, "42");
  hud_animate_node(text.get(), hud_identity_transform, 0);
  // Created before the text is drawn, so that only its destruction can disturb the label's
  // bindings.
  HudRef sprite = hud_create_sprite_node(TextureInfo{}, 0, 0, 10, 10);
  hud_draw_node(text.get(), 1);
  ASSERT_NE(gfx_state.bound_vertex_array, 0u);
  sprite = HudRef();
  GLint elements = 0;
  gl.GetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
  // The element binding is part of the bound vertex array. The test stops here if it is lost,
  // because an indexed draw without it would read indices from client memory.
  ASSERT_EQ(static_cast<GLuint>(elements), gfx_state.quad_index_buffer);
  EXPECT_EQ(draws_of(text.get()), 1u);
  EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

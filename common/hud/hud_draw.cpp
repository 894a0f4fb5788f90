// Creating the nodes' geometry and drawing node trees.
#include <vector>

#include "common/font/font.h"
#include "common/font/text_label.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/hud/hud_node.h"
#include "common/resources/sprite_atlas.h"
#include "platform/base/log.h"

namespace {

// The node starts with a reference count of 1, and the hud_create functions below hand that
// reference over through HudRef::adopt, which does not retain again.
HudNode* new_node(HudKind kind, float x, float y, float width, float height) {
  auto* node = new HudNode;
  node->kind = kind;
  node->x = x;
  node->y = y;
  node->width = width;
  node->height = height;
  return node;
}

// The node must have no geometry yet, since its old GL names would be overwritten without being
// deleted. The count floats covers all vertices together (4 vertices of x, y make 8), and the
// node's destructor deletes both objects.
void set_geometry(HudNode* node, ShaderProgramId program, int layout, const float* vertices, int floats,
                  int vertex_count) {
  node->vertex_buffer = gfx_create_vertex_buffer(vertices, floats * static_cast<int>(sizeof(float)));
  node->vertex_array = gfx_create_vertex_array(program, node->vertex_buffer, 0, &vertex_layouts[layout]);
  node->vertex_count = vertex_count;
}

// The quad of text backgrounds and solid rectangles, as a triangle strip.
void set_quad(HudNode* node) {
  const float w = node->width, h = node->height;
  // The strip's first three corners make one triangle and its last three the other, so this order
  // matters. The size is fixed here: changing the node's width or height later does not resize the
  // quad.
  const float corners[8] = {0, h, 0, 0, w, h, w, 0};
  set_geometry(node, SHADER_SOLID, 5, corners, 8, 4);
}

// Triangles of the atlas outlines: four points make two, eight make six.
const int kQuadTriangles[] = {0, 2, 1, 0, 3, 2};
// The first four triangles cut off the odd corners 1, 3, 5 and 7; the last two fill the remaining
// quad 0, 2, 4, 6.
const int kOctagonTriangles[] = {0, 2, 1, 2, 4, 3, 4, 6, 5, 6, 0, 7, 0, 6, 4, 0, 4, 2};

// Writes to whichever program is current, so gfx_use_program must come first.
void upload_color(float r, float g, float b, float a) {
  gl.Uniform4f(gfx_state.current_program->uniform_locations[UNIFORM_COLOR], r, g, b, a);
}

// The node's transform as the 4x4 model matrix of the current program.
void set_model(const HudNode* node) {
  const float* t = node->transform;
  // Written column by column: corner (w, 0) lands at (t[0] w + t[4], t[1] w + t[5]), and z passes
  // through unchanged.
  const float model[16] = {t[0], t[1], 0, 0, t[2], t[3], 0, 0, 0, 0, 1, 0, t[4], t[5], 0, 1};
  gfx_set_model_matrix(model);
}

// Blends whenever the colour is translucent, a text background of alpha below 1 included.
void draw_solid(const HudNode* node, const float rgb[3], float alpha) {
  gfx_use_program(SHADER_SOLID);
  gfx_set_render_state(alpha < 1 ? RenderState{BLEND_ALPHA} : 0);
  set_model(node);
  upload_color(rgb[0], rgb[1], rgb[2], alpha);
  gfx_bind_vertex_array(node->vertex_array);
  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, node->vertex_count);
}

void draw_text(HudNode* node, float alpha) {
  // The background goes first so that the glyphs blend over it, and it fades with the node's
  // alpha.
  if (node->background_alpha * alpha > 0)
    draw_solid(node, node->background_color, node->background_alpha * alpha);
  const Font* font = node->label->font;
  const float line_height = font->line_height;
  float pen;
  // Left and right texts are inset by the gap above the line. With a node of 100 x 30, a line
  // height of 20 and a text 40 wide, the pen is 5 for left, 30 for centred and 55 for right,
  // ending 5 short of the edge.
  if (node->alignment < 0) {
    pen = (node->height - line_height) / 2;
  } else {
    const float measured = font_measure_text(font, node->text);
    pen = node->alignment == 0 ? (node->width - measured) / 2
                               : (node->width - measured) - (node->height - line_height) / 2;
  }
  // The label is laid out again on every draw, so a change to the node's text or size shows
  // without further calls. For a height of 30 and a line of 20 the y value is 25, the lower edge
  // of the centred line.
  text_set_string(node->label, node->text, pen, (line_height + node->height) / 2);
  gfx_use_program(SHADER_FONT);
  gfx_set_render_state(BLEND_ALPHA);
  set_model(node);
  upload_color(node->color[0], node->color[1], node->color[2], alpha);
  text_draw(node->label);
}

void draw_sprite(const HudNode* node, float alpha) {
  gfx_use_program(SHADER_SPRITE);
  gfx_bind_texture(node->texture.texture);
  // Blending is off only when neither the texture nor the inherited alpha can make a pixel
  // translucent.
  gfx_set_render_state(!node->texture.has_alpha && alpha >= 1 ? 0 : RenderState{BLEND_ALPHA});
  set_model(node);
  gfx_set_translucency(SHADER_SPRITE, alpha);
  gfx_bind_vertex_array(node->vertex_array);
  gl.DrawArrays(GL_TRIANGLES, 0, node->vertex_count);
}

}  // namespace

HudRef hud_create_group_node(float x, float y, float width, float height) {
  HudNode* node = new_node(HUD_GROUP, x, y, width, height);
  node->color[0] = node->color[1] = node->color[2] = 0;
  return HudRef::adopt(node);
}

HudRef hud_create_text_node(int8_t alignment, const Font* font, float x, float y, float width, float height) {
  HudNode* node = new_node(HUD_TEXT, x, y, width, height);
  node->alignment = alignment;
  node->label = new TextLabel;
  text_init(node->label, font);
  set_quad(node);
  return HudRef::adopt(node);
}

HudRef hud_create_sprite_node(const TextureInfo& texture, float x, float y, float width, float height) {
  HudNode* node = new_node(HUD_SPRITE, x, y, width, height);
  node->texture = texture;
  const float w = width, h = height;
  // Each vertex is x, y, u, v, with v growing downwards like y. Two corners are repeated because
  // draw_sprite draws separate triangles.
  const float vertices[24] = {0, h, 0, 1, w, h, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, w, h, 1, 1, w, 0, 1, 0};
  set_geometry(node, SHADER_SPRITE, 1, vertices, 24, 6);
  return HudRef::adopt(node);
}

HudRef hud_create_atlas_node(const Sprite& sprite, const TextureInfo& texture, float x, float y) {
  const uint32_t points = sprite.poly.size;
  // Checked before the node is made, because the triangle tables index both arrays up to points -
  // 1.
  if ((points != 4 && points != 8) || sprite.uv.size != points)
    FATAL("atlas sprite with %u outline points and %u texture coordinates: only 4 or 8 of each can be drawn",
          points, sprite.uv.size);
  HudNode* node = new_node(HUD_SPRITE, x, y, sprite.rect[2], sprite.rect[3]);
  node->texture = texture;
  const int* triangles = points == 4 ? kQuadTriangles : kOctagonTriangles;
  const int count = points == 4 ? 6 : 18;
  std::vector<float> vertices;
  for (int i = 0; i < count; ++i) {
    const int k = triangles[i];
    // Adding half the rectangle moves an outline laid around 0 to the node's corner origin: at a
    // width of 40, x from -20 to 20 becomes 0 to 40.
    vertices.insert(vertices.end(), {sprite.poly[k].x + sprite.rect[2] / 2,
                                     sprite.poly[k].y + sprite.rect[3] / 2, sprite.uv[k].x, sprite.uv[k].y});
  }
  set_geometry(node, SHADER_SPRITE, 1, vertices.data(), static_cast<int>(vertices.size()), count);
  return HudRef::adopt(node);
}

// Draws a node before its children, and the children in list order, so later ones land on top.
// Alphas multiply down the tree: 0.5 under 0.5 gives 0.25. Positions come from the transforms
// hud_animate_node last computed, so a moved node needs that call first.
void hud_draw_node(HudNode* node, float parent_alpha) {
  if (node->hidden) return;
  const float alpha = node->alpha * (node->parent ? parent_alpha : 1.0f);
  switch (node->kind) {
    case HUD_GROUP:
      break;
    case HUD_SOLID:
      draw_solid(node, node->color, alpha);
      break;
    case HUD_TEXT:
      draw_text(node, alpha);
      break;
    case HUD_SPRITE:
      draw_sprite(node, alpha);
      break;
    default:
      FATAL("HUD node of kind %d cannot be drawn", node->kind);
  }
  for (uint32_t i = 0; i < node->child_count; ++i) {
    if (!node->children[i]->hidden) hud_draw_node(node->children[i].get(), alpha);
  }
}

// Packs the pictures of a sprite atlas into one PNG and writes the atlas description the engine's
// atlas loader reads: per frame its name, "frame" (place in the image), "spriteSourceSize", and an
// outline ("poly", pixels around the picture's centre) with the texture coordinate of each point
// ("uv", v down from the image's top row). Round pictures get an eight-point outline that cuts the
// transparent corners off, the others a four-point rectangle.
//
//   atlaspack FRAME_LIST OUT_DIR NAME       writes OUT_DIR/NAME.json and OUT_DIR/NAME.png
//
// The frame list (JSON): {"width": image width, "frames": [frame, ...]} where a frame is
//   {"name": "x.png", "file": "picture.png"}  a PNG next to the list, or
//   {"name": "x.png", "size": [w, h], "shape": S, "color": "#rrggbb", "label": "text"}  a placeholder
//   drawn here; S is "plate", "pedal", "button", "arrow_left", "arrow_right", "arrow_up" or "ring".
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/cairo_shapes/rounded_rectangle.h"
#include "tools/hud_assets/shelf_pack.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "atlaspack: %s\n", what.c_str());
  std::exit(1);
}

struct Frame {
  std::string name;
  std::string shape;  // empty for a picture from a file
  std::string label;
  double color[3];
  cairo_surface_t* picture;  // from a file, or null
  int width, height;
  bool round() const { return shape == "button" || shape.rfind("arrow_", 0) == 0 || shape == "ring"; }
};

void parse_color(const std::string& text, double rgb[3], const std::string& frame) {
  unsigned value = 0;
  if (text.size() != 7 || text[0] != '#' || std::sscanf(text.c_str() + 1, "%6x", &value) != 1)
    fail(frame + ": \"color\" is not #rrggbb");
  rgb[0] = ((value >> 16) & 255) / 255.0;
  rgb[1] = ((value >> 8) & 255) / 255.0;
  rgb[2] = (value & 255) / 255.0;
}

// The label centred at (cx, cy), as large as fits max_w x max_h.
void centred_label(cairo_t* cr, const std::string& text, double cx, double cy, double max_w, double max_h) {
  if (text.empty()) return;
  cairo_select_font_face(cr, "Inter", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, max_h);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  double scale = std::min(1.0, max_w / std::max(1.0, extents.width));
  cairo_set_font_size(cr, max_h * scale);
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, cy - extents.height / 2 - extents.y_bearing);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_show_text(cr, text.c_str());
}

// A white triangle pointing along (dx, dy).
void arrow(cairo_t* cr, double cx, double cy, double size, double dx, double dy) {
  cairo_move_to(cr, cx + dx * size, cy + dy * size);
  cairo_line_to(cr, cx - dx * size * 0.6 - dy * size * 0.8, cy - dy * size * 0.6 + dx * size * 0.8);
  cairo_line_to(cr, cx - dx * size * 0.6 + dy * size * 0.8, cy - dy * size * 0.6 - dx * size * 0.8);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
}

// A clearly drawn placeholder filling w x h: a shape in the frame's colour with a white outline and
// its label or symbol.
void draw_placeholder(cairo_t* cr, const Frame& frame) {
  const double w = frame.width, h = frame.height, line = std::max(2.0, std::min(w, h) / 24);
  const double cx = w / 2, cy = h / 2;
  // A ring's stroke is centred on its radius: keep its outer edge inside the picture.
  const double radius = (std::min(w, h) / 2 - line) * (frame.shape == "ring" ? 0.9 : 1.0);
  if (frame.round()) {
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  } else {
    shape_rounded_rectangle(cr, line, line, w - 2 * line, h - 2 * line,
                            std::min(w, h) / (frame.shape == "pedal" ? 5 : 8));
  }
  cairo_set_source_rgba(cr, frame.color[0], frame.color[1], frame.color[2],
                        frame.shape == "ring" ? 0.0 : 0.9);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, frame.shape == "ring" ? radius / 5 : line);
  if (frame.shape == "ring") cairo_set_source_rgb(cr, frame.color[0], frame.color[1], frame.color[2]);
  cairo_stroke(cr);
  if (frame.shape == "arrow_left" || frame.shape == "arrow_right") {
    arrow(cr, cx, cy, radius * 0.5, frame.shape == "arrow_left" ? -1 : 1, 0);
  } else if (frame.shape == "arrow_up") {
    arrow(cr, cx, cy - radius * 0.45, radius * 0.4, 0, -1);
  } else if (frame.round()) {
    centred_label(cr, frame.label, cx, cy, radius * 1.3, radius * 0.7);
  } else {
    centred_label(cr, frame.label, cx, cy, w * 0.8, h * 0.55);
  }
}

std::vector<Frame> read_frames(const std::string& list_path, int* width) {
  std::ifstream in(list_path);
  if (!in) fail("cannot read " + list_path);
  std::stringstream text;
  text << in.rdbuf();
  rapidjson::Document document;
  document.Parse(text.str().c_str());
  if (document.HasParseError() || !document.IsObject() || !document.HasMember("frames") ||
      !document["frames"].IsArray() || !document.HasMember("width") || !document["width"].IsInt())
    fail(list_path + ": not a frame list");
  *width = document["width"].GetInt();
  const std::string dir = list_path.substr(0, list_path.find_last_of('/') + 1);

  std::vector<Frame> frames;
  for (const rapidjson::Value& item : document["frames"].GetArray()) {
    if (!item.IsObject() || !item.HasMember("name") || !item["name"].IsString())
      fail(list_path + ": a frame has no name");
    Frame frame{item["name"].GetString(), "", "", {1, 1, 1}, nullptr, 0, 0};
    if (item.HasMember("file")) {
      frame.picture = cairo_image_surface_create_from_png((dir + item["file"].GetString()).c_str());
      if (cairo_surface_status(frame.picture) != CAIRO_STATUS_SUCCESS)
        fail(frame.name + ": cannot read its picture");
      frame.width = cairo_image_surface_get_width(frame.picture);
      frame.height = cairo_image_surface_get_height(frame.picture);
    } else {
      if (!item.HasMember("size") || !item["size"].IsArray() || item["size"].Size() != 2 ||
          !item.HasMember("shape"))
        fail(frame.name + ": a placeholder needs \"size\" and \"shape\"");
      frame.width = item["size"][0].GetInt();
      frame.height = item["size"][1].GetInt();
      frame.shape = item["shape"].GetString();
      if (item.HasMember("label")) frame.label = item["label"].GetString();
      if (item.HasMember("color")) parse_color(item["color"].GetString(), frame.color, frame.name);
    }
    frames.push_back(frame);
  }
  return frames;
}

// The outline around the picture's centre: a rectangle, or for round pictures the octagon around
// the inscribed circle (its corners cut at 45 degrees).
std::vector<std::pair<double, double>> outline(const Frame& frame) {
  const double hw = frame.width / 2.0, hh = frame.height / 2.0;
  if (!frame.round()) return {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  const double cut = std::min(hw, hh) * (2 - 2 * std::tan(M_PI / 8)) / 2;
  return {{-hw + cut, -hh}, {hw - cut, -hh}, {hw, -hh + cut}, {hw, hh - cut},
          {hw - cut, hh},   {-hw + cut, hh}, {-hw, hh - cut}, {-hw, -hh + cut}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: atlaspack FRAME_LIST OUT_DIR NAME\n");
    return 1;
  }
  int width = 0;
  std::vector<Frame> frames = read_frames(argv[1], &width);
  std::vector<PackedRect> sizes;
  for (const Frame& frame : frames) sizes.push_back({0, 0, frame.width, frame.height});
  PackResult packed = shelf_pack(sizes, width, 2);
  if (packed.rects.empty()) fail("a frame is wider than the image");

  const std::string out = std::string(argv[2]) + "/" + argv[3];
  cairo_surface_t* atlas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, packed.width, packed.height);
  cairo_t* cr = cairo_create(atlas);
  FILE* file = std::fopen((out + ".json").c_str(), "w");
  if (!file) fail("cannot write " + out + ".json");
  std::fprintf(file, "{\"meta\": {\"image\": \"%s.png\", \"size\": {\"w\": %d, \"h\": %d}},\n \"frames\": [",
               argv[3], packed.width, packed.height);
  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& frame = frames[i];
    const PackedRect& at = packed.rects[i];
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_translate(cr, at.x, at.y);
    if (frame.picture) {
      cairo_set_source_surface(cr, frame.picture, 0, 0);
      cairo_paint(cr);
      cairo_surface_destroy(frame.picture);
    } else {
      draw_placeholder(cr, frame);
    }
    cairo_restore(cr);

    std::fprintf(file,
                 "%s\n  {\"filename\": \"%s\", \"frame\": {\"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d},"
                 " \"spriteSourceSize\": {\"x\": 0, \"y\": 0, \"w\": %d, \"h\": %d},\n   \"poly\": [",
                 i ? "," : "", frame.name.c_str(), at.x, at.y, at.w, at.h, at.w, at.h);
    const auto points = outline(frame);
    for (size_t p = 0; p < points.size(); ++p)
      std::fprintf(file, "%s[%g, %g]", p ? ", " : "", points[p].first, points[p].second);
    std::fprintf(file, "],\n   \"uv\": [");
    for (size_t p = 0; p < points.size(); ++p)
      std::fprintf(file, "%s[%.7g, %.7g]", p ? ", " : "",
                   (at.x + at.w / 2.0 + points[p].first) / packed.width,
                   (at.y + at.h / 2.0 + points[p].second) / packed.height);
    std::fprintf(file, "]}");
  }
  std::fprintf(file, "]}\n");
  std::fclose(file);
  cairo_destroy(cr);
  if (cairo_surface_write_to_png(atlas, (out + ".png").c_str()) != CAIRO_STATUS_SUCCESS)
    fail("cannot write the PNG");
  cairo_surface_destroy(atlas);
  // The labels' font lookup filled process-wide caches; empty them so a leak check sees none.
  cairo_debug_reset_static_data();
  FcFini();
  return 0;
}

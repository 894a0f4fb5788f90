#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/ui_art/art_path.h"

// The list of the UI's named pictures (resources/ui_images.json) as the art tool reads it.
//
// {"images": [entry, ...]}; every entry has a "name" (at most 63 characters, letters, digits and
// "_") and a "draw" kind, and may start from an earlier entry with "like": "other name", whose
// fields it takes before its own. Sizes are in points; each picture is written at 1x and @2x, as
// "name.png" and "name@2x.png" (or ".jpg" with "format": "jpg"). Colours are "#rrggbb" or
// "#rrggbbaa". The kinds:
//
//   "button"      a stretchable (nine-patch) button: "caps" [top, left, bottom, right] are the cap
//                 insets the game stretches it with, and the picture is caps + 1 point in each
//                 direction. "fill" one colour or [top, bottom], "radius", "border" with
//                 "border_width", "gloss" (0..1, a highlight on the upper half), "inset" (true: a
//                 shadow inside the top edge, a pressed look), "glow" (a colour around the body),
//                 "margin" (transparent room around the body), "opacity", and "shapes" as a
//                 glyph's, drawn over the body. "size" [w, h] makes the picture larger than
//                 caps + 1; a direction whose two caps are 0 is then drawn at that size and not
//                 stretched. The rounded corners must lie within the caps that stretch: margin +
//                 radius at most the cap on every such side.
//   "glyph"       an icon of our own: "size" [w, h] and "shapes", each a "path" (SVG path commands
//                 M L H V C Q Z, absolute), a "circle" [cx, cy, r], a "rect" [x, y, w, h, corner]
//                 or a "text" (a word set in the "font" family, default "Inter", at "size" points,
//                 "bold" and "italic" when true, centred on "at" [x, baseline y]), filled with
//                 "fill" and/or stroked with "stroke" at "width".
//   "background"  "size", a gradient of "stops" [[offset, colour], ...] running "down" (default),
//                 "right" or "radial", with "noise" (0..1, strength) in blotches of "noise_cell"
//                 points (1: a fine grain) from "seed".
//   "flag"        a country's flag, named by its lower-case two-letter code, at "size": the flag set's
//                 drawing of that country (art_flag.h), stretched over the size.

struct ArtColor {
  double r = 0, g = 0, b = 0, a = 1;
};

struct ArtShape {
  std::vector<ArtPathOp> path;  // or empty
  std::vector<double> circle;   // cx, cy, r, or empty
  std::vector<double> rect;     // x, y, w, h, corner, or empty
  std::string text;             // or empty
  std::string font = "Inter";
  double size = 12;
  bool bold = false;
  bool italic = false;
  std::vector<double> at;  // centre x, baseline y
  std::optional<ArtColor> fill;
  std::optional<ArtColor> stroke;
  double width = 1;
};

struct ArtStop {
  double offset;
  ArtColor color;
};

struct ArtImage {
  std::string name;
  std::string draw;  // "button", "glyph", "background" or "flag"
  std::string format = "png";
  double width = 0, height = 0;

  // Buttons.
  double caps[4] = {0, 0, 0, 0};  // top, left, bottom, right
  double radius = 0;
  ArtColor fill_top, fill_bottom;
  std::optional<ArtColor> border;
  double border_width = 1;
  double gloss = 0;
  bool inset = false;
  std::optional<ArtColor> glow;
  double margin = 0;
  double opacity = 1;

  // Glyphs, and the shapes over a button.
  std::vector<ArtShape> shapes;

  // Backgrounds.
  std::vector<ArtStop> stops;
  std::string direction = "down";
  double noise = 0;
  double noise_cell = 1;
  unsigned seed = 1;
};

// The entries of the list text in order, or no value with the reasons (one line per fault, naming
// the entry) in `faults`.
std::optional<std::vector<ArtImage>> art_read_list(const std::string& text, std::vector<std::string>* faults);

// The file names of the picture at scale 1 and 2 ("name.png", "name@2x.png").
std::string art_file_name(const ArtImage& image, int scale);

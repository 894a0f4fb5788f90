#pragma once

#include <optional>
#include <string>
#include <vector>

// One command of a glyph's outline: 'M' move, 'L' line, 'C' cubic curve (two control points and
// the end), 'Q' quadratic curve (one control point and the end), 'Z' close. H and V read as L.
struct ArtPathOp {
  char command;
  double v[6];
};

// The commands of SVG path text with absolute commands (M L H V C Q Z, numbers separated by spaces
// or commas, a command letter may repeat implicitly). No value, with the reason, for anything else.
std::optional<std::vector<ArtPathOp>> art_parse_path(const std::string& text, std::string* error);

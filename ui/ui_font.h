#pragma once

#include <string>

// A font of the UI: a face by the bundle's name and a size in points.
struct UIFont {
  std::string name;
  float size = 17;

  static UIFont fontWithName(const std::string& name, float size) { return {name, size}; }
  UIFont withSize(float points) const { return {name, points}; }
  bool operator==(const UIFont&) const = default;
};

// The installed face a name stands for: the bundle's "fonts.json" "ui_fonts" maps each name onto a
// family and a weight (100-900); a name it does not list is taken as a family of weight 400.
struct FontFace {
  std::string family;
  int weight = 400;
};
FontFace ui_font_face(const std::string& name);

#pragma once

#include <vector>

#include "ui/color.h"
#include "ui/geometry.h"

// Corners of a layer, for the per-corner mask of the corner radius (y grows downwards: MinY is top).
enum LayerCorner : unsigned {
  kLayerMinXMinYCorner = 1,
  kLayerMaxXMinYCorner = 2,
  kLayerMinXMaxYCorner = 4,
  kLayerMaxXMaxYCorner = 8,
  kLayerAllCorners = 15,
};

// A linear gradient over the layer: colours at locations 0..1 (even spacing when empty) along the
// line from startPoint to endPoint, both in unit coordinates of the bounds.
struct LayerGradient {
  std::vector<Color> colors;
  std::vector<float> locations;
  Point startPoint{0.5f, 0};
  Point endPoint{0.5f, 1};

  bool operator==(const LayerGradient&) const = default;
};

// The decorations a view's layer draws around and under its content. Plain values: the compositor
// compares them with what it drew last to know when to rasterise again.
struct ViewLayer {
  // Rounds the background, border and shadow; with clipsToBounds also the content.
  float cornerRadius = 0;
  unsigned maskedCorners = kLayerAllCorners;
  float borderWidth = 0;
  Color borderColor = Color::rgba(0, 0, 0, 1);
  // A drop shadow of the layer's (rounded) rectangle; shown when the opacity is above 0.
  Color shadowColor = Color::rgba(0, 0, 0, 1);
  float shadowOpacity = 0;
  Size shadowOffset{0, -3};
  float shadowRadius = 3;
  // Drawn over the background colour when it has colours.
  LayerGradient gradient;
  // A soft halo of the content's shape in glowColor, glowIntensity (0..1) strong, glowRadius wide;
  // a layer animation of "glowIntensity" pulses it.
  Color glowColor = Color::rgba(1, 1, 1, 1);
  float glowRadius = 0;
  float glowIntensity = 0;

  bool operator==(const ViewLayer&) const = default;

  bool hasShadow() const { return shadowOpacity > 0 && shadowColor.a > 0; }
  // The intensity may be 0 while an animation raises it.
  bool hasGlow() const { return glowRadius > 0 && glowColor.a > 0; }
  // Whether anything besides a plain background colour must be drawn.
  bool decorates() const {
    return cornerRadius > 0 || borderWidth > 0 || hasShadow() || !gradient.colors.empty() || hasGlow();
  }
  // How far shadow and glow reach outside the bounds, in points.
  float outset() const;
};

#pragma once

// Where each part of a car takes its colours in the car's paint picture, one picture for the whole car
// (body, glass, wheels). Rectangles in pixels of a kPaintSize square picture, rows from the top.

constexpr int kPaintSize = 512;
// The rectangles below are laid out on a 256 grid and scaled to the picture.
constexpr int kPaintScale = kPaintSize / 256;

enum class PaintRegion {
  RightSide,  // the right flank as seen from the right: front at the right edge, roof at the top
  LeftSide,   // the left flank as seen from the left: front at the left edge
  Top,        // bonnet, roof and boot from above: front at the top, the right side at the right
  Front,      // the nose as seen from ahead
  Rear,       // the tail as seen from behind
  Rim,        // the wheel's face, centred
  Glass,
  Trim,  // black plastic: pillars, bumpers' lower lips, mirrors, wings, roll cage
  Tyre,
  Under,  // dark underside and wheel wells
};

struct PaintRect {
  int x, y, w, h;
};

constexpr PaintRect paint_rect_on_grid(PaintRegion region) {
  switch (region) {
    case PaintRegion::RightSide:
      return {0, 0, 256, 64};
    case PaintRegion::LeftSide:
      return {0, 64, 256, 64};
    case PaintRegion::Top:
      return {0, 128, 128, 128};
    case PaintRegion::Front:
      return {128, 128, 64, 64};
    case PaintRegion::Rear:
      return {192, 128, 64, 64};
    case PaintRegion::Rim:
      return {128, 192, 64, 64};
    case PaintRegion::Glass:
      return {192, 192, 32, 32};
    case PaintRegion::Trim:
      return {224, 192, 32, 32};
    case PaintRegion::Tyre:
      return {192, 224, 32, 32};
    case PaintRegion::Under:
      return {224, 224, 32, 32};
  }
  return {0, 0, 0, 0};
}

constexpr PaintRect paint_rect(PaintRegion region) {
  const PaintRect r = paint_rect_on_grid(region);
  return {r.x * kPaintScale, r.y * kPaintScale, r.w * kPaintScale, r.h * kPaintScale};
}

// Texels kept free at each rectangle's edge so that filtering stays inside it.
constexpr float kPaintMargin = 3.0f;

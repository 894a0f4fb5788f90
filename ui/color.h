#pragma once

#include <cstdint>

// A colour with straight (not premultiplied) alpha, each part 0 to 1.
struct Color {
  float r = 0, g = 0, b = 0, a = 0;

  static Color clear() { return {0, 0, 0, 0}; }
  // A grey of brightness `white` (0 black, 1 white) at opacity `alpha`.
  static Color white(float white, float alpha) { return {white, white, white, alpha}; }
  static Color rgba(float r, float g, float b, float a) { return {r, g, b, a}; }
};

inline bool operator==(const Color& l, const Color& r) {
  return l.r == r.r && l.g == r.g && l.b == r.b && l.a == r.a;
}

// An opaque colour of 0xRRGGBB; the top byte is ignored. Each part is its byte times 1/255 in single
// precision, as the game's hand-picked colours were tuned.
inline Color colorWithHex(uint32_t rgb) {
  constexpr float kByte = 1.0f / 255.0f;
  return Color::rgba(static_cast<float>((rgb >> 16) & 0xFF) * kByte,
                     static_cast<float>((rgb >> 8) & 0xFF) * kByte, static_cast<float>(rgb & 0xFF) * kByte,
                     1);
}

// The colour with its opacity replaced by `alpha`.
inline Color colorByChangingAlphaTo(float alpha, const Color& oldColor) {
  return Color::rgba(oldColor.r, oldColor.g, oldColor.b, alpha);
}

#pragma once

// Distances in points from the four edges of a rectangle inwards.
struct EdgeInsets {
  float top = 0, left = 0, bottom = 0, right = 0;

  bool operator==(const EdgeInsets&) const = default;
  bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
};

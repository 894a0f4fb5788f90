/*
 * Sets the whole look directly on each highlight change, without an animation of its own; release
 * returns to the identity transform, which undoes the growth.
 */
#include "app/toolkit/post_race_button.h"

namespace {

constexpr float kPressedGrowth = 1.1f;

}  // namespace

void PostRaceButton::setHighlighted(bool highlighted) {
  if (highlighted) {
    setTintColor(Color::white(0.18f, 1));
    setBackgroundColor(Color::white(1, 1));
    setTransform(AffineTransform::scale(kPressedGrowth, kPressedGrowth));
  } else {
    setTintColor(Color::white(0.05f, 1));
    setBackgroundColor(Color::white(1, 0.7f));
    setTransform(AffineTransform::identity());
  }
}

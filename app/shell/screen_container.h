#pragma once

#include <memory>

#include "ui/geometry.h"

// The frame of a screen that fills the root controller's screen container: (0, 0, w, h).
Rect full_screen_frame();

// Takes a screen out of the view tree and lets it go; nothing without one.
template <typename Screen>
void drop_screen(std::shared_ptr<Screen>& screen) {
  if (!screen) return;
  screen->removeFromSuperview();
  screen.reset();
}

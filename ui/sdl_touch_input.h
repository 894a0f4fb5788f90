#pragma once

#include <memory>

#include "ui/geometry.h"

union SDL_Event;
class Window;

// Turns SDL input into the window's touches and back press. The left mouse button held down is
// one touch; each finger of a touch screen is one touch. Positions become points of the current
// device profile: mouse coordinates through the ratio of the profile's size to the SDL window's
// size, finger coordinates (0 to 1 across the window) times the profile's size. Escape, the
// system back key and a game controller's B button are the back press. A window that loses the
// input focus cancels its touches; a resized one changes the ratio.
class SdlTouchInput {
 public:
  // `window_size`: the SDL window's size in SDL's window coordinates.
  SdlTouchInput(std::weak_ptr<Window> window, Size window_size);

  void setWindowSize(Size window_size) { window_size_ = window_size; }

  // Handles one event; false for events that are not input for the view tree.
  bool handleEvent(const SDL_Event& event);

 private:
  Point mousePoint(float x, float y) const;
  Point fingerPoint(float x, float y) const;

  std::weak_ptr<Window> window_;
  Size window_size_;
  bool mouse_down_ = false;
};

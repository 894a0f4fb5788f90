#pragma once

#include <memory>

#include "ui/geometry.h"

union SDL_Event;
class Window;

// Turns SDL input into the window's touches, wheel scrolling, focus moves and back press. The left
// mouse button held down is one touch; each finger of a touch screen is one touch. Positions
// become points of the current device profile: mouse coordinates through the ratio of the
// profile's size to the SDL window's size, finger coordinates (0 to 1 across the window) times the
// profile's size. The mouse wheel and a touchpad's scroll scroll the views under the pointer. A
// game controller's d-pad or left stick and the arrow keys move the focus (the arrows not while a
// text field is being edited: the text input comes first), its A button and Return press the
// focused control; Escape, the system back key and the controller's B button are the back press.
// Every key also goes to the window as it goes down and up, so a tap between two frames is seen.
// A window that loses the input focus cancels its touches; a resized one changes the ratio.
class SdlTouchInput {
 public:
  // `window_size`: the SDL window's size in SDL's window coordinates.
  SdlTouchInput(std::weak_ptr<Window> window, Size window_size);

  void setWindowSize(Size window_size) { window_size_ = window_size; }

  // Handles one event; false for events that are not input for the view tree.
  bool handleEvent(const SDL_Event& event);

 private:
  Point mousePoint(float x, float y) const;
  void handleKey(Window& window, const SDL_Event& event);
  bool handleControllerButton(Window& window, const SDL_Event& event);
  bool handleStick(Window& window, const SDL_Event& event);
  Point fingerPoint(float x, float y) const;

  std::weak_ptr<Window> window_;
  Size window_size_;
  bool mouse_down_ = false;
  // The right button is held: moves are secondary drags from the last point.
  bool right_down_ = false;
  Point right_point_{};
  // Per stick axis (x, y): the direction it was pushed to, until it comes back to the middle.
  int stick_pushed_[2] = {0, 0};
};

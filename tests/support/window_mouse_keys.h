#pragma once

#include <cstdint>
#include <memory>

#include "ui/geometry.h"
#include "ui/sdl_touch_input.h"

class View;
class Window;

// A player's mouse, wheel and keyboard on a window: SDL events through the window's own input path
// (SdlTouchInput), at window points (the SDL window is taken as the device profile's size, so an
// SDL coordinate is a point).
class WindowMouseKeys {
 public:
  explicit WindowMouseKeys(std::shared_ptr<Window> window);

  // The left button down and up at the point, or on the middle of the view.
  void click(Point at);
  void click(const View& view);
  // The left button down at `from`, moved in `moves` even steps to `to`, and up there.
  void drag(Point from, Point to, int moves = 8);
  // The same with the right button held.
  void rightDrag(Point from, Point to, int moves = 8);
  // Wheel notches over the point, away from the player for positive ones.
  void wheel(Point at, float notches);
  // A key (SDL scancode) pressed and released.
  void key(int scancode);

 private:
  void button(uint32_t type, uint8_t which, Point at);
  void move(Point at);
  void held(uint8_t which, Point from, Point to, int moves);

  std::shared_ptr<Window> window_;
  SdlTouchInput input_;
};

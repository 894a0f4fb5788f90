/*
 * Turns mouse, wheel and key gestures into SDL events and hands them straight to the window's
 * input handler, without the SDL queue. Clicks and drags are built from the same press, move and
 * release steps, so each gesture is finished when its call returns.
 */
#include "tests/support/window_mouse_keys.h"

#include <SDL.h>

#include "platform/device/device_profile.h"
#include "ui/view.h"
#include "ui/window.h"

WindowMouseKeys::WindowMouseKeys(std::shared_ptr<Window> window)
    : window_(window), input_(window, {device_profile_current().width, device_profile_current().height}) {}

void WindowMouseKeys::button(uint32_t type, uint8_t which, Point at) {
  SDL_Event e{};
  e.type = type;
  e.button.button = which;
  // Fractions are cut off: 10.7 becomes 10.
  e.button.x = static_cast<int>(at.x);
  e.button.y = static_cast<int>(at.y);
  input_.handleEvent(e);
}

void WindowMouseKeys::move(Point at) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = static_cast<int>(at.x);
  e.motion.y = static_cast<int>(at.y);
  input_.handleEvent(e);
}

void WindowMouseKeys::click(Point at) {
  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, at);
  button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, at);
}

void WindowMouseKeys::click(const View& view) {
  // The middle is in the view's own coordinates; the null target converts it to window points.
  click(view.convertPointToView({view.bounds().midX(), view.bounds().midY()}, nullptr));
}

void WindowMouseKeys::held(uint8_t which, Point from, Point to, int moves) {
  button(SDL_MOUSEBUTTONDOWN, which, from);
  // Counts from 1 so that the last move lands on the end: 8 moves from 0 to 80 give 10, 20 and so
  // on to 80. With 0 moves the button just comes up there.
  for (int i = 1; i <= moves; ++i)
    move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
  button(SDL_MOUSEBUTTONUP, which, to);
}

void WindowMouseKeys::drag(Point from, Point to, int moves) { held(SDL_BUTTON_LEFT, from, to, moves); }

void WindowMouseKeys::rightDrag(Point from, Point to, int moves) { held(SDL_BUTTON_RIGHT, from, to, moves); }

void WindowMouseKeys::wheel(Point at, float notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.mouseX = static_cast<int>(at.x);
  e.wheel.mouseY = static_cast<int>(at.y);
  e.wheel.preciseY = notches;
  // The whole part only: half a notch gives 0 here and 0.5 in the precise field.
  e.wheel.y = static_cast<int>(notches);
  input_.handleEvent(e);
}

void WindowMouseKeys::key(int scancode) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  input_.handleEvent(e);
  // The same event again, so the release carries the same scancode.
  e.type = SDL_KEYUP;
  input_.handleEvent(e);
}

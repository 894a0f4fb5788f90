/*
 * Translates SDL mouse, finger, wheel, keyboard and controller events into calls on one Window, in
 * the points of the current device profile. handleEvent is the entry point: it locks the weak
 * window pointer, picks a branch by event type, and returns false for what it does not take. The
 * left mouse button acts as a single touch with its own id, while fingers keep SDL's ids. Between
 * events it remembers the held buttons, the last right-drag point, the stick positions that have
 * already moved the focus, and the window size needed to scale mouse coordinates.
 */
#include "ui/sdl_touch_input.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/device/device_profile.h"
#include "ui/text_field.h"
#include "ui/window.h"

namespace {
// The mouse's touch; finger ids are SDL's, which are never negative.
constexpr int64_t kMouseTouchId = -1;
// Points of content one notch of a mouse wheel scrolls.
constexpr float kWheelStep = 40;
// A stick moves the focus once when pushed past the first share of its travel, and again only
// after it came back inside the second.
constexpr int kStickPush = 32767 / 2;
constexpr int kStickRelease = 32767 / 4;
// `code` holds an SDL keycode in one table and a controller button in the other; each caller
// passes the table that matches its event.
struct FocusKey {
  int32_t code;
  FocusDirection direction;
};
constexpr FocusKey kArrowKeys[] = {{SDLK_UP, FocusDirection::Up},
                                   {SDLK_DOWN, FocusDirection::Down},
                                   {SDLK_LEFT, FocusDirection::Left},
                                   {SDLK_RIGHT, FocusDirection::Right}};
constexpr FocusKey kDpadButtons[] = {{SDL_CONTROLLER_BUTTON_DPAD_UP, FocusDirection::Up},
                                     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, FocusDirection::Down},
                                     {SDL_CONTROLLER_BUTTON_DPAD_LEFT, FocusDirection::Left},
                                     {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, FocusDirection::Right}};

// Moves the focus when `code` is one of the keys; false when it is none of them.
bool move_focus(Window& window, int32_t code, const FocusKey (&keys)[4]) {
  // The parameter is a reference to an array of exactly four, so a table of another length does
  // not compile.
  for (const FocusKey& k : keys) {
    if (k.code != code) continue;
    window.moveFocus(k.direction);
    return true;
  }
  return false;
}

}  // namespace

SdlTouchInput::SdlTouchInput(std::weak_ptr<Window> window, Size window_size)
    : window_(std::move(window)), window_size_(window_size) {}

// Mouse events come in window coordinates and are scaled to the profile's screen: in a window 800
// wide showing a screen 400 wide, x = 200 becomes 100. A window size of zero gives a scale of 1
// instead of a division by zero.
Point SdlTouchInput::mousePoint(float x, float y) const {
  const DeviceProfile& screen = device_profile_current();
  float sx = window_size_.width > 0 ? screen.width / window_size_.width : 1;
  float sy = window_size_.height > 0 ? screen.height / window_size_.height : 1;
  return {x * sx, y * sy};
}

// SDL reports fingers as fractions of the window from 0 to 1, so the window size is not needed:
// 0.5 on a screen 400 wide is 200.
Point SdlTouchInput::fingerPoint(float x, float y) const {
  const DeviceProfile& screen = device_profile_current();
  return {x * screen.width, y * screen.height};
}

void SdlTouchInput::handleKey(Window& window, const SDL_Event& event) {
  SDL_Keycode key = event.key.keysym.sym;
  if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
    if (!event.key.repeat) window.pressBack();  // a held key presses once
  } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
    if (!event.key.repeat) window.pressFocused();
  } else if (!TextField::currentFirstResponder()) {
    // While a text field is being edited the arrows leave the focus alone. Repeats are not
    // filtered here, so holding an arrow keeps moving the focus.
    move_focus(window, key, kArrowKeys);
  }
}

bool SdlTouchInput::handleControllerButton(Window& window, const SDL_Event& event) {
  switch (event.cbutton.button) {
    case SDL_CONTROLLER_BUTTON_B:
      window.pressBack();
      return true;
    case SDL_CONTROLLER_BUTTON_A:
      window.pressFocused();
      return true;
    default:
      return move_focus(window, event.cbutton.button, kDpadButtons);
  }
}

bool SdlTouchInput::handleStick(Window& window, const SDL_Event& event) {
  int axis = event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX   ? 0
             : event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY ? 1
                                                             : -1;
  if (axis < 0) return false;
  int value = event.caxis.value;
  // Each axis has its own latch. A value of 20000 moves the focus once, 12000 keeps the latch set,
  // and 8000 falls below 8191 and clears it, so the next push counts again. The gap between the
  // thresholds keeps a trembling stick from moving the focus repeatedly.
  int& pushed = stick_pushed_[axis];
  if (pushed != 0) {
    if (std::abs(value) < kStickRelease) pushed = 0;
    return true;
  }
  if (std::abs(value) < kStickPush) return true;
  pushed = value < 0 ? -1 : 1;
  // SDL's stick y grows downwards, as the window's does.
  FocusDirection direction = axis == 0 ? (pushed < 0 ? FocusDirection::Left : FocusDirection::Right)
                                       : (pushed < 0 ? FocusDirection::Up : FocusDirection::Down);
  window.moveFocus(direction);
  return true;
}

bool SdlTouchInput::handleEvent(const SDL_Event& event) {
  auto window = window_.lock();
  if (!window) return false;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      // Touch screens also send mouse events for their fingers; those come as finger events.
      if (event.button.which == SDL_TOUCH_MOUSEID) return false;
      if (event.button.button == SDL_BUTTON_RIGHT) {
        // The press itself sends nothing to the window; it only records where the first drag step
        // is measured from.
        right_down_ = true;
        right_point_ = mousePoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        return true;
      }
      if (event.button.button != SDL_BUTTON_LEFT) return false;
      mouse_down_ = true;
      window->touchBegan(kMouseTouchId,
                         mousePoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      return true;
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
      const Point point = mousePoint(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
      // With both buttons down the left one wins, and the motion goes to its touch.
      if (right_down_ && !mouse_down_) {
        window->secondaryDragged(point, {point.x - right_point_.x, point.y - right_point_.y});
        // Steps run from the previous event, not from the press: x at 100, 104 and 110 reports 4,
        // then 6.
        right_point_ = point;
        return true;
      }
      if (!mouse_down_) return false;
      window->touchMoved(kMouseTouchId, point);
      return true;
    }
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID) return false;
      if (event.button.button == SDL_BUTTON_RIGHT) {
        right_down_ = false;
        return true;
      }
      // A release whose press is no longer recorded, as after a loss of focus, is dropped rather
      // than ending a touch that was already cancelled.
      if (event.button.button != SDL_BUTTON_LEFT || !mouse_down_) return false;
      mouse_down_ = false;
      window->touchEnded(kMouseTouchId,
                         mousePoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      return true;
    case SDL_FINGERDOWN:
      window->touchBegan(event.tfinger.fingerId, fingerPoint(event.tfinger.x, event.tfinger.y));
      return true;
    case SDL_FINGERMOTION:
      window->touchMoved(event.tfinger.fingerId, fingerPoint(event.tfinger.x, event.tfinger.y));
      return true;
    case SDL_FINGERUP:
      window->touchEnded(event.tfinger.fingerId, fingerPoint(event.tfinger.x, event.tfinger.y));
      return true;
    case SDL_MOUSEWHEEL: {
      // SDL's wheel y is positive away from the user, whereas a scroll offset grows downwards,
      // hence the minus sign: one notch up gives -40. Flipped devices report both axes reversed,
      // which this factor undoes.
      float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      window->wheelScrolled(
          mousePoint(static_cast<float>(event.wheel.mouseX), static_cast<float>(event.wheel.mouseY)),
          {event.wheel.preciseX * kWheelStep * flip, -event.wheel.preciseY * kWheelStep * flip});
      return true;
    }
    case SDL_KEYDOWN:
      // The window gets the plain key change first, without repeats; handleKey then sees repeats
      // too and filters them per key.
      if (!event.key.repeat) window->keyChanged(event.key.keysym.scancode, true);
      handleKey(*window, event);
      return true;
    case SDL_KEYUP:
      window->keyChanged(event.key.keysym.scancode, false);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
      return handleControllerButton(*window, event);
    case SDL_CONTROLLERAXISMOTION:
      return handleStick(*window, event);
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // mousePoint divides by this size, so it has to follow every resize.
        window_size_ = {static_cast<float>(event.window.data1), static_cast<float>(event.window.data2)};
        return true;
      }
      if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
      // Cleared along with the touches, so later mouse motion does not go on moving a cancelled
      // touch.
      mouse_down_ = false;
      window->cancelAllTouches();
      return true;
    default:
      return false;
  }
}

#include "ui/sdl_touch_input.h"

#include <SDL.h>

#include "platform/device/device_profile.h"
#include "ui/window.h"

namespace {
// The mouse's touch; finger ids are SDL's, which are never negative.
constexpr int64_t kMouseTouchId = -1;
}  // namespace

SdlTouchInput::SdlTouchInput(std::weak_ptr<Window> window, Size window_size)
    : window_(std::move(window)), window_size_(window_size) {}

Point SdlTouchInput::mousePoint(float x, float y) const {
  const DeviceProfile& screen = device_profile_current();
  float sx = window_size_.width > 0 ? screen.width / window_size_.width : 1;
  float sy = window_size_.height > 0 ? screen.height / window_size_.height : 1;
  return {x * sx, y * sy};
}

Point SdlTouchInput::fingerPoint(float x, float y) const {
  const DeviceProfile& screen = device_profile_current();
  return {x * screen.width, y * screen.height};
}

bool SdlTouchInput::handleEvent(const SDL_Event& event) {
  auto window = window_.lock();
  if (!window) return false;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      // Touch screens also send mouse events for their fingers; those come as finger events.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
      mouse_down_ = true;
      window->touchBegan(kMouseTouchId,
                         mousePoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      return true;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || !mouse_down_) return false;
      window->touchMoved(kMouseTouchId,
                         mousePoint(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouse_down_)
        return false;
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
    case SDL_KEYDOWN:
      if (event.key.repeat || (event.key.keysym.sym != SDLK_ESCAPE && event.key.keysym.sym != SDLK_AC_BACK))
        return false;
      window->pressBack();
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
      if (event.cbutton.button != SDL_CONTROLLER_BUTTON_B) return false;
      window->pressBack();
      return true;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        window_size_ = {static_cast<float>(event.window.data1), static_cast<float>(event.window.data2)};
        return true;
      }
      if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
      mouse_down_ = false;
      window->cancelAllTouches();
      return true;
    default:
      return false;
  }
}

/*
 * Waits in SDL's event queue and hands what it finds to one handler. wait() blocks for the first
 * event at most, then drains the queue without blocking; wake() pushes a private event that ends
 * the block and is dropped before it reaches the handler. A separate helper passes the window's
 * refresh rate to the run loop.
 */
#include "platform/foundation/sdl_event_pump.h"

#include <SDL.h>

#include <cmath>

#include "platform/base/log.h"

SdlEventPump::SdlEventPump(Handler handler) : handler_(std::move(handler)) {
  wake_event_type_ = SDL_RegisterEvents(1);
  if (wake_event_type_ == static_cast<uint32_t>(-1)) {
    FATAL("SDL has no user event left for waking the run loop");
  }
}

void SdlEventPump::wait(double timeout) {
  SDL_Event event;
  bool have_event = false;
  // A timeout of 0.0004 s becomes 1 ms; zero or less only polls.
  if (timeout > 0.0) {
    // SDL waits in whole milliseconds; rounding up keeps the loop from spinning before a call.
    int milliseconds = static_cast<int>(std::ceil(timeout * 1000.0));
    have_event = SDL_WaitEventTimeout(&event, milliseconds) == 1;
  } else {
    have_event = SDL_PollEvent(&event) == 1;
  }
  while (have_event) {
    if (event.type != wake_event_type_) handler_(event);
    have_event = SDL_PollEvent(&event) == 1;
  }
}

void SdlEventPump::wake() {
  SDL_Event event;
  SDL_zero(event);
  event.type = wake_event_type_;
  if (SDL_PushEvent(&event) < 0) LOG("cannot wake the run loop: %s", SDL_GetError());
}

void sdl_use_display_refresh_rate(RunLoop& loop, SDL_Window* window) {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window, &mode) != 0) {
    LOG("no display mode for the window: %s", SDL_GetError());
    return;
  }
  if (mode.refresh_rate > 0) loop.setRefreshRate(mode.refresh_rate);
}

#pragma once

#include <cstdint>
#include <functional>

#include "platform/foundation/run_loop.h"

union SDL_Event;
struct SDL_Window;

// The run loop's event pump for a program with SDL: waits in SDL's event queue and hands every
// event to `handler` (the window and input layer). SDL's event subsystem must be initialised
// before the pump is used.
class SdlEventPump : public RunLoopEventPump {
 public:
  using Handler = std::function<void(const SDL_Event& event)>;

  explicit SdlEventPump(Handler handler);
  void wait(double timeout) override;
  void wake() override;

 private:
  Handler handler_;
  uint32_t wake_event_type_;
};

// Paces the loop's display links by the refresh rate of the display that shows `window`; a
// display that reports no rate (offscreen, some virtual screens) leaves the loop's rate as it is.
void sdl_use_display_refresh_rate(RunLoop& loop, SDL_Window* window);

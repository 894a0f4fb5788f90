#pragma once

#include <cstdint>
#include <functional>

#include "platform/foundation/run_loop.h"

union SDL_Event;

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

#pragma once

#include <SDL.h>

#include <functional>

// A game controller made by SDL's virtual joystick driver, standing in for a real one in tests and
// scripted runs: SDL reports it added and removed like hardware and maps it as a gamepad. Needs
// SDL's game-controller subsystem; one that cannot be made is logged and not attached.
class VirtualGamepad {
 public:
  // A gamepad with triggers and thumbsticks (the extended profile), or with buttons only.
  explicit VirtualGamepad(bool extended = true);
  ~VirtualGamepad();
  VirtualGamepad(const VirtualGamepad&) = delete;
  VirtualGamepad& operator=(const VirtualGamepad&) = delete;

  bool attached() const { return device_index_ >= 0; }
  // The pad's state as the next event pump sees it (axis -32768..32767, triggers 0..32767).
  void setAxis(SDL_GameControllerAxis axis, int value);
  void setButton(SDL_GameControllerButton button, bool down);
  // Unplugs the pad (the destructor does it too).
  void detach();

 private:
  int device_index_ = -1;
  SDL_Joystick* joystick_ = nullptr;  // opened to drive it
};

// Lets SDL update its controllers and hands every event in its queue to `handler`.
void pump_sdl_events(const std::function<void(const SDL_Event&)>& handler);

/*
 * Drives a virtual SDL joystick: the constructor attaches and opens it, the setters write its raw
 * state through the opened handle, and detach closes and removes it. The state reaches a program
 * as events once pump_sdl_events runs.
 */
#include "platform/services/virtual_gamepad.h"

#include "platform/base/log.h"

VirtualGamepad::VirtualGamepad(bool extended) {
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = extended ? SDL_CONTROLLER_AXIS_MAX : 0;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = extended ? "virtual gamepad" : "virtual basic pad";
  device_index_ = SDL_JoystickAttachVirtualEx(&desc);
  if (device_index_ < 0) {
    LOG("no virtual game controller: %s", SDL_GetError());
    return;
  }
  joystick_ = SDL_JoystickOpen(device_index_);
  if (!extended) return;
  // Released triggers, which the raw axis gives as its lowest value.
  setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
  // setAxis turns this 0 into a raw -32767; a raw 0 would read as a trigger pulled half way.
  setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
}

VirtualGamepad::~VirtualGamepad() { detach(); }

void VirtualGamepad::setAxis(SDL_GameControllerAxis axis, int value) {
  // SDL spreads a trigger's 0..32767 over the whole raw axis.
  const bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  // 0 gives -32767, 16384 gives 1 and 32767 gives 32767.
  SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(trigger ? 2 * value - 32767 : value));
}

void VirtualGamepad::setButton(SDL_GameControllerButton button, bool down) {
  SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
}

void VirtualGamepad::detach() {
  if (device_index_ < 0) return;
  // Taken before the close, while the handle is valid. Device indices shift as joysticks come and
  // go, so the loop finds the pad by this lasting id.
  const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
  SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  // Makes a second detach, such as the destructor's, do nothing.
  device_index_ = -1;
}

void pump_sdl_events(const std::function<void(const SDL_Event&)>& handler) {
  SDL_GameControllerUpdate();
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) handler(event);
}

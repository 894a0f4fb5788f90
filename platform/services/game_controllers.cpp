/*
 * Turns SDL's controller events into a list of open controllers, notifications and handler calls.
 * Nothing happens in handleEvent() until start() has succeeded; an added device then goes through
 * open(), a removed one through close(), and a button event to the controller with the same
 * instance id. Trigger, stick and button readings are asked of SDL at each call rather than
 * cached. A GameController owns its SDL handle, so dropping it from the list is what closes the
 * device.
 */
#include "platform/services/game_controllers.h"

#include <SDL.h>

#include <algorithm>

#include "platform/base/log.h"
#include "platform/foundation/notification_center.h"

namespace {

constexpr float kAxisRange = 32767.0f;

// SDL's axis values run from -32768 to 32767: the top gives exactly 1, while the bottom gives
// about -1.00003, which the clamp brings back to -1.
float axis(SDL_GameController* controller, SDL_GameControllerAxis which) {
  return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(controller, which)) / kAxisRange, -1.0f,
                    1.0f);
}

bool button(SDL_GameController* controller, SDL_GameControllerButton which) {
  return SDL_GameControllerGetButton(controller, which) != 0;
}

}  // namespace

GameController::GameController(SDL_GameController* controller, int32_t instance_id)
    : controller_(controller), instance_id_(instance_id) {}

GameController::~GameController() { SDL_GameControllerClose(controller_); }

// A controller that lacks one of these three axes counts as basic, and then even the axes it does
// have read as 0 below.
bool GameController::hasExtendedProfile() const {
  return SDL_GameControllerHasAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERLEFT) &&
         SDL_GameControllerHasAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) &&
         SDL_GameControllerHasAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX);
}

float GameController::leftTrigger() const {
  return hasExtendedProfile() ? std::max(0.0f, axis(controller_, SDL_CONTROLLER_AXIS_TRIGGERLEFT)) : 0.0f;
}

float GameController::rightTrigger() const {
  return hasExtendedProfile() ? std::max(0.0f, axis(controller_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) : 0.0f;
}

float GameController::leftThumbstickX() const {
  return hasExtendedProfile() ? axis(controller_, SDL_CONTROLLER_AXIS_LEFTX) : 0.0f;
}

bool GameController::dpadLeft() const { return button(controller_, SDL_CONTROLLER_BUTTON_DPAD_LEFT); }
bool GameController::dpadRight() const { return button(controller_, SDL_CONTROLLER_BUTTON_DPAD_RIGHT); }
bool GameController::buttonA() const { return button(controller_, SDL_CONTROLLER_BUTTON_A); }
bool GameController::buttonX() const { return button(controller_, SDL_CONTROLLER_BUTTON_X); }

int GameController::playerIndex() const { return player_index_; }

void GameController::setPlayerIndex(int index) {
  player_index_ = index;
  SDL_GameControllerSetPlayerIndex(controller_, index);
}

void GameController::buttonChanged(uint8_t which, bool pressed) {
  // A handler may replace itself: call a copy.
  if (which == SDL_CONTROLLER_BUTTON_START && pressed && pause_handler_) {
    const auto handler = pause_handler_;
    handler();
  } else if (which == SDL_CONTROLLER_BUTTON_A && button_a_handler_) {
    const auto handler = button_a_handler_;
    handler(pressed);
  }
}

GameControllers& GameControllers::shared() {
  static GameControllers controllers;
  return controllers;
}

bool GameControllers::start() {
  // SDL counts the starts of a subsystem and stop() quits it once, so a repeated start must not
  // initialise it again.
  if (started_) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    LOG("game controllers are not available: %s", SDL_GetError());
    return false;
  }
  started_ = true;
  return true;
}

void GameControllers::stop() {
  if (!started_) return;
  // The controllers are closed while the subsystem still runs. No disconnect notification is
  // posted on this path.
  controllers_.clear();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started_ = false;
}

void GameControllers::open(int device_index) {
  SDL_GameController* opened = SDL_GameControllerOpen(device_index);
  if (!opened) {
    LOG("game controller %d cannot be opened: %s", device_index, SDL_GetError());
    return;
  }
  // The device index serves only for opening and can shift as devices come and go; the instance id
  // stays with the connected device and is what later events carry.
  const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(opened));
  // SDL reports a controller present at the start both as added and among the devices.
  for (const auto& known : controllers_) {
    if (known->instanceId() == id) {
      // SDL counts the opens of one device, so this gives back only the extra one and the known
      // controller stays usable.
      SDL_GameControllerClose(opened);
      return;
    }
  }
  const char* name = SDL_GameControllerName(opened);
  // The list owns the controller before the notification goes out, so observers already find it in
  // controllers().
  controllers_.push_back(std::make_unique<GameController>(opened, id));
  LOG("game controller connected: %s (%zu connected)", name ? name : "unnamed", controllers_.size());
  NotificationCenter::defaultCenter().postNotificationName(kGameControllerDidConnect,
                                                           controllers_.back().get());
}

void GameControllers::close(int32_t instance_id) {
  auto it = std::find_if(controllers_.begin(), controllers_.end(),
                         [instance_id](const auto& c) { return c->instanceId() == instance_id; });
  if (it == controllers_.end()) return;
  // Taking the controller out of the list first keeps it alive for the observers, while
  // controllers() and active() already show only those left. It is destroyed when this method
  // returns.
  std::unique_ptr<GameController> gone = std::move(*it);
  controllers_.erase(it);
  LOG("game controller disconnected (%zu connected)", controllers_.size());
  NotificationCenter::defaultCenter().postNotificationName(kGameControllerDidDisconnect, gone.get());
}

bool GameControllers::handleEvent(const SDL_Event& event) {
  if (!started_) return false;
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // In an added event `which` is a device index; in a removed event it is an instance id.
      open(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      close(event.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      for (const auto& controller : controllers_) {
        if (controller->instanceId() != event.cbutton.which) continue;
        controller->buttonChanged(event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      }
      return false;
    default:
      return false;
  }
}

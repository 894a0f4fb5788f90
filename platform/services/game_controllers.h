#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

// Posted (the controller as object) when a game controller is connected or disconnected.
inline constexpr const char* kGameControllerDidConnect = "GCControllerDidConnectNotification";
inline constexpr const char* kGameControllerDidDisconnect = "GCControllerDidDisconnectNotification";

// One connected game controller and its readings at the moment of asking. The extended profile is
// a gamepad with two analog triggers and a left thumbstick; every controller has the basic one
// (d-pad and buttons).
class GameController {
 public:
  GameController(_SDL_GameController* controller, int32_t instance_id);
  ~GameController();
  GameController(const GameController&) = delete;
  GameController& operator=(const GameController&) = delete;

  int32_t instanceId() const { return instance_id_; }
  bool hasExtendedProfile() const;

  // Extended profile (0 without it): the triggers 0..1, the left thumbstick's x -1..1 (left negative).
  float leftTrigger() const;
  float rightTrigger() const;
  float leftThumbstickX() const;
  // Basic profile.
  bool dpadLeft() const;
  bool dpadRight() const;
  bool buttonA() const;
  bool buttonX() const;

  // Handlers of the controller's own button events: its start button (pause) when it goes down,
  // and its A button whenever it goes down or up. Null: none. The toolkit still sees the events.
  void setPauseHandler(std::function<void()> handler) { pause_handler_ = std::move(handler); }
  void setButtonAChangedHandler(std::function<void(bool pressed)> handler) {
    button_a_handler_ = std::move(handler);
  }
  bool hasPauseHandler() const { return static_cast<bool>(pause_handler_); }
  bool hasButtonAChangedHandler() const { return static_cast<bool>(button_a_handler_); }
  // The player the controller's lights show; -1 unset.
  int playerIndex() const;
  void setPlayerIndex(int index);

  // A button event of this controller (SDL_CONTROLLERBUTTONDOWN or UP) to its handlers.
  void buttonChanged(uint8_t button, bool pressed);

 private:
  _SDL_GameController* controller_;
  int32_t instance_id_;
  std::function<void()> pause_handler_;
  std::function<void(bool)> button_a_handler_;
  int player_index_ = -1;
};

// The game controllers connected to the machine. start() brings up SDL's game-controller subsystem;
// from then on the program's SDL events reach handleEvent, which opens each controller SDL adds (those
// present at the start included) and closes each one it removes, posting kGameControllerDidConnect
// and kGameControllerDidDisconnect on the default notification centre. Main thread only.
class GameControllers {
 public:
  static GameControllers& shared();

  // False, with SDL's reason logged, when the subsystem cannot start; true when it runs.
  bool start();
  // Closes every controller and stops the subsystem.
  void stop();
  bool started() const { return started_; }

  // Takes the controller device events; false for every other event. Button events go to their
  // controller's handlers and are not taken.
  bool handleEvent(const SDL_Event& event);

  // Connected controllers in the order they came; the first is the active one (null without any).
  const std::vector<std::unique_ptr<GameController>>& controllers() const { return controllers_; }
  const GameController* active() const { return controllers_.empty() ? nullptr : controllers_.front().get(); }

 private:
  void open(int device_index);
  void close(int32_t instance_id);

  bool started_ = false;
  std::vector<std::unique_ptr<GameController>> controllers_;
};

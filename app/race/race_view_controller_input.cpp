// The player's input to the race: the keyboard and game controllers are read by the engine through
// the controller getters; the back press pauses and resumes; the mouse and fingers press the race's
// on-screen controls (pause, restart, the buttons of the scheme) in the race view's points; the
// control scheme, its layout and the steering sensitivity come from the settings (in hot seat the
// scheme from the player whose turn it is); the tilt from the device's motion.
#include "app/options/controls/control_settings.h"
#include "app/player/player_json.h"
#include "app/race/race_view_controller.h"
#include "app/shell/app_shell.h"
#include "app/shell/settings_keys.h"
#include "common/car/car_dynamics.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race_car/race_car.h"
#include "common/race_view/race_touch_controls.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/services/device_motion.h"
#include "platform/services/game_controllers.h"
#include "ui/application.h"
#include "ui/touch.h"
#include "ui/ui_run_loop.h"

namespace {

// A touch of the view tree as the race's controls take it: where it is now in the race's view.
class ViewTouch : public RaceTouch {
 public:
  ViewTouch(std::weak_ptr<Touch> touch, std::weak_ptr<View> view)
      : touch_(std::move(touch)), view_(std::move(view)) {}
  void location(double* x, double* y) const override {
    auto touch = touch_.lock();
    auto view = view_.lock();
    const Point point = touch && view ? touch->locationInView(view.get()) : Point{-1, -1};
    *x = point.x;
    *y = point.y;
  }

 private:
  std::weak_ptr<Touch> touch_;
  std::weak_ptr<View> view_;
};

constexpr int kControlClassic = 0;
constexpr int kControlOldschool = 1;
constexpr int kControlTilt = 2;
constexpr int kControlAutogas = 3;
constexpr double kTiltInterval = 0.1;

// The sensitivity setting's steering multiplier: 1 high, 2 medium, anything else low.
float sensitivity_for_setting(int64_t setting) {
  if (setting == 1) return 1.0f;
  if (setting == 2) return 0.76f;
  return 0.57f;
}

// Whether a finger is on a HUD's pause or restart button.
bool on_hud_button() {
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
    const RaceTouchControls* controls = race_state.controls[slot];
    if (controls && (controls->pause || controls->restart)) return true;
  }
  return false;
}

bool has_extended_pad() {
  const GameController* pad = GameControllers::shared().active();
  return pad && pad->hasExtendedProfile();
}

}  // namespace

void RaceViewController::pressesBegan() {
  // The views before and after the race answer the status bar's back arrow, and so the press.
  if (displayedOverlay_ && displayedOverlay_ != pauseMenu_) {
    shell_answer(&AppShell::pressStatusBarBack);
    return;
  }
  if (!isPreloaded_) return;
  // The back press resumes from the pause menu and pauses a race under way.
  if (pauseMenu_ && displayedOverlay_ == pauseMenu_) {
    modalOverlayTap();
  } else {
    togglePause();
  }
}

float RaceViewController::getSteeringSensitivity() {
  if (has_extended_pad()) return 1.0f;
  const int32_t type = getControlType();
  if (type != kControlClassic && type != kControlOldschool && type != kControlAutogas) return 1.0f;
  if (steering_sensitivity_ >= 0) return steering_sensitivity_;
  steering_sensitivity_ = sensitivity_for_setting(ControlSettings::standard().sensitivity());
  return steering_sensitivity_;
}

void RaceViewController::resetNullZoneAndSensitivity() {
  steering_sensitivity_ = -1;
  const float sensitivity = getSteeringSensitivity();
  if (!race_state.track_loaded || race_state.state_code != RACE_RUNNING) return;
  const Json performance = getActiveCarPerformance();
  const Json* multiplier = json_member(performance, "steer_change_multiplier");
  const float steerChange = multiplier && multiplier->is_number() ? multiplier->get<float>() : 0.0f;
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
    if (race_state.cars[slot])
      race_state.cars[slot]->dynamics.steer_change = car_steer_change(steerChange * sensitivity);
  }
}

void RaceViewController::controlsChanged() {
  if (race_state.track_loaded) race_apply_control_type();
}

void RaceViewController::startTiltControl() {
  tilt_ = 0;
  if (!motion_) motion_ = std::make_unique<DeviceMotion>();
  if (!motion_->isDeviceMotionAvailable()) return;
  const std::weak_ptr<ViewController> weak = weak_from_this();
  motion_->startDeviceMotionUpdates(ui_run_loop(), kTiltInterval, [this, weak](float pitch) {
    if (weak.lock()) tilt_ = tilt_degrees_for_pitch(pitch, device_is_landscape_left());
  });
}

void RaceViewController::endTiltControl() {
  if (motion_) motion_->stopDeviceMotionUpdates();
  motion_.reset();
  tilt_ = 0;
}

void RaceViewController::setupControllerDiscovery() {
  if (observesControllers_) return;
  observesControllers_ = true;
  NotificationCenter& center = NotificationCenter::defaultCenter();
  const std::weak_ptr<ViewController> weak = weak_from_this();
  for (const char* name : {kGameControllerDidConnect, kGameControllerDidDisconnect}) {
    center.addObserver(weak, name, nullptr, [this](const Notification&) { setupControllers(true); });
  }
}

void RaceViewController::setupControllers(bool fromNotification) {
  const auto& pads = GameControllers::shared().controllers();
  LOG("game controllers: %zu connected", pads.size());
  Application& application = Application::sharedApplication();
  if (pads.empty()) {
    const bool hadController = controllerConnected_;
    controllerConnected_ = controllerConnectedIsAnalog_ = false;
    application.setIdleTimerDisabled(false);
    // The last controller went during the race: it waits behind its pause menu (once: pause on a
    // paused race would resume it).
    if (fromNotification && hadController && !race_state.paused) togglePause();
    return;
  }
  GameController& active = *pads.front();
  controllerConnected_ = true;
  controllerConnectedIsAnalog_ = active.hasExtendedProfile();
  if (race_state.track_loaded && race_state.controls[0]) controls_apply_layout(race_state.controls[0]);
  application.setIdleTimerDisabled(true);
  const std::weak_ptr<ViewController> weak = weak_from_this();
  active.setPauseHandler([this, weak] {
    if (weak.lock()) togglePause();
  });
  if (active.hasExtendedProfile()) {
    active.setButtonAChangedHandler([this, weak](bool pressed) {
      if (!weak.lock() || !race_state.track_loaded || race_state.state_code != RACE_RUNNING) return;
      if (pressed) {
        startRestartCounter();
      } else {
        stopRestartCounter();
        hideRestartProgressDelayed(false);
      }
    });
  }
  if (active.playerIndex() < 0) active.setPlayerIndex(0);
}

void RaceViewController::releaseControllers() {
  for (const auto& pad : GameControllers::shared().controllers()) {
    pad->setPauseHandler(nullptr);
    pad->setButtonAChangedHandler(nullptr);
  }
}

void RaceViewController::startRestartCounter() {
  if (race_state.track_loaded && race_state.controls[0]) race_state.controls[0]->restart = 1;
}

void RaceViewController::stopRestartCounter() {
  if (race_state.track_loaded && race_state.controls[0]) race_state.controls[0]->restart = 0;
}

void RaceViewController::keyDown(int scancode) { keysAndPads_.keyDown(scancode); }

void RaceViewController::keyUp(int scancode) { keysAndPads_.keyUp(scancode); }

std::vector<std::shared_ptr<RaceTouch>> RaceViewController::raceTouches(const TouchSet& touches, bool began) {
  std::vector<std::shared_ptr<RaceTouch>> found;
  for (const auto& touch : touches) {
    auto it = touches_.find(touch.get());
    if (it == touches_.end() && began) {
      it = touches_.emplace(touch.get(), std::make_shared<ViewTouch>(touch, GLViewController::view())).first;
    }
    if (it != touches_.end()) found.push_back(it->second);
  }
  return found;
}

void RaceViewController::touchesBegan(const TouchSet& touches, const TouchEvent& /*event*/) {
  if (!isPreloaded_) return;
  const auto fingers = raceTouches(touches, true);
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot)
    controls_touches_began(race_state.controls[slot], fingers);
  // Pausing or restarting leaves the car with the keyboard that drives it.
  if (!on_hud_button()) keysAndPads_.touched();
}

void RaceViewController::touchesMoved(const TouchSet& /*touches*/, const TouchEvent& /*event*/) {
  if (!isPreloaded_) return;
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) controls_touches_moved(race_state.controls[slot]);
}

void RaceViewController::endTouches(const TouchSet& touches) {
  const auto fingers = raceTouches(touches, false);
  for (const auto& touch : touches) touches_.erase(touch.get());
  if (!isPreloaded_) return;
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot)
    controls_touches_ended(race_state.controls[slot], fingers);
}

void RaceViewController::touchesEnded(const TouchSet& touches, const TouchEvent& /*event*/) {
  endTouches(touches);
}

void RaceViewController::touchesCancelled(const TouchSet& touches, const TouchEvent& /*event*/) {
  endTouches(touches);
}

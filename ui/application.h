#pragma once

#include <functional>
#include <memory>

// Posted by the application (object: the Application) as its state changes.
inline constexpr const char* kApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

enum class ApplicationState { Active, Inactive, Background };

// Told of the application's state changes before the matching notification is posted.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual void applicationWillResignActive() {}
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}
  virtual void applicationDidBecomeActive() {}
  virtual void applicationWillTerminate() {}
};

// The running program as the screens see it: its state, which follows the game window (active
// while it is shown and has the input focus, inactive while shown without the focus, in the
// background while minimised or hidden), and the idle timer, which the game switches off to keep
// the screen awake. Main thread only.
class Application {
 public:
  static Application& sharedApplication();

  Application() = default;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Inactive until the window is first shown with the focus.
  ApplicationState applicationState() const { return state_; }
  void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

  // While disabled the screen never dims or locks.
  bool isIdleTimerDisabled() const { return idle_timer_disabled_; }
  void setIdleTimerDisabled(bool disabled);
  // What keeps the screen awake (the window system's screen saver switch), called now with the
  // current wish and again on every change.
  void setKeepAwakeSwitch(std::function<void(bool keep_awake)> keep_awake);

  // The window's side: shown (not minimised or hidden) and focused.
  void setWindowShown(bool shown);
  void setWindowFocused(bool focused);
  // The program ends: it leaves the active state and the foreground first, then will terminate.
  void terminate();

 private:
  void moveTo(ApplicationState state);
  void notify(void (ApplicationDelegate::*call)(), const char* notification);

  ApplicationState state_ = ApplicationState::Inactive;
  bool shown_ = false;
  bool focused_ = false;
  bool terminated_ = false;
  bool idle_timer_disabled_ = false;
  std::weak_ptr<ApplicationDelegate> delegate_;
  std::function<void(bool)> keep_awake_;
};

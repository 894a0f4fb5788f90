/*
 * Turns two facts about the window, shown and focused, into one application state and announces
 * each step on the way. Both window setters store their fact and hand the resulting state to
 * moveTo, which passes through Inactive between Active and Background and calls notify after each
 * step. Once terminate has run, the facts are still stored but no longer move the state.
 */
#include "ui/application.h"

#include "platform/foundation/notification_center.h"

Application& Application::sharedApplication() {
  // Never destroyed: screens may still ask for it while the program ends.
  static Application* application = new Application();
  return *application;
}

void Application::setIdleTimerDisabled(bool disabled) {
  idle_timer_disabled_ = disabled;
  // Without a switch the wish is only stored; setKeepAwakeSwitch hands it over later.
  if (keep_awake_) keep_awake_(disabled);
}

void Application::setKeepAwakeSwitch(std::function<void(bool keep_awake)> keep_awake) {
  keep_awake_ = std::move(keep_awake);
  if (keep_awake_) keep_awake_(idle_timer_disabled_);
}

void Application::setWindowShown(bool shown) {
  shown_ = shown;
  if (terminated_) return;
  moveTo(!shown_    ? ApplicationState::Background
         : focused_ ? ApplicationState::Active
                    : ApplicationState::Inactive);
}

void Application::setWindowFocused(bool focused) {
  focused_ = focused;
  // Focus gained while hidden is only remembered; setWindowShown reads it when the window appears.
  if (terminated_ || !shown_) return;
  moveTo(focused_ ? ApplicationState::Active : ApplicationState::Inactive);
}

void Application::terminate() {
  if (terminated_) return;
  moveTo(ApplicationState::Background);
  terminated_ = true;
  notify(&ApplicationDelegate::applicationWillTerminate, kApplicationWillTerminateNotification);
}

void Application::moveTo(ApplicationState state) {
  if (state == state_) return;
  if (state_ == ApplicationState::Active) {
    // The state changes before the call, so a listener that asks for it sees Inactive here and, on
    // the way to Background, Background in the next call.
    state_ = ApplicationState::Inactive;
    notify(&ApplicationDelegate::applicationWillResignActive, kApplicationWillResignActiveNotification);
  }
  if (state == ApplicationState::Background) {
    state_ = state;
    notify(&ApplicationDelegate::applicationDidEnterBackground, kApplicationDidEnterBackgroundNotification);
    return;
  }
  if (state_ == ApplicationState::Background) {
    state_ = ApplicationState::Inactive;
    notify(&ApplicationDelegate::applicationWillEnterForeground, kApplicationWillEnterForegroundNotification);
  }
  if (state == ApplicationState::Active) {
    state_ = state;
    notify(&ApplicationDelegate::applicationDidBecomeActive, kApplicationDidBecomeActiveNotification);
  }
}

void Application::notify(void (ApplicationDelegate::*call)(), const char* notification) {
  // The lock keeps the delegate alive during the call; if it has gone, the notification is still
  // posted.
  if (auto delegate = delegate_.lock()) ((*delegate).*call)();
  NotificationCenter::defaultCenter().postNotificationName(notification, this);
}

/*
 * Checks that window and termination events drive an Application through its states, and that its
 * idle timer setting reaches the keep-awake switch. A Recorder is the delegate and a notification
 * observer at once and writes both into one list, so the order between a delegate call and its
 * notification is checked too. Cases pair a run of events with the exact list and the state they
 * must leave behind.
 */
#include "ui/application.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"

namespace {

using Calls = std::vector<std::string>;

// Records the delegate's calls and the notifications, in the order they come.
class Recorder : public ApplicationDelegate, public std::enable_shared_from_this<Recorder> {
 public:
  // Needs a Recorder already owned by a shared_ptr: before that, weak_from_this() gives an empty
  // pointer and the observers have no owner to be tied to.
  void observe(const Application& application) {
    for (const char* name :
         {kApplicationWillResignActiveNotification, kApplicationDidEnterBackgroundNotification,
          kApplicationWillEnterForegroundNotification, kApplicationDidBecomeActiveNotification,
          kApplicationWillTerminateNotification}) {
      NotificationCenter::defaultCenter().addObserver(
          weak_from_this(), name, &application, [this](const Notification& n) { calls.push_back(n.name); });
    }
  }
  void applicationWillResignActive() override { calls.push_back("willResignActive"); }
  void applicationDidEnterBackground() override { calls.push_back("didEnterBackground"); }
  void applicationWillEnterForeground() override { calls.push_back("willEnterForeground"); }
  void applicationDidBecomeActive() override { calls.push_back("didBecomeActive"); }
  void applicationWillTerminate() override { calls.push_back("willTerminate"); }
  Calls calls;
};

// Every step is expected as a pair, the delegate's call first and the notification after it, so a
// swap of the two fails the comparison.
const Calls kResign = {"willResignActive", kApplicationWillResignActiveNotification};
const Calls kBackground = {"didEnterBackground", kApplicationDidEnterBackgroundNotification};
const Calls kForeground = {"willEnterForeground", kApplicationWillEnterForegroundNotification};
const Calls kActive = {"didBecomeActive", kApplicationDidBecomeActiveNotification};
const Calls kTerminate = {"willTerminate", kApplicationWillTerminateNotification};

Calls join(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Each case starts from a window shown with the focus (the application active).
TEST(Application, WindowEventsMoveTheStateWithItsNotificationsInOrder) {
  struct Case {
    const char* what;
    std::function<void(Application&)> events;
    // Holds just what `events` causes, since the calls of the start-up are cleared before it runs.
    Calls expected;
    ApplicationState state;
  };
  const Case cases[] = {
      {"focus lost", [](Application& a) { a.setWindowFocused(false); }, kResign, ApplicationState::Inactive},
      {"focus lost and back",
       [](Application& a) {
         a.setWindowFocused(false);
         a.setWindowFocused(true);
       },
       join({kResign, kActive}), ApplicationState::Active},
      {"minimised", [](Application& a) { a.setWindowShown(false); }, join({kResign, kBackground}),
       ApplicationState::Background},
      {"minimised, restored without the focus, then focused",
       [](Application& a) {
         // Showing the window brings the application to the foreground but not to active:
         // didBecomeActive waits for the focus that follows.
         a.setWindowShown(false);
         a.setWindowFocused(false);
         a.setWindowShown(true);
         a.setWindowFocused(true);
       },
       join({kResign, kBackground, kForeground, kActive}), ApplicationState::Active},
      {"focus events while minimised change nothing",
       [](Application& a) {
         a.setWindowShown(false);
         a.setWindowFocused(false);
         a.setWindowFocused(true);
       },
       join({kResign, kBackground}), ApplicationState::Background},
      {"closed", [](Application& a) { a.terminate(); }, join({kResign, kBackground, kTerminate}),
       ApplicationState::Background},
      {"closed: later window events are nothing",
       [](Application& a) {
         // Terminating an active application walks it through resign and background before
         // willTerminate. After that the state stays Background, and a second terminate() adds no
         // second willTerminate.
         a.terminate();
         a.setWindowShown(true);
         a.setWindowFocused(true);
         a.terminate();
       },
       join({kResign, kBackground, kTerminate}), ApplicationState::Background},
  };
  for (const Case& c : cases) {
    Application application;
    EXPECT_EQ(application.applicationState(), ApplicationState::Inactive);
    auto recorder = std::make_shared<Recorder>();
    // Delegate and observers go in before the first window event, or the didBecomeActive pair
    // checked below would be missed.
    application.setDelegate(recorder);
    recorder->observe(application);
    application.setWindowShown(true);
    application.setWindowFocused(true);
    // The first showing of the window gives no willEnterForeground; that pair is for a return from
    // the background.
    EXPECT_EQ(recorder->calls, kActive) << c.what;
    recorder->calls.clear();
    c.events(application);
    EXPECT_EQ(recorder->calls, c.expected) << c.what;
    EXPECT_EQ(application.applicationState(), c.state) << c.what;
  }
}

TEST(Application, KeepAwakeSwitchFollowsTheIdleTimer) {
  Application application;
  std::vector<bool> switched;
  // Set before there is a switch, so the first `true` in the list comes from setKeepAwakeSwitch
  // itself, which passes on the current value. The two later changes add false and true.
  application.setIdleTimerDisabled(true);
  application.setKeepAwakeSwitch([&](bool keep_awake) { switched.push_back(keep_awake); });
  application.setIdleTimerDisabled(false);
  application.setIdleTimerDisabled(true);
  EXPECT_TRUE(application.isIdleTimerDisabled());
  EXPECT_EQ(switched, (std::vector<bool>{true, false, true}));
}

}  // namespace

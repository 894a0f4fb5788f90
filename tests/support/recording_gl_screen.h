#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/gl_screen_controller.h"
#include "platform/foundation/notification_center.h"
#include "ui/view.h"

// A GL screen for the root controller that records what it is told ("activate", "deactivate",
// "cleanup", ...) and shows a plain view. Made with a notification name, it posts that notification
// when it is destroyed, as the game's race ("raceDealloc") and garage ("garageDealloc") do.
template <typename... Screens>
class RecordingScreen : public Screens... {
 public:
  RecordingScreen() = default;
  explicit RecordingScreen(std::string deallocNotification) : dealloc_(std::move(deallocNotification)) {}
  ~RecordingScreen() override {
    if (!dealloc_.empty()) NotificationCenter::defaultCenter().postNotificationName(dealloc_);
  }

  void activate() override { calls.push_back("activate"); }
  void deactivate() override { calls.push_back("deactivate"); }
  void cleanup() override { calls.push_back("cleanup"); }
  std::shared_ptr<View> screenView() override { return view; }

  std::shared_ptr<View> view = std::make_shared<View>();
  std::vector<std::string> calls;

 private:
  std::string dealloc_;
};

// A race that records how it is closed: "closeRace <its close action then>"; it races while
// `racing` is set and has prepared its race while `preloaded` is.
template <typename... Others>
class RecordingRaceScreenOf : public RecordingScreen<RaceScreenController, Others...> {
 public:
  using RecordingScreen<RaceScreenController, Others...>::RecordingScreen;
  bool isRaceInProgress() override { return racing; }
  bool getPreloaded() override { return preloaded; }
  int onCloseAction() const override { return closeAction; }
  void setOnCloseAction(int action) override { closeAction = action; }
  void closeRace() override { this->calls.push_back("closeRace " + std::to_string(closeAction)); }

  int closeAction = 0;
  bool racing = false;
  bool preloaded = true;
};
using RecordingRaceScreen = RecordingRaceScreenOf<>;

// A garage that also records "back". It can stand for a race as well, so that the switching tests
// follow both kinds of screen alike.
class RecordingGLScreen : public RecordingRaceScreenOf<GarageScreenController> {
 public:
  using RecordingRaceScreenOf::RecordingRaceScreenOf;
  void back() override { calls.push_back("back"); }
};

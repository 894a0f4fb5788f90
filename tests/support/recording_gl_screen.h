#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/gl_screen_controller.h"
#include "ui/view.h"

// A GL screen for the root controller that records what it is told ("activate", "deactivate",
// "cleanup", ...) and shows a plain view.
template <typename Screen>
class RecordingScreen : public Screen {
 public:
  void activate() override { calls.push_back("activate"); }
  void deactivate() override { calls.push_back("deactivate"); }
  void cleanup() override { calls.push_back("cleanup"); }
  std::shared_ptr<View> screenView() override { return view; }

  std::shared_ptr<View> view = std::make_shared<View>();
  std::vector<std::string> calls;
};

// A garage that also records "back".
class RecordingGLScreen : public RecordingScreen<GarageScreenController> {
 public:
  void back() override { calls.push_back("back"); }
};

// A race that records how it is closed: "closeRace <its close action then>".
class RecordingRaceScreen : public RecordingScreen<RaceScreenController> {
 public:
  int onCloseAction() const override { return closeAction; }
  void setOnCloseAction(int action) override { closeAction = action; }
  void closeRace() override { calls.push_back("closeRace " + std::to_string(closeAction)); }

  int closeAction = 0;
};

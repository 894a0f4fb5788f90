#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/gl_screen_controller.h"
#include "ui/view.h"

// A race or garage for the root controller that records what it is told ("activate",
// "deactivate", "cleanup", "back") and shows a plain view.
class RecordingGLScreen : public GarageScreenController {
 public:
  void activate() override { calls.push_back("activate"); }
  void deactivate() override { calls.push_back("deactivate"); }
  void cleanup() override { calls.push_back("cleanup"); }
  void back() override { calls.push_back("back"); }
  std::shared_ptr<View> screenView() override { return view; }

  std::shared_ptr<View> view = std::make_shared<View>();
  std::vector<std::string> calls;
};

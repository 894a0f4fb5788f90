#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/json_fwd.h"

class TorvandaController;

// The developer's starts straight into a screen, past the splash and home: `dustrek --race [track]`
// races the named track document (else the bundle's default track) and `dustrek --editor [theme]`
// edits a new track of the theme (else "theme1"), each opened through the root controller's own
// request. Leaving the developer's editor for the menus ends the run; its test race (T) goes through
// the garage and the race and back. Main thread only.
class DeveloperStart {
 public:
  DeveloperStart();
  ~DeveloperStart();

  // Reads the arguments; false (with the reason on stderr) when the race's track cannot be read.
  bool parse(int argc, char** argv);
  bool wanted() const { return race_ || editor_; }

  // After the launch: the splash goes and the root controller opens the race or the editor. `shown`
  // runs once, when that screen shows itself (it lifts the cover); `left` runs when the developer's
  // editor has been left for a menu (true), or went without showing itself (false).
  void start(TorvandaController& root, std::function<void()> shown, std::function<void(bool shown)> left);

 private:
  bool race_ = false;
  bool editor_ = false;
  std::string editorTheme_;
  std::shared_ptr<const Json> raceTrack_;
  std::shared_ptr<int> observer_;  // the owner of the notifications it watches
  bool shown_ = false;
};

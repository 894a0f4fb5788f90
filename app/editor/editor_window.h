#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/editor/editor_view_controller.h"

union SDL_Event;

// The developer's editor of `dustrek --editor [theme]`: the editor view controller in the game window
// on the theme's default track, with the game's editor screens (their menus choose the tools) and a
// few shortcut keys: 1 opens the road strip with its shape tool, digits 3 to 0, R and M set engine
// modes directly, A and D select every segment
// or none, O takes the next object of the theme, Z undoes, T saves and test-races the track through
// the garage, and Escape saves and leaves (quitEditorFunction).
class EditorWindowController : public EditorViewController {
 public:
  EditorWindowController(const Json& options, KeyValueStore& settings);
  ~EditorWindowController() override;

  void update() override;
  void pressesBegan() override;

 private:
  // Takes the key presses from SDL's events as they come, so a tap between two frames counts.
  static int watchKeys(void* self, SDL_Event* event);
  void keyPressed(int scancode);
  void nextObject();

  std::vector<int> pressed_;  // scancodes pressed since the last update
  uint32_t object_index_ = 0;
};

// Whether the arguments ask for the developer's editor (`dustrek --editor [theme]`); theme is the
// named theme or "theme1".
bool editor_window_arguments(int argc, char** argv, std::string* theme);

// The editor options of `dustrek --editor [theme]`: a new track of the theme's default in a small area.
Json editor_window_options(const std::string& theme);

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/editor/editor_view_controller.h"

class EditorBottomMenu;
class TorvandaEditorGUI;
union SDL_Event;

// The developer's editor of `dustrek --editor [theme]`: the editor view controller in the game window
// on the theme's default track, with the game's editor screens and keys for what their menus do: the
// digits and a few letters choose the modes (1 and 2 with the road shape and road properties panels,
// B and H the bridges and hills tools with theirs), G opens the ground surface picker, A and D
// select every segment or none, O takes the next object of the theme, Z undoes, T saves and
// test-races the track through the garage, and Escape saves and leaves (quitEditorFunction).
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
  // Sinks every road panel, chooses the tool's mode and raises the tool's panels.
  void showRoadTool(void (*choose)(),
                    std::vector<std::shared_ptr<EditorBottomMenu>> (*panels)(const TorvandaEditorGUI& gui));

  std::vector<int> pressed_;  // scancodes pressed since the last update
  uint32_t object_index_ = 0;
};

// Whether the arguments ask for the developer's editor (`dustrek --editor [theme]`); theme is the
// named theme or "theme1".
bool editor_window_arguments(int argc, char** argv, std::string* theme);

// The editor options of `dustrek --editor [theme]`: a new track of the theme's default in a small area.
Json editor_window_options(const std::string& theme);

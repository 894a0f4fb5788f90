#pragma once

#include <memory>
#include <string>

#include "app/editor/editor_view_controller.h"

class TorvandaEditorGUI;

// The editor in the game window: the editor view controller with the game's editor screens and
// shortcut keys that stand for their buttons. 1 is the road mode's button; R, 3, 5, 6, 7, 8, 9, 0
// and M are tools (draw road, objects, road properties, start, finish, checkpoints, forest, ground
// surface, minimap), each chosen as a click would after its mode's button; 4 is the road
// properties' SURFACE button (the road type picker) after that tool; O is the house tool with the
// theme's next house; A and D are the segment selector's all and none while it shows; Z is undo; T
// opens the right menu and presses its test race. So while the tutorial runs a key is refused where
// its button would be. Escape saves and leaves (quitEditorFunction).
class EditorWindowController : public EditorViewController {
 public:
  EditorWindowController(const Json& options, KeyValueStore& settings);

  void keyDown(int scancode) override;
  void pressesBegan() override;

 private:
  TorvandaEditorGUI* torvandaGui() const;
  // Chooses the main mode by its button, unless its strip already shows; whether it shows after.
  bool chooseMainMode(int mode, TorvandaEditorGUI& gui);
  // Chooses the tool by its button after its main mode; whether it is the chosen tool after.
  bool chooseTool(int tool, TorvandaEditorGUI& gui);
  void nextHouse(TorvandaEditorGUI& gui);
  void roadSurface(TorvandaEditorGUI& gui);
  void testRace(TorvandaEditorGUI& gui);

  uint32_t house_index_ = 0;
};

// Whether the arguments ask for the developer's editor (`dustrek --editor [theme]`); theme is the
// named theme or "theme1".
bool editor_window_arguments(int argc, char** argv, std::string* theme);

// The editor options of `dustrek --editor [theme]`: a new track of the theme's default in a small area.
Json editor_window_options(const std::string& theme);

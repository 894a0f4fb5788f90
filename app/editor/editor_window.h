#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/editor/editor_view_controller.h"

class AppShell;

// The developer's editor of `dustrek --editor [theme]`: the editor view controller in the game window
// on the theme's default track, with the stand-in screens and keys for what the menus will do: the
// digits and a few letters choose the modes, A and D select every segment or none, O takes the next
// object of the theme, Z undoes, and Escape saves and leaves (quitEditorFunction).
class EditorWindowController : public EditorViewController {
 public:
  EditorWindowController(const std::string& theme, KeyValueStore& settings);

  void update() override;
  void pressesBegan() override;

 private:
  void keyPressed(int scancode);
  void nextObject();

  uint8_t keys_down_[512] = {};
  uint32_t object_index_ = 0;
};

// The root controller of the editor window until the application shell exists: the screen of the
// device profile, error messages on stderr (and `failed`), and closing the editor ends the run (`leave`).
std::shared_ptr<AppShell> editor_window_shell(std::function<void()> leave, std::function<void()> failed);

// Whether the arguments ask for the editor window; theme is the named theme or "theme1".
bool editor_window_arguments(int argc, char** argv, std::string* theme);

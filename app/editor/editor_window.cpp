#include "app/editor/editor_window.h"

#include <SDL.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/editor/editor_tool_menus.h"
#include "app/editor/torvanda_editor_screens.h"
#include "common/editor/editor_modes.h"
#include "common/editor/road_operations.h"
#include "common/resources/theme.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

// The area of a new track in the editor window, in 400-unit cells.
constexpr int kWindowAreaWidth = 2;
constexpr int kWindowAreaHeight = 2;

struct ModeKey {
  SDL_Scancode key;
  void (*choose)();
};

constexpr ModeKey kModeKeys[] = {
    {SDL_SCANCODE_3, editor_set_mode_objects},        {SDL_SCANCODE_4, editor_set_mode_road_surface},
    {SDL_SCANCODE_5, editor_set_mode_segment_select}, {SDL_SCANCODE_6, editor_set_mode_start},
    {SDL_SCANCODE_7, editor_set_mode_finish},         {SDL_SCANCODE_8, editor_set_mode_checkpoints},
    {SDL_SCANCODE_9, editor_set_mode_forest},         {SDL_SCANCODE_0, editor_set_mode_ground_surface},
    {SDL_SCANCODE_R, editor_set_mode_draw_road},      {SDL_SCANCODE_M, editor_set_mode_minimap_segments},
    {SDL_SCANCODE_A, editor_select_all_segments},     {SDL_SCANCODE_D, editor_deselect_all_segments},
};

}  // namespace

EditorWindowController::EditorWindowController(const Json& options, KeyValueStore& settings)
    : EditorViewController(options, std::make_shared<TorvandaEditorScreens>(), settings) {
  setPreferredFramesPerSecond(60);
  SDL_AddEventWatch(watchKeys, this);
}

EditorWindowController::~EditorWindowController() { SDL_DelEventWatch(watchKeys, this); }

int EditorWindowController::watchKeys(void* self, SDL_Event* event) {
  if (event->type == SDL_KEYDOWN && !event->key.repeat) {
    static_cast<EditorWindowController*>(self)->pressed_.push_back(event->key.keysym.scancode);
  }
  return 0;
}

void EditorWindowController::update() {
  EditorViewController::update();
  std::vector<int> pressed;
  pressed.swap(pressed_);
  if (!isPreloaded()) return;
  for (int scancode : pressed) keyPressed(scancode);
}

void EditorWindowController::keyPressed(int scancode) {
  if (scancode == SDL_SCANCODE_Z) {
    topMenuSelectedRestoreButton();
    return;
  }
  if (scancode == SDL_SCANCODE_O) {
    nextObject();
    return;
  }
  if (scancode == SDL_SCANCODE_T) {
    topMenuSelectedTestButton();
    return;
  }
  if (scancode == SDL_SCANCODE_1) {
    if (gui()) gui()->submenu().showSubmenu(kEditorModeRoad);
    return;
  }
  for (const ModeKey& mode : kModeKeys) {
    if (mode.key == scancode) mode.choose();
  }
}

void EditorWindowController::nextObject() {
  if (!current_theme || current_theme->house_objects.size == 0) return;
  const auto& objects = current_theme->house_objects;
  objectsPickerDidSelectObject(objects[object_index_ % objects.size].name);
  ++object_index_;
  editor_set_mode_objects();
}

void EditorWindowController::pressesBegan() { quitEditorFunction(); }

Json editor_window_options(const std::string& theme) {
  return {{"start_type", kEditorStartBlank},
          {"width", kWindowAreaWidth},
          {"height", kWindowAreaHeight},
          {"theme", theme}};
}

bool editor_window_arguments(int argc, char** argv, std::string* theme) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--editor") != 0) continue;
    *theme = i + 1 < argc && argv[i + 1][0] != '-' ? argv[i + 1] : "theme1";
    return true;
  }
  return false;
}

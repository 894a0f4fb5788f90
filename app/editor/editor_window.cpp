/*
 * Turns key presses in the editor window into operations on the editor's GUI, and command-line
 * arguments into the options of a new track. keyDown looks the scancode up in one table and passes
 * the entry's value to a helper. The helpers build on each other: a tool is chosen only after its
 * main mode shows, and the house and surface actions run only once their tool is chosen. Whether a
 * step worked is read back from the menus, since they may refuse a click. The only state kept here
 * is the index of the next house.
 */
#include "app/editor/editor_window.h"

#include <SDL.h>

#include <cstring>
#include <memory>

#include "app/editor/editor_gui.h"
#include "app/editor/editor_menus.h"
#include "app/editor/editor_road_panels.h"
#include "app/editor/editor_tool_menus.h"
#include "app/editor/torvanda_editor_screens.h"
#include "common/resources/theme.h"
#include "platform/base/json.h"
#include "ui/control.h"

namespace {

// The area of a new track in the editor window, in 400-unit cells.
constexpr int kWindowAreaWidth = 2;
constexpr int kWindowAreaHeight = 2;

using Tool = TorvandaEditorSubmenu::Tool;

// value in the table below means a main mode for MainMode and a tool for Tool; the other actions
// ignore it and carry 0.
enum class KeyAction { MainMode, Tool, RoadSurface, NextHouse, SelectAll, SelectNone, Undo, TestRace };

struct EditorKey {
  SDL_Scancode key;
  KeyAction action;
  int value;  // the main mode or the tool
};

// Each scancode appears once, so a press runs at most one action. A new key needs only a row here,
// unless it needs a new action too.
constexpr EditorKey kEditorKeys[] = {
    {SDL_SCANCODE_1, KeyAction::MainMode, kEditorModeRoad},
    {SDL_SCANCODE_R, KeyAction::Tool, Tool::kRoadDraw},
    {SDL_SCANCODE_3, KeyAction::Tool, Tool::kObject},
    {SDL_SCANCODE_4, KeyAction::RoadSurface, 0},
    {SDL_SCANCODE_5, KeyAction::Tool, Tool::kRoadProperties},
    {SDL_SCANCODE_6, KeyAction::Tool, Tool::kStart},
    {SDL_SCANCODE_7, KeyAction::Tool, Tool::kFinish},
    {SDL_SCANCODE_8, KeyAction::Tool, Tool::kCheckpoints},
    {SDL_SCANCODE_9, KeyAction::Tool, Tool::kForest},
    {SDL_SCANCODE_0, KeyAction::Tool, Tool::kSurfaceDraw},
    {SDL_SCANCODE_M, KeyAction::Tool, Tool::kMinimap},
    {SDL_SCANCODE_O, KeyAction::NextHouse, 0},
    {SDL_SCANCODE_A, KeyAction::SelectAll, 0},
    {SDL_SCANCODE_D, KeyAction::SelectNone, 0},
    {SDL_SCANCODE_Z, KeyAction::Undo, 0},
    {SDL_SCANCODE_T, KeyAction::TestRace, 0},
};

// The main mode whose strip holds the tool.
int main_mode_of(int tool) {
  // The tests rely on the order of the Tool values: each strip's tools are contiguous, in the
  // order road, scenery, race, surface. A tool added out of place would open the wrong strip.
  if (tool <= Tool::kRoadHills) return kEditorModeRoad;
  if (tool <= Tool::kEraser) return kEditorModeScenery;
  if (tool <= Tool::kSun) return kEditorModeRace;
  return kEditorModeSurface;
}

}  // namespace

EditorWindowController::EditorWindowController(const Json& options, KeyValueStore& settings)
    : EditorViewController(options, std::make_shared<TorvandaEditorScreens>(), settings) {
  setPreferredFramesPerSecond(60);
}

// Null until the GUI exists, or when it is of another type.
TorvandaEditorGUI* EditorWindowController::torvandaGui() const {
  return dynamic_cast<TorvandaEditorGUI*>(gui());
}

void EditorWindowController::keyDown(int scancode) {
  // Keys pressed before the editor has finished loading are dropped, so the helpers can take the
  // GUI by reference.
  TorvandaEditorGUI* gui = isPreloaded() ? torvandaGui() : nullptr;
  if (!gui) return;
  for (const EditorKey& key : kEditorKeys) {
    if (key.key != scancode) continue;
    switch (key.action) {
      case KeyAction::MainMode:
        chooseMainMode(key.value, *gui);
        break;
      case KeyAction::Tool:
        chooseTool(key.value, *gui);
        break;
      case KeyAction::RoadSurface:
        roadSurface(*gui);
        break;
      case KeyAction::NextHouse:
        nextHouse(*gui);
        break;
      case KeyAction::SelectAll:
        if (!gui->roadSegmentSelectorView()->isDown()) gui->roadSegmentSelectorView()->selectAllSegments();
        break;
      case KeyAction::SelectNone:
        if (!gui->roadSegmentSelectorView()->isDown()) gui->roadSegmentSelectorView()->deselectAllSegments();
        break;
      case KeyAction::Undo:
        topMenuSelectedRestoreButton();
        break;
      case KeyAction::TestRace:
        testRace(*gui);
        break;
    }
  }
}

bool EditorWindowController::chooseMainMode(int mode, TorvandaEditorGUI& gui) {
  TorvandaEditorSubmenu& submenu = *gui.submenuView();
  if (submenu.selectedSubmenu() != mode)
    gui.mainMenuView()->selectButton(*gui.mainMenuView()->modeButton(mode), gui);
  return submenu.selectedSubmenu() == mode;
}

// The button is looked up before the mode is touched, so a tool without a button leaves the
// current strip as it was.
bool EditorWindowController::chooseTool(int tool, TorvandaEditorGUI& gui) {
  TorvandaEditorSubmenu& submenu = *gui.submenuView();
  const std::shared_ptr<EditorRoundSubmenuButton> button = submenu.button(static_cast<Tool>(tool));
  if (!button || !chooseMainMode(main_mode_of(tool), gui)) return false;
  // The chosen tool's button is disabled: a click on it does nothing.
  if (submenu.selectedButton() != button) submenu.selectButton(*button, gui);
  return submenu.selectedButton() == button;
}

void EditorWindowController::nextHouse(TorvandaEditorGUI& gui) {
  // The index moves on only after a house was selected; a refused tool or a theme without houses
  // leaves it alone. With 3 houses, successive presses give 0, 1, 2, then 0 again.
  if (!chooseTool(Tool::kHouse, gui) || !current_theme || current_theme->house_objects.size == 0) return;
  const auto& houses = current_theme->house_objects;
  objectsPickerDidSelectObject(houses[house_index_ % houses.size].name);
  ++house_index_;
}

void EditorWindowController::roadSurface(TorvandaEditorGUI& gui) {
  if (!chooseTool(Tool::kRoadProperties, gui)) return;
  if (auto button = std::dynamic_pointer_cast<Control>(gui.roadPropertiesMenuView()->surfaceButton()))
    button->sendActionsForControlEvents(kControlEventTouchUpInside);
}

void EditorWindowController::testRace(TorvandaEditorGUI& gui) {
  TorvandaEditorRightMenu& menu = *gui.rightMenuView();
  // As a player would: the menu opens first (which the tutorial refuses but at its test step).
  if (menu.isFolded()) menu.show();
  // Asked again because show() may have been refused; a menu that is still folded starts no race.
  if (!menu.isFolded()) topMenuSelectedTestButton();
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
    // The first --editor wins and later arguments are not read. "--editor desert" gives "desert";
    // a bare "--editor", or one followed by an argument starting with '-', gives "theme1". Without
    // --editor, theme is left untouched.
    if (std::strcmp(argv[i], "--editor") != 0) continue;
    *theme = i + 1 < argc && argv[i + 1][0] != '-' ? argv[i + 1] : "theme1";
    return true;
  }
  return false;
}

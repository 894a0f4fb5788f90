#pragma once

#include <memory>
#include <vector>

#include "app/editor/editor_menus.h"

class EditorRoundButton;
class EditorRoundSubmenuButton;
class TorvandaEditorGUI;

// The editor's main modes, numbered as the submenu's strips.
enum EditorMainMode {
  kEditorModeRoad = 1,
  kEditorModeScenery = 2,
  kEditorModeSurface = 3,
  kEditorModeRace = 4
};

// The tool strips at the left edge, one per main mode; one slides in at a time. A tool button puts
// the engine into its mode and shows its panel; the chosen tool's button is shown disabled. While
// the tutorial runs only the tool its step asks for is taken.
class TorvandaEditorSubmenu final : public EditorMenuView, public EditorSubmenu {
 public:
  TorvandaEditorSubmenu(const Rect& frame, std::weak_ptr<EditorViewController> evc);
  void show() override {}
  void hide() override {}
  void showSubmenu(int index) override;
  // Slides the strip of the main mode in and chooses its first tool, with the GUI given (the main
  // menu's first choice happens while the GUI is being built).
  void showSubmenu(int index, TorvandaEditorGUI& gui);
  void selectButton(EditorRoundSubmenuButton& button, TorvandaEditorGUI& gui);

  std::shared_ptr<View> roadShapeButton() override;
  std::shared_ptr<View> roadPropertiesButton() override;
  std::shared_ptr<View> houseButton() override;
  std::shared_ptr<View> objectButton() override;
  std::shared_ptr<View> drawButton() override;
  std::shared_ptr<View> finishButton() override;
  std::shared_ptr<View> checkpointsButton() override;
  std::shared_ptr<View> startButton();

  // The strip on screen: -1 none, else the main mode.
  int selectedSubmenu() const { return selectedSubmenu_; }
  // The strip of a main mode (1..4).
  const std::shared_ptr<View>& strip(int mode) const { return strips_[static_cast<size_t>(mode - 1)]; }
  // The tool buttons of a strip, top to bottom.
  const std::vector<std::shared_ptr<EditorRoundSubmenuButton>>& buttons(int mode) const {
    return buttons_[static_cast<size_t>(mode - 1)];
  }
  const std::shared_ptr<EditorRoundSubmenuButton>& selectedButton() const { return selectedButton_; }

  // The twenty tools, by the strip and place of their button.
  enum Tool {
    kRoadDraw,
    kRoadShape,
    kRoadProperties,
    kRoadBridges,
    kRoadHills,
    kForest,
    kHouse,
    kCar,
    kObject,
    kSign,
    kEraser,
    kStart,
    kFinish,
    kCheckpoints,
    kMinimap,
    kSun,
    kSurfaceBoth,
    kSurfaceDraw,
    kSurfaceErase,
    kSurfaceGlobal,
    kToolCount
  };
  // The button of a tool; null for the surface-both and global tools in the winter theme.
  std::shared_ptr<EditorRoundSubmenuButton> button(Tool tool) const { return tools_[tool]; }

 private:
  Tool toolOf(const EditorRoundSubmenuButton& button) const;
  bool tutorialTakes(Tool tool) const;
  void runTool(Tool tool, TorvandaEditorGUI& gui);

  int selectedSubmenu_ = -1;
  std::vector<std::shared_ptr<View>> strips_;
  std::vector<std::vector<std::shared_ptr<EditorRoundSubmenuButton>>> buttons_;
  std::shared_ptr<EditorRoundSubmenuButton> tools_[kToolCount];
  std::shared_ptr<EditorRoundSubmenuButton> selectedButton_;
};

// The main mode chooser at the top left: one button showing the chosen mode opens a row of the
// three other modes; choosing one shows its strip of tools and collapses the row.
class TorvandaEditorMainMenu final : public EditorMenuView, public EditorMainMenu {
 public:
  TorvandaEditorMainMenu(const Rect& frame, std::weak_ptr<EditorViewController> evc);
  // Chooses the first main mode (scenery during the tutorial, else road).
  void chooseFirstMode(TorvandaEditorGUI& gui);
  void show() override;
  void hide() override;
  void toggle();
  void selectButton(EditorRoundButton& button, TorvandaEditorGUI& gui);

  std::shared_ptr<View> roadButton() override;
  std::shared_ptr<View> sceneryButton() override;
  std::shared_ptr<View> surfaceButton() override;
  std::shared_ptr<View> raceButton() override;
  const std::shared_ptr<Button>& activeButton() const { return activeButton_; }
  const std::shared_ptr<EditorRoundButton>& modeButton(int mode) const {
    return modeButtons_[static_cast<size_t>(mode - 1)];
  }
  int selectedMode() const { return selectedMode_; }
  bool isCollapsed() const { return collapsed_; }

 private:
  void arrangeButtons();
  bool tutorialTakes(int mode) const;

  bool collapsed_ = true;
  int selectedMode_ = kEditorModeRoad;
  std::shared_ptr<Button> activeButton_;
  std::vector<std::shared_ptr<EditorRoundButton>> modeButtons_;
};

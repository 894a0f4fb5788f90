// The editor's main menu and tool strips on the editor engine: what each tool does, the ground
// picker leaving the tool as it was, the winter surface strip, the main menu's opening and the help
// bar, the tutorial's gating, and a tap reaching a menu whose editor is gone.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/editor/editor_buttons.h"
#include "app/editor/editor_context_help.h"
#include "app/editor/editor_gui.h"
#include "app/editor/editor_pickers.h"
#include "app/editor/editor_scenery_panels.h"
#include "app/editor/editor_settings.h"
#include "app/editor/editor_tool_menus.h"
#include "app/editor/editor_view_controller.h"
#include "app/editor/torvanda_editor_screens.h"
#include "common/editor/editor_state.h"
#include "common/resources/vegetation_groups.h"
#include "tests/support/editor_screen_test.h"
#include "tests/support/fake_editor_screens.h"

namespace tool_menus_test {

// The size of the screen the editor is laid out on, in points.
constexpr int kW = 568;
constexpr int kH = 320;

using Tool = TorvandaEditorSubmenu::Tool;

class EditorToolMenusTest : public EditorScreenTest {
 protected:
  EditorToolMenusTest() : EditorScreenTest(kW, kH) { shell->phoneScale = 1; }
  // A fake tutorial left in the shared pointer would go on refusing taps in the tests that follow.
  ~EditorToolMenusTest() override { EditorTutorial::setSharedInstance(nullptr); }

  // The menus are looked up anew on every call, because a test may open a second editor, whose
  // menus replace the first one's.
  TorvandaEditorSubmenu& submenu() { return *gui().submenuView(); }
  TorvandaEditorMainMenu& mainMenu() { return *gui().mainMenuView(); }
  // The bottom panels that stand up now, by name.
  std::vector<std::string> panelsUp() {
    // Names come out in the order of the table below and not in the order the panels rose, so an
    // expected list has to follow it: "selector" before "bridges", for example.
    std::vector<std::string> up;
    const std::pair<const char*, std::shared_ptr<EditorBottomMenu>> panels[] = {
        {"shape", gui().roadShapeMenu()},
        {"selector", gui().roadSegmentSelectorView()},
        {"bridges", gui().roadBridgeMenu()},
        {"hills", gui().roadHillsMenu()},
        {"properties", gui().roadPropertiesMenuView()},
        {"forest", gui().forestMenu()},
        {"sun", gui().sunMenu()},
        {"surface", gui().surfaceMenu()}};
    for (const auto& [name, panel] : panels) {
      if (!panel->isDown()) up.emplace_back(name);
    }
    // The object picker is added last, with its group, because four object tools share it and its
    // being up wouldn't tell them apart.
    if (!gui().objectPicker()->isDown()) up.emplace_back("objects:" + gui().objectPicker()->activeGroup());
    return up;
  }
  // The modes are chosen through the menu as a player would. The waits let the menu open before
  // the tap, and the strips and panels settle after it.
  void chooseMode(int mode) {
    mainMenu().show();
    loop.advance(0.3);
    tap(*mainMenu().modeButton(mode));
    loop.advance(0.5);
  }
};

TEST_F(EditorToolMenusTest, EachToolSetsItsModeAndShowsItsPanels) {
  openBlank("theme1");
  EXPECT_EQ(editor_state.mode, 0) << "opens with the road shape tool";
  EXPECT_EQ(submenu().selectedSubmenu(), kEditorModeRoad);
  EXPECT_FALSE(submenu().button(Tool::kRoadShape)->isEnabled());
  // A row gives the strip, the tool on it, and the mode and panels expected after its tap. Some
  // tools share a mode, such as 11 for bridges and hills, and differ in their panels.
  const struct {
    int strip;
    Tool tool;
    int mode;
    std::vector<std::string> panels;
  } cases[] = {
      {kEditorModeRoad, Tool::kRoadDraw, 10, {}},
      {kEditorModeRoad, Tool::kRoadShape, 0, {"shape"}},
      {kEditorModeRoad, Tool::kRoadProperties, 1, {"selector", "properties"}},
      {kEditorModeRoad, Tool::kRoadBridges, 11, {"selector", "bridges"}},
      {kEditorModeRoad, Tool::kRoadHills, 11, {"selector", "hills"}},
      {kEditorModeScenery, Tool::kForest, 9, {"forest"}},
      {kEditorModeScenery, Tool::kHouse, 2, {"objects:house"}},
      {kEditorModeScenery, Tool::kCar, 2, {"objects:cars"}},
      {kEditorModeScenery, Tool::kObject, 2, {"objects:misc"}},
      {kEditorModeScenery, Tool::kSign, 2, {"objects:sign"}},
      {kEditorModeScenery, Tool::kEraser, 2, {}},
      {kEditorModeRace, Tool::kStart, 6, {}},
      {kEditorModeRace, Tool::kFinish, 8, {}},
      {kEditorModeRace, Tool::kCheckpoints, 7, {}},
      {kEditorModeRace, Tool::kMinimap, 12, {}},
      {kEditorModeSurface, Tool::kSurfaceBoth, 3, {"selector", "surface"}},
      {kEditorModeSurface, Tool::kSurfaceDraw, 13, {"surface"}},
      {kEditorModeSurface, Tool::kSurfaceErase, 13, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.tool));
    // The mode is chosen only when the strip changes, because choosing one can also pick a tool on
    // it: opening the scenery strip chooses the forest.
    if (submenu().selectedSubmenu() != c.strip) chooseMode(c.strip);
    // A chosen button is disabled and takes no tap, so the sun is tapped first to free it. The
    // forest row needs this, as its strip has just chosen that tool.
    if (!submenu().button(c.tool)->isEnabled()) tap(*submenu().button(Tool::kSun));  // a tool chosen
    // The flag is set to the opposite of what the tool should leave, so a tool that forgets to
    // write it fails.
    editor_state.object_eraser = c.tool != Tool::kEraser;
    tap(*submenu().button(c.tool));
    loop.advance(0.5);
    EXPECT_EQ(editor_state.mode, c.mode);
    EXPECT_EQ(panelsUp(), c.panels);
    EXPECT_FALSE(submenu().button(c.tool)->isEnabled()) << "marked chosen";
    // The flag is compared in the object mode alone; elsewhere it still holds the value planted
    // above.
    if (c.mode == 2) {
      EXPECT_EQ(editor_state.object_eraser, c.tool == Tool::kEraser);
    }
    if (c.tool == Tool::kForest) {
      EXPECT_EQ(editor_state.forest_kind, vegetation_groups[0].id);
    }
  }
  // The sun leaves the gate tools' mode: no gate stays selected (nor glows), and a drag moves none.
  chooseMode(kEditorModeRace);
  // A gate tool is chosen first, so that there is a gate mode for the sun to leave.
  tap(*submenu().button(Tool::kStart));
  tap(*submenu().button(Tool::kSun));
  loop.advance(0.5);
  EXPECT_EQ(editor_state.mode, EDITOR_MODE_SUN);
  EXPECT_EQ(panelsUp(), std::vector<std::string>{"sun"});
}

TEST_F(EditorToolMenusTest, TheGroundPickerKeepsTheToolAndAChosenToolPressedAgainDoesNothing) {
  openBlank("theme1");
  chooseMode(kEditorModeRoad);
  tap(*submenu().button(Tool::kRoadProperties));
  loop.advance(0.5);
  chooseMode(kEditorModeSurface);
  tap(*submenu().button(Tool::kSurfaceDraw));
  // The chosen button is kept to compare after the ground picker opens, which must not take the
  // mark over.
  const auto chosen = submenu().selectedButton();
  tap(*submenu().button(Tool::kSurfaceGlobal));
  loop.advance(0.5);
  EXPECT_FALSE(gui().surfacePicker()->isHidden()) << "the ground picker shows";
  EXPECT_EQ(submenu().selectedButton(), chosen);
  EXPECT_EQ(editor_state.mode, 13);
  EXPECT_TRUE(submenu().button(Tool::kSurfaceGlobal)->isEnabled());

  // None of the tools in the table of the test above sets mode 5, so finding it unchanged after
  // the tap shows that no tool ran.
  editor_state.mode = 5;
  tap(*submenu().button(Tool::kSurfaceDraw));
  EXPECT_EQ(editor_state.mode, 5) << "a disabled button takes no touch";
}

// The strip is made from the theme: this one gets two tools and a height of 170, and "theme1" gets
// 172.
TEST_F(EditorToolMenusTest, TheWinterSurfaceStripHasTwoToolsAndChoosesNone) {
  openBlank("theme2");
  EXPECT_EQ(submenu().buttons(kEditorModeSurface).size(), 2u);
  EXPECT_EQ(submenu().strip(kEditorModeSurface)->bounds().size.height, 170);
  // A tool that the theme leaves out has no button, and asking for it gives a null pointer.
  EXPECT_EQ(submenu().button(Tool::kSurfaceBoth), nullptr);
  EXPECT_EQ(submenu().button(Tool::kSurfaceGlobal), nullptr);
  // Another tool than the opening one is chosen, so that the 10 below can be told from the 0 the
  // editor starts with.
  tap(*submenu().button(Tool::kRoadDraw));
  chooseMode(kEditorModeSurface);
  EXPECT_EQ(editor_state.mode, 10) << "no tool chosen";
  EXPECT_EQ(submenu().selectedButton(), submenu().button(Tool::kRoadDraw));
  // The strip itself still slides in: 24 is the centre of a strip at rest on the screen.
  EXPECT_EQ(submenu().strip(kEditorModeSurface)->center().x, 24);

  openBlank("theme1");
  EXPECT_EQ(submenu().strip(kEditorModeSurface)->bounds().size.height, 172);
}

TEST_F(EditorToolMenusTest, AMainModeChosenAgainSlidesItsStripOutAndIn) {
  openBlank("theme1");
  // The drawing tool is chosen first, so the return to the strip's first tool shows as a change
  // from mode 10 to 0.
  tap(*submenu().button(Tool::kRoadDraw));
  submenu().showSubmenu(kEditorModeRoad);
  loop.advance(0.1);
  // At 0.1 s the strip is left of its place, and by 0.3 s it is back, so the way out and in fits
  // in that time.
  EXPECT_LT(submenu().strip(kEditorModeRoad)->presentation().center.x, 24) << "on its way";
  loop.advance(0.2);
  EXPECT_EQ(submenu().strip(kEditorModeRoad)->presentation().center.x, 24);
  EXPECT_EQ(editor_state.mode, 0) << "its first tool again";
}

TEST_F(EditorToolMenusTest, TheMainMenuOpensToItsRowAndTheHelpBarFollowsTheSetting) {
  for (bool helpOn : {true, false}) {
    SCOPED_TRACE(helpOn);
    // The setting is written before the editor opens, so the help bar is in its right place from
    // the start.
    store.settings().setBool(helpOn, kEditorContextHelpVisibleSetting);
    openBlank("theme1");
    View& help = *controller->contextHelp();
    // With the setting off this is the place of a hidden bar, and the check at the end then means
    // that closing the menu hasn't brought it in.
    const float shownY = help.presentation().center.y;
    tap(*mainMenu().activeButton());
    loop.advance(0.3);
    EXPECT_FALSE(mainMenu().isCollapsed());
    EXPECT_EQ(mainMenu().presentation().bounds.size, (Size{200, 48}));
    // The chosen mode is left out of the row and the others close up, 45 points apart: 70, 115 and
    // 160.
    EXPECT_TRUE(mainMenu().modeButton(kEditorModeRoad)->isHidden()) << "the chosen mode";
    EXPECT_EQ(mainMenu().modeButton(kEditorModeScenery)->center(), (Point{70, 24}));
    EXPECT_EQ(mainMenu().modeButton(kEditorModeSurface)->center(), (Point{115, 24}));
    EXPECT_EQ(mainMenu().modeButton(kEditorModeRace)->center(), (Point{160, 24}));
    loop.advance(1);
    if (helpOn) {
      EXPECT_LT(help.presentation().center.y, shownY) << "the help bar out while open";
    }

    tap(*mainMenu().activeButton());
    loop.advance(1);
    EXPECT_TRUE(mainMenu().isCollapsed());
    EXPECT_EQ(mainMenu().presentation().bounds.size, (Size{48, 48}));
    EXPECT_EQ(help.presentation().center.y, shownY) << "back only with the setting on";
    close();
  }
}

TEST_F(EditorToolMenusTest, DuringTheTutorialOnlyTheAskedButtonIsTaken) {
  auto log = std::make_shared<EditorScreensLog>();
  auto tutorial = std::make_shared<FakeEditorTutorial>(log);
  openBlank("theme1");
  // The tutorial comes in after opening, so the tool chosen at the start isn't gated by it.
  EditorTutorial::setSharedInstance(tutorial);
  tutorial->step = 4;
  tap(*submenu().button(Tool::kRoadDraw));
  EXPECT_EQ(editor_state.mode, 10) << "taken at 4, the step stays";
  EXPECT_EQ(tutorial->step, 4);
  tutorial->step = 5;
  // If this were taken, it would choose the road shape tool and disable its button, and the tap
  // further down that moves step 5 to 6 would do nothing.
  submenu().showSubmenu(kEditorModeRoad);  // refused at this step
  for (Tool other : {Tool::kRoadDraw, Tool::kRoadProperties, Tool::kRoadBridges, Tool::kRoadHills}) {
    // The mode is set again for every tool, so one that slips through doesn't also fail those
    // after it.
    editor_state.mode = 10;
    tap(*submenu().button(other));
    EXPECT_EQ(editor_state.mode, 10) << static_cast<int>(other);
    EXPECT_EQ(tutorial->step, 5);
  }
  tap(*mainMenu().activeButton());
  EXPECT_TRUE(mainMenu().isCollapsed()) << "no toggle during the tutorial";
  tap(*submenu().button(Tool::kRoadShape));
  EXPECT_EQ(tutorial->step, 6);
  EXPECT_EQ(editor_state.mode, 0);

  tutorial->step = 22;
  // The menu is opened by a direct call, because its own button is refused while the tutorial
  // runs.
  mainMenu().show();
  loop.advance(0.3);
  tap(*mainMenu().modeButton(kEditorModeScenery));
  EXPECT_EQ(tutorial->step, 22) << "not the asked mode";
  // Mode 9 is planted so that a tool chosen along with the race strip would show.
  editor_state.mode = 9;
  tap(*mainMenu().modeButton(kEditorModeRace));
  loop.advance(0.3);
  EXPECT_EQ(tutorial->step, 23);
  EXPECT_EQ(submenu().selectedSubmenu(), kEditorModeRace);
  EXPECT_EQ(editor_state.mode, 9) << "no tool chosen at 23";
  tap(*submenu().button(Tool::kStart));
  EXPECT_EQ(tutorial->step, 24);
  EXPECT_EQ(editor_state.mode, 6);
}

TEST_F(EditorToolMenusTest, ATapAfterTheEditorClosedDoesNothing) {
  openBlank("theme1");
  std::shared_ptr<EditorRoundSubmenuButton> tool = submenu().button(Tool::kRoadDraw);
  std::shared_ptr<EditorRoundButton> mode = mainMenu().modeButton(kEditorModeScenery);
  std::shared_ptr<Button> active = mainMenu().activeButton();
  close();
  // Mode 5 is planted after closing, so a handler that still reached the engine would overwrite
  // it.
  editor_state.mode = 5;
  // The events are sent straight to the controls, since the closed editor no longer has them on
  // the screen to be tapped.
  tool->sendActionsForControlEvents(kControlEventTouchUpInside);
  mode->sendActionsForControlEvents(kControlEventTouchUpInside);
  active->sendActionsForControlEvents(kControlEventTouchUpInside);
  loop.advance(0.5);
  EXPECT_EQ(editor_state.mode, 5);
}

}  // namespace tool_menus_test

// The track-building tutorial walked through from its start to its last step on the forest theme's
// default track, with the game's editor screens and the tutorial of the run: the expected tap, pan
// or button moves each step on, and at every step the buttons it does not ask for are refused with
// nothing changed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/editor/editor_buttons.h"
#include "app/editor/editor_gui.h"
#include "app/editor/editor_pickers.h"
#include "app/editor/editor_scenery_panels.h"
#include "app/editor/editor_tool_menus.h"
#include "app/editor/editor_tutorial.h"
#include "app/editor/editor_view_controller.h"
#include "app/editor/torvanda_editor_screens.h"
#include "app/shell/td_gui_helper.h"
#include "app/toolkit/td_status_bar.h"
#include "common/editor/editor_modes.h"
#include "common/editor/editor_state.h"
#include "common/editor/undo_stack.h"
#include "common/resources/theme.h"
#include "common/road/road.h"
#include "platform/foundation/notification_center.h"
#include "tests/support/editor_screen_test.h"
#include "ui/list_view.h"
#include "ui/window.h"

namespace tutorial_walk_test {

constexpr int kW = 568;
constexpr int kH = 320;

using Tool = TorvandaEditorSubmenu::Tool;

// What a refused input must leave as it was.
struct EditorLook {
  int step;
  int mode;
  int strip;
  const View* tool;
  bool mainMenuCollapsed;
  bool rightMenuFolded;
  uint32_t undoCount;
  size_t shellCalls;
  bool operator==(const EditorLook&) const = default;
};

void PrintTo(const EditorLook& look, std::ostream* out) {
  *out << "{step " << look.step << ", mode " << look.mode << ", strip " << look.strip << ", main menu "
       << (look.mainMenuCollapsed ? "collapsed" : "open") << ", right menu "
       << (look.rightMenuFolded ? "folded" : "open") << ", undo " << look.undoCount << ", shell calls "
       << look.shellCalls << "}";
}

class EditorTutorialWalkTest : public EditorScreenTest {
 protected:
  EditorTutorialWalkTest() : EditorScreenTest(kW, kH) { shell->phoneScale = 1; }
  ~EditorTutorialWalkTest() override {
    TDGUIHelper::sharedInstance().cancelHighlight();
    EditorTutorial::setSharedInstance(nullptr);
  }

  TorvandaEditorSubmenu& submenu() { return *gui().submenuView(); }
  TorvandaEditorMainMenu& mainMenu() { return *gui().mainMenuView(); }
  TorvandaEditorRightMenu& rightMenu() { return *gui().rightMenuView(); }
  std::shared_ptr<View> glowing() { return TDGUIHelper::sharedInstance().highlightedView(); }

  EditorLook look() {
    return {tutorial->getStep(),         editor_state.mode,
            submenu().selectedSubmenu(), submenu().selectedButton().get(),
            mainMenu().isCollapsed(),    rightMenu().isFolded(),
            editor_undo_count(),         shell->calls.size()};
  }

  // The button's action as a finger lifted on it would send it, wherever the button stands.
  void press(Button& button) {
    button.sendActionsForControlEvents(kControlEventTouchUpInside);
    loop.advance(0.4);
  }

  // Every button the tutorial does not ask for at this step: the other mode buttons, the other
  // tools, the hamburger, save, close, undo and the main menu's own button. Each is refused.
  void expectWrongInputsRefused(const std::vector<const Button*>& asked) {
    std::vector<Button*> wrong;
    for (int mode = kEditorModeRoad; mode <= kEditorModeRace; ++mode)
      wrong.push_back(mainMenu().modeButton(mode).get());
    for (int tool = 0; tool < Tool::kToolCount; ++tool) {
      if (auto button = submenu().button(static_cast<Tool>(tool))) wrong.push_back(button.get());
    }
    wrong.insert(wrong.end(), {rightMenu().hamburgerButton().get(), rightMenu().saveButton().get(),
                               rightMenu().closeButton().get(), rightMenu().undoButton().get(),
                               mainMenu().activeButton().get()});
    for (Button* button : wrong) {
      if (std::find(asked.begin(), asked.end(), button) != asked.end()) continue;
      const EditorLook before = look();
      press(*button);
      EXPECT_EQ(look(), before) << "step " << before.step << ": a button it does not ask for";
    }
  }

  // A finger's tap and a finger's drag on the track in the middle of the screen, clear of the menus.
  void tapTrack(Point at = {kW / 2, kH / 2}) {
    window->touchBegan(1, at);
    window->touchEnded(1, at);
    loop.advance(0.5);
  }
  void panTrack(Point from = {kW / 2 - 40, kH / 2}, Point to = {kW / 2 + 40, kH / 2 - 20}) {
    window->touchBegan(1, from);
    for (int i = 1; i <= 8; ++i) {
      window->touchMoved(1, {from.x + (to.x - from.x) * static_cast<float>(i) / 8,
                             from.y + (to.y - from.y) * static_cast<float>(i) / 8});
    }
    window->touchEnded(1, to);
    loop.advance(0.5);
  }
  void selectAllSegments() {
    tap(*gui().roadSegmentSelectorView()->selectAllButton());
    loop.advance(0.3);
  }
  void deselectAllSegments() {
    tap(*gui().roadSegmentSelectorView()->deselectAllButton());
    loop.advance(0.3);
  }

  std::shared_ptr<TorvandaEditorTutorial> tutorial = std::make_shared<TorvandaEditorTutorial>();
};

TEST_F(EditorTutorialWalkTest, FromTheStartToStep32EachStepTakesOnlyItsAction) {
  EditorTutorial::setSharedInstance(tutorial);
  tutorial->startTutorial();
  ASSERT_EQ(tutorial->getStep(), 1);
  openBlank();  // start type 1 on theme1: the forest theme's default track
  ASSERT_EQ(tutorial->getStep(), 2);
  EXPECT_EQ(editor_state.mode, EDITOR_MODE_TUTORIAL);
  EXPECT_EQ(submenu().selectedSubmenu(), -1) << "no strip before the road step";
  expectWrongInputsRefused({});

  // 2: two fingers.
  window->touchBegan(1, {200, 160});
  window->touchBegan(2, {320, 160});
  window->touchEnded(1, {200, 160});
  window->touchEnded(2, {320, 160});
  loop.advance(0.5);
  ASSERT_EQ(tutorial->getStep(), 3);
  EXPECT_EQ(glowing(), mainMenu().roadButton());

  // 3: the road mode, drawing.
  expectWrongInputsRefused({mainMenu().modeButton(kEditorModeRoad).get()});
  press(*mainMenu().modeButton(kEditorModeRoad));
  ASSERT_EQ(tutorial->getStep(), 4);
  EXPECT_EQ(submenu().selectedButton(), submenu().button(Tool::kRoadDraw));
  EXPECT_FALSE(editor_state.auto_forest);
  expectWrongInputsRefused({submenu().button(Tool::kRoadDraw).get()});
  panTrack();
  ASSERT_EQ(tutorial->getStep(), 5);
  EXPECT_EQ(glowing(), submenu().button(Tool::kRoadShape));

  // 5 to 7: the shape, then the properties.
  expectWrongInputsRefused({submenu().button(Tool::kRoadShape).get()});
  press(*submenu().button(Tool::kRoadShape));
  ASSERT_EQ(tutorial->getStep(), 6);
  panTrack();
  ASSERT_EQ(tutorial->getStep(), 7);
  expectWrongInputsRefused({submenu().button(Tool::kRoadProperties).get()});
  press(*submenu().button(Tool::kRoadProperties));
  ASSERT_EQ(tutorial->getStep(), 8);

  // 8 and 9: segments selected, none again goes back; then a road type.
  selectAllSegments();
  ASSERT_EQ(tutorial->getStep(), 9);
  deselectAllSegments();
  ASSERT_EQ(tutorial->getStep(), 8);
  selectAllSegments();
  ASSERT_EQ(tutorial->getStep(), 9);
  expectWrongInputsRefused({});
  EditorRoadPropertiesMenu2& properties = *gui().roadPropertiesMenuView();
  tap(*properties.surfaceButton());
  loop.advance(0.5);
  auto& types = static_cast<TorvandaEditorRoadTypePicker&>(*properties.roadTypePicker());
  touch(*types.list().buttons()[1]);
  loop.advance(1);
  ASSERT_EQ(tutorial->getStep(), 10);
  EXPECT_EQ(glowing(), mainMenu().sceneryButton());

  // 10 to 12: the scenery mode with the forest, then the houses skip 13.
  expectWrongInputsRefused({mainMenu().modeButton(kEditorModeScenery).get()});
  press(*mainMenu().modeButton(kEditorModeScenery));
  ASSERT_EQ(tutorial->getStep(), 11);
  EXPECT_EQ(editor_state.mode, EDITOR_MODE_FOREST);
  expectWrongInputsRefused({submenu().button(Tool::kForest).get()});
  panTrack();
  ASSERT_EQ(tutorial->getStep(), 12);
  EXPECT_EQ(glowing(), submenu().button(Tool::kHouse));
  expectWrongInputsRefused({submenu().button(Tool::kHouse).get()});
  press(*submenu().button(Tool::kHouse));
  ASSERT_EQ(tutorial->getStep(), 14);
  EXPECT_EQ(gui().objectPicker()->activeGroup(), "house");

  // 14 to 17: objects.
  expectWrongInputsRefused({});
  tapTrack();
  ASSERT_EQ(tutorial->getStep(), 15);
  expectWrongInputsRefused({submenu().button(Tool::kObject).get()});
  press(*submenu().button(Tool::kObject));
  ASSERT_EQ(tutorial->getStep(), 16);
  tapTrack({kW / 2 + 60, kH / 2 + 30});
  ASSERT_EQ(tutorial->getStep(), 17);
  EXPECT_EQ(glowing(), mainMenu().surfaceButton());

  // 17 to 21: the surface mode, an edge surface, then painting.
  selectAllSegments();
  expectWrongInputsRefused({mainMenu().modeButton(kEditorModeSurface).get()});
  press(*mainMenu().modeButton(kEditorModeSurface));
  ASSERT_EQ(tutorial->getStep(), 18);
  EXPECT_EQ(editor_state.mode, EDITOR_MODE_ROAD_SURFACE);
  selectAllSegments();
  ASSERT_EQ(tutorial->getStep(), 19);
  deselectAllSegments();
  ASSERT_EQ(tutorial->getStep(), 18);
  selectAllSegments();
  ASSERT_EQ(tutorial->getStep(), 19);
  expectWrongInputsRefused({submenu().button(Tool::kSurfaceBoth).get()});
  std::shared_ptr<ListCell> cell = gui().surfaceMenu()->colView()->cellForItemAtIndexPath({0, 1});
  ASSERT_TRUE(cell);
  touch(*cell);
  loop.advance(0.5);
  ASSERT_EQ(tutorial->getStep(), 20);
  EXPECT_EQ(glowing(), submenu().drawButton());
  EXPECT_STREQ(editor_state.roads[0]->segments[0].left_side, current_theme->surfaces[0].name);
  expectWrongInputsRefused({submenu().button(Tool::kSurfaceDraw).get()});
  press(*submenu().button(Tool::kSurfaceDraw));
  ASSERT_EQ(tutorial->getStep(), 21);
  panTrack();
  ASSERT_EQ(tutorial->getStep(), 22);
  EXPECT_EQ(glowing(), mainMenu().raceButton());

  // 22 to 30: race options, start, finish and checkpoints.
  const View* drawTool = submenu().selectedButton().get();
  expectWrongInputsRefused({mainMenu().modeButton(kEditorModeRace).get()});
  press(*mainMenu().modeButton(kEditorModeRace));
  ASSERT_EQ(tutorial->getStep(), 23);
  EXPECT_EQ(submenu().selectedSubmenu(), kEditorModeRace);
  EXPECT_EQ(submenu().selectedButton().get(), drawTool) << "no tool chosen";
  EXPECT_EQ(glowing(), submenu().startButton());
  expectWrongInputsRefused({submenu().button(Tool::kStart).get()});
  press(*submenu().button(Tool::kStart));
  ASSERT_EQ(tutorial->getStep(), 24);
  panTrack();
  ASSERT_EQ(tutorial->getStep(), 25);
  expectWrongInputsRefused({submenu().button(Tool::kFinish).get()});
  press(*submenu().button(Tool::kFinish));
  ASSERT_EQ(tutorial->getStep(), 26);
  panTrack();
  ASSERT_EQ(tutorial->getStep(), 27);
  expectWrongInputsRefused({submenu().button(Tool::kCheckpoints).get()});
  press(*submenu().button(Tool::kCheckpoints));
  ASSERT_EQ(tutorial->getStep(), 28);
  tapTrack();
  ASSERT_EQ(tutorial->getStep(), 29);
  panTrack();
  ASSERT_EQ(tutorial->getStep(), 30);

  // 30: the right menu stands open and will not fold; TEST saves and asks for the garage.
  loop.advance(0.5);
  EXPECT_FALSE(rightMenu().isFolded());
  EXPECT_EQ(glowing(), rightMenu().testButton());
  press(*rightMenu().hamburgerButton());
  EXPECT_FALSE(rightMenu().isFolded());
  const size_t tracksBefore = store.database().getConstructionTracks().size();
  press(*rightMenu().testRaceButton());
  EXPECT_EQ(shell->count("showGarageWithOptions"), 1);
  EXPECT_EQ(store.database().getConstructionTracks().size(), tracksBefore + 1) << "saved first";

  // 31 and 32 come from the race screens; the status bar's back asks at 31 and ends at 32.
  std::shared_ptr<TDStatusBar> bar = TDStatusBar::create(NotificationCenter::defaultCenter());
  tutorial->setStep(31);
  bar->back();
  EXPECT_EQ(shell->count("showAlert"), 1) << "asks whether to quit";
  EXPECT_EQ(tutorial->getStep(), 31);
  tutorial->setStep(32);
  bar->back();
  EXPECT_EQ(tutorial->getStep(), 0);
  EXPECT_FALSE(tutorial->isActive());
}

}  // namespace tutorial_walk_test

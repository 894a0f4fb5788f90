// The track-building tutorial walked through from its start to its last step on the forest theme's
// default track, with the game's editor window and the tutorial of the run, as a desktop player
// walks it: only the mouse, its wheel and the keys, through the window's own input path. The
// expected click, drag or key moves each step on, and at every step the buttons and the shortcut
// keys it does not ask for are refused with nothing changed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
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
#include "app/editor/editor_window.h"
#include "app/shell/td_gui_helper.h"
#include "app/toolkit/td_status_bar.h"
#include "common/editor/editor_camera.h"
#include "common/editor/editor_modes.h"
#include "common/editor/editor_state.h"
#include "common/editor/undo_stack.h"
#include "common/resources/theme.h"
#include "common/road/road.h"
#include "platform/foundation/notification_center.h"
#include "tests/support/editor_screen_test.h"
#include "tests/support/window_mouse_keys.h"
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

  // The game's editor window on a new track of the theme's default on an area of 2 x 1, as the
  // window's root, so its keys reach it.
  void openWindow() {
    controller = std::make_shared<EditorWindowController>(
        Json{{"start_type", 1}, {"width", 2}, {"height", 1}, {"theme", "theme1"}}, store.settings());
    window = std::make_shared<Window>(rect_make(0, 0, kW, kH));
    window->setRootViewController(controller);
    controller->update();
    ASSERT_TRUE(controller->isPreloaded());
    loop.advance(1);
    mouse = std::make_unique<WindowMouseKeys>(window);
  }

  // The button's action as a lift on it would send it, wherever the button stands (also where no
  // click could reach it).
  void press(Button& button) {
    button.sendActionsForControlEvents(kControlEventTouchUpInside);
    loop.advance(0.4);
  }
  // A click on the view where it stands.
  void click(const View& view) {
    mouse->click(view);
    loop.advance(0.4);
  }
  void key(int scancode) {
    mouse->key(scancode);
    loop.advance(0.4);
  }

  // Every button the tutorial does not ask for at this step (the other mode buttons, the other
  // tools, the hamburger, save, close, undo and the main menu's own button) and every shortcut key
  // but the asked ones. Each is refused.
  void expectWrongInputsRefused(const std::vector<const Button*>& asked,
                                const std::vector<int>& askedKeys = {}) {
    for (int scancode : kShortcutKeys) {
      if (std::find(askedKeys.begin(), askedKeys.end(), scancode) != askedKeys.end()) continue;
      const EditorLook before = look();
      const size_t rows = store.database().getConstructionTracks().size();
      key(scancode);
      EXPECT_EQ(look(), before) << "step " << before.step << ": the key "
                                << SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
      EXPECT_EQ(store.database().getConstructionTracks().size(), rows) << "nothing saved";
    }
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
      EXPECT_EQ(look(), before) << "step " << before.step << ": a button it does not ask for"
                                << (shell->calls.empty() ? "" : ", last call " + shell->calls.back());
    }
  }

  // A click and a drag of the mouse on the track in the middle of the screen, clear of the menus.
  void clickTrack(Point at = {kW / 2, kH / 2}) {
    mouse->click(at);
    loop.advance(0.5);
  }
  void dragTrack(Point from = {kW / 2 - 40, kH / 2}, Point to = {kW / 2 + 40, kH / 2 - 20}) {
    mouse->drag(from, to);
    loop.advance(0.5);
  }

  // The view point over a ground point, by the editor's straight-down camera.
  static Point viewPointOf(Vec2 ground) {
    const EditorCamera camera = editor_camera();
    const Vec2 middle = camera.view_size * 0.5f;
    const Vec2 under = editor_camera_ground_point(camera, middle);
    const float ground_per_point = editor_camera_ground_point(camera, {middle.x + 1, middle.y}).x - under.x;
    const float flip =
        editor_camera_ground_point(camera, {middle.x, middle.y + 1}).y < under.y ? -1.0f : 1.0f;
    return {middle.x + (ground.x - under.x) / ground_per_point,
            middle.y + flip * (ground.y - under.y) / ground_per_point};
  }

  // The control points of every road.
  static uint32_t roadPoints() {
    uint32_t n = 0;
    for (const Road* road : editor_state.roads) n += road->points.size;
    return n;
  }

  // The editor's shortcut keys.
  static constexpr int kShortcutKeys[] = {SDL_SCANCODE_1, SDL_SCANCODE_R, SDL_SCANCODE_3, SDL_SCANCODE_4,
                                          SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8,
                                          SDL_SCANCODE_9, SDL_SCANCODE_0, SDL_SCANCODE_M, SDL_SCANCODE_O,
                                          SDL_SCANCODE_Z, SDL_SCANCODE_T};

  std::shared_ptr<TorvandaEditorTutorial> tutorial = std::make_shared<TorvandaEditorTutorial>();
  std::unique_ptr<WindowMouseKeys> mouse;
};

TEST_F(EditorTutorialWalkTest, FromTheStartToStep32WithTheMouseWheelAndKeys) {
  EditorTutorial::setSharedInstance(tutorial);
  tutorial->startTutorial();
  ASSERT_EQ(tutorial->getStep(), 1);
  openWindow();  // start type 1 on theme1: the forest theme's default track
  ASSERT_EQ(tutorial->getStep(), 2);
  EXPECT_EQ(editor_state.mode, EDITOR_MODE_TUTORIAL);
  EXPECT_EQ(submenu().selectedSubmenu(), -1) << "no strip before the road step";
  // The keys that once went round the tutorial: R and a drag draw no road, T saves nothing.
  const uint32_t points = roadPoints();
  key(SDL_SCANCODE_R);
  dragTrack();
  EXPECT_EQ(roadPoints(), points);
  expectWrongInputsRefused({});
  ASSERT_EQ(tutorial->getStep(), 2);

  // 2: the wheel stands for two fingers (a right-drag does too: the editor view's own test).
  mouse->wheel({kW / 2, kH / 2}, 1);
  loop.advance(0.5);
  ASSERT_EQ(tutorial->getStep(), 3);
  EXPECT_EQ(glowing(), mainMenu().roadButton());

  // 3: the road mode, drawing.
  // Every road tool's key begins with the road mode's button, which this step takes.
  expectWrongInputsRefused({mainMenu().modeButton(kEditorModeRoad).get()},
                           {SDL_SCANCODE_1, SDL_SCANCODE_R, SDL_SCANCODE_4, SDL_SCANCODE_5});
  click(*mainMenu().modeButton(kEditorModeRoad));
  ASSERT_EQ(tutorial->getStep(), 4);
  EXPECT_EQ(submenu().selectedButton(), submenu().button(Tool::kRoadDraw));
  EXPECT_FALSE(editor_state.auto_forest);
  expectWrongInputsRefused({submenu().button(Tool::kRoadDraw).get()});
  dragTrack();
  ASSERT_EQ(tutorial->getStep(), 5);
  EXPECT_GT(roadPoints(), points) << "the drag drew road";
  EXPECT_EQ(glowing(), submenu().button(Tool::kRoadShape));

  // 5 to 7: the shape, then the properties by their key.
  expectWrongInputsRefused({submenu().button(Tool::kRoadShape).get()});
  click(*submenu().button(Tool::kRoadShape));
  ASSERT_EQ(tutorial->getStep(), 6);
  dragTrack();
  ASSERT_EQ(tutorial->getStep(), 7);
  // 4 begins with the properties tool too (then opens its SURFACE), so this step takes it as well.
  expectWrongInputsRefused({submenu().button(Tool::kRoadProperties).get()}, {SDL_SCANCODE_4, SDL_SCANCODE_5});
  key(SDL_SCANCODE_5);
  ASSERT_EQ(tutorial->getStep(), 8);

  // 8 and 9: segments selected (the star, or A), none again (D) goes back; then a road type.
  EditorRoadSegmentSelector2& selector = *gui().roadSegmentSelectorView();
  click(*selector.selectAllButton());
  ASSERT_EQ(tutorial->getStep(), 9);
  key(SDL_SCANCODE_D);
  ASSERT_EQ(tutorial->getStep(), 8);
  key(SDL_SCANCODE_A);
  ASSERT_EQ(tutorial->getStep(), 9);
  // 4 is the panel's SURFACE button the step asks for.
  expectWrongInputsRefused({}, {SDL_SCANCODE_4});
  EditorRoadPropertiesMenu2& properties = *gui().roadPropertiesMenuView();
  ASSERT_TRUE(properties.roadTypePicker()->isHidden());
  key(SDL_SCANCODE_4);
  loop.advance(0.5);
  ASSERT_FALSE(properties.roadTypePicker()->isHidden()) << "the road type picker opened";
  auto& types = static_cast<TorvandaEditorRoadTypePicker&>(*properties.roadTypePicker());
  click(*types.list().buttons()[1]);
  loop.advance(1);
  ASSERT_EQ(tutorial->getStep(), 10);
  EXPECT_EQ(glowing(), mainMenu().sceneryButton());

  // 10 to 12: the scenery mode with the forest, then the houses by O skip 13. The properties panel
  // stays up until then, and 4 opens its SURFACE again as a click on it would.
  expectWrongInputsRefused({mainMenu().modeButton(kEditorModeScenery).get()},
                           {SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_9, SDL_SCANCODE_O});
  click(*mainMenu().modeButton(kEditorModeScenery));
  ASSERT_EQ(tutorial->getStep(), 11);
  EXPECT_EQ(editor_state.mode, EDITOR_MODE_FOREST);
  expectWrongInputsRefused({submenu().button(Tool::kForest).get()});
  dragTrack();
  ASSERT_EQ(tutorial->getStep(), 12);
  EXPECT_EQ(glowing(), submenu().button(Tool::kHouse));
  expectWrongInputsRefused({submenu().button(Tool::kHouse).get()}, {SDL_SCANCODE_O});
  key(SDL_SCANCODE_O);
  ASSERT_EQ(tutorial->getStep(), 14);
  EXPECT_EQ(gui().objectPicker()->activeGroup(), "house");

  // 14 to 17: objects.
  expectWrongInputsRefused({});
  clickTrack();
  ASSERT_EQ(tutorial->getStep(), 15);
  expectWrongInputsRefused({submenu().button(Tool::kObject).get()}, {SDL_SCANCODE_3});
  click(*submenu().button(Tool::kObject));
  ASSERT_EQ(tutorial->getStep(), 16);
  clickTrack({kW / 2 + 60, kH / 2 + 30});
  ASSERT_EQ(tutorial->getStep(), 17);
  EXPECT_EQ(glowing(), mainMenu().surfaceButton());

  // 17 to 21: the surface mode, an edge surface, then painting by its key.
  expectWrongInputsRefused({mainMenu().modeButton(kEditorModeSurface).get()}, {SDL_SCANCODE_0});
  click(*mainMenu().modeButton(kEditorModeSurface));
  ASSERT_EQ(tutorial->getStep(), 18);
  EXPECT_EQ(editor_state.mode, EDITOR_MODE_ROAD_SURFACE);
  key(SDL_SCANCODE_A);
  ASSERT_EQ(tutorial->getStep(), 19);
  click(*selector.deselectAllButton());
  ASSERT_EQ(tutorial->getStep(), 18);
  click(*selector.selectAllButton());
  ASSERT_EQ(tutorial->getStep(), 19);
  expectWrongInputsRefused({submenu().button(Tool::kSurfaceBoth).get()});
  std::shared_ptr<ListCell> cell = gui().surfaceMenu()->colView()->cellForItemAtIndexPath({0, 1});
  ASSERT_TRUE(cell);
  click(*cell);
  ASSERT_EQ(tutorial->getStep(), 20);
  EXPECT_EQ(glowing(), submenu().drawButton());
  EXPECT_STREQ(editor_state.roads[0]->segments[0].left_side, current_theme->surfaces[0].name);
  expectWrongInputsRefused({submenu().button(Tool::kSurfaceDraw).get()}, {SDL_SCANCODE_0});
  key(SDL_SCANCODE_0);
  ASSERT_EQ(tutorial->getStep(), 21);
  dragTrack();
  ASSERT_EQ(tutorial->getStep(), 22);
  EXPECT_EQ(glowing(), mainMenu().raceButton());

  // 22 to 30: race options, start, finish and checkpoints.
  const View* drawTool = submenu().selectedButton().get();
  expectWrongInputsRefused({mainMenu().modeButton(kEditorModeRace).get()},
                           {SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_M});
  click(*mainMenu().modeButton(kEditorModeRace));
  ASSERT_EQ(tutorial->getStep(), 23);
  EXPECT_EQ(submenu().selectedSubmenu(), kEditorModeRace);
  EXPECT_EQ(submenu().selectedButton().get(), drawTool) << "no tool chosen";
  EXPECT_EQ(glowing(), submenu().startButton());
  expectWrongInputsRefused({submenu().button(Tool::kStart).get()}, {SDL_SCANCODE_6});
  click(*submenu().button(Tool::kStart));
  ASSERT_EQ(tutorial->getStep(), 24);
  dragTrack();
  ASSERT_EQ(tutorial->getStep(), 25);
  expectWrongInputsRefused({submenu().button(Tool::kFinish).get()}, {SDL_SCANCODE_7});
  key(SDL_SCANCODE_7);
  ASSERT_EQ(tutorial->getStep(), 26);
  dragTrack();
  ASSERT_EQ(tutorial->getStep(), 27);
  expectWrongInputsRefused({submenu().button(Tool::kCheckpoints).get()}, {SDL_SCANCODE_8});
  click(*submenu().button(Tool::kCheckpoints));
  ASSERT_EQ(tutorial->getStep(), 28);
  // A tap on the race road beyond the finish leaves no checkpoint (only the stretch between the
  // gates keeps them): the step waits for one that stays.
  const Road& race = *editor_state.roads[0];
  const float finish = editor_state.finish_gate->road_param;
  ASSERT_LT(editor_state.start_gate->road_param, finish);
  const float beyond = (finish + static_cast<float>(race.points.size - 1)) / 2;
  const Vec2 apart = race.eval(beyond) - race.eval(finish);
  ASSERT_GT(vec2_dot(apart, apart), 1.0f) << "road beyond the finish to tap";
  const Point past = viewPointOf(race.eval(beyond));
  ASSERT_TRUE(rect_make(0, 0, kW, kH).contains(past));
  const uint32_t checkpoints = editor_state.checkpoints.size();  // the default track's own
  clickTrack(past);
  ASSERT_EQ(editor_state.checkpoints.size(), checkpoints);
  EXPECT_EQ(tutorial->getStep(), 28) << "no checkpoint kept";
  clickTrack();
  ASSERT_EQ(editor_state.checkpoints.size(), checkpoints + 1);
  ASSERT_EQ(tutorial->getStep(), 29);
  dragTrack();
  ASSERT_EQ(tutorial->getStep(), 30);

  // 30: the right menu stands open and will not fold; T saves and asks for the garage.
  loop.advance(0.5);
  EXPECT_FALSE(rightMenu().isFolded());
  EXPECT_EQ(glowing(), rightMenu().testButton());
  click(*rightMenu().hamburgerButton());
  EXPECT_FALSE(rightMenu().isFolded());
  const size_t tracksBefore = store.database().getConstructionTracks().size();
  key(SDL_SCANCODE_T);
  EXPECT_EQ(shell->count("showGarageWithOptions"), 1);
  EXPECT_EQ(store.database().getConstructionTracks().size(), tracksBefore + 1) << "saved first";

  // 31 and 32 come from the race screens, which the window walk of the program takes; the status
  // bar's back (laid out by the root controller there) asks at 31 and ends the tutorial at 32.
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

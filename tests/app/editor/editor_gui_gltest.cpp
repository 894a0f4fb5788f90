// The editor's GUI layer on an editor view controller with the game's editor screens, on the
// theme's default track: the order of the views, the map button's overview and the way back, and
// the notch phone's places.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/editor/editor_buttons.h"
#include "app/editor/editor_context_help.h"
#include "app/editor/editor_gui.h"
#include "app/editor/editor_tutorial.h"
#include "app/editor/editor_view_controller.h"
#include "app/editor/torvanda_editor_screens.h"
#include "common/editor/editor_state.h"
#include "platform/foundation/bundle.h"
#include "tests/support/editor_screen_test.h"
#include "tests/support/fake_app_shell.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/scoped_device.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_player_store.h"
#include "tests/support/ui_screen_test.h"
#include "ui/label.h"
#include "ui/window.h"

namespace {

// What the overview changes and must give back: every view's place, look and hidden flag.
struct GuiLayout {
  // Both lists follow the order of the GUI view's subviews, so entry i of each belongs to the same
  // view, and a view added or lost meanwhile also makes two layouts unequal.
  std::vector<Rect> frames;
  std::vector<bool> hidden;
  // Compared as a pointer: the very same image object has to come back, not just one that looks
  // alike.
  std::shared_ptr<UIImage> mapIcon;
  bool operator==(const GuiLayout&) const = default;
};

class EditorGuiTest : public EditorScreenTest {
 protected:
  EditorGuiTest() : EditorScreenTest(568, 320) {}

  // The scale has to be set before the editor opens, because the views are placed while it is
  // being built.
  void open(float scale = 1) {
    shell->phoneScale = scale;
    openBlank();
  }
  View& guiView() { return *controller->guiView(); }
  GuiLayout layout() {
    GuiLayout now;
    for (const std::shared_ptr<View>& view : guiView().subviews()) {
      now.frames.push_back(view->frame());
      now.hidden.push_back(view->isHidden());
    }
    now.mapIcon = gui().mapButton()->imageForState(kControlStateNormal);
    return now;
  }
};

TEST_F(EditorGuiTest, TheViewsLieRightMenuMapButtonSubmenuPanelsAndTheMainMenuOnTop) {
  open();
  TorvandaEditorGUI& layer = gui();
  const std::vector<std::shared_ptr<View>> expected = {controller->gestureView(), layer.rightMenuView(),
                                                       layer.mapButton()};
  std::vector<std::shared_ptr<View>> menus = layer.menuViews();
  std::vector<std::shared_ptr<View>> order = expected;
  // The first menu is left out, since the right menu already stands ahead of the map button. Three
  // views and the remaining 11 of 12 menus make 14, so the controller's overlay is expected at
  // index 14.
  order.insert(order.end(), menus.begin() + 1, menus.end());
  const auto& views = guiView().subviews();
  ASSERT_GE(views.size(), order.size() + 7);
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(views[i], order[i]) << "view " << i;
  EXPECT_EQ(views[order.size()], controller->modalOverlayView()) << "the controller's own views come above";
  EXPECT_EQ(views.back(), controller->contextHelp()) << "the help lies on top of all";
  EXPECT_NE(dynamic_cast<TorvandaEditorContextHelpView*>(controller->contextHelp().get()), nullptr);
  EXPECT_EQ(menus.size(), 12u);
  EXPECT_EQ(menus.back().get(), dynamic_cast<View*>(&layer.mainMenu()));
}

TEST_F(EditorGuiTest, TheMapButtonTwiceGivesBackTheLayoutBefore) {
  open(2);
  TorvandaEditorGUI& layer = gui();
  const float s = 2;
  // A panel that is open: up on the screen.
  std::shared_ptr<View> bridges = layer.menuViews()[4];
  // Placed by hand, away from where the layer put it, so the way back must restore the frame the
  // panel had and not a default one.
  bridges->setFrame(rect_make(100, 200, 300, 60));
  const GuiLayout before = layout();
  const Point home = layer.mapButton()->center();
  // At scale 2 this is 568 - 136 = 432 across and 52 down. In the overview the button moves to 568
  // - 60 = 508 at the same height and takes the close button's image.
  EXPECT_EQ(home, (Point{editor_gui_trunc(568 - 68 * s), editor_gui_trunc(26 * s)}));

  tap(*layer.mapButton());
  EXPECT_TRUE(editor_state.minimap_shown);
  EXPECT_EQ(layer.mapButton()->center(), (Point{editor_gui_trunc(568 - 30 * s), home.y}));
  EXPECT_EQ(layer.mapButton()->imageForState(kControlStateNormal),
            layer.rightMenuView()->closeButton()->imageForState(kControlStateNormal));
  EXPECT_FALSE(layer.mapButton()->isHidden());
  EXPECT_TRUE(controller->contextHelp()->isHidden());
  for (const std::shared_ptr<View>& menu : layer.menuViews()) EXPECT_TRUE(menu->isHidden());

  tap(*layer.mapButton());
  EXPECT_FALSE(editor_state.minimap_shown);
  const GuiLayout after = layout();
  EXPECT_EQ(after.frames, before.frames);
  EXPECT_EQ(after.hidden, before.hidden);
  EXPECT_EQ(after.mapIcon, before.mapIcon);
  EXPECT_EQ(after.mapIcon->renderingMode(), ImageRenderingMode::Template);
  EXPECT_EQ(bridges->frame(), rect_make(100, 200, 300, 60));

  // The engine ends the overview itself: the controller takes the same way back.
  tap(*layer.mapButton());
  // The flag is cleared before the call, as the engine has already left the overview by the time
  // it reports so. The controller must restore the layout without a tap on the map button.
  editor_state.minimap_shown = false;
  controller->minimapDidHide();
  EXPECT_EQ(layout(), before);
}

TEST_F(EditorGuiTest, OnANotchPhoneTheRightMenuAndTheMapButtonStepAwayFromTheNotch) {
  // The device has to be in place before the editor opens, as the positions depend on it.
  ScopedDevice notch("iPhone10,3");
  open(2);
  TorvandaEditorGUI& layer = gui();
  const float s = 2;
  // With s = 2 the menu's centre is at 568 - 96 + 44 - 50 = 466 across and 8 + 44 = 52 down. The
  // map button follows from it at 466 - 44 - 10 - 36 = 376, and the overview must bring it back
  // there and not to the 432 of a phone without a notch.
  const Point menu_centre = {editor_gui_trunc(568 - 48 * s + 22 * s - 25 * s),
                             editor_gui_trunc(4 * s + 22 * s)};
  const Point map_home = {editor_gui_trunc(menu_centre.x - 22 * s - 5 * s - 18 * s),
                          editor_gui_trunc(26 * s)};
  EXPECT_EQ(layer.rightMenuView()->center(), menu_centre);
  EXPECT_EQ(layer.mapButton()->center(), map_home);
  tap(*layer.mapButton());
  tap(*layer.mapButton());
  EXPECT_EQ(layer.rightMenuView()->center(), menu_centre);
  EXPECT_EQ(layer.mapButton()->center(), map_home);
}

TEST_F(EditorGuiTest, TheTutorialOpensTheEditorWithoutTheMapButtonAndTheHelp) {
  auto tutorial = std::make_shared<TorvandaEditorTutorial>();
  tutorial->setStep(1);
  // Installed before the editor opens, because opening is what moves the tutorial from step 1 to
  // 2. It is taken out again at the end so that later tests open without a tutorial.
  EditorTutorial::setSharedInstance(tutorial);
  open();
  EXPECT_EQ(tutorial->getStep(), 2);
  EXPECT_TRUE(gui().mapButton()->isHidden());
  EXPECT_TRUE(controller->contextHelp()->isHidden());
  EditorTutorial::setSharedInstance(nullptr);
}

TEST_F(EditorGuiTest, TheHelpTextFollowsEachModeChangeOfTheEngine) {
  open();
  window.reset();  // nothing to draw
  auto& help = static_cast<TorvandaEditorContextHelpView&>(*controller->contextHelp());
  // Each mode from 0 to 13 must have a text, as the result is dereferenced. The label is read only
  // after half a second, once the change has run.
  for (int mode = 0; mode <= 13; ++mode) {
    editor_state.mode = mode;
    controller->editorModeDidChange();
    loop.advance(0.5);
    EXPECT_EQ(help.label()->text(), *TorvandaEditorContextHelpView::textForMode(mode, Bundle::mainBundle()))
        << "mode " << mode;
  }
  const std::string last = help.label()->text();
  editor_state.mode = 14;
  controller->editorModeDidChange();
  loop.advance(0.5);
  EXPECT_EQ(help.label()->text(), last) << "the tutorial's mode keeps the text";
}

TEST_F(EditorGuiTest, ClosingTheEditorMidAnimationTouchesNothingFreed) {
  open();
  controller->contextHelp()->show();
  editor_state.mode = 4;
  controller->editorModeDidChange();
  // Three things are under way at once: the help appearing, its text changing and an info view
  // lasting 2 seconds.
  controller->guiView()->addSubview(EditorInfoView::create("Track saved", 2.0));
  loop.advance(0.1);
  window.reset();
  controller.reset();
  // Three seconds outlast the info view's 2, so whatever was still scheduled comes due after the
  // window and the controller have been released. There is no expectation to check: the test
  // passes when nothing reaches for the freed views.
  loop.advance(3);
}

}  // namespace

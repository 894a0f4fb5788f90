// The editor's right menu on the editor engine: its fold and unfold, the command each button sends
// to the controller, leaving with crossing bridges, the help switch kept across openings, the
// tutorial's gating and a tap reaching a menu whose editor is gone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

#include "app/editor/editor_buttons.h"
#include "app/editor/editor_context_help.h"
#include "app/editor/editor_gui.h"
#include "app/editor/editor_menus.h"
#include "app/editor/editor_settings.h"
#include "app/editor/editor_view_controller.h"
#include "app/editor/torvanda_editor_screens.h"
#include "tests/support/editor_screen_test.h"
#include "tests/support/editor_track_builder.h"
#include "tests/support/fake_editor_screens.h"
#include "ui/image_view.h"

namespace right_menu_test {

// The screen size handed to EditorScreenTest. The fixture below sets phoneScale to 1, so the
// expected frames in these tests are written without a scale factor.
constexpr int kW = 568;
constexpr int kH = 320;

// The controller with the right menu's commands written down instead of carried out.
class RecordingEditor : public EditorViewController {
 public:
  using EditorViewController::EditorViewController;
  // Keeps the argument in the entry, so a switch-on can be told from a switch-off. Like the other
  // overrides it does not call the base, so a tap on close or test leaves the editor open for the
  // next tap.
  void topMenuSelectedHelpVisible(bool visible) override {
    calls.push_back(visible ? "help(on)" : "help(off)");
  }
  void topMenuSelectedQuitButton() override { calls.emplace_back("quit"); }
  void topMenuSelectedSaveButton() override { calls.emplace_back("save"); }
  void topMenuSelectedRestoreButton() override { calls.emplace_back("restore"); }
  void topMenuSelectedTestButton() override { calls.emplace_back("test"); }

  // The commands in the order they arrived. It grows until a test clears it.
  std::vector<std::string> calls;
};

// The frame the view shows now (its animations run so far).
Rect shown_frame(const View& view) {
  // The presentation holds a centre and a size, so the origin is worked out: centre (20, 132) with
  // size 40 x 264 gives origin (0, 0). A transform on the view is not taken into account.
  const ViewPresentation p = view.presentation();
  return rect_make(p.center.x - p.bounds.size.width / 2, p.center.y - p.bounds.size.height / 2,
                   p.bounds.size.width, p.bounds.size.height);
}

// The quarter turns of the hamburger's image as shown now, in radians.
float hamburger_turn(const TorvandaEditorRightMenu& menu) {
  // For a plain rotation a is the cosine and b the sine of the angle, so no turn (a = 1, b = 0)
  // gives 0 and a quarter turn (a = 0, b = 1) gives pi / 2.
  const AffineTransform t = menu.hamburgerButton()->imageView()->presentation().transform;
  return std::atan2(t.b, t.a);
}

class EditorRightMenuTest : public EditorScreenTest {
 protected:
  EditorRightMenuTest() : EditorScreenTest(kW, kH) { shell->phoneScale = 1; }
  // The tutorial is shared by the whole process, so it is cleared here. Otherwise a tutorial set
  // by one test would still gate the menu in the next.
  ~EditorRightMenuTest() override { EditorTutorial::setSharedInstance(nullptr); }

  void openRecording() {
    // The fixture keeps this pointer next to the one given to open(), so a test can read the
    // calls. It is a second owner: a test that needs the controller gone has to reset it before
    // close().
    recording = std::make_shared<RecordingEditor>(
        Json{{"start_type", 1}, {"width", 2}, {"height", 1}, {"theme", "theme1"}},
        std::make_shared<TorvandaEditorScreens>(), store.settings());
    open(recording);
  }
  // Asks gui() anew at each call, so after a close and another opening it gives the new editor's
  // menu. Don't hold the reference across close().
  TorvandaEditorRightMenu& menu() { return *gui().rightMenuView(); }
  void unfold() {
    // A second call would fold the column again, as the hamburger button toggles it.
    tap(*menu().hamburgerButton());
    loop.advance(0.25);
  }

  std::shared_ptr<RecordingEditor> recording;
};

TEST_F(EditorRightMenuTest, UnfoldsInAQuarterSecondAndFoldsBack) {
  openRecording();
  TorvandaEditorRightMenu& column = menu();
  const Point origin = column.frame().origin;
  EXPECT_EQ(column.frame().size, (Size{44, 44})) << "made 44 square";
  EXPECT_TRUE(column.isFolded());
  const std::vector<std::shared_ptr<EditorRoundButton>> buttons = {
      column.hamburgerButton(), column.closeButton(), column.helpButton(),
      column.undoButton(),      column.saveButton(),  column.testRaceButton()};
  for (size_t i = 0; i < buttons.size(); ++i) {
    // The buttons stand at their unfolded places from the start, 44 apart: the first at y = 20,
    // the sixth at 20 + 44 * 5 = 240. While folded, the five below the hamburger are hidden by
    // their alpha alone.
    EXPECT_EQ(buttons[i]->center(), (Point{20, 20 + 44 * static_cast<float>(i)})) << i;
    EXPECT_EQ(buttons[i]->alpha(), i == 0 ? 1 : 0) << i;
  }

  touch(*column.hamburgerButton());
  // Looks at the column part of the way, then runs the remaining 0.15 s to make up the quarter
  // second.
  loop.advance(0.1);
  EXPECT_LT(column.presentation().bounds.size.height, 264) << "still unfolding";
  loop.advance(0.15);
  EXPECT_FALSE(column.isFolded());
  loop.advance(0.3);  // the pressed look
  // Six buttons of 44 give the height 264. The width is 40, not the 44 the column was made with.
  EXPECT_EQ(shown_frame(column), rect_make(origin.x, origin.y, 40, 264));
  EXPECT_NEAR(hamburger_turn(column), std::numbers::pi_v<float> / 2, 1e-5);
  for (size_t i = 1; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->presentation().alpha, 1) << i;

  tap(*column.hamburgerButton());
  loop.advance(0.25);
  EXPECT_TRUE(column.isFolded());
  // Folding ends at 40 square, so a column that has been folded once differs from a newly made
  // one, which is 44 square.
  EXPECT_EQ(shown_frame(column), rect_make(origin.x, origin.y, 40, 40));
  EXPECT_NEAR(hamburger_turn(column), 0, 1e-5);
  for (size_t i = 1; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->presentation().alpha, 0) << i;
}

TEST_F(EditorRightMenuTest, EachButtonReachesItsCommand) {
  openRecording();
  unfold();
  const struct {
    // A function rather than a reference, so the button is looked up at the moment of its tap.
    std::function<EditorRoundButton&()> button;
    std::vector<std::string> calls;
  } cases[] = {
      {[&]() -> EditorRoundButton& { return *menu().closeButton(); }, {"quit"}},
      {[&]() -> EditorRoundButton& { return *menu().helpButton(); }, {"help(on)"}},
      {[&]() -> EditorRoundButton& { return *menu().helpButton(); }, {"help(off)"}},
      {[&]() -> EditorRoundButton& { return *menu().undoButton(); }, {"restore"}},
      {[&]() -> EditorRoundButton& { return *menu().saveButton(); }, {"save"}},
      {[&]() -> EditorRoundButton& { return *menu().testRaceButton(); }, {"test"}},
  };
  // Both the stored setting and the button's look start as off. The two help rows depend on this
  // and on their order: the first tap switches on, the second off.
  store.settings().setBool(false, kEditorContextHelpVisibleSetting);
  menu().helpButton()->setSelected(false);
  for (const auto& c : cases) {
    // Cleared for each row, so comparing the whole list also catches a command sent twice or an
    // extra one.
    recording->calls.clear();
    tap(c.button());
    EXPECT_EQ(recording->calls, c.calls);
  }
  // The general menu interface and the concrete class must hand out the same button object.
  EXPECT_EQ(controller->gui()->rightMenu().testButton(), menu().testRaceButton());
}

TEST_F(EditorRightMenuTest, CloseWithCrossingBridgesShowsTheAlertAndStays) {
  // Opened without RecordingEditor, because here the quit command has to be carried out for its
  // check of the bridges to run.
  openTrack(crossing_roads_track(true));
  unfold();
  tap(*menu().closeButton());
  EXPECT_EQ(shell->lastArgument("showAlert").value("caption", ""), "Cannot save track");
  EXPECT_EQ(shell->count("closeEditor"), 0);
}

TEST_F(EditorRightMenuTest, TheHelpSwitchIsStoredAndReadWhenTheEditorOpensAgain) {
  // Set before opening, since the button takes its first state from the store when the editor is
  // made.
  store.settings().setBool(false, kEditorContextHelpVisibleSetting);
  openBlank();
  EXPECT_FALSE(menu().helpButton()->isSelected());
  unfold();
  tap(*menu().helpButton());
  EXPECT_TRUE(store.settings().boolForKey(kEditorContextHelpVisibleSetting));
  EXPECT_TRUE(menu().helpButton()->isSelected());
  close();

  openBlank();
  EXPECT_TRUE(menu().helpButton()->isSelected()) << "matches the help shown at start";
  // Read before the tap as the reference. The y axis points down, so a smaller y afterwards means
  // that the help has moved up.
  const float shownY = controller->contextHelp()->presentation().center.y;
  unfold();
  tap(*menu().helpButton());
  loop.advance(1);
  EXPECT_FALSE(store.settings().boolForKey(kEditorContextHelpVisibleSetting));
  EXPECT_LT(controller->contextHelp()->presentation().center.y, shownY) << "slid out";
}

TEST_F(EditorRightMenuTest, DuringTheTutorialTheColumnOpensOnlyAtItsLastStepAndStaysOpen) {
  auto log = std::make_shared<EditorScreensLog>();
  auto tutorial = std::make_shared<FakeEditorTutorial>(log);
  openRecording();
  // Set after the editor has opened, so the tutorial takes part in the taps but not in the
  // opening.
  EditorTutorial::setSharedInstance(tutorial);
  // 29 and 31 are the direct neighbours of step 30, so a gate that is off by one, or that opens
  // from 30 onwards, fails here.
  for (int step : {1, 12, 29, 31}) {
    tutorial->step = step;
    tap(*menu().hamburgerButton());
    loop.advance(0.25);
    EXPECT_TRUE(menu().isFolded()) << step;
    // Still the 44 it was made with. A fold animation would have left 40, so this shows that the
    // tap was ignored rather than undone.
    EXPECT_EQ(menu().frame().size.height, 44) << step;
  }
  tutorial->step = 30;
  unfold();
  EXPECT_FALSE(menu().isFolded());
  // The step is still 30, so the same button that has just opened the column must now refuse to
  // close it.
  tap(*menu().hamburgerButton());
  loop.advance(0.25);
  EXPECT_FALSE(menu().isFolded()) << "no folding while the tutorial runs";
  EXPECT_EQ(menu().frame().size.height, 264);
}

TEST_F(EditorRightMenuTest, ATapAfterTheEditorClosedDoesNothing) {
  openRecording();
  unfold();
  // These pointers keep the column and two of its buttons alive after the editor that made them is
  // gone.
  std::shared_ptr<TorvandaEditorRightMenu> column = gui().rightMenuView();
  std::shared_ptr<EditorRoundButton> close_button = column->closeButton();
  std::shared_ptr<EditorRoundButton> help_button = column->helpButton();
  // Drops the fixture's own reference first. With it held, the controller would outlive close()
  // and the menu would still have a live target.
  recording.reset();
  close();
  // The action is sent straight to the button, as the closed editor is no longer on the screen to
  // be tapped.
  close_button->sendActionsForControlEvents(kControlEventTouchUpInside);
  help_button->sendActionsForControlEvents(kControlEventTouchUpInside);
  column->toggle();
  // Gives anything that toggle() may have started the time to run before the result is checked.
  loop.advance(0.3);
  EXPECT_EQ(shell->count("closeEditor"), 0);
}

}  // namespace right_menu_test

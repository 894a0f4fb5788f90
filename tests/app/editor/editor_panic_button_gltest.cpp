// The button that brings the editor's camera back to the start gate.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/editor/editor_panic_button.h"
#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/editor_track_builder.h"
#include "tests/support/fake_app_shell.h"
#include "ui/button.h"
#include "ui/ui_run_loop.h"

namespace {

// Checks a button that appears when the camera has left the track and takes it back to the start
// gate. The fixture puts an editor with one straight road behind a manual clock, so a test calls
// the panic object, advances the loop by fractions of the 0.3 s animation and reads the button's
// presented centre and alpha. Editor state, the app shell and the UI run loop are global, so they
// are set up before a test and cleared after it.
class EditorPanicButtonTest : public testing::Test {
 protected:
  // Member initialisers have run by now, so panic exists before the clock, run loop and scale are
  // set; that works because the button itself is made at its first showing.
  EditorPanicButtonTest() {
    loop.useManualClock(100.0);
    ui_set_run_loop(&loop);
    shell->phoneScale = 2.0f;
    AppShell::setSharedInstance(shell);
    BuilderTrack track;
    track.roads.push_back(straight_race_road());
    EXPECT_TRUE(editor_prepare({}, build_track_document(track), 1.0f));
  }
  ~EditorPanicButtonTest() override {
    // The button and its view go while the run loop and editor still exist; left to member
    // destruction, they would go after both were cleared.
    panic.reset();
    guiView.reset();
    editor_destroy();
    AppShell::setSharedInstance({});
    ui_set_run_loop(nullptr);
  }
  Button& button() { return *panic->panicButton(); }
  Point shownCentre() { return button().presentation().center; }
  float shownAlpha() { return button().presentation().alpha; }

  RunLoop loop;
  std::shared_ptr<FakeAppShell> shell = std::make_shared<FakeAppShell>();  // 1136 x 640 points
  EditorTestScene scene;
  std::shared_ptr<View> guiView = std::make_shared<View>(rect_make(0, 0, 1136, 640));
  std::unique_ptr<EditorPanicButton> panic = std::make_unique<EditorPanicButton>(guiView);
};

TEST_F(EditorPanicButtonTest, TheEditorTableHoldsTheTextsOfSavingAndThePanicButton) {
  for (const char* key : {"TrackSavedMessage", "PanicButton"}) {
    EXPECT_NE(Bundle::mainBundle().localizedStringForKey(key, "", "Editor"), key);
  }
}

TEST_F(EditorPanicButtonTest, LeavingTheAreaSlidesTheButtonUpIntoTheCentreWhileItFadesIn) {
  EXPECT_EQ(panic->panicButton(), nullptr);
  panic->didMoveFromVisibleArea();
  ASSERT_NE(panic->panicButton(), nullptr);
  EXPECT_EQ(button().superview(), guiView.get());
  EXPECT_EQ(button().titleForState(kControlStateNormal), "BACK TO TRACK");
  EXPECT_FLOAT_EQ(button().transform().a, 0.7f * 2.0f);
  EXPECT_EQ(shownCentre(), (Point{568, 370}));
  EXPECT_FLOAT_EQ(shownAlpha(), 0);
  loop.advance(0.15);
  // Half of the 0.3 s has covered half of the 50 points: 370 - 25 = 345.
  EXPECT_NEAR(shownCentre().y, 345, 0.01);
  EXPECT_NEAR(shownAlpha(), 0.5f, 1e-3);
  loop.advance(0.15);
  EXPECT_EQ(shownCentre(), (Point{568, 320}));
  EXPECT_FLOAT_EQ(shownAlpha(), 1);
}

TEST_F(EditorPanicButtonTest, PressingItPutsTheCameraOnTheStartGateAndFadesItOut) {
  panic->didMoveFromVisibleArea();
  loop.advance(0.3);
  // Far from the gate, so that a press which did nothing would show.
  editor_state.camera_target = {5000, -3000};
  button().sendActionsForControlEvents(kControlEventTouchUpInside);
  const EditorSceneryObject* gate = editor_state.start_gate;
  EXPECT_EQ(editor_state.camera_target.x, gate->position[0]);
  EXPECT_EQ(editor_state.camera_target.y, gate->position[1]);
  loop.advance(0.15);
  EXPECT_NEAR(shownAlpha(), 0.5f, 1e-3);
  EXPECT_FALSE(button().isHidden());
  loop.advance(0.2);
  EXPECT_TRUE(button().isHidden());

  // The next showing brings the same button back.
  Button* first = panic->panicButton().get();
  panic->didMoveFromVisibleArea();
  EXPECT_EQ(panic->panicButton().get(), first);
  EXPECT_FALSE(button().isHidden());
  loop.advance(0.3);
  EXPECT_FLOAT_EQ(shownAlpha(), 1);
}

TEST_F(EditorPanicButtonTest, LeavingAgainWhileItFadesOutKeepsItShown) {
  panic->didMoveFromVisibleArea();
  loop.advance(0.3);
  panic->didReturnToVisibleArea();
  loop.advance(0.1);
  panic->didMoveFromVisibleArea();
  // Runs well past the end of the interrupted fade, whose finish must not hide a button shown
  // again meanwhile.
  loop.advance(0.5);
  EXPECT_FALSE(button().isHidden());
  EXPECT_FLOAT_EQ(shownAlpha(), 1);
}

TEST_F(EditorPanicButtonTest, ReturningBeforeItWasEverShownDoesNothing) {
  panic->didReturnToVisibleArea();
  EXPECT_EQ(panic->panicButton(), nullptr);
  EXPECT_TRUE(guiView->subviews().empty());
}

}  // namespace

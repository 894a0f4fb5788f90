// The context help and the info message on the hand clock: help texts by mode (keys of the table,
// fixed texts, the tutorial's mode keeping the text), where show and hide end and their sound, the
// cross-fade, an info view's life, and views that die mid-animation.
#include "app/editor/editor_context_help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "common/editor/editor_state.h"
#include "common/sound/sound.h"
#include "platform/foundation/bundle.h"
#include "tests/support/fake_app_shell.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_screen_test.h"
#include "ui/label.h"

namespace {

// Runs the help bar and the info message against a fake shell of 1136 by 640 at phone scale 2, on
// a clock that moves only when a test advances it. The shell and the sound are shared by the whole
// process, so the destructor takes both down again.
class EditorContextHelpTest : public UiScreenTest {
 protected:
  EditorContextHelpTest() {
    shell->width = 1136;
    shell->height = 640;
    shell->phoneScale = 2;
    AppShell::setSharedInstance(shell);
    sound_init();
    // The tests count how often the slide effect starts, and at volume 0 it does not start at all.
    sound_set_sfx_volume(1);
    // The editor state is global and could still hold the mode of an earlier test.
    editor_state.mode = 0;
  }
  ~EditorContextHelpTest() override {
    sound_destroy();
    AppShell::setSharedInstance({});
  }
  // Places the bar as it is before its first show: 80 high with its top at -80, so it ends exactly
  // at the top edge of the screen. It leaves 180 free on either side.
  std::shared_ptr<TorvandaEditorContextHelpView> makeHelp() {
    auto help = std::make_shared<TorvandaEditorContextHelpView>(rect_make(180, -80, 1136 - 360, 80));
    root->addSubview(help);
    return help;
  }

  std::shared_ptr<FakeAppShell> shell = std::make_shared<FakeAppShell>();
  std::shared_ptr<View> root = std::make_shared<View>(rect_make(0, 0, 1136, 640));
};

TEST_F(EditorContextHelpTest, ModesTakeTheirTextByKeyOrFixedWordsAndAMissingKeyShowsTheKey) {
  TempDir folder("help_bundle");
  std::filesystem::create_directories(folder.path() + "/strings");
  // The table holds a single key. Mode 6 therefore proves the lookup, and the other keyed modes
  // prove that a missing key is shown as it stands.
  std::ofstream(folder.path() + "/strings/Editor.json") << R"({"ContextHelpStartEdit": "Move the start"})";
  const Bundle bundle(folder.path());
  struct Row {
    int mode;
    // Empty when the mode brings no text of its own, which tells update to keep the one on show.
    std::optional<std::string> text;
  };
  const Row rows[] = {
      // By key of the "Editor" table; keys it lacks show as themselves.
      {0, "ContextHelpRoadEdit"},
      {1, "ContextHelpRoadProperties"},
      {2, "ContextHelpSceneryEdit"},
      {3, "ContextHelpRoadSurfaceEdit"},
      {4, "ContextHelpRoadAddStraight"},
      {5, "ContextHelpRoadRemoveStraight"},
      {6, "Move the start"},
      {7, "ContextHelpCheckpointsEdit"},
      {8, "ContextHelpFinishEdit"},
      {9, "ContextHelpForestDraw"},
      {10, "ContextHelpRoadDraw"},
      // Fixed words.
      {11, "Select segments and use buttons to add/remove bridge or adjust road elevation"},
      {12, "Select segments that you want to be displayed on race minimap"},
      {13, "Choose surface material and draw with your finger"},
      {15, "Slide to turn the sun; the shadows follow it"},
      // The tutorial's mode and anything else keep the text.
      {14, std::nullopt},
      {-1, std::nullopt},
      {16, std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(TorvandaEditorContextHelpView::textForMode(row.mode, bundle), row.text) << "mode " << row.mode;
  }
}

TEST_F(EditorContextHelpTest, TheGameTableHasATextOfItsOwnForEveryKey) {
  for (int mode = 0; mode <= 10; ++mode) {
    // The result may be read without a check because modes 0 to 10 all take their text by key, and
    // a keyed mode has a text even when the key is missing.
    const std::string text = *TorvandaEditorContextHelpView::textForMode(mode, Bundle::mainBundle());
    // With position 0, rfind looks at the very start only. A key missing from the game's table
    // would come back as itself and begin with "ContextHelp".
    EXPECT_EQ(text.rfind("ContextHelp", 0), std::string::npos) << "mode " << mode << ": " << text;
  }
}

TEST_F(EditorContextHelpTest, ShowHangsTheBar5PointsBelowTheTopAndHideLiftsItAboveWithTheSlideSound) {
  std::shared_ptr<TorvandaEditorContextHelpView> help = makeHelp();
  // The number of starts so far, as the checks below count from it and not from zero.
  const uint32_t slides = sound_bank.effect_starts[SOUND_UI_SLIDE_SMALL];
  help->show();
  loop.advance(0.3);
  // Half the bar's height is 40, and 5 points at phone scale 2 add 10, so the centre comes to rest
  // at 50.
  EXPECT_FLOAT_EQ(help->presentation().center.y, 80 / 2 + 5 * 2);
  EXPECT_FLOAT_EQ(help->presentation().center.x, 180 + (1136 - 360) / 2);
  help->show();
  loop.advance(0.3);
  EXPECT_FLOAT_EQ(help->presentation().center.y, 80 / 2 + 5 * 2) << "shown again, to the same place";
  help->hide();
  loop.advance(0.3);
  // With its centre at -80 the bar reaches from -120 to -40, clear of the top edge.
  EXPECT_FLOAT_EQ(help->presentation().center.y, -80);
  // Two shows and one hide make three starts. The second show plays the sound too, although the
  // bar does not move.
  EXPECT_EQ(sound_bank.effect_starts[SOUND_UI_SLIDE_SMALL], slides + 3);

  sound_set_sfx_volume(0);
  help->show();
  loop.advance(0.3);
  EXPECT_FLOAT_EQ(help->presentation().center.y, 50) << "silently, but all the same";
  EXPECT_EQ(sound_bank.effect_starts[SOUND_UI_SLIDE_SMALL], slides + 3);
}

TEST_F(EditorContextHelpTest, ANewModeCrossFadesTheSameModeDoesNotAndTheTutorialModeKeepsTheText) {
  std::shared_ptr<TorvandaEditorContextHelpView> help = makeHelp();
  help->update(6);
  loop.advance(0.1);
  EXPECT_LT(help->label()->presentation().alpha, 1) << "fading out";
  loop.advance(0.5);
  // By now the fade is over and the new text is in place. It is kept to be compared after the
  // switch to mode 14.
  const std::string start = help->label()->text();
  EXPECT_EQ(start, *TorvandaEditorContextHelpView::textForMode(6, Bundle::mainBundle()));
  EXPECT_FLOAT_EQ(help->label()->presentation().alpha, 1);

  help->update(6);
  loop.advance(0.1);
  EXPECT_FLOAT_EQ(help->label()->presentation().alpha, 1) << "the same mode: no fade";

  // Mode 14 counts as a new mode, so the label fades out and in as usual, but it has no text and
  // the old one comes back.
  help->update(14);
  loop.advance(0.1);
  EXPECT_LT(help->label()->presentation().alpha, 1);
  loop.advance(0.5);
  EXPECT_EQ(help->label()->text(), start);
  EXPECT_FLOAT_EQ(help->label()->presentation().alpha, 1);
}

// Removes the bar and drops the test's reference in the middle of the fade. There is nothing left
// to expect a value from: the test passes if running the clock on past the fade does not touch the
// dead view.
TEST_F(EditorContextHelpTest, AHelpGoneMidFadeIsNotTouchedAgain) {
  std::shared_ptr<TorvandaEditorContextHelpView> help = makeHelp();
  help->update(3);
  loop.advance(0.1);
  help->removeFromSuperview();
  help.reset();
  loop.advance(1);
}

TEST_F(EditorContextHelpTest, AnInfoViewSlidesDownStaysAndIsGoneAbout2Point6SecondsLater) {
  std::shared_ptr<EditorInfoView> first = EditorInfoView::create("Track saved", 2.0);
  root->addSubview(first);
  // The bar is 80 high and starts with its top at -140, which puts its centre at -100.
  EXPECT_EQ(first->presentation().center, (Point{568, -140 + 40})) << "above the top edge";
  EXPECT_EQ(first->bounds().size, (Size{1136, 80}));
  EXPECT_EQ(first->label()->text(), "Track saved");
  loop.advance(0.3);
  EXPECT_EQ(first->presentation().center, (Point{568, 40}));
  loop.advance(1.0);
  std::shared_ptr<EditorInfoView> second = EditorInfoView::create("Second", 2.0);
  root->addSubview(second);
  // The first view is now 0.3 + 1.0 + 1.25 = 2.55 seconds old, and the next step takes it to 2.65,
  // past its end at 2.6.
  loop.advance(1.25);
  EXPECT_EQ(first->superview(), root.get()) << "still sliding away at 2.55 s";
  loop.advance(0.1);
  EXPECT_EQ(first->superview(), nullptr) << "gone at 2.6 s";
  EXPECT_EQ(second->superview(), root.get()) << "the later one runs on its own";
  EXPECT_FLOAT_EQ(second->presentation().center.y, 40);
  // The second view was added at 1.3 seconds and so ends at 3.9. This step brings the clock to
  // 4.0.
  loop.advance(1.35);
  EXPECT_EQ(second->superview(), nullptr);
}

// The message as a player sees it: 0.3 s sliding in, 2.0 s shown in full, 0.3 s sliding away.
TEST_F(EditorContextHelpTest, AnInfoViewSlidesInForAThirdOfASecondStaysTwoSecondsAndSlidesAway) {
  std::shared_ptr<EditorInfoView> info = EditorInfoView::create("Track saved", 2.0);
  root->addSubview(info);
  struct Moment {
    double at;
    float y;      // the bar's centre; 40 shown, -40 gone above the top edge
    float alpha;  // -1: any
  };
  // A y of -1 marks a moment in the middle of a slide, where the centre only has to lie between
  // -40 and 40. An exact place there would tie the test to the curve of the animation.
  const Moment moments[] = {
      {0.15, -1, 1}, {0.3, 40, 1}, {1.0, 40, 1}, {2.0, 40, 1}, {2.29, 40, 1}, {2.45, -1, -1}, {2.599, -1, -1},
  };
  double now = 0;
  for (const Moment& m : moments) {
    // The table gives times since the view was added, while the clock moves by steps, so each step
    // is the difference from the row before.
    loop.advance(m.at - now);
    now = m.at;
    const ViewPresentation shown = info->presentation();
    if (m.y != -1) {
      EXPECT_NEAR(shown.center.y, m.y, 0.5f) << "at " << m.at << " s";
    } else {
      EXPECT_GT(shown.center.y, -40) << "on its way at " << m.at << " s";
      EXPECT_LT(shown.center.y, 40) << "on its way at " << m.at << " s";
    }
    if (m.alpha >= 0) {
      EXPECT_NEAR(shown.alpha, m.alpha, 1e-3f) << "at " << m.at << " s";
    }
    EXPECT_EQ(info->superview(), root.get()) << "at " << m.at << " s";
  }
  // Moves from 2.599 to 2.609 seconds, just over the end of the slide at 2.6. The last row has
  // checked that the view was still there right before it.
  loop.advance(0.01);
  EXPECT_EQ(info->superview(), nullptr);
}

// Takes the view away at two points of its life: at 0.1 seconds while it slides in, and at 1
// second while it stands still with the slide away yet to come. Each time the clock then runs 3
// seconds, longer than the whole life of 2.6, so any step left over would have come due.
TEST_F(EditorContextHelpTest, AnInfoViewGoneMidSlideIsNotTouchedAgain) {
  std::shared_ptr<EditorInfoView> info = EditorInfoView::create("Track saved", 2.0);
  root->addSubview(info);
  loop.advance(0.1);
  info->removeFromSuperview();
  info.reset();
  loop.advance(3);
  std::shared_ptr<EditorInfoView> later = EditorInfoView::create("Track saved", 2.0);
  root->addSubview(later);
  loop.advance(1);
  later->removeFromSuperview();
  later.reset();
  loop.advance(3);
}

}  // namespace

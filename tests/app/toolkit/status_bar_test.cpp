// The menu status bar: its shapes by device, its count-up, its coin sound, the spend that floats
// away, its slide in and out and its buttons, the back button during the track-building tutorial.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/editor/editor_screens.h"
#include "app/options/options_view.h"
#include "app/player/td_player.h"
#include "app/toolkit/colored_quad.h"
#include "app/toolkit/td_circle_progress_view.h"
#include "app/toolkit/td_status_bar.h"
#include "common/sound/sound.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/fake_editor_screens.h"
#include "tests/support/scoped_device.h"
#include "ui/button.h"
#include "ui/focus_navigation.h"
#include "ui/label.h"

namespace {
namespace status_bar {

constexpr double kStep = TDStatusBar::animation_delay;
// The literal figures in these tests rest on 20 steps: a count from $0 to $1000 moves by 50 a
// step. Another step count would mean working out the expected texts again.
constexpr int kSteps = TDStatusBar::max_animation_steps;

class StatusBarTest : public RootControllerTest {
 protected:
  void SetUp() override {
    sound_init();
    sound_set_sfx_volume(1);
    // adjustCash() takes a difference, so subtracting the present balance brings the player to 0.
    // The player is reached through currentPlayer() and may carry cash from elsewhere, while the
    // tests expect exact amounts.
    player.adjustCash(-player.getCash());
  }
  void TearDown() override { sound_destroy(); }

  std::shared_ptr<TDStatusBar> makeBar() {
    auto bar = TDStatusBar::create(world.center);
    controller->view()->addSubview(bar);
    return bar;
  }
  // The count-up's steps and the call after the last.
  void countUp() { loop.advance(kStep * (kSteps + 1) + 0.001); }
  // Sets the fame to one point above what the level requires, whatever it was before, because
  // adjustFame() takes a difference too. The level here is one below the one on screen:
  // reachLevel(3) makes the bar show 4.
  void reachLevel(int level) {
    player.adjustFame(TDPlayer::requiredXpForLevel(level) + 1 - player.getFame());
  }
  uint32_t coins() const { return sound_bank.effect_starts[SOUND_UI_COINS]; }

  TDPlayer& player = TDPlayer::currentPlayer();
};

TEST_F(StatusBarTest, ItShowsThePlayersFiguresAtOnceWhenMade) {
  player.adjustCash(4711);
  reachLevel(3);
  auto bar = makeBar();
  EXPECT_EQ(bar->cashLabel()->text(), "$4711");
  EXPECT_EQ(bar->levelLabel()->text(), "4");  // levels count from 1 on screen
  EXPECT_EQ(bar->levelCaption()->text(), "LEVEL");
  // The ring is compared with the player's own progress, not with a literal, so the check holds if
  // the XP table changes.
  EXPECT_FLOAT_EQ(bar->levelProgress()->progress(), player.progressToNextLevel());
  // A count-up starts from what shows.
  EXPECT_EQ(bar->lastCash(), 4711);
  EXPECT_EQ(bar->lastLevel(), 4);
}

TEST_F(StatusBarTest, ASyncThatChangesNothingCountsNothingAndNoStepShowsLevelZero) {
  player.adjustCash(4711);
  reachLevel(3);
  auto bar = makeBar();
  // The cloud's save loaded again with the same figures: every step shows them, silently.
  world.center.postNotificationName(kGameSaveLoaded, nullptr);
  // Runs 21 times and looks before it advances, so the state right after the notification is
  // checked as well as the one after every step.
  for (int step = 0; step <= kSteps; ++step) {
    EXPECT_EQ(bar->cashLabel()->text(), "$4711") << step;
    EXPECT_EQ(bar->levelLabel()->text(), "4") << step;
    loop.advance(kStep);
  }
  EXPECT_EQ(coins(), 0u);

  // A real change counts from what showed, every step within the two figures, never level 0.
  player.adjustCash(-4700);
  reachLevel(9);
  // The level goes from 4 to 10 on screen and the cash from $4711 to $11. Both count together in
  // one update, one up and the other down.
  bar->update();
  std::vector<int> shownLevels;
  for (int step = 0; step <= kSteps; ++step) {
    const int level = std::stoi(bar->levelLabel()->text());
    EXPECT_GE(level, 4) << step;
    EXPECT_LE(level, 10) << step;
    shownLevels.push_back(level);
    loop.advance(kStep);
  }
  EXPECT_EQ(bar->cashLabel()->text(), "$11");
  EXPECT_EQ(shownLevels.back(), 10);
  EXPECT_TRUE(std::is_sorted(shownLevels.begin(), shownLevels.end()));
  // Six levels over 20 steps are 0.3 a step. If every step were truncated before being added, the
  // label would stay at 4 until the jump at the end, which the sorted check alone would let
  // through.
  EXPECT_GT(shownLevels[kSteps / 2], 4) << "small steps add up";
}

TEST_F(StatusBarTest, ACountUpLandsOnTheTargetsAndANewUpdateRestartsFromWhatShows) {
  auto bar = makeBar();
  player.adjustCash(1000);
  bar->update();
  EXPECT_EQ(bar->cashLabel()->text(), "$50");  // the first step runs at once
  // Nine more steps after the immediate one make ten, and 10 x 50 is $500. The extra millisecond
  // keeps a step that falls due right at the end from being missed through rounding.
  loop.advance(kStep * 9 + 0.001);
  EXPECT_EQ(bar->cashLabel()->text(), "$500");
  // lastCash() follows the figure on the label, not the target of 1000. That is what lets an
  // interrupted count go on without a jump.
  EXPECT_EQ(bar->lastCash(), 500);

  // More cash halfway: the next count-up goes on from $500 in 20 equal steps of 50.
  player.adjustCash(500);
  bar->update();
  EXPECT_EQ(bar->cashLabel()->text(), "$550");
  countUp();
  EXPECT_EQ(bar->cashLabel()->text(), "$1500");
  EXPECT_EQ(bar->lastCash(), 1500);

  // Steps that truncate to nothing still land exactly.
  player.adjustCash(-1487);
  // From 1500 down to 13 is -1487, or -74.35 a step. Twenty whole steps of -74 would end at $20,
  // so the count has to finish by setting the target itself.
  bar->update();
  countUp();
  EXPECT_EQ(bar->cashLabel()->text(), "$13");
  EXPECT_EQ(bar->lastCash(), 13);
  EXPECT_EQ(bar->levelLabel()->text(), "1");
}

TEST_F(StatusBarTest, TheCoinSoundPlaysOncePerUpdateThatChangesTheCash) {
  auto bar = makeBar();
  bar->update();  // the bar's count starts at 0, like the cash
  countUp();
  EXPECT_EQ(coins(), 0u);
  player.adjustCash(300);
  bar->update();
  countUp();
  EXPECT_EQ(coins(), 1u);
  // Nothing changed since the last count, so this update must stay silent. The coin depends on a
  // difference in cash, not on the call.
  bar->update();
  countUp();
  EXPECT_EQ(coins(), 1u);

  // With the effects off no coin sound may start, yet the count-up still has to run through to
  // $600.
  sound_set_sfx_volume(0);
  player.adjustCash(300);
  bar->update();
  countUp();
  EXPECT_EQ(coins(), 1u);
  EXPECT_EQ(bar->cashLabel()->text(), "$600");
}

TEST_F(StatusBarTest, OneLevelUpShowsAtOnceKernedAndSeveralCountUpInPlainText) {
  auto bar = makeBar();
  bar->update();
  countUp();
  ASSERT_EQ(bar->levelLabel()->text(), "1");

  // A rise of exactly one level skips the counting, since a single level can't be spread over 20
  // steps. The tighter kerning of -3 belongs to this case and is back at 0 once several levels
  // count up.
  reachLevel(1);
  bar->update();
  EXPECT_EQ(bar->levelLabel()->text(), "2");
  EXPECT_EQ(bar->levelLabel()->kerning(), -3);
  countUp();
  EXPECT_EQ(bar->levelLabel()->text(), "2");
  EXPECT_EQ(bar->lastLevel(), 2);

  // The screen goes from 2 to 22. The first step gives 3 at once, and nine more bring it to 12.
  reachLevel(21);  // twenty levels: one a step
  bar->update();
  EXPECT_EQ(bar->levelLabel()->text(), "3");
  EXPECT_EQ(bar->levelLabel()->kerning(), 0);
  loop.advance(kStep * 9 + 0.001);
  EXPECT_EQ(bar->levelLabel()->text(), "12");
  countUp();
  EXPECT_EQ(bar->levelLabel()->text(), "22");
  EXPECT_EQ(bar->levelLabel()->kerning(), 0);
}

TEST_F(StatusBarTest, OnlyASpendFloatsAwayFromTheCounter) {
  auto bar = makeBar();
  const size_t before = bar->subviews().size();
  const struct {
    int amount;
    const char* floats;  // null: nothing
  } rows[] = {{0, nullptr}, {250, nullptr}, {-1, "$-1"}, {-250, "$-250"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.amount);
    // Only the notification is posted and the player's cash is left alone. The floating label
    // therefore takes its text from the amount sent with it, and the counter has no reason to
    // move.
    world.center.postNotificationName(kGameCashAdjustNotification, nullptr, Json{{"amount", row.amount}});
    if (!row.floats) {
      EXPECT_EQ(bar->subviews().size(), before);
      continue;
    }
    // The floating label is the newest subview, hence the last in the list. The assertion on the
    // count comes first, so that back() can't pick up one of the bar's permanent views.
    ASSERT_EQ(bar->subviews().size(), before + 1);
    auto spend = std::dynamic_pointer_cast<Label>(bar->subviews().back());
    ASSERT_TRUE(spend);
    EXPECT_EQ(spend->text(), row.floats);
    // From the middle of the counter to 25 points below it, fading, over 0.7 s.
    const Point counter = bar->cashLabel()->convertPointToView(
        {bar->cashLabel()->bounds().midX(), bar->cashLabel()->bounds().midY()}, bar.get());
    // center() already holds the end of the animation, while presentation() gives what is drawn
    // now. Right after the post the two are 25 points apart.
    EXPECT_EQ(spend->center(), (Point{counter.x, counter.y + 25}));
    EXPECT_EQ(spend->presentation().center, counter);
    loop.advance(0.71);
    // The label must remove itself when its animation ends. Otherwise the next row would start
    // with one subview more than was counted before the loop.
    EXPECT_EQ(bar->subviews().size(), before);
  }
  // The counter changes only by updates.
  EXPECT_EQ(bar->cashLabel()->text(), "$0");
}

TEST_F(StatusBarTest, ShowingBackSlidesAHiddenBarIn) {
  auto bar = makeBar();
  const float s = TorvandaController::iphone_scale();
  bar->hideAnimated(false);
  // The bar is 45 scaled points high, so a centre at -22.5 puts it just above the screen and one
  // at 22.5 puts it flush with the top edge.
  EXPECT_EQ(bar->center().y, -22.5f * s);
  EXPECT_TRUE(focus_candidates(*bar).empty()) << "slid away, nothing of it takes the focus";
  bar->hideBack();
  EXPECT_TRUE(bar->backButton()->isHidden());
  EXPECT_TRUE(bar->backBg()->isHidden());

  bar->showBack();
  EXPECT_FALSE(focus_candidates(*bar).empty());
  EXPECT_FALSE(bar->backButton()->isHidden());
  EXPECT_FALSE(bar->backBg()->isHidden());
  EXPECT_EQ(bar->center().y, 22.5f * s);
  loop.advance(0.15);
  // Halfway through the slide the drawn bar is still on its way, though center() above already
  // gave the final place. After 0.31 s in all it has arrived.
  EXPECT_LT(bar->presentation().center.y, 22.5f * s);
  loop.advance(0.16);
  EXPECT_EQ(bar->presentation().center.y, 22.5f * s);

  // A show after a delay starts from where the bar is.
  bar->hide();
  loop.advance(0.31);
  bar->showAnimated(true, 0.5f);
  // 0.4 s is still within the delay of 0.5 s, so the bar must not have moved. At 0.81 s the delay
  // and the slide of 0.3 s are both over.
  loop.advance(0.4);
  EXPECT_EQ(bar->presentation().center.y, -22.5f * s);
  loop.advance(0.41);
  EXPECT_EQ(bar->presentation().center.y, 22.5f * s);
}

TEST_F(StatusBarTest, TheSettingsButtonLightsUpClicksAndOpensTheOptions) {
  auto bar = makeBar();
  bar->showAnimated(false);
  const Point at = middleOf(*bar->settingsButton());
  const uint32_t clicks = sound_bank.effect_starts[SOUND_UI_SMALL_BUTTON_DOWN];
  // Press and release are checked apart: the sound and the bright colours belong to the press,
  // while the options open on release and the colours go back.
  window->touchBegan(1, at);
  EXPECT_EQ(sound_bank.effect_starts[SOUND_UI_SMALL_BUTTON_DOWN], clicks + 1);
  EXPECT_EQ(bar->settingsBg()->color(), Color::white(1, 1));
  EXPECT_EQ(bar->settingsButton()->tintColor(), Color::white(0.15f, 1));
  window->touchEnded(1, at);
  EXPECT_EQ(bar->settingsBg()->color(), Color::white(0, 0.5f));
  EXPECT_EQ(bar->settingsButton()->tintColor(), Color::white(1, 0.6f));
  ASSERT_TRUE(controller->optionsView());
  EXPECT_EQ(controller->optionsView()->activeScreen(), 0);
}

class StatusBarBackTest : public StatusBarTest {
 protected:
  void SetUp() override {
    StatusBarTest::SetUp();
    EditorTutorial::setSharedInstance(tutorial);
  }
  void TearDown() override {
    // The shared instance outlives the fixture, so it is cleared here to keep this test's fake
    // from steering the back button in later tests.
    EditorTutorial::setSharedInstance(nullptr);
    StatusBarTest::TearDown();
  }

  // Must stay above the tutorial: members are initialised in the order of declaration, and the
  // fake takes this log in its initialiser.
  std::shared_ptr<EditorScreensLog> log = std::make_shared<EditorScreensLog>();
  std::shared_ptr<FakeEditorTutorial> tutorial = std::make_shared<FakeEditorTutorial>(log);
};

TEST_F(StatusBarBackTest, DuringTheTutorialBackEndsItAtItsLastStepAndOtherwiseOnlyAsks) {
  reachHome();
  controller->showMultiplayer();
  finishSwitch();
  std::shared_ptr<TDStatusBar> bar = controller->status_bar();
  ASSERT_TRUE(bar);
  const Point at = middleOf(*bar->backButton());

  // Step 12 is in the middle of the tutorial. The tap ends at quitTutorial(), so no back
  // notification goes out and the screen stays.
  tutorial->step = 12;
  tap(at);
  finishSwitch();
  EXPECT_EQ(*log, std::vector<std::string>{"tutorial.quitTutorial()"});
  EXPECT_EQ(world.postedCount("navbarBackTap"), 0);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenMultiplayer);

  // At step 32 the tutorial is ended and the same tap then goes on as an ordinary back, so the
  // notification and the switch home both follow.
  tutorial->step = 32;
  tap(at);
  finishSwitch();
  EXPECT_EQ(log->back(), "tutorial.endTutorial()");
  EXPECT_EQ(world.postedCount("navbarBackTap"), 1);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);

  // No tutorial: the ordinary back.
  controller->showMultiplayer();
  finishSwitch();
  tap(at);
  finishSwitch();
  EXPECT_EQ(world.postedCount("navbarBackTap"), 2);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);
  // Still two entries, so the third tap made no call to the tutorial.
  EXPECT_EQ(log->size(), 2u);
}

// The shapes on a phone with and without the notch, in phone points (x 375 / 320 on both).
class StatusBarShapesTest : public UiScreenTest {
 protected:
  // No root controller is made here, because its scale and the bar's frames follow the device.
  // Each row of the test below makes its own after choosing the model.
  StatusBarShapesTest() { world.makePlayer(); }
  PlayerWorld world{loop};
  RecordingSettings settings{loop};
};

TEST_F(StatusBarShapesTest, TheCornerShapesAreWiderOnANotchPhone) {
  const struct {
    const char* model;
    float width, settings, back, settingsRight, backLeft;
  } rows[] = {
      {"iPhone8,1", 667, 50, 55, 5, 5},
      {"iPhone10,3", 812, 60, 65, 15, 15},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.model);
    // Has to come before the controller and the bar, which read the screen size as they are made.
    // It lasts until the end of the loop's pass.
    ScopedDevice device(row.model);
    auto root = TorvandaController::create(world.shellServices(settings));
    const float s = 375.0f / 320;
    ASSERT_FLOAT_EQ(TorvandaController::iphone_scale(), s);
    auto bar = TDStatusBar::create(world.center);
    EXPECT_EQ(bar->frame(), rect_make(0, 0, row.width, 45 * s));

    const float S = row.settings * s;
    EXPECT_EQ(bar->settingsBg()->frame(), rect_make(row.width - S, 0, S, 30 * s));
    EXPECT_EQ(bar->settingsBg()->points(),
              (std::vector<Point>{{0, 0}, {S, 0}, {S, 30 * s}, {20 * s, 30 * s}}));
    EXPECT_EQ(bar->settingsButton()->frame(), rect_make(row.width - S, 0, S, 45 * s));
    // The button reaches 15 points below its 30 point shape to be easier to hit, and the bottom
    // inset keeps the icon on the shape. Before scaling, 50 - 15 - 5 and 60 - 15 - 15 both leave
    // 30 points, so the icon area is equal on both phones.
    EXPECT_EQ(bar->settingsButton()->contentEdgeInsets(),
              (EdgeInsets{0, 15 * s, 15 * s, row.settingsRight * s}));

    const float B = row.back * s;
    EXPECT_EQ(bar->backBg()->frame(), rect_make(0, 0, B, 30 * s));
    EXPECT_EQ(bar->backBg()->points(), (std::vector<Point>{{0, 0}, {B, 0}, {35 * s, 30 * s}, {0, 30 * s}}));
    EXPECT_EQ(bar->backButton()->frame(), rect_make(0, 0, B, 45 * s));
    // Here too the insets absorb the extra width: 55 - 5 - 25 and 65 - 15 - 25 both leave 25
    // points, as does the height with 45 - 20.
    EXPECT_EQ(bar->backButton()->contentEdgeInsets(), (EdgeInsets{0, row.backLeft * s, 20 * s, 25 * s}));

    // Cash, level and settings lean alike, a (phone) point apart along their slanted edges.
    const Rect level = bar->levelBg()->frame();
    const Rect cash = bar->cashBg()->frame();
    // The edges slant by 20 points, so the 110 point level shape counts as 90 here and the 90
    // point cash shape as 70 below. The frames themselves overlap by 19 points: settings begins at
    // 91 while level ends at 110.
    EXPECT_FLOAT_EQ(bar->settingsBg()->frame().minX() - (level.minX() + 90 * s), s);
    EXPECT_FLOAT_EQ(level.minX() - (cash.minX() + 70 * s), s);
    EXPECT_EQ(level.size, (Size{110 * s, 30 * s}));
    EXPECT_EQ(cash.size, (Size{90 * s, 30 * s}));
    // The ring of 25 points sits in the middle of the 30 point strip, with 2.5 above and below.
    // The level number shares its frame.
    EXPECT_EQ(bar->levelProgress()->frame(), rect_make(62.5f * s, 2.5f * s, 25 * s, 25 * s));
    EXPECT_EQ(bar->levelLabel()->frame(), bar->levelProgress()->frame());
    EXPECT_EQ(bar->cashLabel()->frame(), rect_make(15 * s, 0, 60 * s, 30 * s));
    EXPECT_EQ(bar->cashLabel()->font().size, 11);  // 10 x 1.17, truncated
    EXPECT_EQ(bar->levelLabel()->font().size, 15);
  }
}

}  // namespace status_bar
}  // namespace

// The tutorial model and its bubble on the hand clock: starting, steps before the bubble, the step
// texts, the progress bar, the bubble's place on a phone and a tablet, the step sound, quitting and
// ending, and bubbles that go mid-animation.
#include "app/editor/editor_tutorial.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "common/sound/sound.h"
#include "tests/support/fake_app_shell.h"
#include "tests/support/scoped_device.h"
#include "tests/support/ui_screen_test.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/window.h"

namespace {

// Each test gets its own tutorial, registered as the shared instance beside a fake shell whose
// root is a plain window, so the bubble lands in that window and shell calls are counted instead
// of carried out. Tests move the model with startTutorial, setStep or endTutorial, then advance
// the loop by hand before reading presentation values, which follow the running animations. The
// shared instances are global, so the destructor clears them to keep one test's objects out of the
// next.
class EditorTutorialTest : public UiScreenTest {
 protected:
  EditorTutorialTest() {
    shell->width = 1136;
    shell->height = 640;
    shell->phoneScale = 2;
    shell->root = window;
    AppShell::setSharedInstance(shell);
    EditorTutorial::setSharedInstance(tutorial);
  }
  ~EditorTutorialTest() override {
    EditorTutorial::setSharedInstance(nullptr);
    AppShell::setSharedInstance({});
  }

  std::shared_ptr<Window> window = std::make_shared<Window>(rect_make(0, 0, 1136, 640));
  std::shared_ptr<FakeAppShell> shell = std::make_shared<FakeAppShell>();
  std::shared_ptr<TorvandaEditorTutorial> tutorial = std::make_shared<TorvandaEditorTutorial>();
};

TEST_F(EditorTutorialTest, StartingTwiceKeepsTheStepAndAStepBeforeTheBubbleIsOnlyStored) {
  tutorial->setStep(7);
  EXPECT_EQ(tutorial->view(), nullptr);
  EXPECT_EQ(tutorial->getStep(), 7);
  // Back to 0, the inactive step, so the start below begins afresh at 1.
  tutorial->setStep(0);
  EXPECT_FALSE(tutorial->isActive());
  tutorial->startTutorial();
  EXPECT_EQ(tutorial->getStep(), 1);
  ASSERT_NE(tutorial->view(), nullptr);
  EXPECT_EQ(tutorial->view()->superview(), window.get()) << "over every screen";
  // A step other than 1, so a second start that began again would show.
  tutorial->setStep(5);
  tutorial->startTutorial();
  EXPECT_EQ(tutorial->getStep(), 5);
  EXPECT_EQ(tutorial->getMaxStep(), 32);
}

TEST_F(EditorTutorialTest, StepTextsWithNoneAtZeroAndTheFallbackOutsideTheSteps) {
  // No bubble exists here, so the texts come from the model alone. Step 13 lies within the 32
  // steps yet has no text of its own; 33 is the first step past the end.
  const struct {
    int step;
    const char* text;
  } rows[] = {
      {0, "none"},
      {1,
       "Hi, welcome to Track Builder. Please choose track theme and area size. Click CREATE when you're "
       "ready."},
      {13, "fallback text"},
      {31, "Hit the START NOW button to test the track in a car."},
      {33, "fallback text"},
      {40, "fallback text"},
      {-1, "fallback text"},
  };
  for (const auto& row : rows) {
    tutorial->setStep(row.step);
    EXPECT_EQ(tutorial->getTextForCurrentStep(), row.text) << "step " << row.step;
  }
}

TEST_F(EditorTutorialTest, TheBarFillsByTheStepAndAStepOutsideNeverOverfillsIt) {
  tutorial->startTutorial();
  // The fill is 410 * step / 32, so step 8 gives 102.5. Step 40 would give 512.5 and is held at
  // 410, while the label still shows the raw step number. Step 0 empties the bar but leaves the
  // bubble up.
  const struct {
    int step;
    float fill;
    const char* text;
  } rows[] = {
      {8, 102.5f, "STEPS COMPLETED 8 / 32"},
      {32, 410, "STEPS COMPLETED 32 / 32"},
      {40, 410, "STEPS COMPLETED 40 / 32"},
      {0, 0, "STEPS COMPLETED 0 / 32"},
  };
  for (const auto& row : rows) {
    tutorial->setStep(row.step);
    loop.advance(0.6);
    EXPECT_FLOAT_EQ(tutorial->view()->progressView()->presentation().bounds.size.width, row.fill) << row.step;
    EXPECT_EQ(tutorial->view()->progressLabel()->text(), row.text);
    EXPECT_EQ(tutorial->view()->label()->text(), tutorial->getTextForCurrentStep());
    EXPECT_FLOAT_EQ(tutorial->view()->label()->presentation().alpha, 1);
  }
}

struct BubblePlace {
  const char* device;
  int width;
  float scale;
  float shown;     // the bubble's size on screen as a share of 410 x 160
  // The 60 points count times the scale, and the half pixel is dropped: on the phone 1136 - 120 -
  // 287 / 2 = 872.5 gives 872, on the tablet 1024 - 60 - 205 = 759.
  float right_x;   // centre x up to step 30
  // Here the right edge meets the middle of the screen: 568 - 143.5 = 424.5 gives 424 on the
  // phone, 512 - 205 = 307 on the tablet.
  float centre_x;  // centre x at steps 31 and 32
  float centre_y;
};

class EditorTutorialPlaces : public EditorTutorialTest, public testing::WithParamInterface<BubblePlace> {};

TEST_P(EditorTutorialPlaces, TheBubbleSits60PointsFromTheRightAndAtTheTestRaceOverTheNamedArea) {
  const BubblePlace& place = GetParam();
  // Device, width and scale are set before the start, so the bubble is created for them and not
  // for the fixture's phone.
  ScopedDevice device(place.device);
  shell->width = place.width;
  shell->phoneScale = place.scale;
  tutorial->startTutorial();
  loop.advance(0.6);
  EditorTutorialView& bubble = *tutorial->view();
  EXPECT_FLOAT_EQ(bubble.transform().a, place.shown);
  EXPECT_FLOAT_EQ(bubble.frame().size.width, 410 * place.shown);
  EXPECT_FLOAT_EQ(bubble.center().y, place.centre_y);
  // Steps 30 and 31 stand on either side of the move to the centre line.
  for (int step : {1, 8, 30, 31, 32}) {
    tutorial->setStep(step);
    loop.advance(0.6);
    EXPECT_FLOAT_EQ(bubble.presentation().center.x, step >= 31 ? place.centre_x : place.right_x) << step;
  }
  EXPECT_LE(bubble.frame().maxX(), static_cast<float>(place.width / 2) + 1)
      << "right edge on the centre line";

  // The test race names the area its road's outline fills: the bubble sits over its middle.
  const Rect outline = rect_make(0, 240, static_cast<float>(place.width / 2), 400);
  // On the phone the middle of this area is (284, 440), far from both step positions. The later
  // setStep(32) must not pull the bubble back up to its usual height.
  tutorial->showViewOver(outline);
  loop.advance(0.6);
  EXPECT_FLOAT_EQ(bubble.presentation().center.x, outline.midX());
  EXPECT_FLOAT_EQ(bubble.presentation().center.y, outline.midY());
  tutorial->setStep(32);
  loop.advance(0.6);
  EXPECT_FLOAT_EQ(bubble.presentation().center.y, outline.midY()) << "at the last step too";
}

INSTANTIATE_TEST_SUITE_P(Devices, EditorTutorialPlaces,
                         testing::Values(
                             // Phone, scaled 0.7: 287 x 112 on screen.
                             BubblePlace{"iPhone8,1", 1136, 2, 0.7f, 872, 424, 56},
                             // Tablet at full size.
                             BubblePlace{"iPad6,3", 1024, 1, 1, 759, 307, 80}),
                         [](const testing::TestParamInfo<BubblePlace>& info) {
                           // A search from position 0 can only match at the start, so this tests
                           // for a prefix. The device string itself cannot name a test, because
                           // its comma is not allowed there.
                           return std::string(info.param.device).rfind("iPad", 0) == 0 ? "tablet" : "phone";
                         });

TEST_F(EditorTutorialTest, TheStepSoundPlaysEvenAtEffectsVolumeZero) {
  sound_init();
  sound_set_sfx_volume(0);
  tutorial->startTutorial();
  loop.advance(0.6);
  Event step_sound;
  ASSERT_EQ(
      sound_bank.event_system.getEventByGUIDString("{abd4dda0-388d-47c6-b8d7-30aaee873b12}", 0, &step_sound),
      AUDIO_OK);
  // Silences the sound left from the start, so that what plays below can only come from
  // setStep(2).
  sound_check_result(step_sound.stop(true));
  tutorial->setStep(2);
  loop.advance(0.25);
  // Starts as true so that a query that writes nothing fails the first check; that check then
  // leaves false for the second one. Together they place the sound between 0.25 and 0.35 seconds
  // after the step.
  bool playing = true;
  step_sound.isPlaying(&playing);
  EXPECT_FALSE(playing) << "not before the text has slid out";
  loop.advance(0.1);
  step_sound.isPlaying(&playing);
  EXPECT_TRUE(playing);
  sound_destroy();
}

TEST_F(EditorTutorialTest, QuittingAsksWithAlert972AndTheCloseButtonAsksToo) {
  tutorial->startTutorial();
  tutorial->quitTutorial();
  ASSERT_EQ(shell->count("showAlert"), 1);
  const Json alert = shell->lastArgument("showAlert");
  EXPECT_EQ(alert["message"], "Do you really want to quit track building tutorial?");
  EXPECT_EQ(alert["cancel"], "NO");
  EXPECT_EQ(alert["confirm"], "YES");
  EXPECT_EQ(alert["action"], 972);
  // NO is the alert closing: the tutorial goes on as it was.
  EXPECT_EQ(tutorial->getStep(), 1);
  EXPECT_NE(tutorial->view(), nullptr);

  loop.advance(1);
  // A point inside the button, converted to window coordinates because the touches go in through
  // the window and the bubble may be scaled.
  const Point close = tutorial->view()->closeButton()->convertPointToView({15, 15}, nullptr);
  window->touchBegan(1, close);
  window->touchEnded(1, close);
  EXPECT_EQ(shell->count("showAlert"), 2);
}

TEST_F(EditorTutorialTest, EndingClosesTheEditorOnlyWhenItShowsAndFadesTheBubbleAway) {
  tutorial->startTutorial();
  tutorial->setStep(12);
  shell->activeScreen = 15;
  tutorial->endTutorial();
  EXPECT_EQ(shell->count("closeEditor"), 0) << "the browser stays";
  EXPECT_FALSE(tutorial->isActive());

  tutorial->startTutorial();
  // Held weakly, so the test does not keep the bubble alive. The model lets go of it at once, and
  // it must expire when the fade is over.
  std::weak_ptr<EditorTutorialView> bubble = tutorial->view();
  shell->activeScreen = 2;
  tutorial->endTutorial();
  EXPECT_EQ(shell->count("closeEditor"), 1);
  EXPECT_EQ(shell->count("showAlert"), 0) << "nothing asked, nothing saved";
  EXPECT_EQ(tutorial->view(), nullptr);
  loop.advance(0.3);
  EXPECT_TRUE(bubble.expired()) << "faded and dropped";
}

TEST_F(EditorTutorialTest, ATutorialStartedWhileTheEndsFadeRunsKeepsItsBubble) {
  tutorial->startTutorial();
  loop.advance(1);
  // Held strongly, so the old bubble outlives its fade and can still be asked for its superview;
  // its address also cannot be reused by the new one.
  std::shared_ptr<EditorTutorialView> old_bubble = tutorial->view();
  tutorial->endTutorial();
  // Still within the fade, so its end comes after the new bubble is up and must remove only the
  // old one.
  loop.advance(0.1);
  tutorial->startTutorial();
  std::shared_ptr<EditorTutorialView> new_bubble = tutorial->view();
  ASSERT_NE(new_bubble, nullptr);
  EXPECT_NE(new_bubble, old_bubble);
  loop.advance(1);
  EXPECT_EQ(tutorial->view(), new_bubble);
  EXPECT_EQ(new_bubble->superview(), window.get());
  EXPECT_FLOAT_EQ(new_bubble->presentation().alpha, 1);
  EXPECT_EQ(old_bubble->superview(), nullptr);
}

TEST_F(EditorTutorialTest, ABubbleGoneMidAnimationIsNotTouchedAgain) {
  tutorial->startTutorial();
  tutorial->setStep(3);
  loop.advance(0.1);
  tutorial->view()->removeFromSuperview();
  // The fixture's pointer and the shared instance both have to go, or the model would live on. The
  // last advance then runs what is left of the animations; there is nothing to compare, and the
  // test passes by getting through it.
  tutorial.reset();
  EditorTutorial::setSharedInstance(nullptr);
  loop.advance(1);
}

}  // namespace

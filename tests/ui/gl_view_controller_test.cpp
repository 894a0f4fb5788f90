/*
 * Counts a scene's updates and draws over simulated time to check when a GL view controller runs
 * frames. The scene's view goes into a window and the loop is advanced; a frame calls update, and
 * a draw follows when something asked for one through setNeedsDisplay. Application notifications,
 * window input and removal from the window stop or wake these frames. The size of a step matters:
 * a second taken frame by frame draws up to 30 times, while one long step runs its updates
 * together and draws once.
 */
#include "ui/gl_view_controller.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/notification_center.h"
#include "tests/ui/ui_test_loop.h"
#include "ui/application.h"
#include "ui/window.h"

namespace {

// A scene that changes every frame while `moving`, counting its updates, draws and the updates that
// saw input.
class CountingScene : public GLViewController {
 public:
  void update() override {
    ++updates;
    if (moving) glView()->setNeedsDisplay();
    inputs += inputSinceLastUpdate() ? 1 : 0;
    if (!still_until_input) return;
    // As a screen that only input changes: a frame for input, else a wait for it.
    if (inputSinceLastUpdate()) {
      glView()->setNeedsDisplay();
      time_before_input = timeSinceLastUpdate();
    } else {
      pauseUntilInput();
    }
  }
  void drawInRect(GLView& /*view*/, const Rect& /*rect*/) override { ++draws; }
  bool moving = true;
  bool still_until_input = false;
  // Starts at -1, a value no real interval has, so reading 0 later proves that an update with
  // input wrote it.
  double time_before_input = -1;
  int updates = 0;
  int draws = 0;
  int inputs = 0;
};

class GLViewControllerTest : public UiLoopTest {
 protected:
  // Frames drawn in a second from now.
  int framesInASecond() {
    // The draws counter is never reset, so only the difference belongs to this second.
    int before = scene->draws;
    advanceFrameByFrame(1);
    return scene->draws - before;
  }
  void post(const char* name) { NotificationCenter::defaultCenter().postNotificationName(name); }

  std::shared_ptr<Window> window = std::make_shared<Window>(rect_make(0, 0, 400, 300));
  std::shared_ptr<CountingScene> scene = std::make_shared<CountingScene>();
};

TEST_F(GLViewControllerTest, FramesPauseWhileTheApplicationIsNotActive) {
  window->addSubview(scene->view());
  EXPECT_EQ(framesInASecond(), 30);
  post(kApplicationWillResignActiveNotification);
  EXPECT_TRUE(scene->isPaused());
  EXPECT_EQ(framesInASecond(), 0);
  post(kApplicationDidBecomeActiveNotification);
  EXPECT_FALSE(scene->isPaused());
  EXPECT_EQ(framesInASecond(), 30);
}

TEST_F(GLViewControllerTest, AControllerMayKeepDrawingOrStayPaused) {
  window->addSubview(scene->view());
  scene->setPauseOnWillResignActive(false);
  post(kApplicationWillResignActiveNotification);
  EXPECT_EQ(framesInASecond(), 30);
  scene->setPauseOnWillResignActive(true);
  scene->setResumeOnDidBecomeActive(false);
  // The first resign was ignored, so this one does the pausing; the return to active then leaves
  // the scene paused.
  post(kApplicationWillResignActiveNotification);
  post(kApplicationDidBecomeActiveNotification);
  EXPECT_EQ(framesInASecond(), 0);
}

TEST_F(GLViewControllerTest, AStillPictureIsDrawnOnceAndThenOnlyWhenAskedFor) {
  scene->moving = false;
  window->addSubview(scene->view());
  EXPECT_EQ(framesInASecond(), 1) << "the first picture";
  EXPECT_EQ(framesInASecond(), 0);
  scene->glView()->setNeedsDisplay();
  EXPECT_EQ(framesInASecond(), 1);
  EXPECT_EQ(scene->framesDisplayed(), 2);
}

TEST_F(GLViewControllerTest, AStepOfSeveralFramesUpdatesAtEachAndDrawsOnlyTheLast) {
  window->addSubview(scene->view());
  // At 30 frames a second, 0.2 s holds 6 frames, all run within this single step.
  loop.advance(0.2);
  EXPECT_EQ(scene->updates, 6);
  EXPECT_EQ(scene->draws, 1) << "only the step's last frame is seen";
  EXPECT_EQ(framesInASecond(), 30) << "a frame a step draws each";
}

TEST_F(GLViewControllerTest, AnUpdateSeesWhetherTheWindowTookInputSinceTheLastOne) {
  window->addSubview(scene->view());
  loop.advance(1);
  EXPECT_EQ(scene->inputs, 0);
  // Press and release are two events before the same update, which must count them once.
  window->keyChanged(4, true);
  window->keyChanged(4, false);
  loop.advance(1);
  EXPECT_EQ(scene->inputs, 1) << "one update, however many events";
}

// A screen that only input changes stops its updates (so its timers leave the loop asleep) until the
// window takes input: then one update sees the input, draws, and the screen waits again.
TEST_F(GLViewControllerTest, AScreenWaitingForInputIsNotUpdatedUntilInputArrives) {
  scene->moving = false;
  scene->still_until_input = true;
  window->addSubview(scene->view());
  advanceFrameByFrame(1);
  EXPECT_TRUE(scene->waitsForInput());
  const int updates = scene->updates, draws = scene->draws;
  EXPECT_EQ(updates, 1) << "the first frame, which saw no input";
  advanceFrameByFrame(2);
  EXPECT_EQ(scene->updates, updates) << "no update while still";

  // The wheel ends the wait at once, before the loop has run a frame.
  window->wheelScrolled({10, 10}, {0, 40});
  EXPECT_FALSE(scene->waitsForInput());
  advanceFrameByFrame(1);
  EXPECT_EQ(scene->inputs, 1);
  EXPECT_EQ(scene->draws, draws + 1) << "the input's frame";
  EXPECT_EQ(scene->time_before_input, 0) << "the wait is no time between updates";
  // The first update sees the wheel and asks for a draw; the next finds no input and pauses again,
  // so the rest of the second adds nothing.
  EXPECT_EQ(scene->updates, updates + 2) << "the update with input and the one that found none";
  EXPECT_TRUE(scene->waitsForInput());

  scene->view()->removeFromSuperview();
  window->keyChanged(4, true);
  EXPECT_EQ(framesInASecond(), 0) << "input does not wake a screen that left the window";
}

}  // namespace

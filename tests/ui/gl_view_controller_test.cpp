#include "ui/gl_view_controller.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/notification_center.h"
#include "tests/ui/ui_test_loop.h"
#include "ui/application.h"
#include "ui/window.h"

namespace {

class CountingScene : public GLViewController {
 public:
  void drawInRect(GLView& /*view*/, const Rect& /*rect*/) override { ++draws; }
  int draws = 0;
};

class GLViewControllerTest : public UiLoopTest {
 protected:
  // Frames drawn in a second from now.
  int framesInASecond() {
    int before = scene->draws;
    loop.advance(1);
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
  post(kApplicationWillResignActiveNotification);
  post(kApplicationDidBecomeActiveNotification);
  EXPECT_EQ(framesInASecond(), 0);
}

}  // namespace

/*
 * Drives view controllers through a Window and a test loop, and checks what reaches them. Screen
 * records the callbacks it overrides as strings, so a test compares whole sequences, order
 * included. Scene counts its draws and stores the time reported to each update while the test
 * moves the loop's clock forward. For both, putting the view into a window is what starts the
 * activity and taking it out is what ends it.
 */
#include "ui/view_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/ui_test_loop.h"
#include "ui/gl_view_controller.h"
#include "ui/view.h"
#include "ui/window.h"

namespace {

using ViewControllerTest = UiLoopTest;

class Screen : public ViewController {
 public:
  void viewDidLoad() override { calls.push_back("load"); }
  void viewWillAppear(bool) override { calls.push_back("will appear"); }
  void viewDidAppear(bool) override { calls.push_back("did appear"); }
  void viewWillDisappear(bool) override { calls.push_back("will disappear"); }
  void viewDidDisappear(bool) override { calls.push_back("did disappear"); }
  void touchesBegan(const TouchSet&, const TouchEvent&) override { calls.push_back("touch"); }
  void pressesBegan() override { calls.push_back("back"); }
  std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(ViewControllerTest, AppearanceFollowsItsViewInAndOutOfTheWindow) {
  auto window = std::make_shared<Window>(rect_make(0, 0, 400, 300));
  auto container = std::make_shared<View>(rect_make(0, 0, 400, 300));
  auto screen = std::make_shared<Screen>();

  // Asking for view() loads it, so "load" is recorded here, while the appearance calls wait for a
  // window.
  container->addSubview(screen->view());  // not in a window yet
  EXPECT_EQ(screen->calls, (Calls{"load"}));
  // Only the container is added, yet the controller of the view nested in it is told, and both
  // calls have arrived when addSubview returns.
  window->addSubview(container);
  EXPECT_EQ(screen->calls, (Calls{"load", "will appear", "did appear"}));
  screen->view()->removeFromSuperview();
  EXPECT_EQ(screen->calls, (Calls{"load", "will appear", "did appear", "will disappear", "did disappear"}));
}

TEST_F(ViewControllerTest, UnhandledTouchesAndTheBackPressReachTheController) {
  auto window = std::make_shared<Window>(rect_make(0, 0, 400, 300));
  auto screen = std::make_shared<Screen>();
  window->setRootViewController(screen);
  EXPECT_EQ(screen->view()->frame(), rect_make(0, 0, 400, 300));
  screen->view()->addSubview(std::make_shared<View>(rect_make(0, 0, 100, 100)));
  // Drops the load and appearance calls made so far, leaving only input for the final comparison.
  screen->calls.clear();

  window->touchBegan(1, {50, 50});  // a plain subview passes the touch up to the controller
  window->touchEnded(1, {50, 50});
  window->pressBack();
  EXPECT_EQ(screen->calls, (Calls{"touch", "back"}));
}

TEST_F(ViewControllerTest, BackPressNobodyTakesRunsTheDefaultAction) {
  auto window = std::make_shared<Window>(rect_make(0, 0, 400, 300));
  window->setRootViewController(std::make_shared<ViewController>());
  int quits = 0;
  window->setDefaultBackAction([&] { ++quits; });
  window->pressBack();
  EXPECT_EQ(quits, 1);
}

// A picture that changes every frame.
class Scene : public GLViewController {
 public:
  void update() override {
    updates.push_back(timeSinceLastUpdate());
    // The draw counts in the test rely on this request: each update asks for the draw that follows
    // it.
    glView()->setNeedsDisplay();
  }
  void drawInRect(GLView& view, const Rect& rect) override {
    ++draws;
    EXPECT_EQ(&view, glView().get());
    EXPECT_EQ(rect, view.bounds());
  }
  std::vector<double> updates;
  int draws = 0;
};

TEST_F(ViewControllerTest, GLControllerUpdatesAndDrawsOnTheDisplayLinkWhileShown) {
  auto window = std::make_shared<Window>(rect_make(0, 0, 400, 300));
  auto scene = std::make_shared<Scene>();
  scene->setPreferredFramesPerSecond(60);
  loop.advance(1.0);
  EXPECT_EQ(scene->draws, 0);  // not shown yet

  window->addSubview(scene->view());
  // 0.1 s at 60 frames per second is 6 frames, each with one update and one draw.
  advanceFrameByFrame(0.1);
  EXPECT_EQ(scene->draws, 6);
  ASSERT_EQ(scene->updates.size(), 6u);
  // The first update has no earlier one to measure from, so it reports 0.
  EXPECT_EQ(scene->updates[0], 0);
  EXPECT_NEAR(scene->updates[1], 1.0 / 60, 1e-9);

  scene->setPreferredFramesPerSecond(30);
  EXPECT_EQ(scene->framesPerSecond(), 30);
  advanceFrameByFrame(0.1);
  // 0.1 s at 30 frames per second adds 3 draws to the 6 so far; the margin of 1 allows for where
  // the first slower frame falls.
  EXPECT_NEAR(scene->draws, 9, 1);

  scene->setPaused(true);
  int before = scene->draws;
  loop.advance(1.0);
  EXPECT_EQ(scene->draws, before);
  scene->setPaused(false);
  advanceFrameByFrame(0.1);
  EXPECT_GT(scene->draws, before);
  EXPECT_EQ(scene->framesDisplayed(), scene->draws);

  scene->view()->removeFromSuperview();
  before = scene->draws;
  loop.advance(1.0);
  EXPECT_EQ(scene->draws, before);
}

TEST_F(ViewControllerTest, DestroyedGLControllerStopsItsFrames) {
  auto window = std::make_shared<Window>(rect_make(0, 0, 400, 300));
  auto scene = std::make_shared<Scene>();
  auto view = scene->view();
  window->addSubview(view);
  // The window and the local pointer keep the view alive, so it outlives its controller while the
  // loop runs on.
  scene.reset();
  loop.advance(1.0);  // the frame of a dead controller does not run
  SUCCEED();
}

}  // namespace

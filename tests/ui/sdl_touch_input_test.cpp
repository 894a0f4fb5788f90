/*
 * Feeds mouse, finger, key, controller and window events to SdlTouchInput and checks what comes
 * out at the other end: touches in a view, back presses on the window, or key calls on the root
 * controller. A logging view covers the whole window, so the points it records show how window
 * positions were turned into points of the 640 x 360 screen. The size given to SdlTouchInput sets
 * that conversion until a resize event changes it. The return value of handleEvent tells whether
 * the event was taken.
 */
#include "ui/sdl_touch_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/sdl_input_test.h"
#include "ui/view_controller.h"
#include "ui/window.h"

namespace {

// The three touch phases go into one list with no mark of which was which, so the expected lists
// rely on order. A cancelled touch adds nothing, as touchesCancelled is not overridden here.
class PointLog : public View {
 public:
  using View::View;
  void touchesBegan(const TouchSet& t, const TouchEvent&) override {
    log.push_back(t[0]->locationInView(this));
  }
  void touchesMoved(const TouchSet& t, const TouchEvent&) override {
    log.push_back(t[0]->locationInView(this));
  }
  void touchesEnded(const TouchSet& t, const TouchEvent&) override {
    log.push_back(t[0]->locationInView(this));
  }
  // Two points are added per call, so two moves give a list of four.
  bool secondaryDrag(Point location, Point delta) override {
    drags.push_back(location);
    drags.push_back(delta);
    return true;
  }
  std::vector<Point> log;
  std::vector<Point> drags;  // location, then delta, of each right-button move
};

class SdlTouchInputTest : public SdlInputTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it makes the window the view is added to.
    SdlInputTest::SetUp();
    view = std::make_shared<PointLog>(rect_make(0, 0, 640, 360));
    window->addSubview(view);
  }

  std::shared_ptr<PointLog> view;
};

TEST_F(SdlTouchInputTest, MouseWithItsButtonDownIsOneTouchInPoints) {
  SdlTouchInput input(window, {1280, 720});  // a window twice the size of the screen in points
  EXPECT_FALSE(input.handleEvent(mouse(SDL_MOUSEMOTION, 100, 100)));  // hovering is no touch
  EXPECT_TRUE(input.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 200, 100)));
  EXPECT_TRUE(input.handleEvent(mouse(SDL_MOUSEMOTION, 400, 300)));
  EXPECT_TRUE(input.handleEvent(mouse(SDL_MOUSEBUTTONUP, 400, 300)));
  // Window positions are halved: 200, 100 becomes 100, 50 and 400, 300 becomes 200, 150. The last
  // point appears twice, once for the move and once for the release.
  EXPECT_EQ(view->log, (std::vector<Point>{{100, 50}, {200, 150}, {200, 150}}));

  SDL_Event from_finger = mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  // SDL marks the mouse events it makes up from a touch with this id. Taking them as well would
  // count one finger twice, since it also arrives as finger events.
  from_finger.button.which = SDL_TOUCH_MOUSEID;
  EXPECT_FALSE(input.handleEvent(from_finger));
}

TEST_F(SdlTouchInputTest, ARightButtonDragIsNoTouchButASecondaryDrag) {
  SdlTouchInput input(window, {1280, 720});
  SDL_Event down = mouse(SDL_MOUSEBUTTONDOWN, 200, 100);
  down.button.button = SDL_BUTTON_RIGHT;
  EXPECT_TRUE(input.handleEvent(down));
  EXPECT_TRUE(input.handleEvent(mouse(SDL_MOUSEMOTION, 240, 80)));
  EXPECT_TRUE(input.handleEvent(mouse(SDL_MOUSEMOTION, 250, 80)));
  SDL_Event up = mouse(SDL_MOUSEBUTTONUP, 250, 80);
  up.button.button = SDL_BUTTON_RIGHT;
  EXPECT_TRUE(input.handleEvent(up));
  EXPECT_FALSE(input.handleEvent(mouse(SDL_MOUSEMOTION, 300, 80)));  // hovering again
  EXPECT_TRUE(view->log.empty());
  // Position and delta are both halved. The first move goes from 200, 100 to 240, 80, which is 40,
  // -20 in the window and so 20, -10 in points, ending at 120, 40. The second moves 10 to the
  // right, giving 5, 0.
  EXPECT_EQ(view->drags, (std::vector<Point>{{120, 40}, {20, -10}, {125, 40}, {5, 0}}));
}

TEST_F(SdlTouchInputTest, ResizedWindowKeepsThePointsOfTheScreen) {
  SdlTouchInput input(window, {1280, 720});
  SDL_Event resize{};
  resize.type = SDL_WINDOWEVENT;
  resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  // The window is now half the screen's size in points, so positions are doubled: 160, 90 becomes
  // 320, 180.
  resize.window.data1 = 320;
  resize.window.data2 = 180;
  EXPECT_TRUE(input.handleEvent(resize));
  input.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 160, 90));
  EXPECT_EQ(view->log, (std::vector<Point>{{320, 180}}));
}

TEST_F(SdlTouchInputTest, FingersAreSeparateTouches) {
  SdlTouchInput input(window, {1280, 720});
  input.handleEvent(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
  input.handleEvent(finger(SDL_FINGERDOWN, 4, 0.25f, 0.5f));
  input.handleEvent(finger(SDL_FINGERUP, 3, 0.5f, 0.5f));
  input.handleEvent(finger(SDL_FINGERUP, 4, 0.25f, 0.5f));
  // Fractions are multiplied by the screen in points: 0.5 x 640 = 320, 0.25 x 640 = 160 and 0.5 x
  // 360 = 180. The second finger goes down while the first is still held, and both get their own
  // begin and end.
  EXPECT_EQ(view->log, (std::vector<Point>{{320, 180}, {160, 180}, {320, 180}, {160, 180}}));
}

TEST_F(SdlTouchInputTest, EscapeAndControllerBAreTheBackPress) {
  SdlTouchInput input(window, {1280, 720});
  int backs = 0;
  window->setDefaultBackAction([&] { ++backs; });
  // This local and `pad` below hide the fixture's builders of the same names for the rest of the
  // test.
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  input.handleEvent(key);
  key.key.repeat = 1;  // a held key presses once
  input.handleEvent(key);
  key.key.repeat = 0;
  key.key.keysym.sym = SDLK_a;
  input.handleEvent(key);
  // Of the three key events one counts: the repeat and the letter add nothing.
  EXPECT_EQ(backs, 1);
  SDL_Event pad{};
  pad.type = SDL_CONTROLLERBUTTONDOWN;
  pad.cbutton.button = SDL_CONTROLLER_BUTTON_B;
  EXPECT_TRUE(input.handleEvent(pad));
  EXPECT_EQ(backs, 2);
}

// The root controller's log of keys: "+N" down, "-N" up, by scancode.
class KeyLog : public ViewController {
 public:
  void keyDown(int scancode) override { log.push_back("+" + std::to_string(scancode)); }
  void keyUp(int scancode) override { log.push_back("-" + std::to_string(scancode)); }
  std::vector<std::string> log;
};

TEST_F(SdlTouchInputTest, EveryKeyReachesTheRootControllerAsItGoesDownAndUp) {
  SdlTouchInput input(window, {1280, 720});
  auto keys = std::make_shared<KeyLog>();
  window->setRootViewController(keys);
  const uint64_t input_before = window->inputCount();
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_UP;
  event.key.keysym.sym = SDLK_UP;
  EXPECT_TRUE(input.handleEvent(event));
  event.key.repeat = 1;  // held: no second press
  // The repeat is still reported as taken, although it adds no line to the log.
  EXPECT_TRUE(input.handleEvent(event));
  event.type = SDL_KEYUP;
  event.key.repeat = 0;
  EXPECT_TRUE(input.handleEvent(event));
  // A tap of a few milliseconds comes as its two events, whatever frames lie around it.
  event.key.keysym.scancode = SDL_SCANCODE_DOWN;
  event.type = SDL_KEYDOWN;
  input.handleEvent(event);
  event.type = SDL_KEYUP;
  input.handleEvent(event);
  // 82 and 81 are SDL's scancodes for the up and down arrows. The log holds scancodes, not key
  // symbols.
  EXPECT_EQ(keys->log, (std::vector<std::string>{"+82", "-82", "+81", "-81"}));
  EXPECT_GT(window->inputCount(), input_before);
}

TEST_F(SdlTouchInputTest, LosingFocusCancelsTheTouchesDown) {
  // The window matches the screen in points, so positions pass through unchanged.
  SdlTouchInput input(window, {640, 360});
  input.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  EXPECT_TRUE(input.handleEvent(focus));
  // The touch ended with the focus, so the late release has nothing to finish and is not taken.
  // The log keeps its single entry, the begin.
  EXPECT_FALSE(input.handleEvent(mouse(SDL_MOUSEBUTTONUP, 10, 10)));
  EXPECT_EQ(view->log.size(), 1u);
}

}  // namespace

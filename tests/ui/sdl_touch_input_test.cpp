#include "ui/sdl_touch_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/device/device_profile.h"
#include "tests/ui/ui_test_loop.h"
#include "ui/window.h"

namespace {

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
  std::vector<Point> log;
};

class SdlTouchInputTest : public UiLoopTest {
 protected:
  void SetUp() override {
    saved_profile = device_profile_current();
    DeviceProfile profile;
    profile.width = 640;
    profile.height = 360;
    profile.scale = 2;
    device_profile_set_current(profile);
    window = std::make_shared<Window>(rect_make(0, 0, 640, 360));
    view = std::make_shared<PointLog>(rect_make(0, 0, 640, 360));
    window->addSubview(view);
  }
  void TearDown() override { device_profile_set_current(saved_profile); }

  static SDL_Event mouse(uint32_t type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }

  static SDL_Event finger(uint32_t type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }

  DeviceProfile saved_profile;
  std::shared_ptr<Window> window;
  std::shared_ptr<PointLog> view;
};

TEST_F(SdlTouchInputTest, MouseWithItsButtonDownIsOneTouchInPoints) {
  SdlTouchInput input(window, {1280, 720});  // a window twice the size of the screen in points
  EXPECT_FALSE(input.handleEvent(mouse(SDL_MOUSEMOTION, 100, 100)));  // hovering is no touch
  EXPECT_TRUE(input.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 200, 100)));
  EXPECT_TRUE(input.handleEvent(mouse(SDL_MOUSEMOTION, 400, 300)));
  EXPECT_TRUE(input.handleEvent(mouse(SDL_MOUSEBUTTONUP, 400, 300)));
  EXPECT_EQ(view->log, (std::vector<Point>{{100, 50}, {200, 150}, {200, 150}}));

  SDL_Event from_finger = mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  from_finger.button.which = SDL_TOUCH_MOUSEID;
  EXPECT_FALSE(input.handleEvent(from_finger));
}

TEST_F(SdlTouchInputTest, ResizedWindowKeepsThePointsOfTheScreen) {
  SdlTouchInput input(window, {1280, 720});
  SDL_Event resize{};
  resize.type = SDL_WINDOWEVENT;
  resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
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
  EXPECT_EQ(view->log, (std::vector<Point>{{320, 180}, {160, 180}, {320, 180}, {160, 180}}));
}

TEST_F(SdlTouchInputTest, EscapeAndControllerBAreTheBackPress) {
  SdlTouchInput input(window, {1280, 720});
  int backs = 0;
  window->setDefaultBackAction([&] { ++backs; });
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  EXPECT_TRUE(input.handleEvent(key));
  key.key.repeat = 1;  // a held key presses once
  EXPECT_FALSE(input.handleEvent(key));
  key.key.repeat = 0;
  key.key.keysym.sym = SDLK_a;
  EXPECT_FALSE(input.handleEvent(key));
  SDL_Event pad{};
  pad.type = SDL_CONTROLLERBUTTONDOWN;
  pad.cbutton.button = SDL_CONTROLLER_BUTTON_B;
  EXPECT_TRUE(input.handleEvent(pad));
  EXPECT_EQ(backs, 2);
}

TEST_F(SdlTouchInputTest, LosingFocusCancelsTheTouchesDown) {
  SdlTouchInput input(window, {640, 360});
  input.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  EXPECT_TRUE(input.handleEvent(focus));
  EXPECT_FALSE(input.handleEvent(mouse(SDL_MOUSEBUTTONUP, 10, 10)));
  EXPECT_EQ(view->log.size(), 1u);
}

}  // namespace

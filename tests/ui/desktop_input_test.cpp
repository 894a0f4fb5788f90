#include <string>
#include <vector>

#include "tests/ui/sdl_input_test.h"
#include "ui/button.h"
#include "ui/list_view.h"
#include "ui/scroll_view.h"
#include "ui/sdl_touch_input.h"
#include "ui/view_controller.h"
#include "ui/window.h"

namespace {

struct ManyRows : ListViewDataSource {
  int numberOfItemsInSection(ListView&, int) override { return 100; }
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath) override {
    return list.dequeueReusableCell("row");
  }
};

// A screen of three buttons in a row that records its presses and the back press.
class ThreeButtons : public ViewController {
 public:
  void viewDidLoad() override {
    for (int i = 0; i < 3; ++i) {
      auto button = std::make_shared<Button>(rect_make(40 + 200 * static_cast<float>(i), 150, 160, 60));
      button->addTarget(
          {}, [this, i](Control&) { pressed.push_back(i); }, kControlEventTouchUpInside);
      view()->addSubview(button);
      buttons.push_back(button);
    }
  }
  std::shared_ptr<View> preferredFocusedView() override { return preferred; }
  void pressesBegan() override { ++backs; }

  std::vector<std::shared_ptr<Button>> buttons;
  std::shared_ptr<View> preferred;
  std::vector<int> pressed;
  int backs = 0;
};

class DesktopInputTest : public SdlInputTest {
 protected:
  // Which of the screen's buttons has the focus (-1: none).
  int focused() const {
    for (size_t i = 0; i < screen->buttons.size(); ++i) {
      if (screen->buttons[i]->isFocused()) return static_cast<int>(i);
    }
    return -1;
  }

  void showThreeButtons() {
    screen = std::make_shared<ThreeButtons>();
    window->setRootViewController(screen);
  }

  std::shared_ptr<ThreeButtons> screen;
};

TEST_F(DesktopInputTest, WheelScrollsTheListUnderThePointerWithinItsLimits) {
  auto rows = std::make_shared<ManyRows>();
  auto list = std::make_shared<ListView>(rect_make(0, 0, 320, 360));
  list->registerCellClass<ListCell>("row");
  list->setDataSource(rows);
  window->addSubview(list);
  list->layoutIfNeeded();
  SdlTouchInput input(window, {1280, 720});  // the SDL window at twice the points

  // Three notches towards the user move the content up by three steps, over a cell as well.
  EXPECT_TRUE(input.handleEvent(wheel(200, 200, -3)));
  EXPECT_FLOAT_EQ(list->contentOffset().y, 120);
  ASSERT_EQ(list->verticalScrollIndicator()->superview(), list.get());
  EXPECT_GT(list->verticalScrollIndicator()->frame().minY(), 120);  // rides along, below the top
  // A touchpad's fraction of a notch.
  input.handleEvent(wheel(200, 200, 0.25f));
  EXPECT_FLOAT_EQ(list->contentOffset().y, 110);
  // Never past the ends; outside the list nothing moves.
  input.handleEvent(wheel(200, 200, 10));
  EXPECT_FLOAT_EQ(list->contentOffset().y, 0);
  input.handleEvent(wheel(200, 200, -1000));
  EXPECT_FLOAT_EQ(list->contentOffset().y, 100 * 44 - 360);
  input.handleEvent(wheel(1000, 200, 3));
  EXPECT_FLOAT_EQ(list->contentOffset().y, 100 * 44 - 360);
  // The indicator fades once the wheel rests.
  loop.advance(1);
  EXPECT_EQ(list->verticalScrollIndicator()->superview(), nullptr);
}

TEST_F(DesktopInputTest, ControllerAndKeyboardMoveTheFocusThroughButtonsAndPressOne) {
  struct Way {
    const char* what;
    SDL_Event left, right, press;
  };
  const Way ways[] = {
      {"d-pad", pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT), pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
       pad(SDL_CONTROLLER_BUTTON_A)},
      {"arrow keys", key(SDLK_LEFT), key(SDLK_RIGHT), key(SDLK_RETURN)},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    showThreeButtons();
    SdlTouchInput input(window, {640, 360});
    EXPECT_EQ(focused(), -1);
    // The first move only puts the focus, on the first button in reading order.
    EXPECT_TRUE(input.handleEvent(way.right));
    EXPECT_EQ(focused(), 0);
    struct Step {
      bool right;
      int focus;
    };
    for (Step step : {Step{true, 1}, Step{true, 2}, Step{true, 2}, Step{false, 1}}) {
      input.handleEvent(step.right ? way.right : way.left);
      EXPECT_EQ(focused(), step.focus);
    }
    EXPECT_TRUE(input.handleEvent(way.press));
    EXPECT_EQ(screen->pressed, std::vector<int>{1});
  }
}

TEST_F(DesktopInputTest, AWholeScreenDialogKeepsTheFocusFromTheButtonsItCovers) {
  showThreeButtons();
  // A dialog like an alert: a backing over the whole screen, which takes every touch, and one button.
  auto dialog = std::make_shared<View>(screen->view()->bounds());
  auto ok = std::make_shared<Button>(rect_make(560, 400, 160, 60));
  int oks = 0;
  ok->addTarget(
      {}, [&oks](Control&) { ++oks; }, kControlEventTouchUpInside);
  dialog->addSubview(ok);
  screen->view()->addSubview(dialog);
  SdlTouchInput input(window, {640, 360});
  for (SDL_Event move : {key(SDLK_UP), key(SDLK_LEFT), key(SDLK_RIGHT), key(SDLK_UP)}) {
    input.handleEvent(move);
    EXPECT_EQ(focused(), -1);
    EXPECT_TRUE(ok->isFocused());
  }
  input.handleEvent(pad(SDL_CONTROLLER_BUTTON_A));
  EXPECT_EQ(oks, 1);
  EXPECT_TRUE(screen->pressed.empty());
  // Gone, it hands the screen's buttons back.
  dialog->removeFromSuperview();
  input.handleEvent(key(SDLK_RIGHT));
  EXPECT_EQ(focused(), 0);
}

TEST_F(DesktopInputTest, StickMovesTheFocusOncePerPushAndTheScreenChoosesTheFirstFocus) {
  showThreeButtons();
  screen->preferred = screen->buttons[1];
  SdlTouchInput input(window, {640, 360});
  input.handleEvent(stick(SDL_CONTROLLER_AXIS_LEFTX, 32767));
  EXPECT_EQ(focused(), 1);  // the screen's choice
  input.handleEvent(stick(SDL_CONTROLLER_AXIS_LEFTX, 0));
  input.handleEvent(stick(SDL_CONTROLLER_AXIS_LEFTX, 30000));
  input.handleEvent(stick(SDL_CONTROLLER_AXIS_LEFTX, 32767));  // still the same push
  EXPECT_EQ(focused(), 2);
  input.handleEvent(stick(SDL_CONTROLLER_AXIS_LEFTX, 2000));
  input.handleEvent(stick(SDL_CONTROLLER_AXIS_LEFTX, -32768));
  EXPECT_EQ(focused(), 1);
  // A button that can no longer take the focus hands it back to the screen's choice.
  screen->buttons[1]->setEnabled(false);
  screen->preferred = screen->buttons[2];
  input.handleEvent(pad(SDL_CONTROLLER_BUTTON_A));
  EXPECT_EQ(focused(), 2);
  EXPECT_TRUE(screen->pressed.empty());
}

TEST_F(DesktopInputTest, FocusScrollsItsControlIntoSight) {
  auto scroll = std::make_shared<ScrollView>(rect_make(0, 0, 640, 200));
  scroll->setContentSize({640, 600});
  std::vector<std::shared_ptr<Button>> buttons;
  for (int i = 0; i < 3; ++i) {
    buttons.push_back(std::make_shared<Button>(rect_make(100, 20 + 250 * static_cast<float>(i), 200, 60)));
    scroll->addSubview(buttons.back());
  }
  window->addSubview(scroll);
  SdlTouchInput input(window, {640, 360});
  input.handleEvent(key(SDLK_DOWN));
  ASSERT_TRUE(buttons[0]->isFocused());
  input.handleEvent(key(SDLK_DOWN));
  ASSERT_TRUE(buttons[1]->isFocused());
  loop.advance(1);
  EXPECT_FLOAT_EQ(scroll->contentOffset().y, 270 + 60 - 200);  // its bottom at the view's
  input.handleEvent(key(SDLK_DOWN));
  loop.advance(1);
  EXPECT_FLOAT_EQ(scroll->contentOffset().y, 520 + 60 - 200);
  input.handleEvent(key(SDLK_UP));
  input.handleEvent(key(SDLK_UP));
  loop.advance(1);
  EXPECT_TRUE(buttons[0]->isFocused());
  EXPECT_FLOAT_EQ(scroll->contentOffset().y, 20);  // its top at the view's
}

TEST_F(DesktopInputTest, EscapeAndControllerBReachTheScreensBackPress) {
  showThreeButtons();
  SdlTouchInput input(window, {640, 360});
  EXPECT_TRUE(input.handleEvent(key(SDLK_ESCAPE)));
  EXPECT_TRUE(input.handleEvent(pad(SDL_CONTROLLER_BUTTON_B)));
  EXPECT_EQ(screen->backs, 2);
  EXPECT_TRUE(screen->pressed.empty());
}

}  // namespace

/*
 * Checks a Button's values per state, its reaction to touches, and where it puts its image and
 * title. Touches are sent to the window, not to the button, so the window's hit testing and the
 * button's tracking are covered as well. Layout is tested with bare sizes through layoutContent,
 * while the title's shrinking is read back from the label with a real font.
 */
#include "ui/button.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/ui/ui_test_loop.h"
#include "ui/window.h"

namespace {

// Gives each test a 100 by 40 button at (100, 100) in a 400 by 300 window, so window point (150,
// 120) is the button's centre.
class ButtonTest : public UiLoopTest {
 protected:
  void SetUp() override {
    window = std::make_shared<Window>(rect_make(0, 0, 400, 300));
    button = std::make_shared<Button>(rect_make(100, 100, 100, 40));
    window->addSubview(button);
  }

  std::shared_ptr<Window> window;
  std::shared_ptr<Button> button;
};

TEST_F(ButtonTest, StateValuesFallBackToNormal) {
  // One pixel each is enough: the checks compare the image pointers, not the pixels.
  auto normal = UIImage::imageWithRGBA(std::vector<uint8_t>(4, 255).data(), 1, 1, 1);
  auto pressed = UIImage::imageWithRGBA(std::vector<uint8_t>(4, 0).data(), 1, 1, 1);
  button->setTitle("GO", kControlStateNormal);
  button->setTitle("GONE", kControlStateDisabled);
  button->setTitleColor(Color::white(0.1f, 1), kControlStateHighlighted);
  button->setBackgroundImage(normal, kControlStateNormal);
  button->setBackgroundImage(pressed, kControlStateHighlighted);

  EXPECT_EQ(button->currentTitle(), "GO");
  EXPECT_EQ(button->currentTitleColor(), Color::white(1, 1));  // white unless told
  EXPECT_EQ(button->currentTitleShadowColor(), Color::clear());
  EXPECT_EQ(button->currentBackgroundImage(), normal);
  EXPECT_FALSE(button->currentImage());

  // The highlighted state has an image and a colour of its own but no title, so the title alone
  // falls back to the normal one.
  window->touchBegan(1, {150, 120});
  EXPECT_EQ(button->state(), kControlStateHighlighted);
  EXPECT_EQ(button->currentBackgroundImage(), pressed);
  EXPECT_EQ(button->currentTitleColor(), Color::white(0.1f, 1));
  EXPECT_EQ(button->currentTitle(), "GO");
  window->touchEnded(1, {150, 120});
  EXPECT_EQ(button->currentBackgroundImage(), normal);

  button->setSelected(true);
  button->setEnabled(false);
  // Selected and disabled together has no value of its own: normal.
  EXPECT_EQ(button->currentTitle(), "GO");
  // Now the state is exactly disabled, which has a title. Values are looked up by the whole
  // combination of states, not by one flag in it.
  button->setSelected(false);
  EXPECT_EQ(button->currentTitle(), "GONE");
}

TEST_F(ButtonTest, SubclassSeesEveryStateChange) {
  class Zooming : public Button {
   public:
    using Button::Button;
    // The base call comes first so that the button's own state has changed before the transform
    // follows it. Touch handling has to go through this override, or the zoom would stay after the
    // finger has left.
    void setHighlighted(bool highlighted) override {
      Button::setHighlighted(highlighted);
      setTransform(highlighted ? AffineTransform::scale(1.07f, 1.07f) : AffineTransform::identity());
      calls.push_back(highlighted);
    }
    std::vector<bool> calls;
  };
  auto zoom = std::make_shared<Zooming>(rect_make(0, 0, 50, 50));
  window->addSubview(zoom);
  window->touchBegan(1, {25, 25});
  EXPECT_EQ(zoom->transform(), AffineTransform::scale(1.07f, 1.07f));
  // (300, 250) is far outside the 50 by 50 button, so the highlight must end there. Just the first
  // and last calls are checked, which leaves open how often it is set in between.
  window->touchMoved(1, {300, 250});
  window->touchEnded(1, {300, 250});
  ASSERT_FALSE(zoom->calls.empty());
  EXPECT_TRUE(zoom->calls.front());
  EXPECT_FALSE(zoom->calls.back());
  EXPECT_TRUE(zoom->transform().isIdentity());
}

TEST_F(ButtonTest, ContentLayoutHonoursInsetsAndAlignment) {
  struct Case {
    const char* what;
    EdgeInsets content, image_insets;
    ContentHorizontalAlignment alignment;
    Size image_size, title_size;
    Rect image, title;
  };
  // The button is 100 by 40. Insets of 8 leave the icon 24 points of height, so 64 by 64 becomes
  // 24 by 24 at x = (100 - 24) / 2 = 38. In the row, 20 + 40 = 60 points start at (100 - 60) / 2 =
  // 20. Right aligned, a title of 30 starts at 100 - 15 - 30 = 55. The long title gets 100 - 10 -
  // 10 = 80. An empty size still gets a place, at half the height.
  const Case cases[] = {
      {"icon shrinks into its insets",
       {},
       {8, 8, 8, 8},
       ContentHorizontalAlignment::Center,
       {64, 64},
       {},
       rect_make(38, 8, 24, 24),
       rect_make(62, 20, 0, 0)},
      {"image and title centred as a row",
       {},
       {},
       ContentHorizontalAlignment::Center,
       {20, 20},
       {40, 10},
       rect_make(20, 10, 20, 20),
       rect_make(40, 15, 40, 10)},
      {"right aligned inside content insets",
       {0, 15, 0, 15},
       {},
       ContentHorizontalAlignment::Right,
       {},
       {30, 10},
       rect_make(55, 20, 0, 0),
       rect_make(55, 15, 30, 10)},
      {"left aligned with a wide content inset",
       {0, 70, 0, 15},
       {},
       ContentHorizontalAlignment::Left,
       {},
       {10, 10},
       rect_make(70, 20, 0, 0),
       rect_make(70, 15, 10, 10)},
      {"long title is cut",
       {0, 10, 0, 10},
       {},
       ContentHorizontalAlignment::Center,
       {},
       {200, 10},
       rect_make(10, 20, 0, 0),
       rect_make(10, 15, 80, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All the cases share one button, so each sets all three properties anew.
    button->setContentEdgeInsets(c.content);
    button->setImageEdgeInsets(c.image_insets);
    button->setContentHorizontalAlignment(c.alignment);
    ButtonContentLayout layout = button->layoutContent(c.image_size, c.title_size);
    EXPECT_EQ(layout.image, c.image);
    EXPECT_EQ(layout.title, c.title);
  }
}

TEST_F(ButtonTest, TitleShrinksToItsFactorBeforeItIsCut) {
  struct Case {
    const char* title;
    float factor;
    // Zero stands for a size between the limits, checked as a range.
    float shown_size;  // of the 20-point font
  };
  const Case cases[] = {
      {"GO", 0.75f, 20},           // fits: never shrinks
      {"GARAGE RACE", 1, 20},      // may not shrink: cut
      {"GARAGE RACE", 0.75f, 15},  // shrinks as far as allowed, then cut
      {"GARAGE", 0.75f, 0},        // shrinks part of the way: between 15 and 20
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    button->setTitleFont(UIFont::fontWithName("EtelkaText-Bold", 20));
    button->setTitleMinimumScaleFactor(c.factor);
    button->setTitle(c.title, kControlStateNormal);
    // Leaves the title 100 - 15 - 15 = 70 points, the width checked at the end. With a factor of
    // 0.75 the 20-point font may go down to 15.
    button->setContentEdgeInsets({0, 15, 0, 15});
    float shown = button->titleLabel()->displayedFontSize();
    if (c.shown_size > 0) {
      EXPECT_NEAR(shown, c.shown_size, 0.6f);
    } else {
      // The range keeps clear of both ends, so neither an unshrunk title nor one at its smallest
      // size passes.
      EXPECT_GT(shown, 15.5f);
      EXPECT_LT(shown, 19.5f);
    }
    EXPECT_LE(button->titleLabel()->frame().size.width, 70);
  }
}

}  // namespace

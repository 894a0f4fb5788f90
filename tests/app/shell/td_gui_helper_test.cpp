#include "app/shell/td_gui_helper.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/ui/ui_test_loop.h"
#include "ui/button.h"

namespace {

struct StyledButton {
  int style;
  float scale;
  float width;
  float frame_width;  // before the scale transform
  float frame_height;
  bool light_titles;
};

TEST(TDGUIHelper, AStyledButtonIsAsWideOnScreenAsAskedAtItsScale) {
  const StyledButton cases[] = {
      {3, 0.7f, 260, 260 / 0.7f, 77, false}, {0, 0.6f, 0, 226 / 0.6f, 77, false},
      {5, 1, 100, 100, 40, false},           {2, 1, 0, 226, 77, true},
      {6, 0.5f, 200, 400, 77, true},         {1, 1, 150, 150, 77, false},
  };
  for (const StyledButton& c : cases) {
    std::shared_ptr<Button> button = TDGUIHelper::sharedInstance().buttonWithStyle(c.style, c.scale, c.width);
    SCOPED_TRACE(c.style);
    EXPECT_FLOAT_EQ(button->bounds().size.width, c.frame_width);
    EXPECT_FLOAT_EQ(button->bounds().size.height, c.frame_height);
    EXPECT_EQ(button->transform(), AffineTransform::scale(c.scale, c.scale));
    EXPECT_EQ(button->titleFont(), UIFont::fontWithName("EtelkaText-Bold", 20));
    EXPECT_FLOAT_EQ(button->titleMinimumScaleFactor(), 0.7f);
    if (c.style == 5) continue;
    const Color normal = button->titleColorForState(kControlStateNormal);
    EXPECT_FLOAT_EQ(normal.r, c.light_titles ? 0.95f : 0.15f);
  }
  EXPECT_FLOAT_EQ(TDGUIHelper::sharedInstance().buttonWithStyle(4, 1, 0)->contentEdgeInsets().left, 70);
}

class TDGUIHelperHighlight : public UiLoopTest {
 protected:
  ~TDGUIHelperHighlight() override { TDGUIHelper::sharedInstance().cancelHighlight(); }
  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
};

TEST_F(TDGUIHelperHighlight, OneViewGlowsAtATime) {
  auto button = std::make_shared<Button>(rect_make(0, 0, 40, 40));
  auto view = std::make_shared<View>(rect_make(0, 0, 40, 40));
  helper.highlightView(button, colorWithHex(0xAEFE01), 0.8);
  EXPECT_EQ(helper.highlightedView(), button);
  EXPECT_TRUE(button->isHighlighted());
  EXPECT_TRUE(button->layer().hasGlow());
  EXPECT_FLOAT_EQ(button->layer().glowIntensity, 0.8f);
  EXPECT_FLOAT_EQ(button->layer().glowColor.g, 0xFE / 255.0f);
  EXPECT_NE(button->animationForKey("tutorialHighlight"), nullptr);

  helper.highlightView(view, colorWithHex(0xFFFFFF), 1);
  EXPECT_EQ(helper.highlightedView(), view);
  EXPECT_FALSE(button->isHighlighted());
  EXPECT_FALSE(button->layer().hasGlow());
  EXPECT_EQ(button->animationForKey("tutorialHighlight"), nullptr);

  helper.cancelHighlight();
  EXPECT_EQ(helper.highlightedView(), nullptr);
  EXPECT_FALSE(view->layer().hasGlow());
}

TEST_F(TDGUIHelperHighlight, AViewThatDiesIsForgotten) {
  auto view = std::make_shared<View>(rect_make(0, 0, 40, 40));
  helper.highlightView(view, colorWithHex(0xAEFE01), 0.8);
  view.reset();
  EXPECT_EQ(helper.highlightedView(), nullptr);
  helper.cancelHighlight();
}

TEST(TDGUIHelper, HexColoursAreOpaque) {
  const Color c = colorWithHex(0xAEFE01);
  EXPECT_FLOAT_EQ(c.r, 0xAE / 255.0f);
  EXPECT_FLOAT_EQ(c.g, 0xFE / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 1 / 255.0f);
  EXPECT_FLOAT_EQ(c.a, 1.0f);
}

}  // namespace

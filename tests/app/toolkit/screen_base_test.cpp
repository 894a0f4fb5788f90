// The screen base and the side button of the menus.
#include <gtest/gtest.h>

#include "app/toolkit/td_screen.h"
#include "app/toolkit/td_side_button.h"
#include "common/sound/sound.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "ui/button.h"
#include "ui/label.h"

namespace {

using ScreenBaseTest = RootControllerTest;

// show() hands the active role to the screen it is called on, without first checking whether that
// screen was hidden. The first screen is shown twice with the second in between, so a shortcut for
// visible screens would fail the last check.
TEST_F(ScreenBaseTest, ShowMakesTheScreenActiveEvenWhenItWasShown) {
  reachHome();
  auto first = std::make_shared<TDScreen>(rect_make(0, 0, 100, 100));
  auto second = std::make_shared<TDScreen>(rect_make(0, 0, 100, 100));
  first->hide();
  EXPECT_TRUE(first->isHidden());
  first->show();
  EXPECT_FALSE(first->isHidden());
  EXPECT_EQ(controller->active_screen(), first);
  second->show();
  EXPECT_EQ(controller->active_screen(), second);
  first->show();  // visible all along
  EXPECT_EQ(controller->active_screen(), first);

  // The base handles no back action, so the root controller goes home from it.
  EXPECT_FALSE(first->back());
  EXPECT_EQ(first->screenId(), 0);
  // Going home needs something to leave, so the screen is put into the controller's view and a
  // screen id other than home is set by hand. After the switch the old screen must be hidden as
  // well.
  controller->screen_view()->addSubview(first);
  controller->setActiveScreenIdForTesting(TorvandaController::kScreenMultiplayer);
  controller->back();
  finishSwitch();
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);
  EXPECT_TRUE(first->isHidden());
}

// Keeps the indexes in tap order, so a repeated tap shows up as a second entry. The sender is a
// plain pointer that owns nothing, good only while the test holds the button.
struct RecordingMenu : TDSideButtonDelegate {
  void buttonTap(TDSideButton& button, int index) override {
    taps.push_back(index);
    last = &button;
  }
  std::vector<int> taps;
  TDSideButton* last = nullptr;
};

class SideButtonTest : public UiScreenTest {
 protected:
  void SetUp() override {
    sound_init();
    sound_set_sfx_volume(1);
  }
  void TearDown() override { sound_destroy(); }
};

TEST_F(SideButtonTest, ShowsItsTitleInCapitalsAndTakesNoTapWhileSelected) {
  auto window = std::make_shared<Window>(rect_make(0, 0, 1024, 768));
  auto side = std::make_shared<TDSideButton>("Rally career", 120, 3);
  auto menu = std::make_shared<RecordingMenu>();
  side->setDelegate(menu);
  window->addSubview(side);
  // Only the 120 comes from the test; the button supplies the rest. The frame spans x 780 to 970
  // and y 120 to 170, so the touches at (800, 145) land inside it.
  EXPECT_EQ(side->frame(), rect_make(780, 120, 190, 50));
  EXPECT_EQ(side->button()->titleForState(kControlStateNormal), "RALLY CAREER");
  EXPECT_EQ(side->disabledLabel()->text(), "RALLY CAREER");
  EXPECT_FALSE(side->isSelected());
  EXPECT_TRUE(side->disabledLabel()->isHidden());

  const uint32_t clicks = sound_bank.effect_starts[SOUND_UI_SMALL_BUTTON_DOWN];
  window->touchBegan(1, {800, 145});
  EXPECT_EQ(sound_bank.effect_starts[SOUND_UI_SMALL_BUTTON_DOWN], clicks + 1);
  window->touchEnded(1, {800, 145});
  EXPECT_EQ(menu->taps, std::vector<int>{3});
  EXPECT_EQ(menu->last, side.get());
  EXPECT_TRUE(side->isSelected());
  EXPECT_TRUE(side->button()->isHidden());
  EXPECT_FALSE(side->disabledLabel()->isHidden());

  // Selected: the caption shows, and taps go nowhere.
  window->touchBegan(2, {800, 145});
  window->touchEnded(2, {800, 145});
  // Calling the handler directly skips hit testing, so the selected state must be checked in
  // buttonTap() too, not just by hiding the inner button.
  side->buttonTap();
  EXPECT_EQ(menu->taps.size(), 1u);

  side->setSelected(false);
  EXPECT_FALSE(side->button()->isHidden());
  EXPECT_TRUE(side->disabledLabel()->isHidden());
  window->touchBegan(3, {800, 145});
  window->touchEnded(3, {800, 145});
  EXPECT_EQ(menu->taps, (std::vector<int>{3, 3}));
}

}  // namespace

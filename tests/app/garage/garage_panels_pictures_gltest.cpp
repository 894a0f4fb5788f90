// The garage's upgrade and paint columns as the player sees them, drawn with GL on a phone and a
// tablet over the bundle's fleet: an upgrade step on offer and one above the player's level with the
// step names over the bars, and a bonus paint still locked by the level.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/garage/garage_paint_view.h"
#include "app/garage/garage_paint_view_skin.h"
#include "app/garage/garage_upgrade_button.h"
#include "app/garage/garage_upgrade_step_view.h"
#include "app/garage/garage_upgrade_view.h"
#include "app/toolkit/td_labeled_progress_view.h"
#include "app/toolkit/td_progress_view.h"
#include "tests/app/garage/garage_pictures_fixture.h"
#include "tests/support/picture_ink.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/scroll_view.h"

namespace {
namespace garage_panel_pictures {

using namespace garage_pictures;

bool white(const UIImage::Pixel& p) { return p.r > 215 && p.g > 215 && p.b > 215; }
bool light(const UIImage::Pixel& p) { return p.r > 100 && p.g > 100 && p.b > 100; }
bool dark(const UIImage::Pixel& p) { return p.r < 70 && p.g < 70 && p.b < 70; }
// The buttons' blue.
bool blue(const UIImage::Pixel& p) { return p.b > 170 && p.b > p.r + 60; }
// The upgraded value's green behind the bar's blue.
bool green(const UIImage::Pixel& p) { return p.g > 150 && p.g > p.r + 30 && p.g > p.b + 60; }
// The step titles' yellow and the upgrade step name's.
bool yellow(const UIImage::Pixel& p) { return p.r > 170 && p.g > 190 && p.b < 120; }
// The paint caption's cyan.
bool cyan(const UIImage::Pixel& p) { return p.r < 90 && p.g > 150 && p.b > 200; }
class GaragePanelPicturesTest : public GaragePicturesTest {
 protected:
  void openOwned() {
    TDPlayer::currentPlayer().savePurchasedCarToGarage("T1C1", 1700000000);
    open();
    ASSERT_EQ(garage->car()["car_key"], "T1C1");
  }
  void settle() { loop.advance(GarageColumnPanel::kPageSeconds + 0.05); }
  // At least a share of the area in that ink.
  static void expectFilled(const UIImage& image, const Rect& area, const PixelTest& test, int share,
                           const char* what) {
    EXPECT_GT(ink(image, area, test).count, area.size.width * area.size.height / share) << what;
  }
};

TEST_P(GaragePanelPicturesTest, TheUpgradeColumnOnAStepOnOfferAndOnALockedStep) {
  openOwned();
  garage->upgradeCar();
  settle();
  auto panel = std::dynamic_pointer_cast<GarageUpgradeView>(garage->upgradeView());
  ASSERT_TRUE(panel);
  ASSERT_EQ(panel->displayedIndex(), 1);
  std::shared_ptr<UIImage> image = shot("garage_upgrade_available");
  auto& offered = dynamic_cast<GarageUpgradeStepView&>(*panel->pages()[1]);
  const Rect column = of(*panel->scrollView());
  EXPECT_GE(column.maxX(), w() - 31 * TorvandaController::iphone_scale() - 1) << "at the right edge";
  expectFilled(*image, column, dark, 3, "the list's dark ground");
  EXPECT_GT(ink(*image, of(*offered.captionLabel()), yellow).count, 40) << "STEP 1";
  EXPECT_GT(ink(*image, of(*offered.headerLabel()), white).count, 40) << "UPGRADE AVAILABLE";
  EXPECT_GT(ink(*image, of(*offered.priceLabel()), white).count, 20) << "the price";
  expectFilled(*image, of(*offered.actionButton()), blue, 3, "PURCHASE");
  EXPECT_GT(ink(*image, of(*panel->downButton()), light).count, 20) << "the down arrow";
  EXPECT_FALSE(garage->perfNormalLabel()->isHidden());
  EXPECT_GT(ink(*image, of(*garage->perfUpgradeLabel()), yellow).count, 40)
      << "the step's name over the bars";
  // Step 1 quickens the car: its acceleration bar shows the stock value in blue over the step's in green.
  const Rect accel = of(*garage->bars()[1]->progressView());
  EXPECT_GT(ink(*image, accel, blue).count, 20) << "stock";
  EXPECT_GT(ink(*image, accel, green).count, 3) << "with the step";

  // The next step down, one the player cannot buy yet: its lock badge and note, and no button.
  const auto lockedStep = [&](int index, const char* name, const char* note) -> GarageUpgradeStepView& {
    panel->moveDown();
    settle();
    EXPECT_EQ(panel->displayedIndex(), index);
    image = shot(name);
    auto& step = dynamic_cast<GarageUpgradeStepView&>(*panel->pages()[static_cast<size_t>(index)]);
    EXPECT_EQ(step.noteLabel()->text(), note);
    EXPECT_GT(ink(*image, of(*step.iconView()), light).count, 60) << "the lock badge";
    EXPECT_GT(ink(*image, of(*step.noteLabel()), light).count, 40) << "the note";
    EXPECT_LT(ink(*image, of(*step.actionButton()), blue).count, 10) << "no button";
    return step;
  };
  const GarageUpgradeStepView& locked = lockedStep(2, "garage_upgrade_locked", "PURCHASE STEP 1\nFIRST");
  EXPECT_GT(ink(*image, of(*locked.priceLabel()), white).count, 20) << "the price";
  EXPECT_EQ(garage->perfNormalLabel()->text(), "STEP 1");
  EXPECT_EQ(garage->perfUpgradeLabel()->text(), "STEP 2");
  EXPECT_GT(ink(*image, of(*garage->perfNormalLabel()), light).count, 40) << "both step names";
  EXPECT_GT(ink(*image, of(*garage->perfUpgradeLabel()), yellow).count, 40);

  // The steps' levels rise in their order: the next one asks for a level the player has not reached.
  lockedStep(3, "garage_upgrade_level", "REQUIRED\nPLAYER LEVEL 2 ");
}

TEST_P(GaragePanelPicturesTest, ThePaintColumnOnALockedBonusPaint) {
  openOwned();
  garage->paintCar();
  settle();
  auto panel = std::dynamic_pointer_cast<GaragePaintView>(garage->paintView());
  ASSERT_TRUE(panel);
  panel->moveDown();
  settle();
  ASSERT_EQ(panel->displayedIndex(), 1);
  std::shared_ptr<UIImage> image = shot("garage_paint_bonus");
  auto& bonus = dynamic_cast<GaragePaintViewSkin&>(*panel->pages()[1]);
  EXPECT_EQ(bonus.captionLabel()->text(), "XP BOOST");
  EXPECT_GT(ink(*image, of(*bonus.car()), light).count, 150) << "the paint's thumbnail";
  EXPECT_GT(ink(*image, of(*bonus.captionLabel()), cyan).count, 30) << "XP BOOST";
  EXPECT_GT(ink(*image, of(*bonus.xpLabel()), white).count, 40) << "the bonus";
  EXPECT_GT(ink(*image, of(*bonus.noteLabel()), light).count, 40) << "the level it needs";
  EXPECT_LT(ink(*image, of(*bonus.actionButton()), blue).count, 10) << "no ACTIVATE";
  EXPECT_GT(ink(*image, of(*panel->upButton()), light).count, 20) << "the up arrow";
}

std::string device_name(const testing::TestParamInfo<const char*>& info) {
  static const char* const names[] = {"Phone", "Tablet"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Devices, GaragePanelPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         device_name);

}  // namespace garage_panel_pictures
}  // namespace

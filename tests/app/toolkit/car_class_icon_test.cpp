// The garage's car-class badge: its plate and class colour by style and class, and its upgrade marks
// following the profile.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/shell/td_image.h"
#include "app/toolkit/td_car_class_icon.h"
#include "tests/support/garage_world.h"
#include "tests/support/ui_screen_test.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

using CarClassIconTest = UiScreenTest;

TEST_F(CarClassIconTest, ThePlateAndTheClassColourGoByStyleThenByClass) {
  const struct {
    int style;
    const char* carClass;
    const char* plate;
    uint32_t color;
  } rows[] = {
      // The styles of their own, whatever the class.
      {0, "C", "car_class_icon_white", 0xFFFFFF},
      {1, "B", "car_class_icon_blue", 0x5FCFFF},
      {3, "C", "car_class_icon_lime", 0xCEF44D},
      {3, "A", "car_class_icon_lime", 0xCEF44D},
      // Any other style goes by the class.
      {2, "B", "car_class_icon_turquoise", 0x8EF3D6},
      {2, "C", "car_class_icon_yellow", 0xFFB704},
      {7, "D", "car_class_icon_yellow", 0xFFB704},
      {2, "A", "car_class_icon_lime", 0xEEF97A},
      {-1, "S", "car_class_icon_lime", 0xEEF97A},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.style) + " " + row.carClass);
    TDCarClassIcon badge(1, {0, 0}, row.style);
    badge.setRating(312, row.carClass);
    EXPECT_EQ(badge.bg()->image(), TDImage::imageNamed(row.plate));
    EXPECT_EQ(badge.classLabel()->textColor(), colorWithHex(row.color));
    EXPECT_EQ(badge.ratingLabel()->text(), "312");
    EXPECT_EQ(badge.classLabel()->text(), row.carClass);
  }
  // A change of style re-colours the stored class.
  TDCarClassIcon badge(1, {0, 0}, 2);
  badge.setRating(40, "C");
  badge.setStyle(1);
  EXPECT_EQ(badge.classLabel()->textColor(), colorWithHex(0x5FCFFF));
}

TEST_F(CarClassIconTest, TheBadgeIsScaledAndCentredWithItsMarksHidden) {
  TDCarClassIcon badge(0.5f, {100, 40}, 0);
  EXPECT_EQ(badge.bounds(), rect_make(0, 0, 116, 51));
  EXPECT_EQ(badge.frame(), rect_make(71, 27.25f, 58, 25.5f));
  EXPECT_EQ(badge.deliveringIcon()->frame(), rect_make(-16, 26, 32, 32));
  EXPECT_EQ(badge.newIcon()->frame(), rect_make(-11, -6, 22, 22));
  EXPECT_TRUE(badge.deliveringIcon()->isHidden());
  EXPECT_TRUE(badge.newIcon()->isHidden());
}

TEST_F(CarClassIconTest, TheMarksFollowTheCarsUpgradesWhileChecked) {
  GarageWorld garage;
  garage.own("A1");
  const auto now = static_cast<int64_t>(garage.world.now);
  auto badge = std::make_shared<TDCarClassIcon>(1, Point{0, 0}, 2);
  badge->setCheckDelivering(true, "A1");
  badge->setCheckNew(true, "A1");
  EXPECT_TRUE(badge->deliveringIcon()->isHidden());
  EXPECT_TRUE(badge->newIcon()->isHidden());

  // A part on its way shows the delivering mark until it is delivered.
  garage.player.savePurchasedUpgrade("U_T", "A1", now + 100);
  EXPECT_FALSE(badge->deliveringIcon()->isHidden());
  garage.player.deliverUpgrade("U_T", "A1");
  EXPECT_TRUE(badge->deliveringIcon()->isHidden());

  // A part marked new shows the new mark until viewed.
  garage.player.setNewUpgradeViewed(false, "U_A", "A1");
  EXPECT_FALSE(badge->newIcon()->isHidden());
  garage.player.setNewUpgradeViewed(true, "U_A", "A1");
  EXPECT_TRUE(badge->newIcon()->isHidden());

  // Unchecked, the marks hide and stay hidden.
  garage.player.setNewUpgradeViewed(false, "U_A", "A1");
  garage.player.savePurchasedUpgrade("U_B", "A1", now + 100);
  badge->setCheckDelivering(false, "A1");
  badge->setCheckNew(false, "A1");
  EXPECT_TRUE(badge->deliveringIcon()->isHidden());
  EXPECT_TRUE(badge->newIcon()->isHidden());
  garage.player.setNewUpgradeViewed(false, "U_C", "A1");
  EXPECT_TRUE(badge->newIcon()->isHidden());

  // A badge that is gone is not called.
  badge->setCheckNew(true, "A1");
  badge.reset();
  garage.player.setNewUpgradeViewed(true, "U_C", "A1");
}

}  // namespace

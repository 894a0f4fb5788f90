// What the player sees of the garage, drawn with GL on a phone, a phone with a notch and a tablet:
// the car on its turntable with the title, class badge, "OWNED" tag, performance bars and the owned
// car's panel; the purchase panel of a buyable and of a locked car; the purchase confirmation over
// the scene.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/garage/garage_owned_view.h"
#include "app/garage/garage_purchase_view.h"
#include "app/garage/garage_view_controller.h"
#include "app/garage/owned_car_label.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_car_class_icon.h"
#include "app/toolkit/td_labeled_progress_view.h"
#include "app/toolkit/td_progress_view.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/garage/garage_scene.h"
#include "common/utils/device.h"
#include "tests/app/garage/garage_pictures_fixture.h"
#include "tests/support/garage_scene_view.h"
#include "tests/support/picture_ink.h"
#include "ui/label.h"
#include "ui/view_snapshot.h"
#include "ui/window.h"

namespace {
namespace garage_pictures_cases {

using namespace garage_pictures;

bool white(const UIImage::Pixel& p) { return p.r > 215 && p.g > 215 && p.b > 215; }
// The captions' and the dimmed price's light grey.
bool light(const UIImage::Pixel& p) { return p.r > 165 && p.g > 165 && p.b > 165; }
// The blue of the performance bars, the RACE and BUY CAR buttons.
bool blue(const UIImage::Pixel& p) { return p.b > 170 && p.b > p.r + 60; }
// UPGRADE's green.
bool green(const UIImage::Pixel& p) { return p.g > 150 && p.g > p.r + 30 && p.g > p.b + 60; }
// The "OWNED" tag's light blue.
bool tag_blue(const UIImage::Pixel& p) { return p.r < 140 && p.g > 170 && p.b > 220; }
// The disabled button's grey: no colour to speak of.
bool grey(const UIImage::Pixel& p) {
  return std::abs(p.r - p.g) < 25 && std::abs(p.g - p.b) < 25 && p.r > 90 && p.r < 235;
}

int differing(const UIImage& a, const UIImage& b, const Rect& area) {
  int count = 0;
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
      const UIImage::Pixel p = a.pixelAt(x, y), q = b.pixelAt(x, y);
      count += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
    }
  return count;
}

TEST_P(GaragePicturesTest, TheOwnedCarWithItsBadgeTagBarsAndPanel) {
  TDPlayer::currentPlayer().savePurchasedCarToGarage("T1C1", 1700000000);
  open();
  ASSERT_EQ(garage->car()["car_key"], "T1C1");
  std::shared_ptr<UIImage> image = shot("garage_owned");
  ASSERT_TRUE(image);

  // The car stands in the middle: without it the middle of the room looks different.
  GarageCarModel* car = garage_car;
  garage_car = nullptr;
  garage->glView()->setNeedsDisplay();
  std::shared_ptr<UIImage> empty = view_render_to_image(*controller->view(), 1);
  garage_car = car;
  const Rect middle = rect_make(w() * 0.35f, h() * 0.3f, w() * 0.3f, h() * 0.35f);
  EXPECT_GT(differing(*image, *empty, middle), middle.size.width * middle.size.height / 4);

  EXPECT_GT(ink(*image, of(*garage->carTitleLabel()), white).count, 40) << "the title";
  EXPECT_GT(ink(*image, of(*garage->carClassIcon()), white).count, 60) << "the badge's plate";
  ASSERT_FALSE(garage->ownedCarLabel()->isHidden());
  EXPECT_GT(ink(*image, of(*garage->ownedCarLabel()), tag_blue).count, 80) << "the OWNED tag";
  EXPECT_GT(ink(*image, of(*garage->rallySelectLabel()), blue).count, 20) << "the rally hint";
  for (const auto& bar : garage->bars()) {
    EXPECT_GT(ink(*image, of(*bar->progressView()), blue).count, 4) << bar->captionLabel()->text();
    EXPECT_GT(ink(*image, of(*bar->captionLabel()), light).count, 8) << bar->captionLabel()->text();
  }
  std::shared_ptr<GarageOwnedView> panel = garage->ownedView();
  ASSERT_TRUE(panel);
  const Rect race = of(*panel->raceButton());
  EXPECT_GE(race.maxX(), w() * 0.8f);
  EXPECT_LE(race.maxY(), h() + 0.5f);
  EXPECT_GT(ink(*image, race, blue).count, race.size.width * race.size.height / 3) << "RACE";
  const Rect upgrade = of(*panel->upgradeButton());
  EXPECT_GT(ink(*image, upgrade, green).count, upgrade.size.width * upgrade.size.height / 3) << "UPGRADE";
  EXPECT_GT(ink(*image, of(*panel->paintButton()), white).count, 20) << "PAINT's title";
}

TEST_P(GaragePicturesTest, ThePurchasePanelOfABuyableAndOfALockedCar) {
  open();
  ASSERT_EQ(garage->car()["car_key"], "T1C1");
  std::shared_ptr<UIImage> image = shot("garage_buyable");
  std::shared_ptr<GaragePurchaseView> panel = garage->purchaseView();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->priceLabel()->text(), "$12000");
  EXPECT_GT(ink(*image, of(*panel->priceLabel()), white).count, 150) << "the price";
  EXPECT_GT(ink(*image, of(*panel->buyLabel()), white).count, 40);
  const Rect buy = of(*panel->purchaseButton());
  EXPECT_GT(ink(*image, buy, blue).count, buy.size.width * buy.size.height / 3) << "BUY CAR";

  showNext();
  showNext();
  ASSERT_EQ(garage->car()["car_key"], "T1C3");  // level 3 needed
  image = shot("garage_locked");
  panel = garage->purchaseView();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->purchaseButton()->titleForState(kControlStateNormal), "LOCKED");
  const Rect locked = of(*panel->purchaseButton());
  EXPECT_LT(ink(*image, locked, blue).count, locked.size.width * locked.size.height / 20) << "not blue";
  EXPECT_GT(ink(*image, locked, grey).count, locked.size.width * locked.size.height / 3) << "greyed";
  EXPECT_GT(ink(*image, of(*panel->priceLabel()), light).count, 150) << "the dimmed price still shows";
  EXPECT_EQ(ink(*image, of(*panel->priceLabel()), white).count, 0) << "dimmed";
}

TEST_P(GaragePicturesTest, ThePurchaseConfirmationOverTheScene) {
  open();
  garage->purchaseCar();
  loop.advance(TDAlert::kAnimationSeconds + 0.05);
  std::shared_ptr<View> layer = controller->alertsView();
  ASSERT_TRUE(layer && !layer->subviews().empty());
  auto alert = std::dynamic_pointer_cast<TDAlert>(layer->subviews().back());
  ASSERT_TRUE(alert);
  std::shared_ptr<UIImage> image = shot("garage_purchase_alert");
  const Rect confirm = of(*alert->confirmButton());
  EXPECT_GT(ink(*image, confirm, blue).count, confirm.size.width * confirm.size.height / 3) << "PURCHASE";
  EXPECT_GT(ink(*image, of(*alert->label()), white).count, 200) << "the question";
  EXPECT_EQ(alert->label()->text(), "Do you want to use $12000 game credits to buy Dunlin?");
  // The garage lies blurred under the dialog: its title shows no more.
  EXPECT_LT(ink(*image, of(*garage->carTitleLabel()), white).count, 5);
}

// The mean brightness (0 to 255) of the box, in fractions of the picture's width and height.
float brightness(const UIImage& image, float x0, float y0, float x1, float y1) {
  const float w = image.size().width * image.scale(), h = image.size().height * image.scale();
  double sum = 0;
  int count = 0;
  for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
    for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x, ++count) {
      const UIImage::Pixel p = image.pixelAt(x, y);
      sum += (p.r + p.g + p.b) / 3.0;
    }
  return count ? static_cast<float>(sum / count) : 0;
}

// The dirt along the screen's top and bottom edges lies over the room there, darker than the room
// alone seen from the same angle.
TEST_P(GaragePicturesTest, TheDirtDarkensTheRoomAlongTheTopAndBottomEdges) {
  TDPlayer::currentPlayer().savePurchasedCarToGarage("T1C1", 1700000000);
  open();
  std::shared_ptr<UIImage> image = shot("garage_owned");
  ASSERT_TRUE(image);
  GarageSceneView room(w(), h(), false);
  std::shared_ptr<UIImage> alone = room.frame(garage->orbitAngle());
  ASSERT_TRUE(alone);
  const struct {
    const char* what;
    float x0, y0, x1, y1;
  } edges[] = {{"the top edge", 0.42f, 0, 0.58f, 0.03f}, {"the bottom left corner", 0, 0.96f, 0.03f, 1}};
  for (const auto& e : edges) {
    const float shown = brightness(*image, e.x0, e.y0, e.x1, e.y1);
    const float room_alone = brightness(*alone, e.x0, e.y0, e.x1, e.y1);
    // With the dirt about half as bright; without it as bright as the room alone.
    EXPECT_LT(shown, room_alone * 0.7f) << e.what << ": " << shown << " against " << room_alone;
  }
}

std::string device_name(const testing::TestParamInfo<const char*>& info) {
  static const char* const names[] = {"Phone", "NotchPhone", "Tablet"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Devices, GaragePicturesTest, testing::Values("iPhone8,1", "iPhone10,3", "iPad6,3"),
                         device_name);

}  // namespace garage_pictures_cases
}  // namespace

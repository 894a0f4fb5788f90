/*
 * Lays out the price, a status line and the buy button over a dirt picture, starting below the
 * screen. show() refreshes all of them from the parent's car and the current player before it
 * slides in, so the texts stand as of that moment. hide() slides the panel out and then has the
 * parent forget it, and a tap on the button leaves the purchase itself to the parent.
 */
#include "app/garage/garage_purchase_view.h"

#include "app/garage/garage_car_list.h"
#include "app/garage/garage_car_purchase.h"
#include "app/garage/garage_panel_parent.h"
#include "app/garage/garage_panel_slide.h"
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "common/utils/device.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

constexpr float kBackgroundWidth = 575;
constexpr float kBackgroundHeight = 172;
constexpr int kShadowBelow = 3;
constexpr float kLockedPriceAlpha = 0.7f;

}  // namespace

std::string garage_required_level_text(int level) {
  return utils_format_string("PLAYER LEVEL %d REQUIRED TO PURCHASE", level);
}

GaragePurchaseView::GaragePurchaseView(const Rect& frame) : View(frame) {
  const float ips = TorvandaController::iphone_scale();
  const float width = frame.size.width, height = frame.size.height;
  bg_ = std::make_shared<ImageView>(TDImage::imageNamed("garage_dirt_bottom_right_purchase"));
  bg_->setFrame(rect_make(width - kBackgroundWidth * ips, height - kBackgroundHeight * ips,
                          kBackgroundWidth * ips, kBackgroundHeight * ips));
  // At ips 1 the picture reaches 72 points above a panel 100 points high, so it would show on
  // screen while the panel waits just below the edge. It stays transparent until show() fades it
  // in.
  bg_->setAlpha(0);
  addSubview(bg_);

  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  purchaseButton_ = helper.buttonWithStyle(kBlueStyle, 0.6f * ips, (isPhoneEarly ? 100 : 170) * ips);
  const Size button = purchaseButton_->frame().size;
  // Placed by its finished size, which leaves 10 scaled points to the right and below. The title
  // comes later, from fillIn().
  purchaseButton_->setCenter({width - 10 * ips - button.width / 2, height - 10 * ips - button.height / 2});
  purchaseButton_->addTarget(
      {},
      [this](Control&) {
        if (auto owner = parent()) owner->purchaseCar();
      },
      kControlEventTouchUpInside);
  addSubview(purchaseButton_);

  const Rect buttonFrame = purchaseButton_->frame();
  const bool phone = is_phone();
  // Placed leftwards from the button: on a phone the label's right edge lies 170 - 165 = 5 scaled
  // points from it, elsewhere 200 - 190 = 10. The font size is cut to a whole number, so ips 1.1
  // gives 38 from 38.5.
  priceLabel_ = helper.labelWithFrame(
      phone
          ? rect_make(buttonFrame.origin.x - 170 * ips, buttonFrame.origin.y + 5 * ips, 165 * ips, 40 * ips)
          : rect_make(buttonFrame.origin.x - 200 * ips, buttonFrame.origin.y + 5 * ips, 190 * ips, 40 * ips),
      kBoldFont, static_cast<int>(35 * ips), Color::white(1, 1), kShadowBelow);
  addSubview(priceLabel_);
  const Rect price = priceLabel_->frame();
  // Shares the price's left edge and sits above it, with a gap of 30 - 25 = 5 scaled points on a
  // phone and none elsewhere. It is wider than the price because the required-level text is long.
  buyLabel_ =
      helper.labelWithFrame(phone ? rect_make(price.origin.x, price.origin.y - 30 * ips, 300 * ips, 25 * ips)
                                  : rect_make(price.origin.x, price.origin.y - 25 * ips, 400 * ips, 25 * ips),
                            kMediumFont, static_cast<int>(12 * ips), Color::white(1, 1), kNoShadow);
  buyLabel_->setText("AVAILABLE FOR PURCHASE");
  addSubview(buyLabel_);

  // Puts the panel's top edge exactly at the bottom of the screen, ready to slide up.
  setCenter({center().x, static_cast<float>(TorvandaController::h()) + height / 2});
}

void GaragePurchaseView::fillIn(const GaragePanelParent& owner) {
  const Json& car = owner.car();
  TDPlayer& player = TDPlayer::currentPlayer();
  priceLabel_->setText(utils_format_string("$%d", garage_car_price(car, player.getCarDiscount())));
  const int required = json_int32(json_member(car, "required_level"));
  // One flag decides the price's alpha, the button's state and title, and the status line, so that
  // they cannot disagree.
  const bool locked = garage_car_locked(car, player);
  priceLabel_->setTextColor(Color::white(1, locked ? kLockedPriceAlpha : 1));
  purchaseButton_->setEnabled(!locked);
  buyLabel_->setText(locked ? garage_required_level_text(required) : "AVAILABLE FOR PURCHASE");
  purchaseButton_->setTitle(locked ? "LOCKED" : "BUY CAR", kControlStateNormal);
}

void GaragePurchaseView::show() {
  // Filled in before the slide, so the panel never moves in with the last car's price; without a
  // parent the earlier contents stay.
  if (auto owner = parent()) fillIn(*owner);
  const float h = static_cast<float>(TorvandaController::h());
  garage_panel_slide(SOUND_UI_SLIDE_TINY, [this, h] {
    bg_->setAlpha(1);
    setCenter({center().x, h - bounds().size.height / 2});
  });
}

void GaragePurchaseView::hide() {
  const float h = static_cast<float>(TorvandaController::h());
  garage_panel_slide_out(
      *this, SOUND_UI_SLIDE_TINY,
      [this, h] {
        bg_->setAlpha(0);
        // Goes further down than the starting place: at a screen height of 320 the centre ends at
        // 520.
        setCenter({center().x, h + 200});
      },
      [this] {
        if (auto owner = parent()) owner->setPurchaseView(nullptr);
      });
}

/*
 * Builds a row of three buttons over a dirt picture and moves the whole panel in and out across
 * the screen's bottom edge. A tap is passed to the weakly held parent, looked up at that moment,
 * and goes no further when there is none. show() slides the panel in and, when the slide ends,
 * enables RACE and lets updateNotify() and updatePaint() raise the two notices; hide() slides it
 * out and then has the parent drop it. Both updates read the parent's car and the current player,
 * and leave the movement to raiseNotice().
 */
#include "app/garage/garage_owned_view.h"

#include "app/garage/garage_panel_parent.h"
#include "app/garage/garage_panel_slide.h"
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/colored_arrow_label.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "platform/base/log.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/ui_run_loop.h"

namespace {

constexpr double kShowSeconds = 0.3;
constexpr double kNoticeSeconds = 0.3;
constexpr float kBackgroundWidth = 575;
constexpr float kBackgroundHeight = 172;
constexpr int kDarkGreyStyle = 2;
constexpr int kGreenStyle = 0;
constexpr uint32_t kUpgradeNoticeColor = 0xDAEF2D;
constexpr uint32_t kPaintNoticeColor = 0x32E4FF;
// Notices rest this far above their button's centre, and rise from 30 points lower.
constexpr float kNoticeRise = 40;
constexpr float kNoticeStart = 10;

float button_width(float ips) {
  if (isPhoneEarly) return 90 * ips;
  if (isPhoneMid || isPhoneLate) return 100 * ips;
  return 120 * ips;
}

// The key the player's records are asked with; a car that gives no text for it yields an empty key
// rather than an error.
std::string shown_car_key(const GaragePanelParent& parent) {
  return json_text(json_member(parent.car(), "car_key")).value_or("");
}

}  // namespace

GarageOwnedView::GarageOwnedView(const Rect& frame) : View(frame) {
  const float ips = TorvandaController::iphone_scale();
  const float width = frame.size.width, height = frame.size.height;
  auto bg = std::make_shared<ImageView>(TDImage::imageNamed("garage_dirt_bottom_right_owned"));
  // Pinned to the bottom right corner and taller than the panel: at ips 1 in a frame 100 points
  // high its top lies at 100 - 172 = -72, above the panel's own top edge.
  bg->setFrame(rect_make(width - kBackgroundWidth * ips, height - kBackgroundHeight * ips,
                         kBackgroundWidth * ips, kBackgroundHeight * ips));
  addSubview(bg);

  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  const float buttonWidth = button_width(ips);
  const float scale = 0.6f * ips;
  const float y = height - 35 * ips;
  // The row is laid out from the right, each centre taken from the button before it, so the order
  // of creation matters. With ips 1, a frame 480 wide and buttons 120 wide, RACE is centred at 480
  // - 60 - 10 = 410, PAINT at 410 - 125 = 285 and UPGRADE at 160, which leaves gaps of 5 points.
  raceButton_ = helper.buttonWithStyle(kBlueStyle, scale, buttonWidth);
  raceButton_->setTitle("RACE", kControlStateNormal);
  raceButton_->setCenter({width - buttonWidth / 2 - 10 * ips, y});
  paintButton_ = helper.buttonWithStyle(kDarkGreyStyle, scale, buttonWidth);
  paintButton_->setTitle("PAINT", kControlStateNormal);
  paintButton_->setCenter({raceButton_->center().x - (paintButton_->frame().size.width + 5 * ips), y});
  upgradeButton_ = helper.buttonWithStyle(kGreenStyle, scale, buttonWidth);
  upgradeButton_->setTitle("UPGRADE", kControlStateNormal);
  upgradeButton_->setCenter({paintButton_->center().x - (upgradeButton_->frame().size.width + 5 * ips), y});

  // The buttons belong to the panel (no other owner) and act on whoever the parent is when tapped.
  const WeakOwner self;
  raceButton_->addTarget(
      self,
      [this](Control&) {
        LOG("RACE pressed %.3f s after launch", ui_run_loop().now());
        selectCar();
      },
      kControlEventTouchUpInside);
  paintButton_->addTarget(
      self,
      [this](Control&) {
        if (auto owner = parent()) owner->paintCar();
      },
      kControlEventTouchUpInside);
  upgradeButton_->addTarget(
      self,
      [this](Control&) {
        if (auto owner = parent()) owner->upgradeCar();
      },
      kControlEventTouchUpInside);
  addSubview(upgradeButton_);
  addSubview(paintButton_);
  addSubview(raceButton_);

  // Made after the buttons, since the notices take their centres from them, and added after them,
  // so that they lie on top.
  upgradeNotify_ = makeNotice(260, 20, kUpgradeNoticeColor, "NEW AVAILABLE!",
                              {upgradeButton_->center().x, upgradeButton_->center().y - kNoticeRise * ips});
  paintNotify_ = makeNotice(100, 45, kPaintNoticeColor, "!",
                            {paintButton_->center().x, paintButton_->center().y - kNoticeRise * ips});
}

std::shared_ptr<ColoredArrowLabel> GarageOwnedView::makeNotice(float width, int size, uint32_t color,
                                                               const char* text, Point centre) {
  const float ips = TorvandaController::iphone_scale();
  auto label = TDGUIHelper::sharedInstance().labelWithFrame(rect_make(0, 0, width, 75), kMediumFont, size,
                                                            Color::white(0.2f, 1), kNoShadow);
  label->setTextAlignment(TextAlignment::Center);
  auto notice = std::make_shared<ColoredArrowLabel>(label, 1);
  notice->setColor(colorWithHex(color));
  notice->setText(text);
  notice->setCenter(centre);
  // The label is laid out large and shrunk as a whole: at ips 1 the 260 x 75 frame of the upgrade
  // notice shows as 104 x 30 points. Scaling works about the centre, so the position set above
  // holds.
  notice->setTransform(AffineTransform::scale(0.4f * ips, 0.4f * ips));
  // Stays hidden until raiseNotice() first has a reason to show it.
  notice->setHidden(true);
  addSubview(notice);
  return notice;
}

void GarageOwnedView::show() {
  // RACE cannot be tapped while the panel is still moving; the end of the slide enables it again.
  raceButton_->setEnabled(false);
  sound_start_effect(SOUND_UI_SLIDE_TINY);
  const float h = static_cast<float>(TorvandaController::h());
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kShowSeconds,
      [this, h] {
        setAlpha(1);
        // With a screen height of 320 the centre goes to 270, so a panel 100 points high ends
        // exactly on the bottom edge.
        setCenter({center().x, h - kGaragePanelHeight / 2});
      },
      [this, weak](bool) {
        // The animation does not keep the panel alive and the block holds a bare this, so the weak
        // pointer has to be checked before any member is touched.
        if (weak.expired()) return;
        LOG("RACE ready %.3f s after launch", ui_run_loop().now());
        raceButton_->setEnabled(true);
        updateNotify();
        updatePaint();
      });
}

// Only the height and the alpha change; x is kept as makeNotice() set it. At ips 1 over a button
// centred at y 65, the notice starts at 55 and comes to rest at 25. Raising a notice that is
// already up plays the rise again from the start.
void GarageOwnedView::raiseNotice(ColoredArrowLabel& notice, bool shown, const Button& button) {
  const float ips = TorvandaController::iphone_scale();
  const float x = notice.center().x;
  if (shown) {
    notice.setAlpha(0);
    notice.setCenter({x, button.center().y - kNoticeStart * ips});
    notice.setHidden(false);
    View::animateWithDuration(kNoticeSeconds, [&notice, &button, x, ips] {
      notice.setAlpha(1);
      notice.setCenter({x, button.center().y - kNoticeRise * ips});
    });
  } else if (!notice.isHidden()) {
    View::animateWithDuration(kNoticeSeconds, [&notice, &button, x, ips] {
      notice.setAlpha(0);
      notice.setCenter({x, button.center().y - kNoticeStart * ips});
    });
  }
}

void GarageOwnedView::updateNotify() {
  std::shared_ptr<GaragePanelParent> owner = parent();
  // Without a parent there is no car to ask about, and the notice stays as it is.
  if (!owner) return;
  raiseNotice(*upgradeNotify_, TDPlayer::currentPlayer().areNewGroupsAvailableForCar(shown_car_key(*owner)),
              *upgradeButton_);
}

void GarageOwnedView::updatePaint() {
  std::shared_ptr<GaragePanelParent> owner = parent();
  if (!owner) return;
  raiseNotice(*paintNotify_, TDPlayer::currentPlayer().areUnlockedPaintsOnCar(shown_car_key(*owner)),
              *paintButton_);
}

void GarageOwnedView::selectCar() {
  // Disabled before the parent is called, so that another tap does not choose the car a second
  // time.
  raceButton_->setEnabled(false);
  if (auto owner = parent()) owner->selectCar();
}

void GarageOwnedView::hide() {
  const float h = static_cast<float>(TorvandaController::h());
  garage_panel_slide_out(
      *this, SOUND_UI_SLIDE_TINY,
      [this, h] {
        setAlpha(0);
        // The mirror of show(): with a screen height of 320 the centre goes to 370, which puts the
        // top edge of a 100-point panel at the screen's bottom.
        setCenter({center().x, h + kGaragePanelHeight / 2});
      },
      [this] {
        if (auto owner = parent()) owner->setOwnedView(nullptr);
      });
}

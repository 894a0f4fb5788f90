/*
 * Shows a level-up as a chain of timed animations, each started by the end of the one before.
 * show() fades the alert in, showLevel() brings in the badge, and then the badge's number swap and
 * showUpgrades() start together. The constructor lays out everything but the upgrade note, with
 * the badge and the button transparent until their turn. The completion steps that need the alert
 * or the badge hold it weakly, so the chain simply stops if it is gone by then.
 */
#include "app/results/levelup_alert.h"

#include <cmath>

#include "app/player/td_player.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/control_action.h"
#include "app/toolkit/dashed_circle.h"
#include "app/toolkit/td_ui_sounds.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/utils/device.h"
#include "common/utils/text.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"
#include "ui/ui_font.h"

namespace {

constexpr double kBlackOpacity = 0.6;
constexpr float kDirtAlpha = 0.5f;
constexpr float kKerning = -8;
constexpr float kPulse = 1.3f;
constexpr float kBadgeEntryScale = 2.0f;
constexpr float kMusicMuteSeconds = 4.0f;

const Color kLevelColour = colorWithHex(0x3AD4D6);

// Centres are placed on whole points.
void place(View& view, float x, float y) { view.setCenter({std::trunc(x), std::trunc(y)}); }

bool any_ipad() { return isIPadEarly || isIPad3 || isIPad4 || isIPadLate; }

// The text and the kerning both come from utils_make_kerned_string() and belong together, so both
// are set on the label.
std::shared_ptr<Label> level_label(const Rect& frame, int level, float size) {
  auto label = std::make_shared<Label>(frame);
  label->setFont(UIFont::fontWithName("EtelkaText-Bold", size));
  label->setTextColor(kLevelColour);
  label->setTextAlignment(TextAlignment::Center);
  const KernedString kerned = utils_make_kerned_string(std::to_string(level), kKerning);
  label->setText(kerned.text);
  label->setKerning(kerned.kerning);
  return label;
}

}  // namespace

LevelupNumber::LevelupNumber(int before, int after, const Rect& frame)
    : View(frame), before_(before), after_(after) {
  const float s = TorvandaController::iphone_scale();
  const float w = frame.size.width, h = frame.size.height;
  container_ = std::make_shared<View>(rect_make(0, 0, w, h));
  // Half the width as corner radius makes a square frame round. With clipping on, a number outside
  // the circle is hidden, which is what lets the new one wait below unseen.
  container_->layer().cornerRadius = w / 2;
  container_->setClipsToBounds(true);
  addSubview(container_);

  // The new level sets the size of both numbers, so they match during the swap: going from 9 to 10
  // draws the 9 at 70 as well.
  const float size = (after_ >= 10 ? 70 : 80) * s;
  levelBefore_ = level_label(rect_make(0, 0, w, h), before_, size);
  place(*levelBefore_, w / 2, h / 2);
  container_->addSubview(levelBefore_);
  levelAfter_ = level_label(rect_make(0, h, w, h), after_, size);
  // One full height below the middle, outside the clipped circle: at a height of 130 the centre is
  // at 195.
  place(*levelAfter_, w / 2, 1.5f * h);
  container_->addSubview(levelAfter_);

  circle_ = std::make_shared<DashedCircle>(rect_make(0, 0, w, h));
  circle_->setDashCount(0);
  circle_->setLineColor(kLevelColour);
  circle_->setLineWidth(10 * s);
  // Added to the badge itself and not to the container, so the clipping doesn't cut the ring's
  // line.
  addSubview(circle_);
}

// Both numbers travel up by one height. At 130 the old one goes from 65 to -65 and the new one
// from 195 to 65. Call it once per badge: nothing puts the numbers back.
void LevelupNumber::animateLevelChange() {
  const float h = bounds().size.height;
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      LevelupAlert::kStepSeconds,
      [this, h] {
        levelBefore_->setCenter({levelBefore_->center().x, -h / 2});
        levelAfter_->setCenter({levelAfter_->center().x, h / 2});
      },
      [weak](bool) {
        auto badge = std::static_pointer_cast<LevelupNumber>(weak.lock());
        if (!badge) return;
        std::shared_ptr<Label> number = badge->levelAfter_;
        // From here on the blocks hold the label itself, so the pulse can finish even without the
        // badge.
        View::animateWithDuration(
            LevelupAlert::kStepSeconds,
            [number] { number->setTransform(AffineTransform::scale(kPulse, kPulse)); },
            [number](bool) {
              View::animateWithDuration(LevelupAlert::kStepSeconds,
                                        [number] { number->setTransform(AffineTransform::identity()); });
            });
      });
}

LevelupAlert::LevelupAlert(int levelBefore, int levelAfter, int upgrades)
    : TDAlert(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                        static_cast<float>(TorvandaController::h())),
              kBlackOpacity),
      before_(levelBefore),
      after_(levelAfter),
      upgrades_(upgrades) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float w = static_cast<float>(TorvandaController::w());
  const float h = static_cast<float>(TorvandaController::h());
  const float half = static_cast<float>(TorvandaController::w() / 2);
  const float s = ips_, p = ipds_;
  // Invisible until show() fades it in.
  setAlpha(0);

  auto dirt = std::make_shared<ImageView>(rect_make(0, 0, w, h));
  dirt->setImage(TDImage::imageNamed("alert_dirt_bg", "jpg"));
  dirt->setAlpha(kDirtAlpha);
  addSubview(dirt);

  // The caption shows on every device; tablets put it over the badge.
  const bool tablet = any_ipad();
  captionLabel_ = gui.labelWithFrame(tablet ? rect_make(0, 0, 900 * p, 50 * p) : rect_make(0, 0, 900, 50),
                                     kBoldFont, static_cast<int>(40 * s), kLevelColour, kNoShadow);
  captionLabel_->setTextAlignment(TextAlignment::Center);
  captionLabel_->setText("LEVEL UP!");
  place(*captionLabel_, half, static_cast<float>(static_cast<int>(50 * s)));
  addSubview(captionLabel_);

  // A square, as the badge's round clipping needs; 130 points before scaling.
  number_ = std::make_shared<LevelupNumber>(before_, after_, rect_make(0, 0, 130 * s, 130 * s));
  place(*number_, half, static_cast<float>(TorvandaController::h() / 2) - 10 * s);
  number_->setAlpha(0);
  addSubview(number_);

  closeButton_ = gui.buttonWithStyle(kBlueStyle, 0.6f * s, 200);
  closeButton_->setTitle("SUPER!", kControlStateNormal);
  place(*closeButton_, half, h - 35);
  closeButton_->setAlpha(0);
  control_add_action(*closeButton_, this, &LevelupAlert::close);

  // Tablets group the caption and the button around the badge instead of the screen's edges, so
  // this has to follow the badge's placement. With a scale of 1 and a badge centred at 300, the
  // caption goes to 300 - 65 - 40 = 195 and the button to 300 + 65 + 80 = 445.
  if (tablet) {
    const Rect badge = number_->frame();
    place(*captionLabel_, half, badge.midY() - badge.size.height / 2 - 40 * s);
    place(*closeButton_, half, badge.midY() + badge.size.height / 2 + 80 * s);
  }
  // The music time runs from construction, not from show(), so build the alert just before showing
  // it. Without a root controller the music is left alone.
  if (TorvandaController* root = TorvandaController::sharedInstance())
    root->muteMusicForTime(kMusicMuteSeconds);
  addSubview(closeButton_);
}

void LevelupAlert::show() {
  setAlpha(0);
  setHidden(false);
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kStepSeconds, [this] { setAlpha(1); },
      [weak](bool) {
        auto alert = std::static_pointer_cast<LevelupAlert>(weak.lock());
        if (!alert) return;
        // Marked as displayed only when the fade has ended, ahead of the sound and the badge.
        alert->markDisplayed();
        TDUiSounds::startEventWithGUID(kLevelUpSound);
        alert->showLevel();
      });
}

void LevelupAlert::showLevel() {
  // The badge starts at double size and shrinks to its own while it fades in.
  number_->setTransform(AffineTransform::scale(kBadgeEntryScale, kBadgeEntryScale));
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kStepSeconds,
      [this] {
        number_->setTransform(AffineTransform::identity());
        number_->setAlpha(1);
      },
      [weak](bool) {
        auto alert = std::static_pointer_cast<LevelupAlert>(weak.lock());
        if (!alert) return;
        // Neither call waits for the other: the note and the button fade in during the first 0.3
        // s, while the numbers swap.
        alert->number_->animateLevelChange();
        alert->showUpgrades();
      });
}

void LevelupAlert::showUpgrades() {
  TDPlayer& player = TDPlayer::currentPlayer();
  // The player's current car decides about the note; the upgrades count given to the constructor
  // plays no part here.
  if (player.areNewGroupsAvailableForCar(player.getActiveCar())) {
    const float s = ips_;
    const float w = static_cast<float>(TorvandaController::w());
    upgradesNote_ = TDGUIHelper::sharedInstance().labelWithFrame(
        rect_make(0, 0, w - 50, 20 * s), kMediumFont, static_cast<int>(14 * s), kLevelColour, kNoShadow);
    upgradesNote_->setTextAlignment(TextAlignment::Center);
    upgradesNote_->setText(text_uppercase("new upgrade options available for your car!"));
    // 85 points below the badge's centre, which is 20 below its lower edge at a scale of 1, since
    // the badge's half height is 65.
    place(*upgradesNote_, number_->center().x, number_->center().y + 85 * s);
    upgradesNote_->setAlpha(0);
    addSubview(upgradesNote_);
  }
  // Copies for the block, which so doesn't need the alert. The note is null when there are no new
  // groups, but the button has to appear either way, as it closes the alert.
  std::shared_ptr<Label> note = upgradesNote_;
  std::shared_ptr<TDZoomingButton> button = closeButton_;
  View::animateWithDuration(kStepSeconds, [note, button] {
    if (note) note->setAlpha(1);
    button->setAlpha(1);
  });
}

void LevelupAlert::close() { hide(false); }

// The same control that runs close(), so keys and taps end the alert in the same way.
std::shared_ptr<Control> LevelupAlert::escapeButton() const { return closeButton_; }

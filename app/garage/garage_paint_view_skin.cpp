/*
 * Lays out one paint's page once and lets setPaint() fill in its texts, picture and button from
 * the paint's description. A tap on the button hands the page's index to the weakly held panel,
 * which finds the paint by that position and does the activation.
 */
#include "app/garage/garage_paint_view_skin.h"

#include "app/garage/garage_column_panel.h"
#include "app/garage/garage_paint_view.h"
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "ui/button.h"
#include "ui/color.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

constexpr uint32_t kCaptionColor = 0x00D2FF;
constexpr float kNoteGrey = 0.56f;
constexpr float kThumbnailWidth = 128;
constexpr float kThumbnailHeight = 54;
// With a height of 54 the thumbnail spans 23 to 77 points down the page, before scaling.
constexpr float kThumbnailCentreY = 50;

// The paint's "xp_multiplier"; absent when it has none.
std::optional<double> multiplier_of(const Json& paint) {
  const Json* value = json_member(paint, "xp_multiplier");
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

}  // namespace

GaragePaintViewSkin::GaragePaintViewSkin(const Json& paint, bool active, int index)
    : View(rect_make(0, 0, GarageColumnPanel::kPageWidth * TorvandaController::iphone_scale(),
                     GarageColumnPanel::kPageHeight * TorvandaController::iphone_scale())),
      index_(index),
      ips_(TorvandaController::iphone_scale()) {
  const float ips = ips_;
  car_ = std::make_shared<ImageView>(rect_make(0, 0, kThumbnailWidth * ips, kThumbnailHeight * ips));
  car_->setCenter({GarageColumnPanel::kPageWidth * ips / 2, kThumbnailCentreY * ips});
  car_->setContentMode(ContentMode::ScaleAspectFit);
  captionLabel_ = GarageColumnPanel::pageLabel(ips, 80, 16, kBoldFont, 13, colorWithHex(kCaptionColor));
  xpLabel_ = GarageColumnPanel::pageLabel(ips, 97, 28, kBoldFont, 22, Color::white(1, 1));
  noteLabel_ = GarageColumnPanel::pageLabel(ips, 135, 45, kBoldFont, 11, Color::white(1, kNoteGrey));
  actionButton_ = GarageColumnPanel::pageButton(ips, "ACTIVATE");
  actionButton_->addTarget(
      {}, [this](Control&) { buttonTap(); }, kControlEventTouchUpInside);
  for (const std::shared_ptr<View>& part :
       std::initializer_list<std::shared_ptr<View>>{car_, captionLabel_, xpLabel_, noteLabel_, actionButton_})
    addSubview(part);
  // Comes last, as it writes to the labels, the picture and the button made above.
  setPaint(paint, active);
}

void GaragePaintViewSkin::setPaint(const Json& paint, bool active) {
  // The note starts from the active state alone; the level check below may overwrite it.
  noteLabel_->setText(active ? "ACTIVE PAINT" : "");
  noteLabel_->setHidden(!active);
  const std::optional<double> multiplier = multiplier_of(paint);
  // The first paint is the car's own, whatever its figure.
  const bool bonus = multiplier && *multiplier != 1 && index_ != 0;
  actionButton_->setHidden(active);
  // A figure of 1.5 at position 2 reads "XP BOOST" and "1.5X"; the same figure at position 0 reads
  // "STANDARD PAINT", still with "1.5X". A missing figure or exactly 1 leaves a standard paint
  // without a figure.
  if (bonus) {
    captionLabel_->setText("XP BOOST");
    xpLabel_->setText(utils_format_string("%.1fX", *multiplier));
    const int requiredLevel = json_int32(json_member(paint, "required_level"));
    // The player's level is compared one higher than it is stored: for a required level of 5, a
    // stored 3 gives 4 and is locked, while a stored 4 gives 5 and is not. Only bonus paints are
    // checked.
    if (TDPlayer::currentPlayer().getPlayerLevel() + 1 < requiredLevel) {
      noteLabel_->setText(utils_format_string("Reach PLAYER LEVEL %d\nto unlock this paint", requiredLevel));
      noteLabel_->setHidden(false);
      actionButton_->setHidden(true);
    }
  } else {
    captionLabel_->setText("STANDARD PAINT");
    xpLabel_->setText(multiplier.value_or(0) > 1 ? utils_format_string("%.1fX", *multiplier) : "");
  }
  const std::string thumbnail = json_text(json_member(paint, "thumbnail")).value_or("");
  // The image is cleared when there is no thumbnail, so that filling the page again does not leave
  // the previous paint's picture.
  car_->setImage(thumbnail.empty() ? nullptr : TDImage::imageNamed(thumbnail));
}

void GaragePaintViewSkin::buttonTap() {
  if (std::shared_ptr<GaragePaintView> panel = parent()) panel->activatePaint(index_);
}

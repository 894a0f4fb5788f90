/*
 * Assembles a badge from a plate picture, two labels and two marks that start hidden. setRating
 * and setStyle store their values and go through updateStyle, so the picture and the letter's
 * colour come from one lookup, in which a style with its own plate wins over the class. The two
 * check setters store a flag and a car key, update their mark at once, then register for player
 * notifications that run the same update again.
 */
#include "app/toolkit/td_car_class_icon.h"

#include "app/player/td_player.h"
#include "app/shell/td_image.h"
#include "platform/base/json.h"
#include "platform/foundation/notification_center.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

struct Plate {
  const char* image;
  uint32_t color;  // 0xRRGGBB
};

// The plate of a style, or null for the styles that go by the class.
const Plate* plate_for_style(int32_t style) {
  static constexpr Plate kWhite{"car_class_icon_white", 0xFFFFFF};
  static constexpr Plate kBlue{"car_class_icon_blue", 0x5FCFFF};
  static constexpr Plate kLime{"car_class_icon_lime", 0xCEF44D};
  switch (style) {
    case 0:
      return &kWhite;
    case 1:
      return &kBlue;
    case 3:
      return &kLime;
    default:
      return nullptr;
  }
}

// Matching is exact, so a lowercase or empty class gets lime too. This lime shares its picture
// with style 3 but gives the letter another colour.
Plate plate_for_class(const std::string& carClass) {
  if (carClass == "B") return {"car_class_icon_turquoise", 0x8EF3D6};
  if (carClass == "C" || carClass == "D") return {"car_class_icon_yellow", 0xFFB704};
  return {"car_class_icon_lime", 0xEEF97A};
}

Plate plate_of(int32_t style, const std::string& carClass) {
  const Plate* byStyle = plate_for_style(style);
  return byStyle ? *byStyle : plate_for_class(carClass);
}

std::shared_ptr<Label> badge_label(const Rect& frame, const char* font, float size) {
  auto label = std::make_shared<Label>(frame);
  label->setFont(UIFont::fontWithName(font, size));
  label->setBackgroundColor(Color::clear());
  label->setTextColor(Color::white(0.2f, 1));
  label->setTextAlignment(TextAlignment::Center);
  return label;
}

std::shared_ptr<ImageView> hidden_mark(const char* image, float side, Point centre) {
  auto mark = std::make_shared<ImageView>(rect_make(0, 0, side, side));
  mark->setImage(TDImage::imageNamed(image));
  mark->setCenter(centre);
  mark->setHidden(true);
  return mark;
}

}  // namespace

TDCarClassIcon::TDCarClassIcon(float scale, Point pos, int32_t style)
    : TDCarClassIcon(rect_make(0, 0, 116, 51)) {
  // The delegated constructor has made the plate and the class label by now, which updateStyle
  // uses unchecked. A badge made from a frame alone has no plate picture until setRating or
  // setStyle.
  setStyle(style);
  checkDelivering_ = false;
  checkNew_ = false;
  setTransform(AffineTransform::scale(scale, scale));
  setCenter(pos);
}

TDCarClassIcon::TDCarClassIcon(const Rect& frame) : View(frame) {
  bg_ = std::make_shared<ImageView>(frame);
  addSubview(bg_);
  ratingLabel_ = badge_label(rect_make(10, 12, 60, 30), "EtelkaText", 24);
  addSubview(ratingLabel_);
  classLabel_ = badge_label(rect_make(70, 12, 40, 30), "VerbRegular-Bold", 25);
  addSubview(classLabel_);
  // Centred on x = 0, the marks overhang the badge: this one spans -16 to 16 across and 26 to 58
  // down, past the 51-point height, so clipping the badge would cut it.
  deliveringIcon_ = hidden_mark("car_upgrader_delivering_icon", 32, {0, 42});
  addSubview(deliveringIcon_);
  newIcon_ = hidden_mark("new_upgrade_icon", 22, {0, 5});
  addSubview(newIcon_);
}

void TDCarClassIcon::setRating(int rating, const std::string& carClass) {
  carClass_ = carClass;
  ratingLabel_->setText(std::to_string(rating));
  classLabel_->setText(carClass);
  updateStyle();
}

void TDCarClassIcon::setStyle(int32_t style) {
  style_ = style;
  updateStyle();
}

std::shared_ptr<UIImage> TDCarClassIcon::iconImageRespectingClass() const {
  return TDImage::imageNamed(plate_of(style_, carClass_).image);
}

Color TDCarClassIcon::colorRepectingClass() const { return colorWithHex(plate_of(style_, carClass_).color); }

void TDCarClassIcon::updateStyle() {
  bg_->setImage(iconImageRespectingClass());
  classLabel_->setTextColor(colorRepectingClass());
}

// Removing first keeps a single registration when a check setter is called again; otherwise one
// change would run the update twice. A shared_ptr must own the badge by then, as weak_from_this()
// is still empty in the constructor. The callback's bare `this` does not keep the badge alive.
void TDCarClassIcon::observe(const char* notification, void (TDCarClassIcon::*update)()) {
  NotificationCenter& center = TDPlayer::currentPlayer().notificationCenter();
  center.removeObserver(weak_from_this(), notification);
  center.addObserver(weak_from_this(), notification, nullptr,
                     [this, update](const Notification&) { (this->*update)(); });
}

// Turning the flag off leaves earlier registrations in place; updateDelivering tests the flag and
// keeps the mark hidden. carKey_ is shared with setCheckNew, so the last key passed to either
// serves both marks.
void TDCarClassIcon::setCheckDelivering(bool check, const std::string& carKey) {
  checkDelivering_ = check;
  carKey_ = carKey;
  updateDelivering();
  if (!check) return;
  observe(kGameUpgradePurchasedNotification, &TDCarClassIcon::updateDelivering);
  observe(kGameUpgradeDeliveredNotification, &TDCarClassIcon::updateDelivering);
}

void TDCarClassIcon::setCheckNew(bool check, const std::string& carKey) {
  checkNew_ = check;
  carKey_ = carKey;
  updateNew();
  if (check) observe(kGameUpgradeNewChangedNotification, &TDCarClassIcon::updateNew);
}

void TDCarClassIcon::updateDelivering() {
  deliveringIcon_->setHidden(
      !(checkDelivering_ && TDPlayer::currentPlayer().hasUpgradeOnItsWayForCar(carKey_)));
}

void TDCarClassIcon::updateNew() {
  const bool marked = checkNew_ && !TDPlayer::currentPlayer().getNewUpgradesForCar(carKey_).empty();
  newIcon_->setHidden(!marked);
}

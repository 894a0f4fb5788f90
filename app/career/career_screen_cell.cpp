/*
 * Draws one event card and switches it between an unlocked and a locked look. The constructor
 * builds the views, apart from a badge made on first use, and setEvent fills them. The list hands
 * the same cell to one event after another, so each look must set again what the other changed.
 * Pictures come from the parent screen's cache, which is why the parent has to be known before
 * setEvent. Highlighting turns on a tilt that follows the touch, and its end returns card and
 * picture to the centres stored at construction.
 */
#include "app/career/career_screen_cell.h"

#include <algorithm>
#include <cmath>

#include "app/career/career_card_focus.h"
#include "app/career/career_card_look.h"
#include "app/career/career_screen.h"
#include "app/player/player_json.h"
#include "app/results/place_ordinal.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/colored_circle.h"
#include "platform/base/json.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"
#include "ui/touch.h"

namespace {

constexpr double kHighlightTime = 0.4;
// The lean toward the pointer at the card's edges: turns about the vertical and the horizontal
// axis, and how far the card and its picture follow.
constexpr float kTiltAcross = 0.0628f;
constexpr float kTiltAlong = 0.0393f;
constexpr float kCardShift = 5;
// Larger than the card's shift, so the picture does not move in step with its card.
constexpr float kPictureShift = 8;
constexpr float kPerspective = -0.001f;

const Color kLockedCover = Color::rgba(0x6A / 255.0f, 0x66 / 255.0f, 0x51 / 255.0f, 0.7f);
const Color kLockedText = colorWithHex(0xB5B3A9);
const Color kLockedBack = colorWithHex(0x565341);

// Template rendering lets setTintColor colour the icon, which both looks rely on. A missing image
// passes through as null.
std::shared_ptr<UIImage> template_named(const char* name) {
  std::shared_ptr<UIImage> image = UIImage::imageNamed(name);
  return image ? image->imageWithRenderingMode(ImageRenderingMode::Template) : nullptr;
}

// Changes its own copy, so the theme colour passed in stays as it is.
Color with_alpha(Color color, float alpha) {
  color.a = alpha;
  return color;
}

std::shared_ptr<Label> title_label(const Rect& frame, int size) {
  std::shared_ptr<Label> label =
      TDGUIHelper::sharedInstance().labelWithFrame(frame, 3, size, Color::white(1, 1), 0);
  label->setTextAlignment(TextAlignment::Center);
  return label;
}

}  // namespace

// A title that fits is returned whole. Otherwise each word joins the first line while the joined
// text stays narrower than the limit, else the second. With limit 100, " RED" 40 wide, " RED ROCK"
// 90 and " RED ROCK RALLY" 140, the lines are " RED ROCK" and " RALLY". Lines built this way start
// with a space.
CareerTitleLines career_title_lines(const std::string& title, const UIFont& font, float limit) {
  if (text_size(title, font).width <= limit) return {title, ""};
  CareerTitleLines lines;
  size_t start = 0;
  // For "RED ROCK", 8 characters long, start goes 0, 4, 9; stepping past the end after the last
  // word is what stops the loop.
  while (start <= title.size()) {
    size_t end = title.find(' ', start);
    if (end == std::string::npos) end = title.size();
    const std::string word = title.substr(start, end - start);
    const std::string joined = lines.first + " " + word;
    if (text_size(joined, font).width < limit) {
      lines.first = joined;
    } else {
      lines.second += " " + word;
    }
    start = end + 1;
  }
  return lines;
}

CareerScreenCell::CareerScreenCell(const Rect& frame)
    : ListCell(frame),
      tablet_(!career_phone_layout()),
      ips_(TorvandaController::iphone_scale()),
      ipds_(TorvandaController::ipad_scale()),
      event_(std::make_shared<Json>()) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = ips_;
  const float d = ipds_;
  // The negative origin lets the card reach past the cell's top left corner. The views inside it
  // are placed in the card's own coordinates.
  const Rect cardFrame = tablet_ ? rect_make(-25 * d, -30 * d, 420 * d, 500 * d)
                                 : rect_make(-14 * s, -16.5f * s, 174 * s, 212 * s);
  const float radius = tablet_ ? 20 * d : 10;
  const Rect cardBounds = rect_make(0, 0, cardFrame.size.width, cardFrame.size.height);
  const CareerCardFrame built = career_card_frame(*this, cardFrame, radius);
  v_ = built.card;
  imgContainer_ = built.container;
  sharpBg_ = built.picture;
  stroke_ = built.stroke;
  // Lies below the stroke, so the translucent tint dulls the picture but leaves the border its
  // full colour.
  cover_ = std::make_shared<View>(cardBounds);
  cover_->setBackgroundColor(kLockedCover);
  imgContainer_->insertSubviewBelowSubview(cover_, *stroke_);

  icon_ = std::make_shared<ImageView>(tablet_ ? rect_make(25 * d, 325 * d, 65 * d, 65 * d)
                                              : rect_make(10 * s, 100 * s, 40 * s, 40 * s));
  icon_->setContentMode(ContentMode::Center);
  v_->addSubview(icon_);
  buildTitles();

  const float disc = tablet_ ? 80 * d : 50 * s;
  const float discInset = tablet_ ? 80 * d : 40 * s;
  // Disc, lock and medal share this centre, measured from the right and top edges. On a phone with
  // ips_ 1 the card is 174 wide and the inset 40, which puts it at (134, 40).
  const Point discCentre{cardFrame.size.width - discInset, discInset};
  circle_ = std::make_shared<ColoredCircle>(rect_make(0, 0, disc, disc));
  circle_->setCenter(discCentre);
  v_->addSubview(circle_);
  const float lockSide = tablet_ ? 35 * d : 35;
  lock_ = std::make_shared<ImageView>(rect_make(0, 0, lockSide, lockSide));
  lock_->setImage(template_named("event_icon_locked"));
  lock_->setCenter(discCentre);
  v_->addSubview(lock_);
  const float medalSide = tablet_ ? 120 * d : 70 * s;
  medal_ = std::make_shared<ImageView>(rect_make(0, 0, medalSide, medalSide));
  medal_->setCenter(discCentre);
  v_->addSubview(medal_);

  const Rect carFrame = tablet_ ? rect_make(25 * d, cardFrame.size.height - 60 * d, 100 * d, 30 * d)
                                : rect_make(10, cardFrame.size.height - 25 * s, 60 * s, 16 * s);
  carLabel_ = gui.labelWithFrame(carFrame, 3, static_cast<int>(tablet_ ? 20 * d : 14), Color::white(1, 1), 0);
  carLabel_->setTextAlignment(TextAlignment::Right);
  v_->addSubview(carLabel_);
  const float carSide = tablet_ ? 30 * d : 16 * s;
  // Sits at the left end of the car label and is centred on its height; the label's text is
  // right-aligned, which keeps the two apart.
  carIcon_ = std::make_shared<ImageView>(
      rect_make(carFrame.minX() + 2, carFrame.midY() - carSide / 2, carSide, carSide));
  carIcon_->setImage(template_named("icon_car"));
  v_->addSubview(carIcon_);

  // Covers the same area as the card and is added to the cell last. Focus changes go through
  // setHighlighted, so they switch the tilt on and off as well.
  focus_ = std::make_shared<CareerCardFocus>(cardFrame);
  focus_->setOnFocusChange([this](bool focused) { setHighlighted(focused); });
  addSubview(focus_);

  career_card_rest(*v_, *sharpBg_);
  // Read after career_card_rest has placed the views. The tilt adds its shift to these centres,
  // not to the current ones, so repeated moves do not add up.
  cardRest_ = v_->center();
  pictureRest_ = sharpBg_->center();
}

// A tablet has one label that wraps to two lines, a phone one label for each line. titleLabel2_
// therefore stays null on a tablet, and code that touches it in both layouts must test for that.
void CareerScreenCell::buildTitles() {
  const float s = ips_;
  const float d = ipds_;
  if (tablet_) {
    titleLabel_ = title_label(rect_make(25 * d, 391 * d, 150 * d, 46 * d), static_cast<int>(30 * d));
    titleLabel_->setNumberOfLines(2);
    titleLabel_->setLineBreakMode(LineBreakMode::WordWrap);
    titleLabel_->setAdjustsFontSizeToFitWidth(true);
    v_->addSubview(titleLabel_);
    return;
  }
  titleLabel_ = title_label(rect_make(10 * s, 141 * s, 50 * s, 20 * s), static_cast<int>(18 * s));
  v_->addSubview(titleLabel_);
  titleLabel2_ = title_label(rect_make(10 * s, 161 * s, 10 * s, 20 * s), static_cast<int>(18 * s));
  titleLabel2_->setHidden(true);
  v_->addSubview(titleLabel2_);
}

void CareerScreenCell::setOnPress(std::function<void()> action) { focus_->setOnPress(std::move(action)); }

// event_ and colors_ are set before anything else because both looks and the icon choice read
// them. colors_ points at the helper's own entry, not at a copy.
void CareerScreenCell::setEvent(const Json& event) {
  *event_ = event;
  colors_ = &TDGUIHelper::sharedInstance().colorsForThemeKey(career_text(event, "theme"));
  sharpBg_->setAlpha(1);
  placeTitles(text_uppercase(career_text(event, "title")));
  // A reused cell may still show the badge of its former event, and the looks only ever turn one
  // on. Both views are null until the first badge.
  if (newBg_) newBg_->setHidden(true);
  if (newLabel_) newLabel_->setHidden(true);
  carLabel_->setText(career_text(event, "car_class_allowed"));
  if (career_flag(event, "unlocked")) {
    showUnlocked();
  } else {
    showLocked();
  }
  TDGUIHelper::sharedInstance().addStrokeToView(*stroke_, tablet_ ? 10 : 4 * ips_,
                                                colors_->eventUnlockKeyColor);
}

void CareerScreenCell::placeTitles(const std::string& title) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float limit = v_->bounds().size.width - 15 * ips_;
  // Sets the centre so that the left edge lands at `left`, cut to whole points: width 80 and left
  // 10 give 40 + 10 = 50. It reads the label's width, so it has to follow updateLabelFrame.
  auto placeAt = [](Label& label, float left) {
    label.setCenter({std::trunc(label.bounds().size.width / 2 + left), std::trunc(label.center().y)});
  };
  if (tablet_) {
    titleLabel_->setText(title);
    gui.updateLabelFrame(*titleLabel_, static_cast<int>(15 * ipds_), static_cast<int>(150 * ipds_),
                         static_cast<int>(limit));
    placeAt(*titleLabel_, 25 * ipds_);
    return;
  }
  const CareerTitleLines lines = career_title_lines(title, titleLabel_->font(), limit);
  titleLabel_->setText(lines.first);
  titleLabel2_->setText(lines.second);
  // An empty second line would still show its coloured background, so it is hidden.
  titleLabel2_->setHidden(lines.second.empty());
  gui.updateLabelFrame(*titleLabel_, static_cast<int>(5 * ips_), static_cast<int>(50 * ips_));
  gui.updateLabelFrame(*titleLabel2_, static_cast<int>(5 * ips_), static_cast<int>(10 * ips_));
  placeAt(*titleLabel_, 10 * ips_);
  placeAt(*titleLabel2_, 10 * ips_);
}

void CareerScreenCell::showUnlocked() {
  const ThemeColors& colors = *colors_;
  const std::shared_ptr<CareerScreen> parent = parent_.lock();
  const std::string key = career_text(*event_, "event_key");
  circle_->setAlpha(1);
  cover_->setHidden(true);
  // If the parent is gone, the card goes without a picture.
  sharpBg_->setImage(parent ? parent->imageForEventKey(key) : nullptr);
  icon_->setImage(iconForEventType());
  carLabel_->setBackgroundColor(colors.eventUnlockTitleColor);
  carLabel_->setTextColor(with_alpha(colors.eventUnlockKeyColor, 0.6f));
  carIcon_->setTintColor(with_alpha(colors.eventUnlockKeyColor, 0.7f));
  for (Label* label : {titleLabel_.get(), titleLabel2_.get()}) {
    // Skips the second title label on a tablet.
    if (!label) continue;
    label->setBackgroundColor(colors.eventUnlockKeyColor);
    label->setTextColor(colors.eventUnlockTitleColor);
  }
  icon_->setBackgroundColor(colors.eventUnlockKeyColor);
  icon_->setTintColor(colors.eventUnlockTitleColor);
  circle_->setColor(colors.eventUnlockKeyColor);
  lock_->setHidden(true);
  medal_->setHidden(false);
  // The disc shows only behind a medal. Without a result the medal image is cleared, since a
  // reused cell may still hold one.
  if (career_flag(*event_, "completed")) {
    circle_->setHidden(false);
    medal_->setImage(UIImage::imageNamed(place_medal_image(json_int32(json_member(*event_, "best_result")))));
  } else {
    circle_->setHidden(true);
    medal_->setImage(nullptr);
  }
  // "new" wins over "in_progress": an event flagged as both gets the NEW badge alone, and the disc
  // is hidden for it.
  if (career_flag(*event_, "new")) {
    circle_->setHidden(true);
    showBadge("NEW");
  } else if (career_flag(*event_, "in_progress")) {
    showBadge("IN PROGRESS");
  }
}

// Mirrors showUnlocked property by property; a property set in one look has to be set in the other
// too, or it would linger on a reused cell. Badges are not considered here, so a "new" left on a
// locked event has no effect.
void CareerScreenCell::showLocked() {
  const std::shared_ptr<CareerScreen> parent = parent_.lock();
  cover_->setHidden(false);
  circle_->setAlpha(0.7f);
  sharpBg_->setImage(parent ? parent->greyImageForEventKey(career_text(*event_, "event_key")) : nullptr);
  icon_->setImage(iconForEventType());
  for (Label* label : {titleLabel_.get(), titleLabel2_.get()}) {
    if (!label) continue;
    label->setTextColor(kLockedText);
    label->setBackgroundColor(kLockedBack);
  }
  icon_->setBackgroundColor(kLockedBack);
  icon_->setTintColor(kLockedText);
  circle_->setColor(kLockedText);
  circle_->setHidden(false);
  medal_->setHidden(true);
  lock_->setHidden(false);
  lock_->setTintColor(kLockedBack);
  carLabel_->setBackgroundColor(kLockedBack);
  carLabel_->setTextColor(with_alpha(kLockedText, 0.6f));
  carIcon_->setTintColor(with_alpha(kLockedText, 0.7f));
}

void CareerScreenCell::showBadge(const std::string& text) {
  // The text itself selects the layout, so this literal must stay equal to the one showUnlocked
  // passes; any other text gets the NEW layout.
  const bool inProgress = text == "IN PROGRESS";
  if (!newBg_) {
    newBg_ = std::make_shared<ImageView>(UIImage::imageNamed("career_screen_new_bg"));
    v_->addSubview(newBg_);
    newLabel_ = TDGUIHelper::sharedInstance().labelWithFrame({}, 3, 9, Color::white(0.15f, 1), 0);
    newLabel_->setTextAlignment(TextAlignment::Center);
    newLabel_->setAdjustsFontSizeToFitWidth(true);
    newBg_->addSubview(newLabel_);
  }
  const float d = ipds_;
  const float s = ips_;
  Rect frame;
  Size label;
  Point centre;
  float size;
  // On a tablet both badges share one frame and only the font differs, 16 against 20 times the
  // scale. On a phone the longer text gets a larger frame, 104 by 63 against 69 by 42.
  if (tablet_) {
    frame = rect_make(-10 * d, -9 * d, 208 * d, 127 * d);
    label = {150 * d, 40 * d};
    centre = {65 * d, 50 * d};
    size = (inProgress ? 16 : 20) * d;
  } else if (inProgress) {
    frame = rect_make(-5, -4, 104, 63);
    label = {75, 20};
    centre = {35, 25};
    size = 9 * s;
  } else {
    frame = rect_make(-3, -3, 69, 42);
    label = {50, 13};
    centre = {21, 16};
    size = 9;
  }
  newBg_->setFrame(frame);
  // The rotation left from an earlier badge is taken off before the label is measured and placed,
  // then applied again at the end.
  newLabel_->setTransform(AffineTransform::identity());
  newLabel_->setBounds(rect_make(0, 0, label.width, label.height));
  newLabel_->setCenter(centre);
  newLabel_->setFont(UIFont::fontWithName(newLabel_->font().name, size));
  newLabel_->setTransform(AffineTransform::rotation(-0.5236f));
  newLabel_->setText(text);
  newBg_->setHidden(false);
  newLabel_->setHidden(false);
}

std::shared_ptr<UIImage> CareerScreenCell::iconForEventType() const {
  const std::string type = career_text(*event_, "type");
  if (type == "R") return template_named("event_icon_cup");
  if (type == "CH") return template_named("event_icon_crown");
  if (type == "TT") return template_named("event_icon_clock");
  // Any other type, an empty one included, gets the flag.
  return template_named("event_icon_flag2");
}

void CareerScreenCell::setHighlighted(bool highlighted) {
  // Focus and the list can both report the same state; a repeat ends here and does not start the
  // animation again.
  if (highlighted == isHighlighted()) return;
  ListCell::setHighlighted(highlighted);
  if (newBg_) v_->bringSubviewToFront(*newBg_);
  // The perspective is set once, at the first highlight, and stays on the card.
  if (!tiltReady_) {
    v_->setPerspective(kPerspective);
    tiltReady_ = true;
  }
  tilting_ = highlighted;
  // The tilt is undone before the highlight animation starts, so that animation begins from the
  // rest position.
  if (!highlighted) restTilt();
  career_card_highlight(*v_, *sharpBg_, highlighted, kHighlightTime);
}

// Turns the touch into a lean from -1 to 1 on each axis. On a card 174 wide, x = 130.5 gives
// (130.5 - 87) / 87 = 0.5: a turn of -0.0314, the card 2.5 and the picture 4 to the right. The
// clamp holds the lean at its limit when the finger leaves the card.
void CareerScreenCell::tiltToward(Point point) {
  if (!tilting_) return;
  const Rect bounds = v_->bounds();
  // -1 at the left (top) edge, +1 at the right (bottom) edge.
  const float across = std::clamp((point.x - bounds.midX()) / (bounds.size.width / 2), -1.0f, 1.0f);
  const float along = std::clamp((point.y - bounds.midY()) / (bounds.size.height / 2), -1.0f, 1.0f);
  v_->setRotationY(-kTiltAcross * across);
  v_->setRotationX(kTiltAlong * along);
  v_->setCenter({cardRest_.x + kCardShift * across, cardRest_.y + kCardShift * along});
  sharpBg_->setCenter({pictureRest_.x + kPictureShift * across, pictureRest_.y + kPictureShift * along});
}

void CareerScreenCell::restTilt() {
  v_->setRotationX(0);
  v_->setRotationY(0);
  v_->setCenter(cardRest_);
  sharpBg_->setCenter(pictureRest_);
}

void CareerScreenCell::touchesBegan(const TouchSet& touches, const TouchEvent& event) {
  // The base class runs first, so if it highlights the cell, tilting_ is already on when
  // tiltToward tests it.
  ListCell::touchesBegan(touches, event);
  if (!touches.empty()) tiltToward(touches.front()->locationInView(v_.get()));
}

void CareerScreenCell::touchesMoved(const TouchSet& touches, const TouchEvent& event) {
  ListCell::touchesMoved(touches, event);
  // Only the first touch steers the tilt; its position is taken in the card's coordinates, as
  // tiltToward expects.
  if (!touches.empty()) tiltToward(touches.front()->locationInView(v_.get()));
}

void CareerScreenCell::prepareForReuse() {
  // Little is reset here because setEvent goes through the other views when the cell is filled
  // again.
  if (titleLabel2_) titleLabel2_->setHidden(true);
}

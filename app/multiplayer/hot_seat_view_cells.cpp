/*
 * Builds the three kinds of row for the lobby's table and keeps a player row's colours in step
 * with touch and focus. Small helpers make the dark box and the labels, choosing phone or tablet
 * measures by the same test the lobby uses for its row heights. The notice rows are finished once
 * constructed, while a player row is built blank and filled by setPlayer. Touch and focus changes
 * both end in one method that repaints the box and its labels.
 */
#include "app/multiplayer/hot_seat_view_cells.h"

#include "app/career/career_card_focus.h"
#include "app/player/player_json.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

constexpr int kShadowBelow = 3;

// A row's box, the width of the table (phone and tablet).
Rect box_frame(float phoneHeight) {
  const float s = TorvandaController::iphone_scale(), t = TorvandaController::ipad_scale();
  // The given height counts only on phones; tablets use 50 throughout. At a phone scale of 2, a
  // height of 30 gives a box of 420 by 60.
  return hot_seat_lobby_is_phone() ? rect_make(0, 0, 210 * s, phoneHeight * s)
                                   : rect_make(0, 0, 500 * t, 50 * t);
}

std::shared_ptr<View> dark_box(const Rect& frame) {
  auto box = std::make_shared<View>(frame);
  // White level 0 at alpha 0.5 is half-transparent black, the same colour showTouched restores
  // after a touch.
  box->setBackgroundColor(Color::white(0, 0.5f));
  TDGUIHelper::sharedInstance().addRoudedCornersToView(*box, 4 * TorvandaController::iphone_scale());
  return box;
}

// The centred, shadowed capitals of the empty and hint rows.
std::shared_ptr<Label> notice(const Rect& frame, const char* text) {
  const float s = TorvandaController::iphone_scale(), t = TorvandaController::ipad_scale();
  const bool phone = hot_seat_lobby_is_phone();
  // The cast drops the fraction of the font size: 10 at a scale of 1.25 is 12.5 and becomes 12.
  std::shared_ptr<Label> label = TDGUIHelper::sharedInstance().labelWithFrame(
      frame, phone ? kMediumFont : kBoldFont, static_cast<int>(phone ? 10 * s : 18 * t), Color::white(1, 1),
      kShadowBelow);
  label->setTextAlignment(TextAlignment::Center);
  label->setText(text_uppercase(text));
  return label;
}

std::shared_ptr<Label> player_label(const Rect& frame, float size, TextAlignment alignment) {
  std::shared_ptr<Label> label = TDGUIHelper::sharedInstance().labelWithFrame(
      frame, kBoldFont, static_cast<int>(size), Color::white(0.9f, 1), kNoShadow);
  label->setTextAlignment(alignment);
  return label;
}

}  // namespace

// Anything that is none of the three phone kinds gets the tablet layout. The lobby and its cells
// must both ask here, or the boxes would no longer match the row heights.
bool hot_seat_lobby_is_phone() { return isPhoneEarly || isPhoneMid || isPhoneLate; }

HotSeatScreenEmptyCell::HotSeatScreenEmptyCell() {
  setBackgroundColor(Color::clear());
  const Rect frame = box_frame(40);
  addSubview(dark_box(frame));
  label_ = notice(frame, kText);
  addSubview(label_);
}

// Has no dark box, which sets the hint apart from the player rows.
HotSeatScreenVoidCell::HotSeatScreenVoidCell() {
  setBackgroundColor(Color::clear());
  label_ = notice(box_frame(30), kText);
  addSubview(label_);
}

HotSeatScreenPlayerCell::HotSeatScreenPlayerCell() {
  setBackgroundColor(Color::clear());
  const float s = TorvandaController::iphone_scale(), t = TorvandaController::ipad_scale();
  const bool phone = hot_seat_lobby_is_phone();
  v_ = dark_box(box_frame(40));
  addSubview(v_);
  // The columns are laid out within the box. On phones the place takes 5 to 35, the name 40 to 150
  // and the points 150 to 200 of a width of 210; on tablets they take 15 to 75, 75 to 365 and 365
  // to 485 of 500.
  numberLabel_ = phone ? player_label(rect_make(5 * s, 0, 30 * s, 40 * s), 15 * s, TextAlignment::Center)
                       : player_label(rect_make(15 * t, 0, 60 * t, 50 * t), 20 * t, TextAlignment::Center);
  nameLabel_ = phone ? player_label(rect_make(40 * s, 0, 110 * s, 40 * s), 12 * s, TextAlignment::Left)
                     : player_label(rect_make(75 * t, 0, 290 * t, 50 * t), 16 * t, TextAlignment::Left);
  pointsLabel_ = phone ? player_label(rect_make(150 * s, 0, 50 * s, 40 * s), 12 * s, TextAlignment::Right)
                       : player_label(rect_make(365 * t, 0, 120 * t, 50 * t), 16 * t, TextAlignment::Right);
  for (const std::shared_ptr<Label>& label : {numberLabel_, nameLabel_, pointsLabel_}) v_->addSubview(label);
  // Covers the whole box and is added after it, so it lies on top of the labels.
  focus_ = std::make_shared<CareerCardFocus>(v_->frame());
  // Checking the highlight too keeps the row white when focus leaves while a finger is still on
  // it.
  focus_->setOnFocusChange([this](bool focused) { showTouched(focused || isHighlighted()); });
  addSubview(focus_);
}

void HotSeatScreenPlayerCell::setOnPress(std::function<void()> press) {
  focus_->setOnPress(std::move(press));
}

// Place 2, alias "Ann" and score 15 show as "2", "ANN" and "15 PTS". A null player gives no place,
// no name and "0 PTS", and a place below 1 leaves its label empty. Every label is set on each
// call, so a reused cell keeps nothing of its former player.
void HotSeatScreenPlayerCell::setPlayer(const PartyPlayer& player, int) {
  const int place = player ? json_int32(json_member(*player, "overall_place")) : 0;
  numberLabel_->setText(place >= 1 ? std::to_string(place) : std::string());
  nameLabel_->setText(text_uppercase(player ? json_text(json_member(*player, "alias")).value_or("") : ""));
  pointsLabel_->setText(std::to_string(player ? json_int32(json_member(*player, "score")) : 0) + " PTS");
}

void HotSeatScreenPlayerCell::setHighlighted(bool highlighted) {
  ListCell::setHighlighted(highlighted);
  // The sound belongs to the start of a touch; releasing the row is silent.
  if (highlighted) sound_start_effect(SOUND_UI_SMALL_BUTTON_UP);
  showTouched(highlighted);
}

// Box and text change together to keep the contrast: dark text on white while touched, light text
// on the dark box otherwise.
void HotSeatScreenPlayerCell::showTouched(bool touched) {
  v_->setBackgroundColor(touched ? Color::white(1, 1) : Color::white(0, 0.5f));
  const Color text = touched ? Color::white(0.1f, 1) : Color::white(0.9f, 1);
  for (const std::shared_ptr<Label>& label : {numberLabel_, nameLabel_, pointsLabel_})
    label->setTextColor(text);
}

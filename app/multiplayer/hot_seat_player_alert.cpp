/*
 * Holds a player's nickname and scheme as a draft and writes them to the party only on saving: the
 * nickname stays in the text field and the scheme in controlsIndex_ until savePlayer has checked
 * both. changeControls steps the index, and updateControls derives the scheme's name, the note and
 * the save button's state from it. Deleting goes through a second alert, which answers this dialog
 * as its delegate in alertConfirmed or alertDismissed. Closing with the X drops whatever was not
 * saved.
 */
#include "app/multiplayer/hot_seat_player_alert.h"

#include <algorithm>
#include <cmath>

#include "app/multiplayer/hot_seat_dialog_look.h"
#include "app/multiplayer/party_player_record.h"
#include "app/options/controls/scheme_availability.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_icon_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "platform/base/json.h"
#include "platform/foundation/bundle.h"
#include "ui/label.h"
#include "ui/text_field.h"
#include "ui/text_layout.h"

namespace {

constexpr double kBlackOpacity = 0.4;
constexpr int kSaveStyle = 1;
constexpr int kDeleteStyle = 3;
constexpr int kRedConfirmType = 2;
constexpr int kTiltControls = 2;
// The position in this list is the number stored in a player's record, so the order must not
// change; kTiltControls is the position of the tilt entry.
constexpr const char* kControlsKeys[kPartyControlTypeCount] = {"ControlsTypeClassic", "ControlsTypeOldschool",
                                                               "ControlsTypeTilt", "ControlsTypeAutogas",
                                                               "ControlsTypeWheel"};

Rect screen_frame() {
  return rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                   static_cast<float>(TorvandaController::h()));
}

// Cuts white space from both ends and keeps it inside, so "  Al B " gives "Al B". Text of white
// space alone gives an empty string; without that early return, substr would get npos as its start
// and throw.
std::string trimmed(const std::string& text) {
  constexpr const char* kSpace = " \t\n\r\f\v";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::shared_ptr<Label> caption(const char* text, float centerY, float w, float s) {
  std::shared_ptr<Label> label = TDGUIHelper::sharedInstance().labelWithFrame(
      rect_make(0, 0, 100 * s, 20 * s), kBoldFont, static_cast<int>(12 * s), Color::white(1, 1), kNoShadow);
  label->setTextAlignment(TextAlignment::Center);
  label->setText(text);
  label->setCenter({std::trunc(w / 2), std::trunc(centerY)});
  return label;
}

}  // namespace

HotSeatPlayerAlert::HotSeatPlayerAlert(PartyPlayer player)
    : HotSeatPlayerAlert(std::move(player), machine_has_tilt()) {}

HotSeatPlayerAlert::HotSeatPlayerAlert(PartyPlayer player, bool tiltAvailable)
    : TDAlert(screen_frame(), kBlackOpacity), player_(std::move(player)), tiltAvailable_(tiltAvailable) {
  showSound_ = false;
  const float w = static_cast<float>(TorvandaController::w()),
              h = static_cast<float>(TorvandaController::h());
  const float s = ips_;
  const float middle = std::trunc(w / 2);
  // The stored number becomes an index into kControlsKeys, so it is held in range: -1 becomes 0. A
  // new player starts at 0.
  if (player_)
    controlsIndex_ =
        std::clamp(party_player_int(*player_, kPartyControlsTypeKey), 0, kPartyControlTypeCount - 1);
  hot_seat_dialog_add_backdrop(*this);

  titleLabel_ = hot_seat_dialog_title(player_ ? "Edit player" : "New player", {middle, 40 * s}, s);
  addSubview(titleLabel_);
  addSubview(caption("NICKNAME", 80 * s, w, s));

  const float fieldY = 110 * s;
  aliasField_ = std::make_shared<TextField>(rect_make(0, 0, 200 * s, 20 * s));
  aliasField_->setCenter({middle, std::trunc(fieldY)});
  const Rect field = aliasField_->frame();
  // The tinted box reaches 5 points beyond the field on each side, 210 by 30 around 200 by 20 at
  // scale 1, and is added before the field so that it lies beneath the text.
  auto fieldBackground = std::make_shared<View>(rect_make(
      field.minX() - 5 * s, field.minY() - 5 * s, field.size.width + 10 * s, field.size.height + 10 * s));
  fieldBackground->setBackgroundColor(Color::white(1, 0.3f));
  addSubview(fieldBackground);
  aliasField_->setFont(UIFont::fontWithName("EtelkaText-Bold", std::trunc(15 * s)));
  aliasField_->setTextColor(Color::white(1, 1));
  aliasField_->setReturnKeyType(ReturnKeyType::Done);
  aliasField_->setCharacterFilter(text_field_character_is_not_emoji);
  aliasField_->setMaximumLength(kMaxAliasLength);
  if (player_) aliasField_->setText(player_->value(kPartyAliasKey, std::string()));
  addSubview(aliasField_);

  addSubview(caption("CONTROLS", fieldY + 50 * s, w, s));
  controlsButton_ = hot_seat_dialog_button({200 * s, 44 * s}, {middle, fieldY + 90 * s}, s);
  // The handler finds the dialog by walking up from the tapped control, so the button holds no
  // pointer back to the dialog that owns it.
  hot_seat_dialog_on_tap<HotSeatPlayerAlert>(
      *controlsButton_, [](HotSeatPlayerAlert& dialog, Control&) { dialog.changeControls(); });
  addSubview(controlsButton_);
  unavailableNote_ = unavailable_scheme_note(s);
  unavailableNote_->setCenter({middle, std::trunc(controlsButton_->frame().maxY() + 5 * s +
                                                  unavailableNote_->frame().size.height / 2)});
  addSubview(unavailableNote_);

  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  saveButton_ = helper.buttonWithStyle(kSaveStyle, 0.6f * s, 160 * s);
  saveButton_->setTitle(text_uppercase(player_ ? "Save" : "Add player"), kControlStateNormal);
  const Size buttonSize = saveButton_->frame().size;
  const float buttonY = std::trunc(h - buttonSize.height / 2 - 10 * s);
  // With buttons 160 wide, a middle of 480 and a scale of 1, Save is centred on 570 and Delete on
  // 390, which leaves 20 points between them. Without a Delete button, the save button takes the
  // middle.
  saveButton_->setCenter({std::trunc(player_ ? middle + buttonSize.width / 2 + 10 * s : middle), buttonY});
  hot_seat_dialog_on_tap<HotSeatPlayerAlert>(
      *saveButton_, [](HotSeatPlayerAlert& dialog, Control&) { dialog.savePlayer(); });
  addSubview(saveButton_);
  // This touches the scheme button, the note and the save button, so it can run only once all
  // three exist.
  updateControls();
  if (player_) {
    deleteButton_ = helper.buttonWithStyle(kDeleteStyle, 0.6f * s, 160 * s);
    deleteButton_->setTitle(text_uppercase("Delete"), kControlStateNormal);
    deleteButton_->setCenter({std::trunc(middle - buttonSize.width / 2 - 10 * s), buttonY});
    hot_seat_dialog_on_tap<HotSeatPlayerAlert>(
        *deleteButton_, [](HotSeatPlayerAlert& dialog, Control&) { dialog.showDeletePlayer(); });
    addSubview(deleteButton_);
  }

  closeButton_ = hot_seat_dialog_close_button(w, s);
  hot_seat_dialog_on_tap<HotSeatPlayerAlert>(*closeButton_,
                                             [](HotSeatPlayerAlert& dialog, Control&) { dialog.close(); });
  addSubview(closeButton_);
  setAlpha(0);
}

HotSeatPlayerAlert::~HotSeatPlayerAlert() = default;

std::string HotSeatPlayerAlert::deleteMessage(const std::string& alias) {
  return "Do you wish to delete player " + alias + "?";
}

void HotSeatPlayerAlert::savePlayer() {
  // A dialog on its way out has already saved.
  if (!isDisplayed() || !schemeAvailable()) return;
  const std::string alias = trimmed(aliasField_->text());
  if (alias.empty()) {
    showMessage(kEmptyAliasMessage);
    return;
  }
  PartyPlay& party = PartyPlay::sharedInstance();
  // An edited player may keep the nickname: with "Al" stored, " Al " trims to the same text and
  // skips the uniqueness test, so a change of scheme alone can be saved.
  const bool renamed = !player_ || player_->value(kPartyAliasKey, std::string()) != alias;
  if (renamed && !party.isAliasValid(alias)) {
    showMessage(kTakenAliasMessage);
    return;
  }
  // The record is first written here, after the checks, so a refused save leaves the player as it
  // was.
  if (player_) {
    (*player_)[kPartyAliasKey] = alias;
    (*player_)[kPartyControlsTypeKey] = controlsIndex_;
    party.savePlayers();
  } else {
    party.addPlayer(alias, controlsIndex_, 0);
  }
  close();
}

// Without a root controller there is nowhere to show the alert, and the message is dropped.
void HotSeatPlayerAlert::showMessage(const std::string& message) {
  TorvandaController* root = TorvandaController::sharedInstance();
  if (!root) return;
  root->showAlert(std::make_shared<TDAlert>(TDAlert::Content{.message = message, .cancelLabel = "OK"}), 0);
}

void HotSeatPlayerAlert::showDeletePlayer() {
  TorvandaController* root = TorvandaController::sharedInstance();
  if (!player_ || !root || !isDisplayed()) return;
  auto question = std::make_shared<TDAlert>(
      TDAlert::Content{.message = deleteMessage(player_->value(kPartyAliasKey, std::string())),
                       .caption = "Delete player?",
                       .cancelLabel = "Cancel",
                       .confirmLabel = "Delete",
                       .figure = 0,
                       .confirmType = kRedConfirmType});
  // The dialog must already be held by a shared_ptr at this point. The question gets only a weak
  // reference, so it does not keep the dialog alive.
  std::shared_ptr<View> self = shared_from_this();
  root->showAlert(question,
                  std::weak_ptr<TDAlertDelegate>(std::static_pointer_cast<HotSeatPlayerAlert>(self)));
}

// Tilt is not skipped where it is unavailable: it is shown like the others, and updateControls
// blocks saving until another tap moves on.
void HotSeatPlayerAlert::changeControls() {
  controlsIndex_ = controlsIndex_ < kPartyControlTypeCount - 1 ? controlsIndex_ + 1 : 0;
  updateControls();
}

void HotSeatPlayerAlert::updateControls() {
  controlsButton_->setTitle(
      Bundle::mainBundle().localizedStringForKey(kControlsKeys[controlsIndex_], "", "Options"),
      kControlStateNormal);
  unavailableNote_->setHidden(schemeAvailable());
  saveButton_->setEnabled(schemeAvailable());
}

bool HotSeatPlayerAlert::schemeAvailable() const { return controlsIndex_ != kTiltControls || tiltAvailable_; }

// showDeletePlayer returns early without a player, so a question it asked has one to remove. The
// question is taken down before the dialog beneath it closes.
void HotSeatPlayerAlert::alertConfirmed(TDAlert&) {
  if (TorvandaController* root = TorvandaController::sharedInstance()) root->alertHidden();
  PartyPlay::sharedInstance().removePlayer(player_);
  close();
}

// Only the question goes; the dialog stays open with its unsaved edits.
void HotSeatPlayerAlert::alertDismissed(TDAlert&) {
  if (TorvandaController* root = TorvandaController::sharedInstance()) root->alertHidden();
}

std::shared_ptr<Control> HotSeatPlayerAlert::escapeButton() const { return closeButton_; }

#pragma once

#include <memory>
#include <string>

#include "app/multiplayer/party_play.h"
#include "app/toolkit/td_alert.h"

class Button;
class Label;
class TDBlurredButton;
class TDIconButton;
class TDZoomingButton;
class TextField;

// The hot-seat lobby's dialog that adds a player (nickname and control scheme) or edits or deletes
// one. Nicknames lose their outer white space and must be non-empty and unique in the party; a
// refused one is explained in an alert over the dialog, which stays open. Tilt on a machine without
// a motion sensor is marked unavailable under the scheme and cannot be saved. It opens silently.
class HotSeatPlayerAlert : public TDAlert, public TDAlertDelegate {
 public:
  // Escape and B press the X.
  std::shared_ptr<Control> escapeButton() const override;
  static constexpr int kMaxAliasLength = 16;
  static constexpr const char* kEmptyAliasMessage = "Nickname must be at least one letter long";
  static constexpr const char* kTakenAliasMessage = "Nicknames must be unique";

  // Edits `player` of the shared party; a new player when null. Tilt is offered when the machine has
  // a motion sensor.
  explicit HotSeatPlayerAlert(PartyPlayer player);
  HotSeatPlayerAlert(PartyPlayer player, bool tiltAvailable);
  ~HotSeatPlayerAlert() override;

  void close() { hide(false); }
  // Checks the nickname, then saves the edited player or adds the new one and closes.
  void savePlayer();
  // Asks whether to delete the edited player.
  void showDeletePlayer();
  // The next control scheme, after wheel classic again.
  void changeControls();
  // The shown scheme's name; one the machine cannot steer with is marked and cannot be saved.
  void updateControls();
  bool schemeAvailable() const;

  // The delete question's answer: a confirmed one removes the player and closes the dialog.
  void alertConfirmed(TDAlert& alert) override;
  void alertDismissed(TDAlert& alert) override;

  // The delete question's text for a nickname.
  static std::string deleteMessage(const std::string& alias);

  const PartyPlayer& player() const { return player_; }
  int controlsIndex() const { return controlsIndex_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<TextField>& aliasField() const { return aliasField_; }
  const std::shared_ptr<TDBlurredButton>& controlsButton() const { return controlsButton_; }
  const std::shared_ptr<TDZoomingButton>& saveButton() const { return saveButton_; }
  // Null for a new player.
  const std::shared_ptr<TDZoomingButton>& deleteButton() const { return deleteButton_; }
  const std::shared_ptr<TDIconButton>& closeButton() const { return closeButton_; }
  // Under the scheme while the shown one cannot be used here.
  const std::shared_ptr<Label>& unavailableNote() const { return unavailableNote_; }

 private:
  void showMessage(const std::string& message);

  PartyPlayer player_;
  bool tiltAvailable_;
  int controlsIndex_ = 0;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<TextField> aliasField_;
  std::shared_ptr<TDBlurredButton> controlsButton_;
  std::shared_ptr<TDZoomingButton> saveButton_;
  std::shared_ptr<TDZoomingButton> deleteButton_;
  std::shared_ptr<TDIconButton> closeButton_;
  std::shared_ptr<Label> unavailableNote_;
};

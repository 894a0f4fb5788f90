#pragma once

#include <memory>
#include <string>

#include "app/options/player_registration_delegate.h"
#include "app/toolkit/td_alert.h"

class ImageView;
class Label;
class RegistrationButton;
struct ServerReply;

// The dialog that registers the player on the game server with the game centre alias and a country
// picked through the country picker. A registration stores the alias, the country and the server
// id and closes as registered; a skip closes as not registered. The root controller adds it to its
// view and removes it when told it closed.
class HomePlayerRegistration : public TDAlert {
 public:
  // An alias counts from 3 to 24 characters.
  static constexpr size_t kShortestAlias = 3;
  static constexpr size_t kLongestAlias = 24;
  static constexpr double kFadeSeconds = 0.3;

  explicit HomePlayerRegistration(const Rect& frame);
  ~HomePlayerRegistration() override;

  void setRegistrationDelegate(std::weak_ptr<PlayerRegistrationDelegate> delegate) {
    registrationDelegate_ = std::move(delegate);
  }
  // Takes the alias, fills the dialog and fades it in. The id of showWithId is kept only to be
  // read back.
  void show() override;
  void showWithId(int playerId);
  int playerId() const { return playerId_; }

  // Done: checks the alias and the country, then registers.
  void confirm() override;
  // Skip (also the back action).
  void cancel() override;
  void back() override;
  // The country bar: asks for the picker.
  void specialAction() override;
  // The stored country, after the picker's notification.
  void updateCountry();

  bool isVisible() const { return isVisible_; }
  const std::string& countryCode() const { return countryCode_; }
  const std::string& validatedAlias() const { return validatedAlias_; }
  const std::shared_ptr<Label>& caption() const { return caption_; }
  const std::shared_ptr<Label>& noteLabel() const { return noteLabel_; }
  const std::shared_ptr<Label>& countryInput() const { return countryInput_; }
  const std::shared_ptr<RegistrationButton>& countryButton() const { return countryButton_; }
  const std::shared_ptr<ImageView>& flag() const { return flag_; }
  // The line of an alias error; hidden when there is none.
  const std::shared_ptr<Label>& errorView() const { return errorView_; }

 private:
  void updateFlag();
  void registerOnServer();
  void registerPlayerResult(const ServerReply& reply);
  void registrationFailed(const std::string& message);
  void setControlsEnabled(bool enabled);
  void hideWithSuccess(bool registered);

  std::weak_ptr<PlayerRegistrationDelegate> registrationDelegate_;
  std::shared_ptr<Label> caption_;
  std::shared_ptr<Label> noteLabel_;
  std::shared_ptr<Label> countryInput_;
  std::shared_ptr<RegistrationButton> countryButton_;
  std::shared_ptr<ImageView> flag_;
  std::shared_ptr<Label> errorView_;
  std::string countryCode_;
  std::string validatedAlias_;
  bool isVisible_ = false;
  bool waiting_ = false;
  int playerId_ = 0;
};

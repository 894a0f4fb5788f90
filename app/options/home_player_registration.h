#pragma once

#include <memory>
#include <string>

#include "app/options/player_registration_delegate.h"
#include "app/toolkit/stand_in_alert.h"

// Stands in for the dialog that registers the player with the game's server: "OK" tells its
// delegate the player registered, "CLOSE" (and the back action) that they did not, "COUNTRY" asks
// for the country picker.
// The delegate removes the dialog; it registers nobody yet.
class HomePlayerRegistration : public StandInAlert {
 public:
  explicit HomePlayerRegistration(const Rect& frame);

  void setRegistrationDelegate(std::weak_ptr<PlayerRegistrationDelegate> delegate) {
    registrationDelegate_ = std::move(delegate);
  }
  // Shows the dialog for a new player, or for the player with the server id.
  void showWithId(int playerId);
  int playerId() const { return playerId_; }

  void confirm() override;
  void cancel() override;
  void back() override;
  // The country button.
  void specialAction() override;
  const std::shared_ptr<TDZoomingButton>& countryButton() const { return countryButton_; }

 private:
  void dismiss(bool registered);

  std::weak_ptr<PlayerRegistrationDelegate> registrationDelegate_;
  std::shared_ptr<TDZoomingButton> countryButton_;
  int playerId_ = 0;
};

#include "app/options/home_player_registration.h"

#include "app/player/td_player.h"
#include "app/toolkit/td_zooming_button.h"

namespace {

constexpr int kCountryButtonStyle = 2;

}  // namespace

HomePlayerRegistration::HomePlayerRegistration(const Rect& /*frame*/)
    : StandInAlert("HomePlayerRegistration", "") {
  const Rect cancel = cancelButton_->frame();
  countryButton_ =
      makeButton(kCountryButtonStyle, 0.6f * ips_, cancel.size.width, "Country", &TDAlert::specialAction);
  countryButton_->setCenter(
      {container_->bounds().size.width / 2, cancel.midY() - cancel.size.height - 10 * ips_});
  container_->addSubview(countryButton_);
}

void HomePlayerRegistration::showWithId(int playerId) {
  playerId_ = playerId;
  show();
}

void HomePlayerRegistration::dismiss(bool registered) {
  if (!isDisplayed()) return;
  if (std::shared_ptr<PlayerRegistrationDelegate> delegate = registrationDelegate_.lock())
    delegate->playerRegistrationDismissed(registered);
}

void HomePlayerRegistration::confirm() { dismiss(true); }

void HomePlayerRegistration::cancel() { dismiss(false); }

void HomePlayerRegistration::back() { dismiss(false); }

void HomePlayerRegistration::specialAction() {
  if (!isDisplayed()) return;
  if (std::shared_ptr<PlayerRegistrationDelegate> delegate = registrationDelegate_.lock())
    delegate->playerRegistrationShowCountryPickerWithCountry(
        TDPlayer::currentPlayer().country().value_or("xx"));
}

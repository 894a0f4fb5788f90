#pragma once

#include <string>

// Told when the registration dialog closes (whether the player registered) and when the player
// asks for the country picker.
class PlayerRegistrationDelegate {
 public:
  virtual ~PlayerRegistrationDelegate() = default;
  virtual void playerRegistrationDismissed(bool registered) = 0;
  virtual void playerRegistrationShowCountryPickerWithCountry(const std::string& country) = 0;
};

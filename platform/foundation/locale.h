#pragma once

#include <string>
#include <string_view>
#include <vector>

// Region codes and their names. The bundle holds one table of country names
// ("countries.json": ISO 3166 alpha-2 code to English name), so every locale names countries in
// English; the game only ever asks in "en_US".
class Locale {
 public:
  explicit Locale(std::string identifier) : identifier_(std::move(identifier)) {}

  const std::string& localeIdentifier() const { return identifier_; }

  // The name of a two-letter region code in either letter case ("de" or "DE"); empty when the
  // code is unknown.
  std::string displayNameForCountryCode(std::string_view code) const;

  // Every region code, upper case, in code order.
  static std::vector<std::string> isoCountryCodes();

  // The user's preferred languages as language tags ("en-US"), from LANGUAGE, LC_ALL,
  // LC_MESSAGES and LANG; "en" when none is set.
  static std::vector<std::string> preferredLanguages();

  // Orders names the way a reader expects: letter case and accents of Latin letters are ignored
  // ("Åland Islands" sorts among the A names). Negative, zero or positive.
  static int compareNames(std::string_view a, std::string_view b);

 private:
  std::string identifier_;
};

/*
 * Checks the upper-case form of a code against the locale's country codes and answers the
 * lower-case form.
 */
#include "app/toolkit/country_flag.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/foundation/locale.h"

std::string country_flag_name(const std::string& country) {
  std::string code = country;
  // The cast to unsigned char is needed because std::toupper is undefined for negative char
  // values.
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::vector<std::string> codes = Locale::isoCountryCodes();
  if (code.size() != 2 || std::find(codes.begin(), codes.end(), code) == codes.end()) return "";
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return code;
}

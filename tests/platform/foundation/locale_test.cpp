/*
 * Checks three things Locale offers: country names by region code, an order for sorting names, and
 * the user's preferred languages. The languages are read from environment variables, so that test
 * sets the variables itself and changes them between calls.
 */
#include "platform/foundation/locale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/support/scoped_env.h"

namespace {

TEST(Locale, NamesEveryRegionCodeInEitherCase) {
  Locale english("en_US");
  std::vector<std::string> codes = Locale::isoCountryCodes();
  EXPECT_EQ(codes.size(), 249u);
  for (const auto& code : codes) {
    EXPECT_EQ(code.size(), 2u);
    EXPECT_FALSE(english.displayNameForCountryCode(code).empty()) << code;
  }
  struct Case {
    const char* code;
    const char* name;
  };
  // Codes match in either case. An unknown code, or one that is not two letters long, gives an
  // empty name and no error.
  const Case cases[] = {{"DE", "Germany"}, {"de", "Germany"}, {"cz", "Czechia"}, {"US", "United States"},
                        {"xx", ""},        {"", ""},          {"DEU", ""}};
  for (const auto& c : cases) EXPECT_EQ(english.displayNameForCountryCode(c.code), c.name) << c.code;
}

TEST(Locale, NameOrderIgnoresCaseAndAccents) {
  // Plain byte order would put Åland after Zambia and albania after the capitalised names. With
  // case and accents ignored, aland comes before albania because a precedes b.
  std::vector<std::string> names = {"Zambia", "Åland Islands", "albania", "Austria", "Côte d’Ivoire", "Cuba"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return Locale::compareNames(a, b) < 0; });
  EXPECT_EQ(names, (std::vector<std::string>{"Åland Islands", "albania", "Austria", "Côte d’Ivoire", "Cuba",
                                             "Zambia"}));
  EXPECT_EQ(Locale::compareNames("Chad", "Chad"), 0);
  EXPECT_LT(Locale::compareNames("Chad", "Chadwick"), 0);
}

TEST(Locale, PreferredLanguagesComeFromTheEnvironment) {
  // LANGUAGE is a list and comes before LANG. The underscore becomes a hyphen and the encoding
  // suffix is dropped, so en_GB.UTF-8 gives en-GB.
  ScopedEnv language("LANGUAGE", "cs_CZ:de");
  ScopedEnv lang("LANG", "en_GB.UTF-8");
  ScopedEnv all("LC_ALL", "");
  ScopedEnv messages("LC_MESSAGES", std::nullopt);
  EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"cs-CZ", "de", "en-GB"}));
  unsetenv("LANGUAGE");
  // The C locale names no language, so the answer falls back to en.
  setenv("LANG", "C", 1);
  EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"en"}));
}

}  // namespace

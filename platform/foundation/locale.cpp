/*
 * Answers questions about countries and languages from two sources: a table read from the bundle
 * on first use, and the locale variables of the environment. The country lookups share that one
 * table, which stays loaded for the rest of the run. Name comparison needs neither source: it
 * walks two UTF-8 texts in step, decoding and folding one code point from each at a time.
 */
#include "platform/foundation/locale.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/base/json.h"
#include "platform/base/json_depth.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "platform/foundation/bundle.h"

namespace {

const std::map<std::string, std::string>& country_names() {
  // A function-local static runs this loader once, on the first call.
  static const std::map<std::string, std::string> names = [] {
    std::string path = Bundle::mainBundle().pathForResource("countries", "json");
    if (path.empty())
      FATAL("bundle file countries.json is missing from %s", Bundle::mainBundle().bundlePath().c_str());
    std::string text;
    path_read_file(path, &text);
    // Depth is checked on the raw text, so a table nested too deeply is never built.
    if (!json_depth_within_limit(text)) FATAL("bundle file %s: %s", path.c_str(), kJsonTooDeepReason);
    // With exceptions off, a syntax error yields a discarded value, which the next check catches.
    nlohmann::json table = nlohmann::json::parse(text, nullptr, false);
    if (table.is_discarded() || !table.is_object())
      FATAL("bundle file %s is not a JSON dictionary", path.c_str());
    std::map<std::string, std::string> result;
    for (const auto& [code, name] : table.items()) {
      if (code.size() != 2 || !name.is_string())
        FATAL("bundle file %s: bad entry \"%s\"", path.c_str(), code.c_str());
      result[code] = name.get<std::string>();
    }
    return result;
  }();
  return names;
}

// The next code point of UTF-8 text; a broken byte is taken as it is.
char32_t next_code_point(std::string_view text, size_t& at) {
  // The caller must ensure that `at` is inside the text. The lead byte tells how many continuation
  // bytes follow, each adding six bits: C3 85 gives 3 << 6 | 5 = C5, the letter Å.
  unsigned char lead = static_cast<unsigned char>(text[at++]);
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t point = extra == 3 ? lead & 0x07 : extra == 2 ? lead & 0x0F : extra == 1 ? lead & 0x1F : lead;
  for (int i = 0; i < extra; ++i) {
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) return lead;
    point = (point << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  return point;
}

// Latin-1 letters folded to their base letter in lower case; other code points lower-cased when
// ASCII and left alone otherwise.
char32_t fold(char32_t point) {
  using namespace std::literals;
  // Indexed by code point minus C0, so Å (C5) finds the "a" at index 5. A zero marks a sign with
  // no base letter, such as D7. The sv suffix keeps the length past those zeros, where a plain C
  // string would end.
  static constexpr std::string_view kLatin1 =
      "aaaaaaaceeeeiiiidnooooo\0ouuuuytsaaaaaaaceeeeiiiidnooooo\0ouuuuyty"sv;
  static_assert(kLatin1.size() == 0x40);
  if (point < 0x80) return static_cast<char32_t>(std::tolower(static_cast<int>(point)));
  if (point >= 0xC0 && point <= 0xFF && kLatin1[point - 0xC0] != '\0') return kLatin1[point - 0xC0];
  return point;
}

std::string tag_from_locale_name(std::string name) {
  // "en_US.UTF-8@euro" -> "en-US"
  size_t cut = name.find_first_of(".@");
  if (cut != std::string::npos) name.resize(cut);
  for (char& c : name) {
    if (c == '_') c = '-';
  }
  return name;
}

}  // namespace

std::string Locale::displayNameForCountryCode(std::string_view code) const {
  std::string upper(code);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto it = country_names().find(upper);
  return it == country_names().end() ? std::string() : it->second;
}

std::vector<std::string> Locale::isoCountryCodes() {
  std::vector<std::string> codes;
  for (const auto& entry : country_names()) codes.push_back(entry.first);
  return codes;
}

std::vector<std::string> Locale::preferredLanguages() {
  std::vector<std::string> languages;
  auto add = [&](const std::string& name) {
    std::string tag = tag_from_locale_name(name);
    // Checked after the suffix is cut, so "C.UTF-8" is skipped as well.
    if (tag.empty() || tag == "C" || tag == "POSIX") return;
    for (const auto& known : languages) {
      if (known == tag) return;
    }
    languages.push_back(tag);
  };
  // LANGUAGE comes first because it is a list in order of preference. With "de:en_US" there and
  // LANG "en_US.UTF-8", the result is "de", "en-US": the repeat is dropped.
  if (const char* list = std::getenv("LANGUAGE")) {
    std::stringstream entries(list);
    std::string entry;
    while (std::getline(entries, entry, ':')) add(entry);
  }
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(variable)) add(value);
  }
  if (languages.empty()) languages.push_back("en");
  return languages;
}

int Locale::compareNames(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t x = fold(next_code_point(a, i));
    char32_t y = fold(next_code_point(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  // Names equal after folding are ordered by their bytes, so only identical texts compare as 0 and
  // a sort gives a stable result: "Aland" comes before "Åland".
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

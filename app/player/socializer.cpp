/*
 * Picks remarks for up to three other drivers after a stage. getQuotesForStage shuffles the
 * drivers and asks getQuoteForActor for each one taken, which draws a mood from moodPool, then a
 * text of that mood not used yet, and fills its placeholders. The used texts are shared state in
 * used_quotes_, emptied at the start of each getQuotesForStage call. Profile, locale, career and
 * randomness come in through SocializerServices, so the drawing can run on replacements.
 */
#include "app/player/socializer.h"

#include <algorithm>
#include <cctype>
#include <random>

#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "common/utils/files.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "platform/foundation/locale.h"

namespace {

const std::vector<std::string>& groups() {
  static const std::vector<std::string> kGroups = {"disappointed", "happy",       "neutral",
                                                   "ecstatic",     "player_mock", "player_praise"};
  return kGroups;
}

void removeAll(std::vector<std::string>& pool, const std::string& mood) {
  pool.erase(std::remove(pool.begin(), pool.end(), mood), pool.end());
}

void add(std::vector<std::string>& pool, const std::string& mood, int times) {
  pool.insert(pool.end(), static_cast<size_t>(times), mood);
}

// Works byte by byte and keeps the length, which fillPlaceholders relies on when it uses offsets
// from the lowered copy in the original text. The unsigned cast is needed because tolower is
// undefined for negative char values other than EOF.
std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string textOr(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> textList(const Json& mood, const char* key) {
  std::vector<std::string> texts;
  if (!mood.is_object()) return texts;
  auto it = mood.find(key);
  if (it == mood.end() || !it->is_array()) return texts;
  for (const Json& text : *it) {
    if (text.is_string()) texts.push_back(text.get<std::string>());
  }
  return texts;
}

}  // namespace

SocializerServices SocializerServices::standard() {
  // Held by a shared pointer so that copies of the services go on drawing from one sequence
  // instead of repeating each other's numbers.
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  SocializerServices services;
  services.quoteList = [] {
    std::optional<Json> list = utils_json_from_string(utils_read_bundle_text("social.json"));
    // A list that cannot be read becomes an empty object, and getQuoteForActor then finds no texts
    // and returns null.
    return list ? *list : Json::object();
  };
  services.random = [engine] { return static_cast<uint32_t>((*engine)()); };
  services.playerAlias = [] { return TDPlayer::currentPlayer().alias().value_or(""); };
  services.playerCountry = [] { return TDPlayer::currentPlayer().country().value_or(""); };
  services.countryName = [](const std::string& code) {
    return Locale(shell_answer(&AppShell::default_locale)).displayNameForCountryCode(code);
  };
  services.eventTitle = [](const std::string& eventKey) {
    const Json* event = TDCareer::career().event(eventKey);
    return event ? textOr(*event, "title") : std::string();
  };
  return services;
}

namespace {

std::unique_ptr<Socializer>& shared_socializer() {
  static std::unique_ptr<Socializer> instance;
  return instance;
}

}  // namespace

Socializer& Socializer::sharedInstance() {
  std::unique_ptr<Socializer>& instance = shared_socializer();
  if (!instance) instance = std::make_unique<Socializer>(SocializerServices::standard());
  return *instance;
}

void Socializer::installSharedInstanceForTesting(std::optional<SocializerServices> services) {
  shared_socializer() = services ? std::make_unique<Socializer>(std::move(*services)) : nullptr;
}

// The list is read once, here. It is taken from the member because the parameter has already been
// moved from, which relies on services_ being declared before quote_list_.
Socializer::Socializer(SocializerServices services)
    : services_(std::move(services)), quote_list_(std::make_unique<Json>(services_.quoteList())) {}

Socializer::~Socializer() = default;

// The count must not be 0, since the remainder would be undefined; callers check for an empty list
// first or pass a pool that cannot be empty.
size_t Socializer::draw(size_t count) { return services_.random() % count; }

std::vector<std::string> Socializer::moodPool(int position, int playerPosition) {
  // No rule below removes "neutral", so the pool is never empty. Example: a driver at 0 with the
  // player at 5 loses "disappointed" and "player_praise" and gains two "player_mock" and two
  // "ecstatic", which leaves eight entries, three of them "player_mock".
  std::vector<std::string> pool = groups();
  if (playerPosition <= 2) {
    // Together with the entry from groups this makes four chances of praise for a player in the
    // first three places.
    add(pool, "player_praise", 3);
    removeAll(pool, "player_mock");
  }
  if (position >= 5) {
    removeAll(pool, "ecstatic");
    removeAll(pool, "happy");
  } else if (position <= 2) {
    removeAll(pool, "disappointed");
  }
  if (playerPosition >= 3 && position < playerPosition) {
    removeAll(pool, "player_praise");
    add(pool, "player_mock", 2);
  }
  if (position > playerPosition) removeAll(pool, "player_mock");
  if (position <= 1) add(pool, "ecstatic", 2);
  return pool;
}

std::string Socializer::fillPlaceholders(std::string text,
                                         const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [key, value] : values) {
    std::string placeholder = "{";
    placeholder += lowered(key);
    placeholder += '}';
    std::string result;
    // The search runs on a lowered copy while the pieces are cut from the original, so the
    // remaining text keeps its case. With player as Ann, "Go {Player}!" matches at 3, goes on from
    // 11 and becomes "Go Ann!". An inserted value is not searched again for the same key, so a
    // value holding its own placeholder cannot loop.
    const std::string low = lowered(text);
    size_t from = 0;
    for (size_t at = low.find(placeholder); at != std::string::npos; at = low.find(placeholder, from)) {
      result.append(text, from, at - from).append(value);
      from = at + placeholder.size();
    }
    text = result.append(text, from, std::string::npos);
  }
  return text;
}

std::string Socializer::countryText() const {
  const std::string code = services_.playerCountry();
  return code == "xx" ? "Dustrek Nation" : services_.countryName(code);
}

Json Socializer::getQuotesForStage(const Json& stage, const Json& standings, int playerPosition) {
  used_quotes_.clear();
  Json quotes = Json::array();
  const std::string stageKey = textOr(stage, "stage_key");
  const Json* drivers = nullptr;
  // Each key is checked before it is indexed, because reading a missing key from a const Json
  // object is undefined.
  if (standings.is_object() && standings.contains("stage_standings")) {
    const Json& byStage = standings["stage_standings"];
    if (byStage.is_object() && byStage.contains(stageKey) && byStage[stageKey].is_array()) {
      drivers = &byStage[stageKey];
    }
  }
  if (!drivers) return quotes;

  // Shuffle the other drivers and take three, so a short list gives fewer quotes, not a hang.
  std::vector<size_t> others;
  for (size_t i = 0; i < drivers->size(); ++i) {
    // The index in the full standings is kept, player included, because it later serves as the
    // driver's position.
    if (textOr((*drivers)[i], "id") != "player") others.push_back(i);
  }
  for (size_t i = 0; i < others.size() && i < 3; ++i) {
    // Swaps in a random driver from those not taken yet, so none comes up twice; the range still
    // holds at least one entry.
    std::swap(others[i], others[i + draw(others.size() - i)]);
    const size_t index = others[i];
    Json quote = getQuoteForActor((*drivers)[index], stage, static_cast<int>(index), playerPosition);
    // A driver without a quote is skipped and no other takes the place.
    if (!quote.is_null()) quotes.push_back(std::move(quote));
  }
  return quotes;
}

Json Socializer::getQuoteForActor(const Json& actor, const Json& stage, int position, int playerPosition) {
  const std::vector<std::string> pool = moodPool(position, playerPosition);
  const std::string& moodName = pool[draw(pool.size())];
  // A named local, because mood may refer to it until the end of the method.
  const Json noMood;
  const Json& mood =
      quote_list_->is_object() && quote_list_->contains(moodName) ? (*quote_list_)[moodName] : noMood;

  std::vector<std::string> unused;
  for (std::string& text : textList(mood, "main")) {
    // Leaves out texts already used and repeats within the list, so a text listed twice has no
    // greater chance.
    if (std::find(used_quotes_.begin(), used_quotes_.end(), text) == used_quotes_.end() &&
        std::find(unused.begin(), unused.end(), text) == unused.end()) {
      unused.push_back(std::move(text));
    }
  }
  if (unused.empty()) return nullptr;
  const std::string& quote = unused[draw(unused.size())];
  // The unfilled text is remembered, since that is what the comparison above sees.
  used_quotes_.push_back(quote);

  std::string text = fillPlaceholders(quote, {{"player", services_.playerAlias()},
                                              {"location", textOr(stage, "city")},
                                              {"player_country", countryText()},
                                              {"venue", services_.eventTitle(textOr(stage, "event_key"))}});
  const std::vector<std::string> hashtags = textList(mood, "hashtags");
  // Two draws out of three add a hashtag.
  if (!hashtags.empty() && draw(3) != 0) text += " " + hashtags[draw(hashtags.size())];
  return Json{{"actor", actor}, {"quote", text}};
}

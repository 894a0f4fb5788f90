#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/json_fwd.h"

// What the quotes are filled from. The standard set reads the bundle's "social.json", draws from a
// seeded engine, and asks the current profile, the shell's locale and the career.
struct SocializerServices {
  std::function<Json()> quoteList;                             // mood name -> {"main", "hashtags"}
  std::function<uint32_t()> random;                            // uniform 32-bit integers
  std::function<std::string()> playerAlias;                    // empty when none
  std::function<std::string()> playerCountry;                  // region code, "xx" for none
  std::function<std::string(const std::string&)> countryName;  // region code -> name
  std::function<std::string(const std::string&)> eventTitle;   // event key -> title

  static SocializerServices standard();
};

// Remarks of other drivers on the player's stage result, drawn from mood pools that fit the driver's
// and the player's placing. Runs on the main thread.
class Socializer {
 public:
  static Socializer& sharedInstance();
  // Tests only: the shared instance is replaced by one over `services`; without services the next
  // use makes the standard one again.
  static void installSharedInstanceForTesting(std::optional<SocializerServices> services);

  explicit Socializer(SocializerServices services);
  ~Socializer();

  // Up to three {"actor", "quote"} of different drivers (never the player) and different texts, in
  // drawing order. Fewer when the stage has fewer other drivers or the moods run out of texts.
  Json getQuotesForStage(const Json& stage, const Json& standings, int playerPosition);
  // One {"actor", "quote"}; null when the drawn mood has no unused text left.
  Json getQuoteForActor(const Json& actor, const Json& stage, int position, int playerPosition);

  // The moods a driver at `position` may take with the player at `playerPosition` (both from 0), a
  // mood listed once per chance.
  static std::vector<std::string> moodPool(int position, int playerPosition);
  // Replaces every "{key}" of `values` (any letter case) by its value, in the order given.
  static std::string fillPlaceholders(std::string text,
                                      const std::vector<std::pair<std::string, std::string>>& values);

 private:
  size_t draw(size_t count);
  std::string countryText() const;

  SocializerServices services_;
  std::unique_ptr<Json> quote_list_;
  std::vector<std::string> used_quotes_;
};

/*
 * Builds the catalogue in two passes. The first walks the achievement table in its own order and
 * derives every name from the entry's key; the second walks the career's event keys in sorted
 * order and keeps those of certain types. Both passes form identifiers the same way: with prefix
 * "p" and key "Foo" the identifier is "p.Foo", while its title is looked up as "FooTitle".
 */
#include "app/player/game_center_catalogue.h"

#include "app/player/achievements.h"
#include "app/player/catalogue_values.h"
#include "app/player/td_career.h"
#include "platform/foundation/bundle.h"

namespace {

constexpr const char* kTextTable = "Achievements";

}  // namespace

GameCenterCatalogue game_center_catalogue(const std::string& prefix, const Bundle& bundle,
                                          const TDCareer& career) {
  GameCenterCatalogue catalogue;
  for (const AchievementEntry& entry : achievement_table()) {
    const std::string key = entry.key;
    catalogue.achievements.push_back(
        {.identifier = prefix + "." + key,
         .title = bundle.localizedStringForKey(key + "Title", "", kTextTable),
         .achievedDescription = bundle.localizedStringForKey(key + "Achieved", "", kTextTable),
         .unachievedDescription = bundle.localizedStringForKey(key + "Unachieved", "", kTextTable),
         .imageSource = bundle.pathForResource("achievement_" + key + "@2x", "png")});
  }
  for (const std::string& eventKey : career.sorted_event_keys()) {
    const Json* event = career.event(eventKey);
    const std::string type = event ? catalogue_text(*event, "type") : std::string();
    // An event that the career cannot find has an empty type here, so it gets no leaderboard.
    if (type == "R" || type == "CH") catalogue.leaderboards.push_back(prefix + "." + eventKey);
  }
  return catalogue;
}

// What the game registers with the game centre of this machine, read from the bundle as built.
#include "app/player/game_center_catalogue.h"

#include <gtest/gtest.h>

#include <set>

#include "app/player/achievements.h"
#include "platform/base/paths.h"
#include "platform/foundation/bundle.h"
#include "tests/support/bundle_career.h"

namespace {
namespace game_center_catalogue_test {

// Every achievement of the table is described with texts of its own and has its picture; no text is
// left to the string table's fallback (its key).
TEST(GameCenterCatalogue, DescribesEveryAchievementOfTheTableWithItsTextsAndPicture) {
  const Bundle bundle(DUSTREK_TEST_BUNDLE_DIR);
  BundleCareer career;
  const GameCenterCatalogue catalogue =
      game_center_catalogue("grp.com.dustrek.dustrek", bundle, career.career());
  ASSERT_EQ(catalogue.achievements.size(), achievement_table().size());
  std::set<std::string> titles;
  for (size_t i = 0; i < catalogue.achievements.size(); ++i) {
    const AchievementDescription& description = catalogue.achievements[i];
    const std::string key = achievement_table()[i].key;
    EXPECT_EQ(description.identifier, "grp.com.dustrek.dustrek." + key);
    for (const auto& [text, suffix] :
         {std::pair{description.title, "Title"}, std::pair{description.achievedDescription, "Achieved"},
          std::pair{description.unachievedDescription, "Unachieved"}}) {
      EXPECT_TRUE(!text.empty() && text != key + suffix) << key << suffix << ": \"" << text << "\"";
    }
    EXPECT_NE(description.achievedDescription, description.unachievedDescription) << key;
    EXPECT_TRUE(path_exists(description.imageSource)) << key << ": " << description.imageSource;
    titles.insert(description.title);
  }
  EXPECT_EQ(titles.size(), catalogue.achievements.size()) << "each title names one achievement";
}

// A leaderboard for every event that ends in a rally result (the rallies and championships), none
// for a duel; each maps back to its event by the identifier's last component.
TEST(GameCenterCatalogue, HasALeaderboardForEveryEventThatEndsInARallyResult) {
  const Bundle bundle(DUSTREK_TEST_BUNDLE_DIR);
  BundleCareer career;
  const GameCenterCatalogue catalogue = game_center_catalogue("p", bundle, career.career());
  size_t rallies = 0;
  for (const std::string& eventKey : career.career().sorted_event_keys()) {
    const std::string type = (*career.career().event(eventKey))["type"];
    const bool listed = std::find(catalogue.leaderboards.begin(), catalogue.leaderboards.end(),
                                  "p." + eventKey) != catalogue.leaderboards.end();
    EXPECT_EQ(listed, type == "R" || type == "CH") << eventKey << " " << type;
    rallies += type == "R" || type == "CH";
  }
  EXPECT_EQ(catalogue.leaderboards.size(), rallies);
  EXPECT_GT(rallies, 0u);
}

}  // namespace game_center_catalogue_test
}  // namespace

// The game centre's banner of an achievement just earned: it slides down from the top edge as the
// synced banner does, and the banners of achievements earned together show one after another.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/app/shell/root_controller_fixture.h"
#include "ui/label.h"

namespace {
namespace root_achievement_banner_test {

// Slide in, stay, slide out.
constexpr double kBannerSeconds = 0.3 + 2.8 + 0.3;

class RootAchievementBannerTest : public RootControllerTest {
 protected:
  // The texts of the banners in the alert container.
  std::vector<std::string> bannersShown() const {
    std::vector<std::string> texts;
    if (!controller->alertsView()) return texts;
    for (const auto& view : controller->alertsView()->subviews()) {
      for (const auto& part : view->subviews()) {
        if (auto label = std::dynamic_pointer_cast<Label>(part)) texts.push_back(label->text());
      }
    }
    return texts;
  }
};

TEST_F(RootAchievementBannerTest, BannersEarnedTogetherShowOneAfterAnother) {
  reachHome();
  controller->showAchievementBanner("First Rally");
  controller->showAchievementBanner("Gold Medal");
  loop.advance(1.0);
  EXPECT_EQ(bannersShown(), std::vector<std::string>{"Achievement earned: First Rally"});
  loop.advance(kBannerSeconds);
  EXPECT_EQ(bannersShown(), std::vector<std::string>{"Achievement earned: Gold Medal"});
  loop.advance(kBannerSeconds);
  EXPECT_TRUE(bannersShown().empty());
}

}  // namespace root_achievement_banner_test
}  // namespace

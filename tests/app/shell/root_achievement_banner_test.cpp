// The game centre's banner of an achievement just earned: it slides down from the top edge as the
// synced banner does, over the screens without taking their touches, and the banners of
// achievements earned together show one after another.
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
  // The achievement banners over the screens, by their texts.
  std::vector<std::shared_ptr<View>> banners() const {
    std::vector<std::shared_ptr<View>> shown;
    for (const auto& view : controller->view()->subviews()) {
      for (const auto& part : view->subviews()) {
        auto label = std::dynamic_pointer_cast<Label>(part);
        if (label && label->text().rfind("Achievement earned: ", 0) == 0) shown.push_back(view);
      }
    }
    return shown;
  }
  std::vector<std::string> bannersShown() const {
    std::vector<std::string> texts;
    for (const auto& banner : banners())
      texts.push_back(std::dynamic_pointer_cast<Label>(banner->subviews()[0])->text());
    return texts;
  }
};

TEST_F(RootAchievementBannerTest, BannersEarnedTogetherShowOneAfterAnother) {
  reachHome();
  controller->showAchievementBanner("First Rally");
  controller->showAchievementBanner("Gold Medal");
  loop.advance(1.0);
  EXPECT_EQ(bannersShown(), std::vector<std::string>{"Achievement earned: First Rally"});
  const std::shared_ptr<View> banner = banners().front();
  const std::shared_ptr<View> touched = controller->view()->hitTest(banner->presentation().center);
  EXPECT_TRUE(touched && touched != banner && !touched->isDescendantOfView(*banner))
      << "a tap on the banner reaches what lies under it";
  loop.advance(kBannerSeconds);
  EXPECT_EQ(bannersShown(), std::vector<std::string>{"Achievement earned: Gold Medal"});
  loop.advance(kBannerSeconds);
  EXPECT_TRUE(bannersShown().empty());
}

}  // namespace root_achievement_banner_test
}  // namespace

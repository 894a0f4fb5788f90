// The achievements and statistics screen opened from home, against the game centre fake: its three
// achievement states, the statistics and the notifications that switch back.
#include "app/career/achievements_screen.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/toolkit/colored_quad.h"
#include "app/toolkit/td_blurred_button.h"
#include "platform/foundation/bundle.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/fake_game_center.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

// Drives the achievements screen through the root controller, with a fake game centre standing
// behind the current player. Each test prepares the fake or the player's statistics, lets `open`
// switch to the screen and wait out its fades, then reads labels and cells back. The fake and the
// notifications posted by hand share the world's notification centre, so a sign-in or a bare
// notification reaches a screen that is already open. Data normally has to be in place before
// `open`; what is changed later shows only after a notification, a new sign-in or a new visit.
AchievementDescription description(const std::string& key, const std::string& title) {
  // The key serves twice, as the end of the identifier and as the last field. "FirstRally" with
  // "First rally" gives com.dustrek.FirstRally and the texts "First rally done" and "First rally
  // to do", which the list test expects.
  return {"com.dustrek." + key, title, title + " done", title + " to do", key};
}

class AchievementsScreenTest : public RootControllerTest {
 protected:
  // The fades of the notice and of the table.
  static constexpr double kSettle = 2 * AchievementsScreen::kFadeSeconds + 0.11;

  // The order matters: the player must be installed with the fake among its services before
  // `initGameCenter` runs on it, and both come before home is reached.
  void SetUp() override {
    PlayerServices services = world.services();
    services.gameCenter = &gameCenter;
    TDPlayer::installCurrentPlayerForTesting(services);
    TDPlayer::currentPlayer().initGameCenter();
    reachHome();
  }
  // Goes the way a player does and waits until both fades have ended, so alpha values can be read
  // as final. Each call makes a new visit, which the statistics test relies on.
  std::shared_ptr<AchievementsScreen> open() {
    controller->showAchievements();
    finishSwitch();
    loop.advance(kSettle);
    auto screen = active<AchievementsScreen>();
    EXPECT_TRUE(screen);
    EXPECT_EQ(controller->getActiveScreen(), AchievementsScreen::kScreenId);
    return screen;
  }
  // Signs in with three achievements (in another order than the table's), the second completed.
  void signInWithAchievements() {
    gameCenter.descriptions = {description("Fastest", "Fastest"), description("FirstRally", "First rally"),
                               description("StageWinner", "Stage winner")};
    // StageWinner has a description but no progress entry, and Fastest stands at 40 percent. Both
    // count as open, so the counter reads 1 of 3.
    gameCenter.achievements = {{"com.dustrek.FirstRally", 100.0, false},
                               {"com.dustrek.Fastest", 40.0, false}};
    gameCenter.signIn("Ace");
  }
  template <typename Cell>
  std::shared_ptr<Cell> cellAt(AchievementsScreen& screen, int section, int row) {
    // A cell exists only for a row that has been scrolled to and laid out, hence both steps before
    // the lookup. The result is null when the row has no cell or one of another type.
    screen.table()->scrollToItemAtIndexPath({section, row}, ListScrollPosition::Start, false);
    screen.table()->layoutIfNeeded();
    return std::dynamic_pointer_cast<Cell>(screen.table()->cellForItemAtIndexPath({section, row}));
  }
  // A notice that was never created counts as not shown, just like one faded out, so callers need
  // no null check.
  static bool shown(const std::shared_ptr<View>& notice) { return notice && notice->alpha() > 0.99f; }
  std::string text(const char* key) { return Bundle::mainBundle().localizedStringForKey(key, "", ""); }

  // Built from the base fixture's world, which is constructed before this member.
  FakeGameCenter gameCenter{world.center};
};

TEST_F(AchievementsScreenTest, SignedOutShowsTheSignInNoticeAndNoCounter) {
  auto screen = open();
  EXPECT_TRUE(screen->showingAchievements());
  EXPECT_EQ(screen->caption()->text(), "ACHIEVEMENTS");
  EXPECT_TRUE(shown(screen->signView()));
  EXPECT_FALSE(screen->emptyView());
  EXPECT_TRUE(screen->completedLabel()->isHidden());
  EXPECT_EQ(screen->table()->numberOfItemsInSection(0), 0);
  // The notice's title and body fit their lines (the title once ran past its end).
  for (const auto& view : screen->signView()->subviews()) {
    auto label = std::dynamic_pointer_cast<Label>(view);
    ASSERT_TRUE(label);
    // Wrapped at the label's own width, the text may not need more height than the label has; half
    // a point is left for rounding.
    EXPECT_LE(label->sizeThatFits({label->bounds().size.width, 0}).height, label->bounds().size.height + 0.5f)
        << label->text();
    // Unwrapped, a one-line text must fit the label's width, while other labels may run to nine
    // widths. For a label 200 wide the limits are 200 and 1800.
    EXPECT_LE(label->sizeThatFits({0, 0}).width, label->bounds().size.width * (label->numberOfLines() == 1 ? 1 : 9))
        << label->text();
  }
  // The plate follows the caption: its slanted right edge 40 and 20 points past the text.
  const std::vector<Point>& points = screen->captionBg()->points();
  ASSERT_EQ(points.size(), 4u);
  // Corner 1 lies 40 past the text and corner 2 lies 20 past it, so their distance is 20 times the
  // scale whatever the caption says.
  EXPECT_NEAR(points[1].x - points[2].x, 20 * TorvandaController::iphone_scale(), 0.01);
  EXPECT_GT(points[2].x, 40.0f);
}

TEST_F(AchievementsScreenTest, SignedInWithoutDescriptionsSaysTheyAreNotAvailable) {
  // Signed in but with no descriptions set, which must lead to a different notice than being
  // signed out.
  gameCenter.signIn("Ace");
  auto screen = open();
  EXPECT_TRUE(shown(screen->emptyView()));
  EXPECT_FALSE(shown(screen->signView()));
  EXPECT_TRUE(screen->completedLabel()->isHidden());
  auto title = std::dynamic_pointer_cast<Label>(screen->emptyView()->subviews().at(0));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "Achievements not available");
}

TEST_F(AchievementsScreenTest, TheListFollowsTheTableOrderAndMarksTheCompleted) {
  signInWithAchievements();
  auto screen = open();
  EXPECT_FALSE(shown(screen->signView()));
  EXPECT_FALSE(screen->completedLabel()->isHidden());
  EXPECT_EQ(screen->completedLabel()->text(), "COMPLETED 1 / 3");
  ASSERT_EQ(screen->table()->numberOfItemsInSection(0), 3);
  // Rows are in the order the screen must show, not the order the fake was given. An open
  // achievement takes its "to do" line and hides both mark and picture.
  const struct {
    const char* title;
    const char* line;
    bool completed;
  } rows[] = {{"First rally", "First rally done", true},
              {"Stage winner", "Stage winner to do", false},
              {"Fastest", "Fastest to do", false}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto cell = cellAt<AchievementCell>(*screen, 0, i);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLabel()->text(), rows[i].title);
    EXPECT_EQ(cell->descriptionLabel()->text(), rows[i].line);
    EXPECT_EQ(cell->mark()->isHidden(), !rows[i].completed);
    EXPECT_EQ(cell->picture()->isHidden(), !rows[i].completed);
    if (rows[i].completed) {
      EXPECT_TRUE(cell->picture()->image()) << "the game's own picture";
    }
  }
  // Everything completed: the same number twice.
  gameCenter.achievements = {{"com.dustrek.FirstRally", 100.0, false},
                             {"com.dustrek.Fastest", 100.0, false},
                             {"com.dustrek.StageWinner", 100.0, false}};
  // Signing in again makes the open screen take up the new progress; it is not reopened.
  gameCenter.signIn("Ace");
  loop.advance(kSettle);
  EXPECT_EQ(screen->completedLabel()->text(), "COMPLETED 3 / 3");
}

TEST_F(AchievementsScreenTest, EachNotificationSwitchesTheStatisticsBackToTheAchievements) {
  signInWithAchievements();
  auto screen = open();
  // Every round begins by switching to the statistics, so each notification has to bring the
  // achievements back by itself.
  for (const char* name :
       {kGameLoadedAchievementsMetadata, kGameLoadedPlayerAchievements, kGameCenterAuthenticationDidChange}) {
    SCOPED_TRACE(name);
    screen->statsButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
    loop.advance(kSettle);
    ASSERT_TRUE(screen->showingStats());
    EXPECT_EQ(screen->caption()->text(), "GAME STATS");
    EXPECT_TRUE(screen->completedLabel()->isHidden());
    world.center.postNotificationName(name);
    loop.advance(kSettle);
    EXPECT_TRUE(screen->showingAchievements());
    EXPECT_FALSE(screen->showingStats());
    EXPECT_EQ(screen->caption()->text(), "ACHIEVEMENTS");
    EXPECT_EQ(screen->completedLabel()->text(), "COMPLETED 1 / 3");
    EXPECT_EQ(screen->table()->numberOfItemsInSection(0), 3);
  }
  // A sign-out while the statistics show: the sign-in notice.
  screen->statsButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // No time passes between the button press and the sign-out, so the notification arrives before
  // the switch to the statistics has settled.
  gameCenter.failSignIn("signed out");
  world.center.postNotificationName(kGameCenterAuthenticationDidChange);
  loop.advance(kSettle);
  EXPECT_TRUE(screen->showingAchievements());
  EXPECT_TRUE(shown(screen->signView()));
}

TEST_F(AchievementsScreenTest, TheStatisticsShowOverallThenEachCarWithSevenRows) {
  TDPlayer& player = TDPlayer::currentPlayer();
  const std::vector<const Json*> fleet = TDFleet::fleet().sortedCars();
  ASSERT_GE(fleet.size(), 2u);
  const std::string first = (*fleet[0])["car_key"], second = (*fleet[1])["car_key"];
  // The second car is written first, while the sections must follow `sortedCars`. Only these two
  // cars have statistics, which makes three sections with the overall one.
  player.getStatsForAllCars() = {{second, {{"dist", 1010}, {"time", 0}, {"race_count", 2}}},
                                 {first, {{"dist", 3000}, {"time", 120}, {"speed", 150}, {"race_count", 1}}}};
  auto screen = open();
  screen->statsButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  loop.advance(kSettle);
  ASSERT_EQ(screen->table()->numberOfSections(), 3);
  std::vector<std::string> titles;
  for (const StatsSection& section : screen->sections()) titles.push_back(section.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"OVERALL", (*fleet[0])["title"], (*fleet[1])["title"]}));
  for (int section = 0; section < 3; ++section)
    EXPECT_EQ(screen->table()->numberOfItemsInSection(section), 7);
  EXPECT_TRUE(screen->table()->headerViewForSection(0));
  auto distance = cellAt<StatsCell>(*screen, 0, 0);
  ASSERT_TRUE(distance);
  EXPECT_EQ(distance->captionLabel()->text(), text("StatsDistance"));
  EXPECT_EQ(distance->valueLabel()->text(), "4.1 km");
  // Row 4 adds the race counts of both cars, 2 + 1.
  EXPECT_EQ(cellAt<StatsCell>(*screen, 0, 4)->valueLabel()->text(), "3");
  EXPECT_EQ(cellAt<StatsCell>(*screen, 0, 6)->captionLabel()->text(), text("StatsTotalTime"));

  // The overall sums are kept for the visit; a new visit sums again.
  player.getStatsForAllCars()[first]["dist"] = 9000;
  // Switching away and back stays on the same screen object, so the changed 9000 must not show
  // yet. The new visit below adds 9000 + 1010 and shows it.
  screen->showAchievements();
  screen->showStats();
  loop.advance(kSettle);
  EXPECT_EQ(cellAt<StatsCell>(*screen, 0, 0)->valueLabel()->text(), "4.1 km");
  auto again = open();
  again->showStats();
  loop.advance(kSettle);
  EXPECT_EQ(cellAt<StatsCell>(*again, 0, 0)->valueLabel()->text(), "10.1 km");
}

TEST_F(AchievementsScreenTest, NoStatisticsShowOnlyTheOverallSectionWithZeros) {
  TDPlayer::currentPlayer().getStatsForAllCars() = Json::object();
  auto screen = open();
  screen->showStats();
  loop.advance(kSettle);
  ASSERT_EQ(screen->table()->numberOfSections(), 1);
  EXPECT_EQ(screen->sections()[0].title, "OVERALL");
  EXPECT_EQ(screen->table()->numberOfItemsInSection(0), 7);
  EXPECT_EQ(cellAt<StatsCell>(*screen, 0, 0)->valueLabel()->text(), "0 km");
  // With no time driven the row stays and shows a dash, which keeps the section at seven rows.
  EXPECT_EQ(cellAt<StatsCell>(*screen, 0, 6)->valueLabel()->text(), "-") << "total time is never dropped";
}

}  // namespace

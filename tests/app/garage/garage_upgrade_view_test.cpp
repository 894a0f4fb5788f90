// The garage's upgrade column over the fixture car U1 (three steps needing levels 1, 3 and 6) in the
// garage under the root controller on the hand-driven clock: the pages a profile gives, the opening
// page, mounting and unmounting, paging and its sounds, and purchases as the saved profile sees them.
#include "app/garage/garage_upgrade_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/garage/garage_upgrade_button.h"
#include "app/garage/garage_upgrade_step_view.h"
#include "app/shell/settings_keys.h"
#include "app/toolkit/td_labeled_progress_view.h"
#include "common/sound/sound.h"
#include "tests/app/garage/garage_screen_fixture.h"
#include "tests/support/log_capture.h"
#include "ui/button.h"
#include "ui/label.h"

namespace {
namespace garage_upgrades {

using namespace garage_screen;

// Drives the upgrade column through its own methods and its buttons, and checks what the pages,
// the performance bars, the sounds and the stored player data show afterwards. The fixture opens
// the garage on a car, enters the upgrade state and lets the clock run until the column has
// settled. What was bought or mounted has to be set up before that, since the opening page depends
// on it. Checks of saved state go through a reloaded player, so they see what reached the stores
// and not just what is in memory.
constexpr const char* kCar = "U1";

// Two numberings meet here. The player's groups count from 0, while the pages and the panel's
// mountGroup, unmountGroup and purchaseGroup count from 1, because page 0 is the stock car. So
// purchaseGroup(3) concerns group 2 of the profile.
class GarageUpgradeViewTest : public GarageScreenTest {
 protected:
  GarageUpgradeViewTest() {
    sound_init();
    sound_set_sfx_volume(1);
    own(kCar);
  }
  // The garage is null when a test never opened it or has already left it. Leaving the panel
  // advances the clock, and the garage is let go before the sound system is destroyed; the base
  // class resets the fleet only after this body.
  ~GarageUpgradeViewTest() override {
    if (garage) leavePanel();
    garage.reset();
    sound_destroy();
  }

  // Bought (and mounted) groups, then the ones to unmount.
  static void buy(const std::vector<int>& groups, const std::vector<int>& unmounted = {}) {
    TDPlayer& player = TDPlayer::currentPlayer();
    for (int group : groups) player.savePurchasedGroup(group, kCar);
    // Unmounting comes second because buying a group also mounts it; the group stays bought.
    for (int group : unmounted) player.setGroup(group, false, kCar);
  }
  // Slightly longer than one page slide, so the slide has ended and the offsets can be compared
  // with their final values.
  void settle() { loop.advance(GarageColumnPanel::kPageSeconds + 0.02); }
  // The garage on `car`, in the upgrade state with its column slid in and settled.
  std::shared_ptr<GarageUpgradeView> openPanel(const std::string& car = kCar) {
    // Kept in the member so that the helpers and the destructor reach the same garage. The
    // returned panel is null if the upgrade view is of another type.
    garage = openOn(car);
    garage->upgradeCar();
    settle();
    return std::dynamic_pointer_cast<GarageUpgradeView>(garage->upgradeView());
  }
  void leavePanel() {
    garage->back();
    settle();
  }
  // The count runs on over the whole test, so the tests compare it with a value taken before the
  // action.
  static uint32_t starts(SoundEffect effect) { return sound_bank.effect_starts[effect]; }
  // An index past the last page throws, as does a page of another type. The tests call this again
  // after each action and do not hold on to a page.
  static GarageUpgradeStepView& page(const GarageUpgradeView& panel, int k) {
    return dynamic_cast<GarageUpgradeStepView&>(*panel.pages().at(static_cast<size_t>(k)));
  }
  // A page as the player reads it: its title, then each shown part.
  static std::string shown(const GarageUpgradeStepView& step) {
    // The title is taken without a visibility check; the other parts appear only when not hidden,
    // in a fixed order. An unbought step within reach reads "STEP 1 | UPGRADE AVAILABLE | $100 |
    // [PURCHASE]".
    std::string text = step.captionLabel()->text();
    if (!step.iconView()->isHidden()) text += " | lock";
    for (const auto& label : {step.headerLabel(), step.priceLabel(), step.noteLabel()})
      if (!label->isHidden()) text += " | " + label->text();
    if (!step.actionButton()->isHidden())
      text += " | [" + step.actionButton()->titleForState(kControlStateNormal) + "]";
    return text;
  }
  const Json perf(const std::vector<std::string>& keys) const {
    // No keys means the stock car, asked for with a null value and not with an empty array.
    return keys.empty() ? TDFleet::fleet().performanceOfCar(kCar, nullptr)
                        : TDFleet::fleet().performanceOfCar(kCar, Json(keys));
  }
  std::string speedFront() const { return garage->bars()[0]->frontLabel()->text(); }

  std::shared_ptr<GarageViewController> garage;
};

// One profile and the pages it should give. The level counts from 0 but the pages name it from 1,
// so level 5 meets "PLAYER LEVEL 6". The bought and unmounted groups count from 0 too.
struct PagesRow {
  const char* name;
  int level;
  std::vector<int> bought;
  std::vector<int> unmounted;
  std::vector<std::string> pages;
};

TEST_F(GarageUpgradeViewTest, PagesFollowTheLevelAndWhatIsBoughtAndMounted) {
  const std::string stock = "STOCK | CAR BASE\nPERFORMANCE LEVEL.";
  // The last two rows tell the locks apart. With level 5 and only group 0 bought, step 3 is held
  // back by the missing step 2. With level 1, which is player level 2, steps 2 and 3 are locked
  // although they are bought.
  const std::vector<PagesRow> rows = {
      {"a new player",
       0,
       {},
       {},
       {stock, "STEP 1 | UPGRADE AVAILABLE | $100 | [PURCHASE]",
        "STEP 2 | lock | $1000 | REQUIRED\nPLAYER LEVEL 3 ",
        "STEP 3 | lock | $700 | REQUIRED\nPLAYER LEVEL 6 "}},
      {"mounted, owned and available",
       5,
       {0, 1},
       {1},
       {stock, "STEP 1 | UPGRADE MOUNTED | [UNMOUNT]", "STEP 2 | UPGRADE OWNED | [MOUNT]",
        "STEP 3 | UPGRADE AVAILABLE | $700 | [PURCHASE]"}},
      {"the step before not bought",
       5,
       {0},
       {},
       {stock, "STEP 1 | UPGRADE MOUNTED | [UNMOUNT]", "STEP 2 | UPGRADE AVAILABLE | $1000 | [PURCHASE]",
        "STEP 3 | lock | $700 | PURCHASE STEP 2\nFIRST"}},
      {"bought earlier, now above the level",
       1,
       {0, 1, 2},
       {},
       {stock, "STEP 1 | UPGRADE MOUNTED | [UNMOUNT]", "STEP 2 | lock | $1000 | REQUIRED\nPLAYER LEVEL 3 ",
        "STEP 3 | lock | $700 | REQUIRED\nPLAYER LEVEL 6 "}},
  };
  for (const PagesRow& row : rows) {
    SCOPED_TRACE(row.name);
    // This wipes the car saved by the fixture's constructor and the welcome funds milestone as
    // well, so both are saved again for each row.
    TDPlayer& player = freshProfile();
    player.savePurchasedCarToGarage(kCar, 1700000000);
    player.saveCareerMilestone("gotFunds");
    setLevel(row.level);
    buy(row.bought, row.unmounted);
    std::shared_ptr<GarageUpgradeView> panel = openPanel();
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->pages().size(), row.pages.size());
    for (size_t k = 0; k < row.pages.size(); ++k)
      EXPECT_EQ(shown(page(*panel, static_cast<int>(k))), row.pages[k]) << k;
    // Two steps back are needed: the first goes from the upgrade column to the car list, the
    // second out of the garage, so that the next row starts with a new one.
    leavePanel();
    leave(garage);
  }
}

TEST_F(GarageUpgradeViewTest, EachPageComparesTheEarlierStepsWithAndWithoutItsOwn) {
  std::shared_ptr<GarageUpgradeView> panel = openPanel();
  const Json& steps = panel->upgrade_groups();
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0]["performance_without"], perf({}));
  EXPECT_FALSE(steps[0].contains("performance_with"));
  // Entry k holds the upgrades fitted once step k is done. Page k therefore compares entry k - 1
  // with entry k: page 2 sets U_T against U_T with U_A. Step 3 brings two upgrades at once.
  const std::vector<std::vector<std::string>> cumulative = {
      {}, {"U_T"}, {"U_T", "U_A"}, {"U_T", "U_A", "U_B", "U_C"}};
  for (size_t k = 1; k < steps.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(steps[k]["index"], k - 1);
    EXPECT_EQ(steps[k]["performance_without"], perf(cumulative[k - 1]));
    EXPECT_EQ(steps[k]["performance_with"], perf(cumulative[k]));
  }
  // Shows that the two sides really differ for a step; equal values would let the comparisons
  // above pass without telling them apart.
  EXPECT_NE(steps[3]["performance_with"], steps[3]["performance_without"]);
}

TEST_F(GarageUpgradeViewTest, OpensAfterTheHighestMountedStepOrOnTheLast) {
  std::shared_ptr<GarageUpgradeView> panel = openPanel();
  // The opening page is the one after the highest mounted step: 0 + 1 here. With all three mounted
  // it would be 3 + 1, which is held to the last page, 3.
  EXPECT_EQ(panel->displayedIndex(), 1) << "none mounted";
  const float list = panel->scrollView()->bounds().size.height;
  EXPECT_FLOAT_EQ(panel->scrollView()->contentOffset().y, std::floor(list)) << "cut to whole points";
  leavePanel();

  setLevel(5);
  buy({0, 1, 2});
  panel = openPanel();
  EXPECT_EQ(panel->lastMountedIndex(), 3);
  EXPECT_EQ(panel->displayedIndex(), 3);
  EXPECT_TRUE(panel->upButton()->isEnabled());
  EXPECT_FALSE(panel->downButton()->isEnabled());
}

TEST_F(GarageUpgradeViewTest, ACarWithoutStepsShowsStockAloneWithTheArrowsOff) {
  own("T1C2");
  // The speed text is read in the car list, before any upgrade column is open, and that garage is
  // left again so that openPanel starts with a new one.
  const std::string stockSpeed = [&] {
    std::shared_ptr<GarageViewController> list = open();
    std::string text = list->bars()[0]->frontLabel()->text();
    leave(list);
    return text;
  }();
  std::shared_ptr<GarageUpgradeView> panel = openPanel("T1C2");
  ASSERT_EQ(panel->pages().size(), 1u);
  EXPECT_EQ(panel->displayedIndex(), 0);
  EXPECT_FALSE(panel->upButton()->isEnabled());
  EXPECT_FALSE(panel->downButton()->isEnabled());
  EXPECT_TRUE(garage->perfNormalLabel()->isHidden());
  EXPECT_TRUE(garage->perfUpgradeLabel()->isHidden());
  EXPECT_EQ(speedFront(), stockSpeed);
  // A back label that was never made and one that is hidden both mean that the bar shows no
  // comparison.
  EXPECT_TRUE(!garage->bars()[0]->backLabel() || garage->bars()[0]->backLabel()->isHidden());
}

TEST_F(GarageUpgradeViewTest, MountingTakesTheStepsBeforeAndUnmountingTheStepsAfter) {
  setLevel(5);
  // All three steps are bought but none is mounted, so every mark seen later comes from the
  // panel's calls.
  buy({0, 1, 2}, {0, 1, 2});
  std::shared_ptr<GarageUpgradeView> panel = openPanel();
  const uint32_t drills = starts(SOUND_UI_GARAGE_DRILL), gears = starts(SOUND_UI_GARAGE_GEARS);
  // One mark for each group in the reloaded profile: "M--" means that only group 0, step 1, is
  // mounted.
  auto mounted = [this] {
    TDPlayer& saved = reloaded();
    std::string marks;
    for (int group = 0; group < 3; ++group) marks += saved.isGroupMountedOnCar(group, kCar) ? "M" : "-";
    return marks;
  };

  // One call mounts groups 0 to 2 yet plays the drill once.
  panel->mountGroup(3);
  EXPECT_EQ(starts(SOUND_UI_GARAGE_DRILL), drills + 1);
  EXPECT_EQ(shown(page(*panel, 3)), "STEP 3 | UPGRADE MOUNTED | [UNMOUNT]") << "the pages follow";
  EXPECT_EQ(mounted(), "MMM");

  panel = std::dynamic_pointer_cast<GarageUpgradeView>(garage->upgradeView());
  // Unmounting step 2 takes step 3 with it and leaves step 1, so "MMM" becomes "M--".
  panel->unmountGroup(2);
  EXPECT_EQ(starts(SOUND_UI_GARAGE_GEARS), gears + 1);
  EXPECT_EQ(mounted(), "M--");

  panel->mountGroup(3);
  panel->unmountAll();
  EXPECT_EQ(starts(SOUND_UI_GARAGE_GEARS), gears + 2);
  EXPECT_EQ(starts(SOUND_UI_GARAGE_DRILL), drills + 2);
  EXPECT_EQ(mounted(), "---");
  // Unmounting gives up no purchase; the steps can be mounted again without paying.
  for (int group = 0; group < 3; ++group) EXPECT_TRUE(reloaded().isGroupPurchasedOnCar(group, kCar));
}

TEST_F(GarageUpgradeViewTest, APurchaseBeforeTheStepBeforeIsBoughtIsRefused) {
  // The level is high enough for step 3, so only the missing earlier steps stand in the way.
  setLevel(5);
  std::shared_ptr<GarageUpgradeView> panel = openPanel();
  const int cash = TDPlayer::currentPlayer().getCash();
  // With the question turned off, a purchase would go through at once, so the missing alert does
  // not merely mean that an answer is awaited.
  settings.setBool(true, kSkipUpgradePurchaseConfirmSetting);
  LogCapture log;
  panel->purchaseGroup(3);
  EXPECT_TRUE(log.contains("prev not purchased..."));
  EXPECT_FALSE(topAlert());
  TDPlayer& saved = reloaded();
  EXPECT_EQ(saved.getCash(), cash);
  EXPECT_FALSE(saved.isGroupPurchasedOnCar(2, kCar));
}

TEST_F(GarageUpgradeViewTest, PagingIsClampedAndSlidesWithOneSoundPerMove) {
  std::shared_ptr<GarageUpgradeView> panel = openPanel();
  ScrollView& list = *panel->scrollView();
  const float height = list.bounds().size.height;
  ASSERT_EQ(panel->displayedIndex(), 1);
  // Page 1 names the stock car and step 1 over the speed bar; the bars compare the two.
  EXPECT_FALSE(garage->perfNormalLabel()->isHidden());
  EXPECT_EQ(garage->perfNormalLabel()->text(), "STOCK");
  EXPECT_EQ(garage->perfUpgradeLabel()->text(), "STEP 1");
  // Bar 3 is used because step 1 changes its value, so its front and back texts must differ.
  ASSERT_TRUE(garage->bars()[3]->backLabel());
  EXPECT_FALSE(garage->bars()[3]->backLabel()->isHidden());
  EXPECT_NE(garage->bars()[3]->frontLabel()->text(), garage->bars()[3]->backLabel()->text());

  // The expected number of slide sounds. It is raised in the very checks where a sound is due, so
  // a check without the increment also proves silence.
  uint32_t slides = starts(SOUND_UI_SLIDE_TINY);
  panel->updatePage();
  EXPECT_EQ(starts(SOUND_UI_SLIDE_TINY), slides) << "the same page";
  // Offsets far outside the list: -3 pages ends on page 0 and 40 pages on page 3, the last one.
  list.setContentOffset({0, -3 * height});
  panel->updatePage();
  EXPECT_EQ(panel->displayedIndex(), 0);
  EXPECT_EQ(starts(SOUND_UI_SLIDE_TINY), ++slides);
  EXPECT_TRUE(garage->perfNormalLabel()->isHidden());
  EXPECT_TRUE(garage->perfUpgradeLabel()->isHidden());
  EXPECT_FALSE(panel->upButton()->isEnabled());
  list.setContentOffset({0, 40 * height});
  panel->updatePage();
  EXPECT_EQ(panel->displayedIndex(), 3);
  EXPECT_FALSE(panel->downButton()->isEnabled());
  EXPECT_EQ(starts(SOUND_UI_SLIDE_TINY), ++slides);

  panel->moveDown();
  EXPECT_EQ(starts(SOUND_UI_SLIDE_TINY), slides) << "no page below";
  panel->moveUp();
  // The sound starts with the move itself; the check after settling makes sure that arriving on
  // the page does not play it again.
  EXPECT_EQ(starts(SOUND_UI_SLIDE_TINY), ++slides);
  settle();
  EXPECT_FLOAT_EQ(list.contentOffset().y, std::floor(2 * height));
  EXPECT_EQ(panel->displayedIndex(), 2);
  EXPECT_EQ(starts(SOUND_UI_SLIDE_TINY), slides) << "once per move";
  EXPECT_EQ(garage->perfUpgradeLabel()->text(), "STEP 2");
  EXPECT_TRUE(panel->upButton()->isEnabled());
  EXPECT_TRUE(panel->downButton()->isEnabled());

  // Replays the arrival on the current page: for page 2 the list jumps to 1 * height and slides to
  // floor(2 * height), with one sound and no change of page.
  panel->animateToCurrent();
  EXPECT_FLOAT_EQ(list.contentOffset().y, height) << "from one page above";
  EXPECT_EQ(starts(SOUND_UI_SLIDE_TINY), ++slides);
  settle();
  EXPECT_FLOAT_EQ(list.contentOffset().y, std::floor(2 * height));
  EXPECT_EQ(starts(SOUND_UI_SLIDE_TINY), slides);
}

TEST_F(GarageUpgradeViewTest, AfterAMountTheArrowsActFromThePageOnScreen) {
  setLevel(5);
  buy({0, 1, 2}, {0, 1, 2});
  std::shared_ptr<GarageUpgradeView> panel = openPanel();
  ASSERT_EQ(panel->displayedIndex(), 1);
  panel->moveDown();
  // Each slide must land before the next arrow press, so that the two moves go from page 1 to 2
  // and then to 3.
  settle();
  panel->moveDown();
  settle();
  ASSERT_EQ(panel->displayedIndex(), 3);
  page(*panel, 3).actionButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  ASSERT_EQ(shown(page(*panel, 3)), "STEP 3 | UPGRADE MOUNTED | [UNMOUNT]");
  EXPECT_EQ(panel->displayedIndex(), 3);
  // From page 3 this leads to page 2. Counting from the opening page 1 would lead to the stock
  // page instead.
  panel->moveUp();
  settle();
  EXPECT_EQ(panel->displayedIndex(), 2);
  EXPECT_EQ(garage->perfUpgradeLabel()->text(), "STEP 2");
}

TEST_F(GarageUpgradeViewTest, BuyingAStepChangesTheSavedProfileOnce) {
  TDPlayer& player = TDPlayer::currentPlayer();
  // Sets the cash to exactly 1000 whatever the player had, so one purchase at $100 leaves 900.
  player.adjustCash(1000 - player.getCash());
  std::shared_ptr<GarageUpgradeView> panel = openPanel();
  const uint32_t drills = starts(SOUND_UI_GARAGE_DRILL);
  page(*panel, 1).actionButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  alertIn();
  std::shared_ptr<TDAlert> alert = topAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->label()->text(), "Do you want to use $100 game credits to buy UPGRADE STEP 1?");
  alert->confirm();
  // The second confirm stands for a double tap. Buying twice would leave 800 and start the drill
  // twice.
  alert->confirm();
  alertIn();
  EXPECT_EQ(starts(SOUND_UI_GARAGE_DRILL), drills + 1);
  EXPECT_EQ(shown(page(*panel, 1)), "STEP 1 | UPGRADE MOUNTED | [UNMOUNT]");
  EXPECT_EQ(panel->displayedIndex(), 1) << "the page on screen stays";
  TDPlayer& saved = reloaded();
  EXPECT_EQ(saved.getCash(), 900);
  EXPECT_TRUE(saved.isGroupPurchasedOnCar(0, kCar));
  EXPECT_TRUE(saved.isGroupMountedOnCar(0, kCar));
}

TEST_F(GarageUpgradeViewTest, WithoutConfirmationTwoQuickPurchasesBuyOnce) {
  TDPlayer& player = TDPlayer::currentPlayer();
  player.adjustCash(1000 - player.getCash());
  settings.setBool(true, kSkipUpgradePurchaseConfirmSetting);
  std::shared_ptr<GarageUpgradeView> panel = openPanel();
  panel->purchaseGroup(1);
  // The clock does not move between the two calls, so the second one arrives before any animation
  // could have run.
  panel->purchaseGroup(1);
  alertIn();
  TDPlayer& saved = reloaded();
  EXPECT_EQ(saved.getCash(), 900);
  EXPECT_TRUE(saved.isGroupPurchasedOnCar(0, kCar));
}

TEST_F(GarageUpgradeViewTest, AnUnaffordableStepGivesTheNoticeAndChangesNothing) {
  TDPlayer& player = TDPlayer::currentPlayer();
  player.adjustCash(50 - player.getCash());
  std::shared_ptr<GarageUpgradeView> panel = openPanel();
  page(*panel, 1).actionButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  alertIn();
  ASSERT_TRUE(topAlert());
  // The question comes up even with $50 against a price of $100; only confirming it brings the
  // notice, which is then the topmost alert.
  topAlert()->confirm();
  alertIn();
  ASSERT_TRUE(topAlert());
  EXPECT_EQ(topAlert()->captionLabel()->text(), "Not enough cash");
  EXPECT_EQ(shown(page(*panel, 1)), "STEP 1 | UPGRADE AVAILABLE | $100 | [PURCHASE]");
  TDPlayer& saved = reloaded();
  EXPECT_EQ(saved.getCash(), 50);
  EXPECT_FALSE(saved.isGroupPurchasedOnCar(0, kCar));
}

}  // namespace garage_upgrades
}  // namespace

// The garage screen under the root controller on the hand-driven clock, over the garage fixture fleet
// (and the bundle's fleet where that matters) with a recording scene: the cars it offers and shows
// first, switching, prices, purchases as the saved profile sees them, the welcome funds, the view
// states and the ways out.
#include "app/garage/garage_view_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/garage/garage_arrow_button.h"
#include "app/garage/garage_owned_view.h"
#include "app/garage/garage_purchase_view.h"
#include "app/garage/garage_side_panel.h"
#include "app/garage/garage_stage.h"
#include "app/garage/owned_car_label.h"
#include "app/player/player_save.h"
#include "app/player/td_career.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/shell/settings_keys.h"
#include "app/toolkit/colored_arrow_label.h"
#include "app/toolkit/purchase_alert.h"
#include "app/toolkit/td_labeled_progress_view.h"
#include "tests/app/garage/garage_screen_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_gl_screen.h"
#include "ui/button.h"
#include "ui/gl_view.h"
#include "ui/label.h"
#include "ui/scroll_view.h"

namespace {
namespace garage_screen_cases {

using namespace garage_screen;

// Drives the garage screen through the root controller on a clock that moves only when a test
// advances it, then checks the views, the recorded scene calls and the saved profile. A test first
// sets up cars, events, profile and settings, then calls open(), since the offered cars and the
// starting car are settled there. After each change of car switchDone() runs the clock on before
// the panel is read, and alertIn() does the same around alerts. reloaded() gives the profile as
// its stores hold it, so checks on it prove that a change was saved. Cases that loop call leave()
// before the next round, so that one garage is gone before another opens.
const std::vector<std::string> kEveryFixtureCar = {"T1C2", "A1", "A2", "A3", "A4", "B1", "S1", "S2", "U1"};
// The class A part of the fixture fleet in the same order as above. The lists are compared as
// whole vectors, so the order counts as well as the members.
const std::vector<std::string> kClassA = {"A1", "A2", "A3", "A4"};

// One case of the starting-car rule. The owned cars are bought in the order given, which some rows
// choose to differ from the fleet order; an empty lastUsed means the setting is absent.
struct CarListRow {
  const char* name;
  Json options;
  std::vector<std::string> owned;
  std::optional<std::string> lastUsed;
  std::vector<std::string> listed;
  std::string first;
};

// The rule these rows pin down: with race options the garage starts on the last car used if the
// race is on a downloaded track and that car is owned, else on the first owned car in list order,
// else on the first listed. Without options ownership plays no part, so owning A2 still starts on
// T1C2.
TEST_F(GarageScreenTest, OffersTheCarsOfTheRaceAndStartsOnTheRightOne) {
  const std::string all = "GT_ALL", classA = "GT_A";
  // Of the three plain race options only this one, with track_type 2, lets the last car used
  // decide.
  const Json downloaded = {{"race_options", {{"race_type", 2}, {"track_type", 2}, {"track_id", "77"}}}};
  const Json bundled = {{"race_options", {{"race_type", 2}, {"track_type", 1}, {"data_file", "x"}}}};
  const Json testRace = {{"race_options", {{"race_type", 1}, {"on_close_action", 1}, {"id", 4}}}};
  // Neighbouring rows differ in as little as possible. Buying A4 before A2 still starts on A2,
  // which shows that list order wins over purchase order, and the bundled row repeats the owned
  // and last cars of the downloaded row to get A2 where that one gets A4.
  const std::vector<CarListRow> rows = {
      {"no options: every car from the first", nullptr, {"A2"}, std::nullopt, kEveryFixtureCar, "T1C2"},
      {"an ALL stage starts on the first owned",
       stageOptions(all),
       {"A3", "S1"},
       std::nullopt,
       kEveryFixtureCar,
       "A3"},
      {"a class without an owned car starts on its first",
       stageOptions(classA),
       {"B1"},
       std::nullopt,
       kClassA,
       "A1"},
      {"a class starts on its first owned", stageOptions(classA), {"A4", "A2"}, std::nullopt, kClassA, "A2"},
      {"an unknown event offers every car",
       stageOptions("NO_SUCH"),
       {"B1"},
       std::nullopt,
       kEveryFixtureCar,
       "B1"},
      {"a downloaded track's race: the last car used",
       downloaded,
       {"A2", "A4"},
       "A4",
       kEveryFixtureCar,
       "A4"},
      {"the last car used but not owned is ignored", downloaded, {"A2"}, "A4", kEveryFixtureCar, "A2"},
      {"an unknown last car is ignored", downloaded, {"A2"}, "ZZ", kEveryFixtureCar, "A2"},
      {"a bundle track's race ignores the last car", bundled, {"A2", "A4"}, "A4", kEveryFixtureCar, "A2"},
      {"a test race starts on the first owned", testRace, {"S2", "B1"}, "S2", kEveryFixtureCar, "B1"},
  };
  for (const CarListRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A new profile for each row, so that cars owned in the row before cannot decide where this
    // one starts.
    TDPlayer& player = freshProfile();
    addEvent(all, "ALL");
    addEvent(classA, "A");
    // Marks the welcome funds as already given, so that no welcome alert comes up over the garage.
    player.saveCareerMilestone("gotFunds");
    for (const std::string& key : row.owned) own(key);
    // The settings are shared by all rows, so a row without a last car has to remove the key
    // rather than leave it alone.
    if (row.lastUsed)
      settings.setString(*row.lastUsed, kLastUsedCarSetting);
    else
      settings.removeObjectForKey(kLastUsedCarSetting);
    std::shared_ptr<GarageViewController> garage = open(row.options);
    ASSERT_TRUE(garage);
    EXPECT_EQ(keys(*garage), row.listed);
    EXPECT_EQ(shownKey(*garage), row.first);
    leave(garage);
    // The controller must have let go of this garage before the next row opens its own.
    ASSERT_EQ(controller->garage(), nullptr);
  }
}

// Where views draw the screen's pixels the garage's scene takes its share of them, drawn at the
// view's own pixel size with the scale that measures its points; elsewhere whole pixels per point.
TEST_F(GarageScreenTest, TheSceneDrawsAtItsShareOfTheScreensPixelsOrAtWholePixelsPerPoint) {
  // Both cases carry the same share, so the second one shows that the share has no effect when
  // views do not draw the screen's pixels.
  struct Case {
    const char* name;
    bool screen_pixels;
    float share;
  } cases[] = {{"the screen's pixels", true, 0.5f}, {"the device's pixels", false, 0.5f}};
  // A fractional scale tells the two modes apart: 1.5 * 0.5 gives 0.75 pixels per point in the
  // first case, while the second is expected to use 2 whole pixels per point.
  GLView::setScreenScale(1.5f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLView::setDrawsScreenPixels(c.screen_pixels);
    GLView::setSceneScale(c.share);
    std::shared_ptr<GarageViewController> garage = open();
    GLView& view = *garage->glView();
    // Draws a frame at once; the recording stage keeps the size and scale it was given, which the
    // checks below read.
    view.display();
    const Size size = view.bounds().size;
    const float scale = c.screen_pixels ? 1.5f * c.share : 2.0f;
    EXPECT_FLOAT_EQ(view.contentScaleFactor(), scale);
    // The drawn size is rounded to the nearest pixel, since points times 0.75 need not be whole.
    EXPECT_EQ(stage->drawn.width, static_cast<int>(std::lround(size.width * scale)));
    EXPECT_EQ(stage->drawn.height, static_cast<int>(std::lround(size.height * scale)));
    EXPECT_FLOAT_EQ(stage->drawn.scale, scale);
    leave(garage);
  }
  // These are static settings of GLView and would outlast this test, so they are put back for the
  // tests that follow.
  GLView::setSceneScale(1);
  GLView::setDrawsScreenPixels(false);
  GLView::setScreenScale(0);
}

TEST_F(GarageScreenTest, TheBundleFleetIsOfferedByIndexAndAClassEventByItsClass) {
  // Puts the bundle's fleet in place of the fixture cars; it has to happen before open(), which
  // reads the fleet for its list.
  TDFleet::installFleetForTesting();
  std::shared_ptr<GarageViewController> garage = open();
  const std::vector<const Json*> sorted = TDFleet::fleet().sortedCars();
  ASSERT_EQ(garage->cars().size(), sorted.size());
  // A lower bound, so that the fleet may grow while the loop below still has pairs to compare.
  ASSERT_GE(sorted.size(), 13u);
  // The comparison is strict, so two cars with the same index fail here just as a wrong order
  // does.
  for (size_t i = 1; i < sorted.size(); ++i)
    EXPECT_LT((*garage->cars()[i - 1])["index"].get<int>(), (*garage->cars()[i])["index"].get<int>());
  leave(garage);

  const std::string classB = addEvent("GT_B", "B");
  garage = open(stageOptions(classB));
  // The loop over the cars would pass on an empty list, so the list is checked first.
  ASSERT_FALSE(garage->cars().empty());
  for (const Json* car : garage->cars()) EXPECT_EQ((*car)["class"], "B");
}

TEST_F(GarageScreenTest, ArrowsWrapAndEachTapSwitchesOneCarWithTheLabelsFading) {
  std::shared_ptr<GarageViewController> garage = open();
  switchDone();
  const size_t last = garage->cars().size() - 1;
  // From index 0 the previous arrow wraps to the last car, index 8 of the nine fixture cars, and
  // the next arrow wraps back to 0. The scene is told the direction of the arrow, not that of the
  // jump in the index.
  garage->previousButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(garage->carIndex(), last);
  EXPECT_EQ(sceneCalls->back(), "previous default");
  switchDone();
  garage->nextButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(garage->carIndex(), 0u);
  EXPECT_EQ(sceneCalls->back(), "next default");
  switchDone();

  // Three quick taps: three cars on, one scene change each.
  const size_t changesBefore = sceneCalls->size();
  // The taps come 0.02 s apart, well inside the 0.2 s fade of the first, so a switch still in
  // progress must neither swallow a tap nor merge two scene changes into one.
  for (int tap = 0; tap < 3; ++tap) {
    garage->nextCar();
    loop.advance(0.02);
  }
  EXPECT_EQ(garage->carIndex(), 3u);
  EXPECT_EQ(sceneCalls->size(), changesBefore + 3);

  // The title fades out over 0.2 s, shows the new car and fades in over 0.3 s.
  switchDone();
  // Goes from index 3 (A3, titled Buggy) to index 4 (A4, titled Hatch Sport). The steps below look
  // at the title 0.1, 0.21, 0.36 and 0.52 s after this call.
  garage->nextCar();
  loop.advance(0.1);
  // The presentation holds the alpha as drawn in the middle of an animation. Halfway through the
  // fade the bounds are wide, so that the check does not depend on the exact curve.
  const float half = garage->carTitleLabel()->presentation().alpha;
  EXPECT_GT(half, 0.05f);
  EXPECT_LT(half, 0.95f);
  EXPECT_EQ(garage->carTitleLabel()->text(), "Buggy") << "the old title until it has faded";
  // Now 0.21 s in: the fade-out has ended, the text has changed and the fade-in has only just
  // begun, so the alpha is still low.
  loop.advance(0.11);
  EXPECT_EQ(garage->carTitleLabel()->text(), "Hatch Sport");
  EXPECT_LT(garage->carTitleLabel()->presentation().alpha, 0.2f);
  // At 0.36 s the fade-in has run for 0.16 of its 0.3 s.
  loop.advance(0.15);
  const float rising = garage->carTitleLabel()->presentation().alpha;
  EXPECT_GT(rising, 0.2f);
  EXPECT_LT(rising, 0.95f);
  // At 0.52 s both fades, 0.5 s together, are over.
  loop.advance(0.16);
  EXPECT_FLOAT_EQ(garage->carTitleLabel()->presentation().alpha, 1);
}

TEST_F(GarageScreenTest, NothingSwitchesWhileAPurchaseConfirmationIsOpen) {
  std::shared_ptr<GarageViewController> garage = open();
  switchDone();
  // The profile does not own the first car, so this asks for confirmation rather than buying at
  // once.
  garage->purchaseCar();
  alertIn();
  ASSERT_TRUE(std::dynamic_pointer_cast<PurchaseAlert>(topAlert()));
  garage->nextCar();
  garage->previousCar();
  EXPECT_EQ(garage->carIndex(), 0u);
  // Cancelling must free the arrows again; the next switch then moves one car from index 0, which
  // also shows that the two refused switches were not saved up.
  topAlert()->cancel();
  alertIn();
  garage->nextCar();
  EXPECT_EQ(garage->carIndex(), 1u);
}

// One price case: the cash price of A1, the discount on the profile and the price that must be
// shown and charged.
struct PriceRow {
  const char* name;
  int cash;
  Json discount;  // {"amount", "type"} or null
  int shown;
};

TEST_F(GarageScreenTest, ThePriceShownIsThePriceCharged) {
  // 30001 is chosen because 25 % off does not come out whole: 30001 * 0.75 = 22500.75, which must
  // become 22500, rounded down. A discount whose type names another car leaves the price as it is.
  const std::vector<PriceRow> rows = {
      {"no discount", 30001, nullptr, 30001},
      {"25 % on every car", 30001, {{"amount", 25}, {"type", "all"}}, 22500},
      {"25 % on this car", 30001, {{"amount", 25}, {"type", "A1"}}, 22500},
      {"a discount for another car", 30001, {{"amount", 25}, {"type", "A2"}}, 30001},
  };
  for (const PriceRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The price is changed before the garage opens, so that the screen is built from the new
    // value.
    setCar("A1", {{"price", {{"cash", row.cash}}}});
    TDPlayer& player = freshProfile();
    player.saveCareerMilestone("gotFunds");
    // adjustCash adds a difference, so the target less the present balance sets the balance to
    // exactly 100000.
    player.adjustCash(100000 - player.getCash());
    if (row.discount.is_object())
      player.setCarDiscount(row.discount["amount"], row.discount["type"].get<std::string>());
    else
      player.removeCarDiscount();
    std::shared_ptr<GarageViewController> garage = open();
    garage->nextCar();
    switchDone();
    ASSERT_EQ(shownKey(*garage), "A1");
    ASSERT_TRUE(garage->purchaseView());
    EXPECT_EQ(garage->purchaseView()->priceLabel()->text(), "$" + std::to_string(row.shown));
    EXPECT_EQ(garage->getCarPrice(), row.shown);
    // With the confirmation skipped, purchaseCar() buys straight away and the charge can be read
    // on the next line.
    settings.setBool(true, kSkipPurchaseConfirmSetting);
    garage->purchaseCar();
    // The label, getCarPrice() and the saved balance must agree: with the discount 100000 - 22500
    // leaves 77500.
    EXPECT_EQ(reloaded().getCash(), 100000 - row.shown);
    // The setting would carry over into the next row, so it is switched off again.
    settings.setBool(false, kSkipPurchaseConfirmSetting);
    leave(garage);
  }
}

// A car may be bought one level ahead: with level 5 required, a player of level 3 finds it locked
// and a player of level 4 can buy it.
TEST_F(GarageScreenTest, ACarAboveTheNextLevelIsLocked) {
  setCar("A1", {{"required_level", 5}});
  TDPlayer& player = TDPlayer::currentPlayer();
  // Fame decides the level: 300 gives level 3 here and 540, further down, gives level 4.
  player.adjustFame(300 - player.getFame());
  ASSERT_EQ(player.getPlayerLevel(), 3);
  std::shared_ptr<GarageViewController> garage = open();
  garage->nextCar();
  switchDone();
  std::shared_ptr<GaragePurchaseView> panel = garage->purchaseView();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->purchaseButton()->titleForState(kControlStateNormal), "LOCKED");
  EXPECT_FALSE(panel->purchaseButton()->isEnabled());
  EXPECT_EQ(panel->buyLabel()->text(), "PLAYER LEVEL 5 REQUIRED TO PURCHASE");

  player.adjustFame(540 - player.getFame());
  ASSERT_EQ(player.getPlayerLevel(), 4);
  // Leaving the car and coming back shows it afresh with the new level. The panel is then fetched
  // again, as the one held from before may no longer be the garage's own.
  garage->nextCar();
  switchDone();
  garage->previousCar();
  switchDone();
  panel = garage->purchaseView();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->purchaseButton()->titleForState(kControlStateNormal), "BUY CAR");
  EXPECT_TRUE(panel->purchaseButton()->isEnabled());
  EXPECT_EQ(panel->buyLabel()->text(), "AVAILABLE FOR PURCHASE");
}

TEST_F(GarageScreenTest, AConfirmedPurchaseChangesTheSavedProfileOnce) {
  TDPlayer& player = TDPlayer::currentPlayer();
  // 20000 less the discounted price of 4000 must leave 16000; a second charge would leave less.
  player.adjustCash(20000 - player.getCash());
  player.setCarDiscount(20, std::string("all"));
  std::shared_ptr<GarageViewController> garage = open();
  garage->nextCar();
  switchDone();
  ASSERT_EQ(shownKey(*garage), "A1");  // 5000, 4000 after the discount
  // Notifications are counted from here, so that only those of this purchase matter.
  const int purchasedBefore = world.postedCount("kGameCarPurchasedNotification");

  // The purchase starts from the panel's button, while the repeated request below calls the method
  // itself; both lead to the same single confirmation.
  garage->purchaseView()->purchaseButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // A second tap while the confirmation is open asks nothing more.
  garage->purchaseCar();
  alertIn();
  ASSERT_EQ(controller->alertsView()->subviews().size(), 1u);
  std::shared_ptr<TDAlert> alert = topAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->label()->text(), "Do you want to use $4000 game credits to buy Hatch?");
  // Confirmed twice in a row, before the alert has had time to close: the second call must not buy
  // again.
  alert->confirm();
  alert->confirm();
  alertIn();
  switchDone();

  TDPlayer& saved = reloaded();
  EXPECT_EQ(saved.getCash(), 16000);
  EXPECT_TRUE(saved.hasPurchasedCar("A1"));
  EXPECT_EQ(saved.getActiveCar(), "A1");
  // The purchase uses up the discount, even one that applied to every car.
  EXPECT_TRUE(saved.getCarDiscount().is_null());
  EXPECT_EQ(world.postedCount("kGameCarPurchasedNotification"), purchasedBefore + 1);
  // The garage takes input again and has no alert pending, so a later purchase can be asked for.
  EXPECT_TRUE(garage->guiEnabled());
  EXPECT_EQ(garage->alertAction(), GarageViewController::kNoAlert);
  // The owned car now shows its panel and tag.
  EXPECT_TRUE(garage->ownedView());
  EXPECT_FALSE(garage->ownedCarLabel()->isHidden());
}

TEST_F(GarageScreenTest, APadsFirstMoveLandsOnRaceForAnOwnedCarElseOnThePurchase) {
  own("A2");
  // Starts on A1, which is not owned, with the owned A2 one step further on.
  std::shared_ptr<GarageViewController> garage = openOn("A1");
  window->moveFocus(FocusDirection::Down);
  EXPECT_EQ(window->focusedControl(), garage->purchaseView()->purchaseButton());
  // With the focus cleared, the next move counts as a first move again instead of going on from
  // the purchase button.
  window->setFocus(nullptr);
  garage->nextCar();
  switchDone();
  ASSERT_EQ(shownKey(*garage), "A2");
  window->moveFocus(FocusDirection::Down);
  EXPECT_EQ(window->focusedControl(), garage->ownedView()->raceButton());
}

TEST_F(GarageScreenTest, WithoutConfirmationTwoQuickTapsBuyOnce) {
  settings.setBool(true, kSkipPurchaseConfirmSetting);
  TDPlayer& player = TDPlayer::currentPlayer();
  player.adjustCash(20000 - player.getCash());
  std::shared_ptr<GarageViewController> garage = open();
  garage->nextCar();
  switchDone();
  // The panel is held here so that both taps reach the same button, even if the garage drops the
  // panel after the first.
  std::shared_ptr<GaragePurchaseView> panel = garage->purchaseView();
  panel->purchaseButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  panel->purchaseButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(topAlert(), nullptr);
  // One charge of 5000 from 20000; two would leave 10000.
  EXPECT_EQ(reloaded().getCash(), 15000);
}

TEST_F(GarageScreenTest, AnUnaffordableOrFreeCarGivesTheNotEnoughCashNotice) {
  struct Row {
    const char* name;
    int price;
    int cash;
  };
  // The first row is one credit short of the price, the edge of what can be paid. The second has
  // plenty of cash but a price of 0, which is refused in the same way and does not give the car
  // away.
  for (const Row& row : {Row{"too dear", 5000, 4999}, Row{"free", 0, 50000}}) {
    SCOPED_TRACE(row.name);
    setCar("A1", {{"price", {{"cash", row.price}}}});
    TDPlayer& player = freshProfile();
    player.saveCareerMilestone("gotFunds");
    player.adjustCash(row.cash - player.getCash());
    std::shared_ptr<GarageViewController> garage = open();
    garage->nextCar();
    switchDone();
    garage->purchaseCar();
    alertIn();
    // The notice comes only after the player has confirmed, so the question is answered first and
    // the alert on top afterwards is another one.
    topAlert()->confirm();
    alertIn();
    std::shared_ptr<TDAlert> notice = topAlert();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->captionLabel()->text(), "Not enough cash");
    TDPlayer& saved = reloaded();
    // A refused purchase must leave both the balance and the list of purchased cars untouched.
    EXPECT_EQ(saved.getCash(), row.cash);
    EXPECT_FALSE(saved.hasPurchasedCar("A1"));
    notice->cancel();
    alertIn();
    leave(garage);
  }
}

// Passes false to the fixture so that the profile starts without the welcome funds marked as
// given, which lets the welcome alert come up.
class GarageWelcomeTest : public GarageScreenTest {
 protected:
  GarageWelcomeTest() : GarageScreenTest(false) {}
};

TEST_F(GarageWelcomeTest, TheWelcomeFundsComeOnceOverTwoVisitsAndARestart) {
  const int cash = TDPlayer::currentPlayer().getCash();
  // Opened step by step rather than with open(), because the checks need the clock at the moment
  // the garage is set up.
  controller->showGarageWithOptions(nullptr);
  // The garage is set up once the cover is in; the welcome comes 0.7 s later.
  loop.advance(kFade + 0.001);
  std::shared_ptr<GarageViewController> garage =
      std::dynamic_pointer_cast<GarageViewController>(controller->garage());
  ASSERT_TRUE(garage);
  // Brings the time since the set-up to 0.681 s, just short of the 0.7 s delay; the next advance
  // takes it to 0.711 s, just past it.
  loop.advance(0.68);
  EXPECT_EQ(topAlert(), nullptr);
  loop.advance(0.03);
  std::shared_ptr<TDAlert> welcome = topAlert();
  ASSERT_TRUE(welcome);
  EXPECT_EQ(welcome->alertAction(), TorvandaController::kAlertWelcomeToTheTeam);
  EXPECT_EQ(welcome->captionLabel()->text(), "Welcome to the team");
  alertIn();
  welcome->cancel();
  alertIn();
  // Read after the alert was cancelled: closing it that way does not cost the player the funds.
  EXPECT_EQ(TDPlayer::currentPlayer().getCash(), cash + 105000);

  // A second visit, and one after a restart (the profile loaded again from its stores).
  for (bool restart : {false, true}) {
    // Each round first closes the garage of the visit before; the second round also loads the
    // profile again, so the mark that the funds were given must have been saved.
    leave(garage);
    if (restart) reloaded();
    garage = open();
    // Longer than the 0.7 s delay, so a second welcome would have shown by now.
    loop.advance(1.0);
    EXPECT_EQ(topAlert(), nullptr);
    EXPECT_EQ(TDPlayer::currentPlayer().getCash(), cash + 105000);
  }
}

TEST_F(GarageWelcomeTest, AGarageClosedWithinTheDelayShowsNoWelcome) {
  controller->showGarageWithOptions(nullptr);
  loop.advance(kFade + 0.05);
  ASSERT_TRUE(controller->garage());
  // The cover's fade-out must end before back is taken.
  loop.advance(kFade);
  // The garage has been up for 0.05 s and one fade, so the welcome is still pending when it
  // closes.
  controller->back();
  // Runs well past the moment when the welcome was due; its timer must do nothing for a garage
  // that is gone.
  loop.advance(2.0);
  EXPECT_EQ(controller->garage(), nullptr);
  EXPECT_EQ(topAlert(), nullptr);
}

TEST_F(GarageScreenTest, PanelStatesAndBack) {
  own("T1C2");
  // A race of type 8 brings up the label asking for a car for the rally, which the panels must
  // hide and the list must show again.
  std::shared_ptr<GarageViewController> garage = open({{"race_options", {{"race_type", 8}}}});
  switchDone();
  ASSERT_TRUE(garage->ownedView());
  ASSERT_TRUE(garage->rallySelectLabel());
  EXPECT_EQ(garage->rallySelectLabel()->text(), "Select car for this rally");

  // Both panels go through the same steps. They differ in the view state, 3 for paint and 4 for
  // upgrade, and in the performance bars, which stay visible only for the upgrade.
  for (const auto& [name, enter, state, performanceShown] :
       {std::tuple{"PAINT", &GarageViewController::paintCar, 3, false},
        std::tuple{"UPGRADE", &GarageViewController::upgradeCar, 4, true}}) {
    SCOPED_TRACE(name);
    ((*garage).*enter)();
    // Long enough for the panel to slide in and for the views it replaces to hide; the owned panel
    // is dropped only once it has hidden.
    loop.advance(0.31);
    EXPECT_EQ(garage->viewState(), state);
    EXPECT_TRUE(garage->rallySelectLabel()->isHidden());
    EXPECT_TRUE(garage->nextButton()->isHidden());
    EXPECT_TRUE(garage->previousButton()->isHidden());
    EXPECT_EQ(garage->performanceView()->isHidden(), !performanceShown);
    EXPECT_EQ(garage->ownedView(), nullptr) << "the owned panel hid and went";
    EXPECT_EQ(garage->purchaseView(), nullptr);
    const std::shared_ptr<GarageSidePanel>& panel = state == 3 ? garage->paintView() : garage->upgradeView();
    ASSERT_TRUE(panel);
    // An open panel's right edge lies one point beyond the edge of the screen.
    EXPECT_FLOAT_EQ(panel->frame().maxX(), static_cast<float>(TorvandaController::w()) + 1);
    // A tap on the car closes the panel.
    garage->tap();
    loop.advance(0.31);
    EXPECT_EQ(garage->viewState(), 2);
    EXPECT_EQ(garage->paintView(), nullptr);
    EXPECT_EQ(garage->upgradeView(), nullptr);
    EXPECT_FALSE(garage->rallySelectLabel()->isHidden());
    EXPECT_FALSE(garage->nextButton()->isHidden());
    EXPECT_FALSE(garage->performanceView()->isHidden());
    EXPECT_TRUE(garage->ownedView());
    // Back from a panel returns to the list too.
    ((*garage).*enter)();
    loop.advance(0.31);
    // Back goes through the controller here, yet it must close only the panel: the state returns
    // to 2, the car list, and the garage stays open.
    controller->back();
    loop.advance(0.31);
    EXPECT_EQ(garage->viewState(), 2);
    EXPECT_EQ(controller->garage(), garage);
  }
  // In the list a tap does nothing; back does nothing during a switch, then closes the garage.
  garage->tap();
  EXPECT_EQ(garage->viewState(), 2);
  // While a transition is marked active both ways out are ignored: back does not close the garage
  // and selectCar starts no race.
  controller->setTransitionActive(true);
  garage->back();
  garage->selectCar();
  controller->setTransitionActive(false);
  EXPECT_EQ(controller->garage(), garage);
  EXPECT_TRUE(races.empty());
  leave(garage);
  EXPECT_EQ(controller->garage(), nullptr);
}

TEST_F(GarageScreenTest, BackFromAnEditorTestRaceReopensTheEditor) {
  std::shared_ptr<GarageViewController> garage =
      open({{"race_options", {{"race_type", 1}, {"on_close_action", 1}, {"id", 9}}}});
  garage->back();
  // The test gives up its own reference so that it does not keep the garage alive while the
  // controller changes screens.
  garage.reset();
  loop.advance(4 * kFade);
  ASSERT_EQ(editors.size(), 1u);
  // The root controller takes "test_race_cancelled" for itself and opens the editor on the track.
  EXPECT_EQ(editors[0], (Json{{"start_type", 3}, {"id", 9}}));
}

TEST_F(GarageScreenTest, RaceActivatesTheCarAndHandsTheOptionsOnUnchanged) {
  own("A2");
  own("A4");
  // Holds more keys than the garage needs to choose a car, so that one lost or altered on the way
  // to the race would show.
  const Json options = {{"race_type", 2}, {"track_type", 2}, {"track_id", "4711"}, {"race_direction", 1}};
  std::shared_ptr<GarageViewController> garage = open({{"race_options", options}});
  switchDone();
  ASSERT_EQ(shownKey(*garage), "A2");
  // Two steps, as A3 lies between A2 and A4; a car that is not owned is still shown, not skipped.
  garage->nextCar();
  switchDone();
  garage->nextCar();
  switchDone();
  ASSERT_EQ(shownKey(*garage), "A4");
  ASSERT_TRUE(garage->ownedView());
  garage->ownedView()->raceButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // The button is off as soon as it is tapped, so a second tap during the change of screen cannot
  // start another race.
  EXPECT_FALSE(garage->ownedView()->raceButton()->isEnabled());
  garage.reset();
  loop.advance(4 * kFade);
  ASSERT_EQ(races.size(), 1u);
  EXPECT_EQ(races[0], options);
  EXPECT_EQ(TDPlayer::currentPlayer().getActiveCar(), "A4");
  // Choosing a car for a race also stores it as the last one used, the setting that decides the
  // starting car for downloaded tracks.
  EXPECT_EQ(settings.stringForKey(kLastUsedCarSetting), "A4");
}

TEST_F(GarageScreenTest, RaceWithoutOptionsShowsTheCareer) {
  own("T1C2");
  std::shared_ptr<GarageViewController> garage = open();
  // There is no race to start, so choosing the car leads on to the career screen and the race list
  // stays empty.
  garage->selectCar();
  garage.reset();
  loop.advance(4 * kFade);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenCareer);
  EXPECT_TRUE(races.empty());
}

TEST_F(GarageScreenTest, TheUpgradeNoticeFollowsTheProfile) {
  // A1's first step needs level 2 (shown from level 1), its second level 5.
  own("A1");
  own("A2");
  std::shared_ptr<GarageViewController> garage = open();
  garage->nextCar();
  switchDone();
  ASSERT_EQ(shownKey(*garage), "A1");
  ASSERT_TRUE(garage->ownedView());
  TDPlayer& player = TDPlayer::currentPlayer();
  player.adjustFame(60 - player.getFame());  // level 1
  // Going to the next car and back shows A1 anew, so that its notices are worked out from the fame
  // just set.
  garage->nextCar();
  switchDone();
  garage->previousCar();
  switchDone();
  // The panel's slide-in, then the notice's rise.
  loop.advance(0.61);
  std::shared_ptr<ColoredArrowLabel> notice = garage->ownedView()->upgradeNotify();
  EXPECT_FALSE(notice->isHidden());
  EXPECT_FLOAT_EQ(notice->presentation().alpha, 1);
  EXPECT_EQ(notice->label()->text(), "NEW AVAILABLE!");
  // A1's gold paint (level 1, a higher multiplier than the default) is within reach: "!".
  EXPECT_FALSE(garage->ownedView()->paintNotify()->isHidden());
  EXPECT_FLOAT_EQ(garage->ownedView()->paintNotify()->presentation().alpha, 1);
  // A2 has no upgrade steps: the notice sinks and fades on the same panel.
  garage->nextCar();
  switchDone();
  loop.advance(0.61);
  ASSERT_EQ(shownKey(*garage), "A2");
  // The drawn alpha is checked rather than the hidden flag, since the notices leave by fading out.
  EXPECT_FLOAT_EQ(garage->ownedView()->upgradeNotify()->presentation().alpha, 0);
  EXPECT_FLOAT_EQ(garage->ownedView()->paintNotify()->presentation().alpha, 0);
}

TEST_F(GarageScreenTest, TheGarageTearsItsSceneDownBeforeItsDeallocNotice) {
  std::vector<std::string> order;
  // Serves only as the identity the observer is registered under; its value is not used.
  auto observer = std::make_shared<int>(0);
  NotificationCenter::defaultCenter().addObserver(
      observer, "garageDealloc", nullptr, [&](const Notification&) { order.push_back("garageDealloc"); });
  std::shared_ptr<GarageViewController> garage = open();
  EXPECT_EQ(sceneCalls->front(), "init default");
  leave(garage);
  ASSERT_EQ(controller->garage(), nullptr);
  ASSERT_EQ(order.size(), 1u);
  // Free is the last call recorded and comes once: nothing reaches the scene after it is torn
  // down, and it is not torn down twice.
  EXPECT_EQ(sceneCalls->back(), "free");
  EXPECT_EQ(std::count(sceneCalls->begin(), sceneCalls->end(), "free"), 1);
}

TEST_F(GarageScreenTest, DraggingThePanSurfaceTurnsTheCamera) {
  std::shared_ptr<GarageViewController> garage = open();
  loop.advance(0.2);
  const float start = garage->orbitAngle();
  const Point offset = garage->scrollView()->contentOffset();
  // Moving the content by 100 points must turn the camera by 0.2, that is 0.002 for each point.
  garage->scrollView()->setContentOffset({offset.x + 100, offset.y});
  loop.advance(0.1);
  EXPECT_NEAR(garage->orbitAngle() - start, 0.2f, 1e-3f);
}

TEST_F(GarageScreenTest, TheUpgradePanelsPreviewShowsAStepOnTheBarsInItsStateOnly) {
  own("T1C2");
  std::shared_ptr<GarageViewController> garage = open();
  switchDone();
  // The values are picked to show the rounding: 150.4 reads 150 kph and 171.6 reads 172 kph, while
  // grip keeps two decimals, so 1.5 reads 1.50 g.
  const Json normal = {{"speed_max_normalized", 0.5},
                       {"speed_max_human", 150.4},
                       {"grip_normalized", 0.2},
                       {"grip_human", 1.234}};
  const Json upgraded = {{"speed_max_normalized", 0.6},
                         {"speed_max_human", 171.6},
                         {"grip_normalized", 0.3},
                         {"grip_human", 1.5}};
  const std::string listed = garage->bars()[0]->frontLabel()->text();
  garage->updatePerformance(normal, &upgraded);
  EXPECT_EQ(garage->bars()[0]->frontLabel()->text(), listed) << "the car list ignores it";

  // The state changes at once, so the preview is accepted without running the clock.
  garage->upgradeCar();
  garage->updatePerformance(normal, &upgraded);
  const auto& speed = garage->bars()[0];
  EXPECT_EQ(speed->frontLabel()->text(), "150 kph");
  ASSERT_TRUE(speed->backLabel());
  EXPECT_EQ(speed->backLabel()->text(), "172 kph");
  EXPECT_FALSE(speed->backLabel()->isHidden());
  EXPECT_EQ(garage->bars()[3]->backLabel()->text(), "1.50 g");
  garage->updateNormalLabel(std::string("STOCK"), std::string("LEVEL 1"));
  EXPECT_FALSE(garage->perfNormalLabel()->isHidden());
  EXPECT_EQ(garage->perfNormalLabel()->text(), "STOCK");
  EXPECT_EQ(garage->perfUpgradeLabel()->text(), "LEVEL 1");
  EXPECT_LT(garage->perfNormalLabel()->center().x, garage->perfUpgradeLabel()->center().x);

  // A null second set means there is no step to preview: the bars keep the normal values and the
  // back label hides.
  garage->updatePerformance(normal, nullptr);
  EXPECT_EQ(speed->frontLabel()->text(), "150 kph");
  EXPECT_TRUE(speed->backLabel()->isHidden());
  // Each caption is optional, and one without a value is hidden.
  garage->updateNormalLabel(std::nullopt, std::nullopt);
  EXPECT_TRUE(garage->perfNormalLabel()->isHidden());
  EXPECT_TRUE(garage->perfUpgradeLabel()->isHidden());
}

TEST_F(GarageScreenTest, APaintIsPreviewedInThePaintStateAndSelectingItUnlocksAndActivatesIt) {
  own("A1");
  std::shared_ptr<GarageViewController> garage = open();
  garage->nextCar();
  switchDone();
  ASSERT_EQ(shownKey(*garage), "A1");
  const Json gold = {{"paint_key", "gold"}, {"garage_texture", "car_gold.plz"}};
  // Outside the paint state a preview must not reach the scene; the same call after paintCar()
  // passes on the texture name.
  garage->previewCarPaint(gold);
  EXPECT_NE(sceneCalls->back(), "paint car_gold.plz") << "not in the car list";
  garage->paintCar();
  garage->previewCarPaint(gold);
  EXPECT_EQ(sceneCalls->back(), "paint car_gold.plz");

  // Selecting does what previewing does not: it unlocks the paint for this car and makes it the
  // active one, and both are saved.
  garage->selectCarPaint(gold);
  TDPlayer& saved = reloaded();
  EXPECT_TRUE(saved.isPaintUnlocked("gold", "A1"));
  EXPECT_EQ(saved.getActivePaintOnCar("A1"), "gold");
}

// An upgrade panel with the steps of a car, as the upgrade panel lists them.
class SteppedPanel : public GarageSidePanel {
 public:
  explicit SteppedPanel(Json steps) : GarageSidePanel(rect_make(0, 0, 100, 100)), steps_(std::move(steps)) {}
  // Returns a reference to the panel's own list, which stays valid as long as the panel lives.
  const Json& upgradeGroups() const override { return steps_; }
  // Counts how often the garage reports a purchase, so the test can tell one refresh from none or
  // two.
  void upgradesPurchased() override { ++refreshed; }
  int refreshed = 0;

 private:
  Json steps_;
};

TEST_F(GarageScreenTest, AnUpgradeStepIsBoughtOnceAfterItsConfirmation) {
  own("A1");
  TDPlayer& player = TDPlayer::currentPlayer();
  player.adjustCash(1000 - player.getCash());
  std::shared_ptr<GarageViewController> garage = open();
  garage->nextCar();
  switchDone();
  ASSERT_EQ(shownKey(*garage), "A1");
  // The second step has index 2 but stands at position 1. purchaseGroup() takes the position in
  // this list, while the profile records the step's own index.
  auto panel = std::make_shared<SteppedPanel>(Json::array(
      {{{"index", 0}, {"price", 100}, {"title", "1"}}, {{"index", 2}, {"price", 5000}, {"title", "3"}}}));
  // Set before upgradeCar(), so that the upgrade state works with these steps.
  garage->setUpgradeView(panel);
  garage->upgradeCar();

  garage->purchaseGroup(0);
  garage->purchaseGroup(0);  // a second request while the first is asked does nothing
  alertIn();
  ASSERT_EQ(controller->alertsView()->subviews().size(), 1u);
  std::shared_ptr<TDAlert> alert = topAlert();
  EXPECT_EQ(alert->label()->text(), "Do you want to use $100 game credits to buy UPGRADE 1?");
  alert->confirm();
  alertIn();
  EXPECT_EQ(panel->refreshed, 1);
  // -1 means that no step is waiting for an answer, so the next request is accepted.
  EXPECT_EQ(garage->groupIndexToPurchase(), -1);
  TDPlayer& saved = reloaded();
  EXPECT_EQ(saved.getCash(), 900);
  EXPECT_TRUE(saved.isGroupPurchasedOnCar(0, "A1"));

  // A step the player cannot pay: the notice, nothing bought.
  settings.setBool(true, kSkipUpgradePurchaseConfirmSetting);
  // Position 1 costs 5000 and only 900 is left. With the confirmation skipped the notice comes up
  // directly.
  garage->purchaseGroup(1);
  alertIn();
  ASSERT_TRUE(topAlert());
  EXPECT_EQ(topAlert()->captionLabel()->text(), "Not enough cash");
  EXPECT_EQ(panel->refreshed, 1);
  // Asks for index 2, the step at position 1, which must not have been recorded.
  EXPECT_FALSE(reloaded().isGroupPurchasedOnCar(2, "A1"));
}

}  // namespace garage_screen_cases
}  // namespace

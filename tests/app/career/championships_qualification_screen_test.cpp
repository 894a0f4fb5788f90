// The championship qualification screen as the player meets it: where CONTINUE leads, the unlock
// when the season qualifies (once, also against a second show or a replaced shown), the rings, the
// standings table and back.
#include "app/career/championships_qualification_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/career/championships_alert_cell.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/toolkit/td_circle_progress_view.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/app/career/career_screen_fixture.h"
#include "tests/support/career_screen_save.h"
#include "tests/support/log_capture.h"
#include "ui/label.h"
#include "ui/list_view.h"

namespace {
namespace championships_screen {

using Screen = ChampionshipsQualificationScreen;

// From show to the unlock, and a switch of the table (out and in).
constexpr double kUntilUnlock = Screen::kFadeInSeconds + Screen::kTextFadeSeconds + Screen::kPauseSeconds;
// The margin puts the clock just past the end of both halves of the switch.
constexpr double kSwitch = 2 * Screen::kDetailsSeconds + 0.01;

// Returns a copy, so later changes to the career don't reach it. The key must exist, as the result
// of the lookup is dereferenced directly.
Json event_of(const char* key) { return *TDCareer::career().event(key); }

// Puts the screen straight into the controller's view instead of navigating to it. The tests can
// therefore hold the screen, choose its arguments and show it again, while its calls to the shell
// are recorded for checking.
class ChampionshipsScreenTest : public CareerScreenTest {
 protected:
  // The screen is detached and released before the base class takes down what it was built on.
  void TearDown() override {
    if (shown) shown->removeFromSuperview();
    shown.reset();
    CareerScreenTest::TearDown();
  }

  // Replaces the screen of an earlier call, so a loop may open one per case. The returned
  // reference is valid until the next call. The nullptr defaults become null Json values: no
  // finished rally and no unlocked event.
  Screen& open(int season, const Json& completed = nullptr, const Json& unlocked = nullptr) {
    if (shown) shown->removeFromSuperview();
    shown = std::make_shared<Screen>(season, completed, unlocked, settings, world.center);
    controller->screen_view()->addSubview(shown);
    // Shown only after it has joined the view tree, the point from which the timings in these
    // tests count.
    shown->show();
    return *shown;
  }
  // A profile without progress over the career as the bundle gives it, and a shell that saw nothing.
  void startAfresh() {
    // Both resets are needed: the player's progress and the career's event data are separate, and
    // some tests edit the career itself.
    TDPlayer::currentPlayer().resetGame();
    TDCareer::resetCareerForTesting();
    // Only the recorded shell calls start again from zero. Counts of posted notifications run on
    // over the cases of a test.
    shell().calls.clear();
  }
  int announcements() const { return world.shell->count("showEventUnlockedAlert"); }
  int unlockEvents() const {
    int sent = 0;
    // Searches for the name with its quotation marks, so only a complete JSON string matches, and
    // a call counts once however often it holds the name.
    for (const std::string& call : world.shell->calls) {
      if (call.find("\"rally_unlocked\"") != std::string::npos) ++sent;
    }
    return sent;
  }
  // Goes through a touch at the button's middle, not a direct call, so a button that is covered or
  // misplaced fails the test.
  void tapButton(const View& button) { tap(middleOf(button)); }
  std::shared_ptr<ChampionshipsAlertCell> row(int item) {
    // The cell can be missing until the table has been laid out. A row without a cell of this
    // class gives null, so callers assert on it first.
    shown->table()->layoutIfNeeded();
    return std::dynamic_pointer_cast<ChampionshipsAlertCell>(
        shown->table()->cellForItemAtIndexPath({0, item}));
  }

  std::shared_ptr<Screen> shown;
};

// Where CONTINUE leads.

TEST_F(ChampionshipsScreenTest, ContinueLeadsToTheCareerOnTheEventUnlockedLast) {
  const struct {
    const char* name;
    bool qualified;           // the amateur season done on arrival
    const char* completed;    // the rally just finished, or none
    const char* unlocked;     // the regular event it unlocked, or none
    const char* careerEvent;  // the event CONTINUE opens the career on; none: the career as it opens
    bool announced;           // by the career
  } cases[] = {
      {"opened locked from the career", false, nullptr, nullptr, nullptr, false},
      {"after a rally that unlocked a regular event", false, "E8", "E9", "E9", true},
      // The championship unlocked here takes the place of the event the rally unlocked.
      {"qualified on arrival", true, "E8", "E9", "E10", false},
      {"qualified on arrival from the career", true, nullptr, nullptr, "E10", false},
  };
  // Each case starts from a clean profile, waits past the moment of the unlock and only then taps
  // CONTINUE, since the unlock can change where the button leads.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    startAfresh();
    TDPlayer& player = TDPlayer::currentPlayer();
    if (row.qualified) {
      career_screen_play_amateur_season(player, 0, true);
    } else {
      career_screen_fixture_save(player);
    }
    // A null name becomes a null Json, the same as leaving the argument out. The event is read
    // after startAfresh, so it comes from the reset career.
    open(1, row.completed ? Json(row.completed) : Json(), row.unlocked ? event_of(row.unlocked) : Json());
    loop.advance(kUntilUnlock + 0.01);
    EXPECT_EQ(announcements(), row.qualified ? 1 : 0);
    tapButton(*shown->continueButton());
    if (!row.careerEvent) {
      EXPECT_EQ(shell().count("showCareer"), 1);
      EXPECT_EQ(shell().count("showCareerWithEvent"), 0);
      // Without an event there is no request to look into, so the remaining checks don't apply.
      continue;
    }
    EXPECT_EQ(shell().count("showCareer"), 0);
    const Json request = shell().lastArgument("showCareerWithEvent");
    EXPECT_EQ(request["event"]["event_key"], row.careerEvent);
    // Tells the career whether to announce the event itself. E9 has not been announced yet, so it
    // is true; E10 was announced on this screen, so a second alert has to be held back.
    EXPECT_EQ(request["showUnlock"], row.announced);
    // The qualifying visit's own announcement stays the only one.
    EXPECT_EQ(announcements(), row.qualified ? 1 : 0);
  }
}

// The unlock.

TEST_F(ChampionshipsScreenTest, QualifiedOnArrivalTheChampionshipIsUnlockedOnceAfterTheRingsStarted) {
  TDPlayer& player = TDPlayer::currentPlayer();
  career_screen_play_amateur_season(player, 0, true);
  // The championship made the first event of the pro season, so that its unlock earns an achievement.
  TDCareer::career().seasons()[2]["events"][0] = "E10";
  // Capturing starts after the season has been played, so achievements saved while preparing the
  // profile are not counted below.
  LogCapture log;
  open(1, "E9");
  EXPECT_EQ(shown->nqLabel()->text(), Screen::kRequirementsText);
  EXPECT_EQ(shown->ralliesCaption()->text(), "COMPLETE 4 EVENTS");
  EXPECT_EQ(shown->pointsCaption()->text(), "COLLECT 3 POINTS");

  loop.advance(Screen::kFadeInSeconds + 0.01);
  // The points are far over the target, 30 for 3, yet the ring stops at one full turn.
  EXPECT_FLOAT_EQ(shown->ralliesProgress()->progress(), 1);
  EXPECT_FLOAT_EQ(shown->pointsProgress()->progress(), 1);
  EXPECT_EQ(shown->ralliesLabel()->text(), "4/4");
  // Three rallies won at 10 points each make 30. The duel adds to the events but not to the
  // points.
  EXPECT_EQ(shown->pointsLabel()->text(), "30/3");
  EXPECT_FLOAT_EQ(shown->pointsLabel()->kerning(), 0.5f);
  EXPECT_EQ(shown->nqLabel()->text(), Screen::kRequirementsText) << "the rings fill first";
  EXPECT_FALSE(player.isEventUnlocked("E10"));

  // Together with the first wait this comes to kUntilUnlock plus 0.01 s, just past the unlock.
  loop.advance(kUntilUnlock - Screen::kFadeInSeconds);
  EXPECT_EQ(shown->nqLabel()->text(), Screen::kQualifiedText);
  EXPECT_FLOAT_EQ(shown->nqLabel()->alpha(), 1);
  EXPECT_TRUE(player.isEventUnlocked("E10"));
  // The unlock has to reach the career's own event data as well as the player's record, which the
  // line before checks.
  EXPECT_TRUE(TDCareer::career().event("E10")->at("unlocked").get<bool>());
  EXPECT_EQ(world.postedCount("kGameEventUnlockedNotification"), 1);
  EXPECT_EQ(settings.stringForKey("kGameLastVisitedEventKey"), "E10");
  EXPECT_EQ(announcements(), 1);
  EXPECT_NE(std::find(shell().calls.begin(), shell().calls.end(), "showEventUnlockedAlert(E10)"),
            shell().calls.end());
  // The outer braces make a JSON array of category, name and parameters. The inner ones make an
  // object, as each of their elements is a pair that starts with a string.
  EXPECT_EQ(
      shell().lastArgument("registerEventCategory"),
      (Json{"gameplay", "rally_unlocked", {{"cd2", player.getActiveCar()}, {"cm10", 1}, {"cd4", "E10"}}}));
  EXPECT_EQ(shown->unlockedEvent()["event_key"], "E10");

  // Shown again, nothing is due any more.
  shown->show();
  // Long enough for a complete second run of the show sequence, so a repeated unlock would have
  // happened by now.
  loop.advance(2);
  EXPECT_EQ(world.postedCount("kGameEventUnlockedNotification"), 1);
  EXPECT_EQ(announcements(), 1);
  EXPECT_EQ(unlockEvents(), 1);
  EXPECT_EQ(shown->nqLabel()->text(), Screen::kQualifiedText);
  // Each log line adds 0 or 1, the result of its comparison.
  int achievementSaves = 0;
  for (const std::string& line : log.lines())
    achievementSaves += line.find("saving achievement") != std::string::npos;
  EXPECT_EQ(achievementSaves, 1) << "achievements evaluated once";
}

TEST_F(ChampionshipsScreenTest, ShortOfEventsOrPointsNothingIsUnlocked) {
  const struct {
    const char* name;
    // Positions count from 0, so 5 is sixth place, which earns no points here, and 0 is a win.
    int position;  // of the three rallies
    bool duelWon;
    const char* events;
    const char* points;
  } cases[] = {
      {"every event, too few points", 5, true, "4/4", "0/3"},
      {"the points, an event missing", 0, false, "3/4", "30/3"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    startAfresh();
    // In the first case all four events are done but the points stay at 0 of 3. In the second the
    // three wins bring 30 points, but the lost duel leaves 3 of 4 events. Either shortfall alone
    // has to block the unlock.
    career_screen_play_amateur_season(TDPlayer::currentPlayer(), row.position, row.duelWon);
    open(1);
    // Well past kUntilUnlock, so the checks show that nothing was unlocked, not that it was still
    // to come.
    loop.advance(2);
    EXPECT_EQ(shown->ralliesLabel()->text(), row.events);
    EXPECT_EQ(shown->pointsLabel()->text(), row.points);
    EXPECT_FALSE(TDPlayer::currentPlayer().isEventUnlocked("E10"));
    EXPECT_EQ(shown->nqLabel()->text(), Screen::kRequirementsText);
    EXPECT_EQ(announcements(), 0);
    EXPECT_EQ(unlockEvents(), 0);
    EXPECT_TRUE(shown->unlockedEvent().is_null());
  }
  // Stands after the loop because this count is not cleared between cases: one check covers them
  // both.
  EXPECT_EQ(world.postedCount("kGameEventUnlockedNotification"), 0);
}

TEST_F(ChampionshipsScreenTest, AnAlreadyQualifiedSeasonSaysSoFromTheStart) {
  career_screen_play_amateur_season(TDPlayer::currentPlayer(), 0, true);
  TDPlayer::currentPlayer().saveEventUnlock("E10");
  open(1);
  // Read before the clock moves, so the text has to be set by show itself and not by the later
  // fade.
  EXPECT_EQ(shown->nqLabel()->text(), Screen::kQualifiedText);
  loop.advance(2);
  // An event that is open already must not be announced again, even after the whole sequence has
  // run.
  EXPECT_EQ(announcements(), 0);
}

// At most once per season.

TEST_F(ChampionshipsScreenTest, ASecondShowBeforeTheUnlockStillUnlocksOnce) {
  career_screen_play_amateur_season(TDPlayer::currentPlayer(), 0, true);
  open(1);
  // Stops before the unlock, so that the second show meets a sequence still under way.
  loop.advance(0.3);
  shown->show();
  loop.advance(0.3);
  // It is now 0.6 s since the first show but only 0.3 s since the second. The wait starts over, so
  // an unlock at this point would belong to the first sequence.
  EXPECT_EQ(announcements(), 0) << "the first show's sequence gave way";
  loop.advance(2);
  // Exactly one: the restarted sequence still unlocks and the first one adds nothing.
  EXPECT_EQ(announcements(), 1);
  EXPECT_EQ(unlockEvents(), 1);
  EXPECT_EQ(world.postedCount("kGameEventUnlockedNotification"), 1);
}

TEST_F(ChampionshipsScreenTest, AScreenReplacedBeforeItsUnlockUnlocksNothing) {
  career_screen_play_amateur_season(TDPlayer::currentPlayer(), 0, true);
  // The root controller replaces the first screen 0.3 s after it showed, before its unlock.
  controller->showChampionshipsScreen(1, nullptr, nullptr);
  loop.advance(RootControllerTest::kFade + 0.01);
  // A weak pointer, because a shared one would keep the screen alive and the check for its release
  // below could never pass.
  std::weak_ptr<Screen> first = active<Screen>();
  ASSERT_FALSE(first.expired());
  // The finished rally and the event it unlocked are passed this time, yet the new screen must
  // still end on the championship.
  controller->showChampionshipsScreen(1, "E9", event_of("E9"));
  loop.advance(RootControllerTest::kFade + 0.01);
  EXPECT_TRUE(first.expired()) << "the controller let it go";
  // Checked just after the change of screens, before the second screen's own unlock is due.
  EXPECT_EQ(announcements(), 0);
  loop.advance(2);
  EXPECT_EQ(announcements(), 1) << "the new screen's own unlock";
  EXPECT_EQ(unlockEvents(), 1);
  // The screen reports the championship it unlocked, not the E9 it was given.
  EXPECT_EQ(active<Screen>()->unlockedEvent()["event_key"], "E10");
}

// The rings.

TEST_F(ChampionshipsScreenTest, ARingWithNothingToReachIsFull) {
  const struct {
    const char* name;
    bool noEvents;  // the season lists only its championship
    // Zero and missing are separate cases, since a missing value has to be read as no target too.
    Json target;    // "points_to_qualify"; null: missing
    const char* events;
    const char* points;
  } cases[] = {
      {"no required events", true, 20, "0/0", "0/20"},
      {"no points asked", false, 0, "1/4", "10/0"},
      {"points not given", false, nullptr, "1/4", "10/0"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    startAfresh();
    TDPlayer& player = TDPlayer::currentPlayer();
    player.saveEventUnlock("E6");
    // One win in a season of four events gives 1/4 and 10 points, the starting point of all three
    // cases.
    career_screen_finish_rally(player, "E6", 0);
    TDCareer& career = TDCareer::career();
    // The championship itself is not a required event, so a season that lists nothing else gives
    // 0/0. E6 is no longer listed either, which takes its 10 points away and leaves 0/20.
    if (row.noEvents) career.seasons()[1]["events"] = Json::array({"E10"});
    if (row.target.is_null()) {
      // The key is removed, not set to null, so the screen meets an event without a target.
      career.events()["E10"].erase("points_to_qualify");
    } else {
      career.events()["E10"]["points_to_qualify"] = row.target;
    }
    open(1);
    loop.advance(Screen::kFadeInSeconds + 0.01);
    EXPECT_EQ(shown->ralliesLabel()->text(), row.events);
    EXPECT_EQ(shown->pointsLabel()->text(), row.points);
    const float events = shown->ralliesProgress()->progress();
    const float points = shown->pointsProgress()->progress();
    // With no events to finish 0/0 counts as full, while 1 of 4 fills a quarter.
    EXPECT_FLOAT_EQ(events, row.noEvents ? 1.0f : 0.25f);
    // 0 of 20 is an empty ring. With a target of 0 or none the ring is full whatever was
    // collected.
    EXPECT_FLOAT_EQ(points, row.noEvents ? 0.0f : 1.0f);
  }
  EXPECT_FLOAT_EQ(Screen::ringFraction(3, 4), 0.75f);
  EXPECT_FLOAT_EQ(Screen::ringFraction(0, 0), 1.0f);
  // A negative target counts as already reached. A plain division would give -0.4.
  EXPECT_FLOAT_EQ(Screen::ringFraction(2, -5), 1.0f);
}

// The table.

TEST_F(ChampionshipsScreenTest, DetailsAndBackToggleTheTableAndBackOnTheSummaryLeaves) {
  career_screen_fixture_save(TDPlayer::currentPlayer());
  open(1);
  loop.advance(1);
  // The screen opens on the summary, so the first tap on DETAILS must bring the table in.
  EXPECT_TRUE(shown->table()->isHidden());
  EXPECT_EQ(shown->seasonCaption()->text(), "SEASON 2");

  tapButton(*shown->detailsButton());
  // The state and the button's title change with the tap, before the animation has run.
  EXPECT_TRUE(shown->detailDisplayed());
  EXPECT_EQ(shown->detailsButton()->titleForState(kControlStateNormal), "HIDE DETAILS");
  loop.advance(kSwitch);
  EXPECT_TRUE(shown->baseView()->isHidden());
  EXPECT_FALSE(shown->table()->isHidden());
  EXPECT_FLOAT_EQ(shown->table()->alpha(), 1);
  // The arriving view has to end in the middle of the container; one left off centre by the switch
  // would fail here.
  EXPECT_FLOAT_EQ(shown->table()->center().x, shown->container()->bounds().size.width / 2);

  // Back closes the table without leaving.
  EXPECT_TRUE(shown->back());
  // The title changes back at once, while the table is still on its way out.
  EXPECT_EQ(shown->detailsButton()->titleForState(kControlStateNormal), "DETAILS");
  loop.advance(kSwitch);
  EXPECT_FALSE(shown->detailDisplayed());
  EXPECT_TRUE(shown->table()->isHidden());
  EXPECT_FALSE(shown->baseView()->isHidden());
  EXPECT_FLOAT_EQ(shown->baseView()->alpha(), 1);
  // The summary has to return to its place and full opacity, or later switches would start from a
  // displaced view.
  EXPECT_FLOAT_EQ(shown->baseView()->center().x, shown->container()->bounds().size.width / 2);
  EXPECT_EQ(shell().count("showCareer"), 0);

  // DETAILS twice comes back to the summary.
  tapButton(*shown->detailsButton());
  // Each switch is left to finish before the next tap, so this covers the plain round trip and not
  // a tap during the animation.
  loop.advance(kSwitch);
  tapButton(*shown->detailsButton());
  loop.advance(kSwitch);
  EXPECT_FALSE(shown->baseView()->isHidden());
  EXPECT_TRUE(shown->table()->isHidden());

  // Back on the summary leaves as CONTINUE does.
  EXPECT_FALSE(shown->back());
  // Here back returns false but has already asked for the career. True is its answer when it only
  // closed the table.
  EXPECT_EQ(shell().count("showCareer"), 1);
}

TEST_F(ChampionshipsScreenTest, EachRowShowsThePlayersPlacePointsOrState) {
  TDPlayer& player = TDPlayer::currentPlayer();
  career_screen_fixture_save(player);
  // Season and item both count from 0, while the index shown in the row starts at 1.
  const struct {
    int season;
    int item;
    const char* index;
    const char* title;
    const char* place;
    const char* points;
  } rows[] = {
      {0, 0, "1", "PINEWOOD SPRINT", "1ST PLACE", "10 POINTS"},
      {0, 1, "2", "BIRCH HOLLOW DUEL", "DNF", ""},  // a duel not won
      {0, 2, "3", "RED PLAINS RALLY", "NEW", ""},   // the rally in progress
      {0, 3, "4", "FROSTFIELD RALLY", "NOT QUALIFIED", ""},
      {1, 0, "1", "DUSTBOWL CLASSIC", "2ND PLACE", "8 POINTS"},
      {1, 3, "4", "RALLY CAR TROPHY", "4TH PLACE", "3 POINTS"},
  };
  // Opens a new screen for each row, so the table is built from the player's present results and
  // not from an earlier state.
  auto rowShown = [this](int season, int item) {
    open(season);
    shown->switchDetails();
    loop.advance(kSwitch);
    return this->row(item);
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.season) + "/" + std::to_string(row.item));
    auto cell = rowShown(row.season, row.item);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->indexLabel()->text(), row.index);
    EXPECT_EQ(cell->titleLabel()->text(), row.title);
    EXPECT_EQ(cell->posLabel()->text(), row.place);
    EXPECT_EQ(cell->pointsLabel()->text(), row.points);
  }
  // Changes the duel's result after the rows above were read. The next rowShown opens another
  // screen, which picks the change up.
  career_screen_drive_first_stage(player, "E7", 6);
  auto duel = rowShown(1, 1);
  ASSERT_TRUE(duel);
  EXPECT_EQ(duel->posLabel()->text(), "COMPLETED");
}

TEST_F(ChampionshipsScreenTest, OnAFreshProfileTheCareersFirstEventReadsNew) {
  TDCareer::career().refreshEventsUnlock();  // as at launch
  open(0);
  shown->switchDetails();
  loop.advance(kSwitch);
  // The duel reads DNF although nobody has raced it: its text depends on whether it is completed,
  // not on whether it is unlocked.
  const struct {
    int item;
    const char* place;
  } rows[] = {{0, "NEW"}, {1, "DNF"}, {2, "NOT QUALIFIED"}};
  for (const auto& row : rows) {
    // The loop variable hides the fixture's method of the same name, so the call needs this.
    auto cell = this->row(row.item);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->posLabel()->text(), row.place) << row.item;
  }
}

// Needs no screen or profile: both texts are static functions of the row's JSON. For rallies a
// position decides, and only without one does the unlocked flag choose between NEW and NOT
// QUALIFIED. Duels go by completed, and a time trial row has neither text.
TEST(ChampionshipsAlertCellTexts, PlaceAndPointsByKindOfEvent) {
  const struct {
    Json row;
    // Places are the position plus one, so 3 gives 4TH PLACE. Position 0 is a real result and must
    // not be taken for a missing one.
    const char* place;
    const char* points;
  } cases[] = {
      {{{"type", "R"}, {"position", 3}, {"points", 3}, {"unlocked", true}}, "4TH PLACE", "3 POINTS"},
      {{{"type", "R"}, {"position", 0}, {"points", 10}}, "1ST PLACE", "10 POINTS"},
      {{{"type", "R"}, {"unlocked", true}}, "NEW", ""},
      {{{"type", "R"}, {"unlocked", false}}, "NOT QUALIFIED", ""},
      {{{"type", "D"}, {"completed", true}}, "COMPLETED", ""},
      {{{"type", "D"}, {"completed", false}}, "DNF", ""},
      {{{"type", "TT"}, {"completed", true}}, "", ""},
  };
  for (const auto& c : cases) {
    // The row's own JSON names the failing case.
    SCOPED_TRACE(c.row.dump());
    EXPECT_EQ(ChampionshipsAlertCell::placeText(c.row), c.place);
    EXPECT_EQ(ChampionshipsAlertCell::pointsText(c.row), c.points);
  }
}

}  // namespace championships_screen
}  // namespace

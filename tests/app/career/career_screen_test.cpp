// The career screen as the player meets it: where it opens, what it announces, the championship
// sweep, taps and back on both levels, and what it writes into the career's events.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/career/career_card_focus.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "tests/app/career/career_screen_fixture.h"
#include "tests/support/career_screen_save.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/list_view.h"
#include "ui/ui_image.h"

namespace {
namespace career_screen {

// Returns a copy, so notes the screen later writes into the career's event do not appear in it.
// Tests that check those notes read the career again. The key must exist, as the result is
// dereferenced unchecked.
Json event_of(const char* key) { return *TDCareer::career().event(key); }

// The last announcement the shell was asked for ("": none).
std::string last_announcement(const FakeAppShell& shell) {
  // Walks from the newest call to the oldest and matches only at the start of the text. The
  // opening bracket in the prefix keeps out calls whose names merely begin the same way.
  for (auto call = shell.calls.rbegin(); call != shell.calls.rend(); ++call) {
    if (call->rfind("showEventUnlockedAlert(", 0) == 0) return *call;
  }
  return {};
}

class CareerScreenFixtureTest : public CareerScreenTest {
 protected:
  // The save goes in between the base set-up and the screen: the base brings up the root
  // controller whose window the screen joins, and the screen must find the save already filled.
  void SetUp() override {
    CareerScreenTest::SetUp();
    career_screen_fixture_save(TDPlayer::currentPlayer());
    makeScreen();
  }
  int announcements() const { return world.shell->count("showEventUnlockedAlert"); }
  std::string lastAnnouncement() const { return last_announcement(*world.shell); }
};

// Opening.

TEST_F(CareerScreenFixtureTest, WithNoEventItOpensOnTheSeasonLevelAtTheFirstSeason) {
  screen->show();
  loop.advance(0.01);
  // An index of -1 stands for the season level; 0 and up is the season whose events are listed.
  EXPECT_EQ(screen->selected_season_index(), -1);
  EXPECT_EQ(screen->colView()->alpha(), 1);
  EXPECT_EQ(screen->caption()->text(), "RALLY CAREER");
  EXPECT_EQ(screen->colView()->numberOfItemsInSection(0), 4);
  EXPECT_EQ(screen->colView()->contentOffset().x, 0);
  EXPECT_TRUE(cellAt<CareerScreenSeasonCell>(0));
  EXPECT_EQ(shell().count("hideTransition"), 1);
  EXPECT_EQ(shell().count("showStatusBarAnimated"), 1);
}

TEST_F(CareerScreenFixtureTest, OpenedOnTheRallyInProgressItShowsItsSeasonAtItWithoutAnnouncement) {
  screen->showWithEvent(event_of("E3"), false);
  // The season is selected at once, while the caption and the list position are only checked after
  // the reload.
  EXPECT_EQ(screen->selected_season_index(), 0);
  loop.advance(kReload);
  EXPECT_EQ(centredItem(), 2);
  EXPECT_EQ(screen->caption()->text(), "ROOKIE SEASON");
  // Runs well past the 0.3 s an announcement waits, so a late one would be counted too.
  loop.advance(1);
  EXPECT_EQ(announcements(), 0);
}

TEST_F(CareerScreenFixtureTest, OpenedOnANewlyUnlockedEventItAnnouncesItOnce0point3sLater) {
  screen->showWithEvent(event_of("E8"), true);
  EXPECT_EQ(screen->selected_season_index(), 1);
  // Positions count from 0 within the season: E6, E7, E8 puts E8 at 2.
  EXPECT_EQ(screen->unlocked_event_index_path_item(), 2);
  // The two steps bracket the delay: nothing at 0.29 s, the announcement by 0.31 s.
  loop.advance(0.29);
  EXPECT_EQ(announcements(), 0);
  loop.advance(0.02);
  EXPECT_EQ(announcements(), 1);
  EXPECT_EQ(lastAnnouncement(), "showEventUnlockedAlert(E8)");
  loop.advance(kReload);
  EXPECT_EQ(centredItem(), 2);
  // The announced position is used once.
  EXPECT_EQ(screen->unlocked_event_index_path_item(), -1);
  // After its single use the position is back at -1 and no timer may be left to announce E8 again.
  loop.advance(2);
  EXPECT_EQ(announcements(), 1);
}

TEST_F(CareerScreenFixtureTest, AnAnnouncementRunsOnlyWhileItsShowingAllowsIt) {
  screen->showWithEvent(event_of("E8"), true);
  loop.advance(0.1);
  // A second showing without announcements, 0.1 s in and so before the 0.3 s are up, must stop the
  // one still pending.
  screen->show();
  loop.advance(1);
  EXPECT_EQ(announcements(), 0);
}

// Position 0 is a real position and -1 means none. A check that treated 0 as "nothing announced"
// would pass for E8 at position 2 and fail only here.
TEST_F(CareerScreenFixtureTest, AnAnnouncedEventAtPositionZeroBringsItemZero) {
  screen->showWithEvent(event_of("E6"), true);
  EXPECT_EQ(screen->show_item_index(), -1);
  loop.advance(kReload);
  EXPECT_EQ(screen->preferredItem(), 0);
  EXPECT_EQ(screen->colView()->contentOffset().x, 0);
  EXPECT_EQ(announcements(), 1);
}

TEST_F(CareerScreenFixtureTest, ATappedSeasonOpensAtItsLastUnlockedEvent) {
  screen->show();
  loop.advance(0.01);
  tapItem(1);
  EXPECT_EQ(screen->selected_season_index(), 1);
  // Input is off from the tap until the fade is over, while the selected season has already
  // changed.
  EXPECT_FALSE(screen->ui_enabled());
  loop.advance(kReload);
  EXPECT_TRUE(screen->ui_enabled());
  // Reads the value being displayed, which shows that the fade in has really ended and not just
  // been started.
  EXPECT_EQ(screen->colView()->presentation().alpha, 1);
  // E9 at position 3 is the last unlocked event of this season; the championship E10 at 4 is still
  // locked.
  EXPECT_EQ(screen->show_item_index(), 3);
  EXPECT_EQ(centredItem(), 3);
  EXPECT_EQ(screen->caption()->text(), "AMATEUR SEASON");
}

TEST_F(CareerScreenFixtureTest, HidingKeepsTheLevelButForgetsTheAnnouncedPosition) {
  screen->showWithEvent(event_of("E8"), false);
  screen->hide();
  // Hiding sets the position to 0, whereas a used announcement leaves it at -1. The season stays
  // selected, so showing again lists its five events.
  EXPECT_EQ(screen->unlocked_event_index_path_item(), 0);
  screen->show();
  loop.advance(kReload);
  EXPECT_EQ(screen->selected_season_index(), 1);
  EXPECT_EQ(screen->colView()->numberOfItemsInSection(0), 5);
}

TEST_F(CareerScreenFixtureTest, TheKeyboardsFirstFocusIsTheCardInViewAndAPressOpensIt) {
  screen->showWithEvent(event_of("E8"), false);
  loop.advance(kReload);
  // The screen has to be the controller's active one before the window's focus moves are tried on
  // it.
  controller->setActive_screen(screen);
  // With nothing focused yet, the first move lands on the card in view, E8, instead of stepping
  // past it. The second goes on to E9, which is why the press opens E9.
  window->moveFocus(FocusDirection::Right);
  auto card = cellAt<CareerScreenCell>(2);
  ASSERT_TRUE(card);
  EXPECT_EQ(window->focusedControl(), std::static_pointer_cast<Control>(card->focus()));
  EXPECT_TRUE(card->isHighlighted());
  window->moveFocus(FocusDirection::Right);
  EXPECT_FALSE(card->isHighlighted());
  window->pressFocused();
  EXPECT_EQ(shell().lastArgument("showEventDetail")["event_key"], "E9");
}

// What each listing writes into the career's shared events.

TEST_F(CareerScreenFixtureTest, EveryListingAnnotatesTheSeasonsEvents) {
  // Opening on one event lists its whole season, so E2 to E5 are annotated although only E1 is
  // passed in.
  screen->showWithEvent(event_of("E1"), false);
  const struct {
    const char* key;
    bool inProgress;
    std::optional<bool> isNew;  // none: not written (a locked event)
    int index;
    bool completed;
    int best;
  } rows[] = {
      {"E1", false, false, 0, true, 0},         {"E2", false, true, 1, false, 0},
      {"E3", true, false, 2, false, 0},         {"E4", false, std::nullopt, 3, false, 0},
      {"E5", false, std::nullopt, 4, false, 0},
  };
  // A best result of 0 is both E1's win and what the unfinished events carry, so it means
  // something only together with "completed". For the locked E4 and E5 the key "new" must be
  // missing, not false.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    const Json& event = *TDCareer::career().event(row.key);
    EXPECT_EQ(event["in_progress"], row.inProgress);
    EXPECT_EQ(event.contains("new"), row.isNew.has_value());
    if (row.isNew) {
      EXPECT_EQ(event["new"], *row.isNew);
    }
    EXPECT_EQ(event["index"], row.index);
    EXPECT_EQ(event["completed"], row.completed);
    EXPECT_EQ(event["best_result"], row.best);
  }
  // A later listing of another season annotates its events too, with their positions.
  screen->selectSeason(1, nullptr);
  // Here the results differ from 0, which shows they are read from the save and not just filled
  // with a default.
  EXPECT_EQ((*TDCareer::career().event("E9"))["best_result"], 3);
  EXPECT_EQ((*TDCareer::career().event("E9"))["index"], 3);
  EXPECT_EQ((*TDCareer::career().event("E6"))["best_result"], 1);
}

// Taps and back.

TEST_F(CareerScreenFixtureTest, TapsOnEachKindOfCardAndBack) {
  TDCareer& career = TDCareer::career();
  screen->show();
  loop.advance(0.01);

  // A locked season says what unlocks it.
  tapItem(2);
  EXPECT_EQ(screen->selected_season_index(), -1);
  Json alert = shell().lastArgument("showAlert");
  EXPECT_EQ(alert["caption"], "SEASON LOCKED");
  EXPECT_EQ(alert["message"], *career.requirementMessageForSeason(2));
  EXPECT_EQ(alert["cancel"], "OK");
  EXPECT_EQ(alert["confirm"], "");
  EXPECT_EQ(alert["figure"], 1);
  EXPECT_EQ(alert["action"], 0);

  // An unlocked season opens; taps and back wait for its fade.
  tapItem(0);
  EXPECT_EQ(screen->selected_season_index(), 0);
  // Back reports the press as handled yet changes nothing during the fade: true is returned and
  // the season stays 0. Returning false would hand the press on to whoever called.
  EXPECT_TRUE(screen->back());
  // Called directly and not through a tap, so it is the screen's own guard that has to drop it;
  // otherwise item 0 would ask for E1's event screen.
  screen->didSelectItem(0);
  loop.advance(0.3);
  EXPECT_TRUE(screen->back());
  EXPECT_EQ(shell().count("showEventDetail"), 0);
  // 0.3 and 0.31 add up to the 0.61 of a whole faded reload, after which taps count again.
  loop.advance(0.31);
  EXPECT_EQ(screen->selected_season_index(), 0);

  // Kept as a baseline: the locked rally below adds one alert and the locked championship must add
  // none, so the count ends at this value plus one.
  const int alerts = shell().count("showAlert");
  // An unlocked event asks for its event screen.
  tapItem(0);
  EXPECT_EQ(shell().count("showEventDetail"), 1);
  EXPECT_EQ(shell().lastArgument("showEventDetail")["event_key"], "E1");
  EXPECT_EQ(screen->last_item_index(), 0);
  // A locked rally says what its predecessor asks.
  tapItem(3);
  alert = shell().lastArgument("showAlert");
  EXPECT_EQ(alert["caption"], "RALLY LOCKED");
  // The message is built from E3, the event that E4 waits for, and not from E4 itself.
  EXPECT_EQ(alert["message"], career.requirementMessageForEvent(*career.event("E3"), false));
  EXPECT_EQ(alert["figure"], 1);
  // A locked championship asks for its season's qualification screen, no alert.
  tapItem(4);
  // The whole argument is compared, so "completed" and "unlocked" must be present as null and not
  // left out.
  EXPECT_EQ(shell().lastArgument("showChampionshipsScreen"),
            (Json{{"season", 0}, {"completed", nullptr}, {"unlocked", nullptr}}));
  EXPECT_EQ(shell().count("showAlert"), alerts + 1);

  // Back: to the seasons at the season opened last, then not handled.
  EXPECT_TRUE(screen->back());
  EXPECT_EQ(screen->selected_season_index(), -1);
  EXPECT_EQ(screen->last_selected_season_index(), 0);
  loop.advance(kReload);
  EXPECT_EQ(screen->caption()->text(), "RALLY CAREER");
  // The second season is opened because its index, 1, differs from the list's starting position;
  // with season 0 a list that simply went back to the start would pass as well.
  tapItem(1);
  loop.advance(kReload);
  EXPECT_TRUE(screen->back());
  loop.advance(kReload);
  EXPECT_EQ(centredItem(), 1);
  EXPECT_FALSE(screen->back());
}

// The championship sweep on show.

class CareerSweepTest : public CareerScreenTest {
 protected:
  // Uses the empty save and makes no screen, since the tests must complete their seasons before
  // the screen sweeps. E1 is seeded as the last visited event so that a change to E10 can be seen.
  void SetUp() override {
    CareerScreenTest::SetUp();
    settings.seed({{"kGameLastVisitedEventKey", "E1"}});
  }
  // Every event of the season but its championship done, each rally won.
  static void completeSeason(TDPlayer& player, std::initializer_list<const char*> rallies, const char* duel) {
    // Each rally is unlocked before it is finished. The duel is only unlocked and driven through
    // its first stage, and the championship is not touched, so that unlocking it is left to the
    // sweep.
    for (const char* key : rallies) {
      player.saveEventUnlock(key);
      career_screen_finish_rally(player, key, 0);
    }
    player.saveEventUnlock(duel);
    career_screen_drive_first_stage(player, duel, 6);
  }
  int announcements() const { return world.shell->count("showEventUnlockedAlert"); }
  std::string lastAnnouncement() const { return last_announcement(*world.shell); }
};

TEST_F(CareerSweepTest, ADueChampionshipIsUnlockedAnnouncedAndVisitedOnce) {
  TDPlayer& player = TDPlayer::currentPlayer();
  completeSeason(player, {"E6", "E8", "E9"}, "E7");
  // Checks the preparation first; if the championship were not due, the failures below would say
  // nothing about the sweep.
  ASSERT_TRUE(player.shouldUnlockChampionshipInSeason(1));
  makeScreen().showWithEvent(nullptr, true);
  EXPECT_TRUE(player.isEventUnlocked("E10"));
  // The unlock has to reach the career's shared event as well as the player's save.
  EXPECT_TRUE((*TDCareer::career().event("E10"))["unlocked"].get<bool>());
  EXPECT_EQ(world.postedCount("kGameEventUnlockedNotification"), 1);
  EXPECT_EQ(settings.stringForKey("kGameLastVisitedEventKey"), "E10");
  EXPECT_EQ(screen->selected_season_index(), 1);
  loop.advance(kReload);
  EXPECT_TRUE(screen->colView()->cellForItemAtIndexPath({0, 4})) << "the championship in view";
  EXPECT_EQ(announcements(), 1);
  EXPECT_EQ(lastAnnouncement(), "showEventUnlockedAlert(E10)");
  // Shown again, nothing is due any more.
  screen->showWithEvent(nullptr, true);
  loop.advance(1);
  // The sweep skips a championship that is already unlocked, so neither the notification nor the
  // announcement is repeated.
  EXPECT_EQ(world.postedCount("kGameEventUnlockedNotification"), 1);
  EXPECT_EQ(announcements(), 1);
}

TEST_F(CareerSweepTest, TwoDueChampionshipsAreAnnounced0point3sApartEachOnce) {
  TDPlayer& player = TDPlayer::currentPlayer();
  completeSeason(player, {"E1", "E3", "E4"}, "E2");
  completeSeason(player, {"E6", "E8", "E9"}, "E7");
  makeScreen().showWithEvent(nullptr, true);
  // Both unlocks happen within the call itself; only the announcements are spread over time.
  EXPECT_EQ(world.postedCount("kGameEventUnlockedNotification"), 2);
  EXPECT_TRUE(player.isEventUnlocked("E5"));
  EXPECT_TRUE(player.isEventUnlocked("E10"));
  // The later season goes first: E10 is announced by 0.31 s and E5 by 0.61 s, each 0.3 s after the
  // step before it.
  loop.advance(0.31);
  EXPECT_EQ(announcements(), 1);
  EXPECT_EQ(lastAnnouncement(), "showEventUnlockedAlert(E10)");
  loop.advance(0.3);
  EXPECT_EQ(announcements(), 2);
  EXPECT_EQ(lastAnnouncement(), "showEventUnlockedAlert(E5)");
  loop.advance(2);
  EXPECT_EQ(announcements(), 2);
}

TEST_F(CareerSweepTest, WithoutAnnouncementsTheSweepStillUnlocks) {
  TDPlayer& player = TDPlayer::currentPlayer();
  completeSeason(player, {"E6", "E8", "E9"}, "E7");
  // The plain form of showing sweeps too; what it leaves out is the announcement, not the unlock.
  makeScreen().show();
  loop.advance(2);
  EXPECT_TRUE(player.isEventUnlocked("E10"));
  EXPECT_EQ(announcements(), 0);
}

// The sound forms.

TEST_F(CareerScreenTest, OnAnEmptySaveTheFirstSeasonAndItsFirstEventOpen) {
  TDPlayer& player = TDPlayer::currentPlayer();
  // The saved unlocks alone would keep the first season shut on a fresh profile.
  EXPECT_FALSE(player.isSeasonUnlocked(0));
  makeScreen().show();
  loop.advance(0.01);
  auto season = cellAt<CareerScreenSeasonCell>(0);
  ASSERT_TRUE(season);
  // The screen treats the first season as open even though the player's own check has just said
  // no; without that a new player could not enter any season.
  EXPECT_TRUE(season->lock()->isHidden());
  tapItem(0);
  EXPECT_EQ(screen->selected_season_index(), 0);
  EXPECT_EQ(shell().count("showAlert"), 0);
  loop.advance(kReload);
  tapItem(0);
  EXPECT_EQ(shell().lastArgument("showEventDetail")["event_key"], "E1");
}

TEST_F(CareerScreenTest, ALockedEventWithNoPredecessorGetsTheGeneralMessage) {
  Json& events = TDCareer::career().events();
  // Covers both ways of having no predecessor: a null stands for the key being absent, and "NOPE"
  // names an event the career does not hold.
  for (const Json& from : {Json(), Json{{"event_key", "NOPE"}}}) {
    SCOPED_TRACE(from.dump());
    if (from.is_null()) {
      events["E4"].erase("unlocked_from");
    } else {
      events["E4"]["unlocked_from"] = from;
    }
    // The screen is made once and kept for the second round, where showing E4 again has to pick up
    // the changed event.
    if (!screen) makeScreen();
    screen->showWithEvent(event_of("E4"), false);
    loop.advance(kReload);
    tapItem(3);
    const Json alert = shell().lastArgument("showAlert");
    EXPECT_EQ(alert["caption"], "RALLY LOCKED");
    // Only asks that there is some text, so the general message can be reworded freely.
    EXPECT_FALSE(alert["message"].get<std::string>().empty());
  }
}

TEST_F(CareerScreenTest, AnEventWithoutAPictureShowsACardWithoutOne) {
  std::vector<std::string> missed;
  UIImage::setMissHandler([&](const std::string& name) { missed.push_back(name); });
  TDCareer& career = TDCareer::career();
  // A copy of the locked E4 under a key that has no picture. It must go into both the events and
  // the season's list, as the list holds only keys.
  Json lost = *career.event("E4");
  lost["event_key"] = "E4X";
  career.events()["E4X"] = lost;
  career.seasons()[0]["events"].push_back("E4X");
  makeScreen().selectSeason(0, nullptr);
  loop.advance(kReload);
  // Exactly one entry: the missing picture is asked for once during the listing, not again for
  // each use.
  EXPECT_EQ(missed, std::vector<std::string>{"event_thumb_E4X.jpg"});
  EXPECT_EQ(screen->imageForEventKey("E4X"), nullptr);
  EXPECT_EQ(screen->greyImageForEventKey("E4X"), nullptr);
  auto card = std::make_shared<CareerScreenCell>(rect_make(0, 0, 200, 260));
  card->setParent(screen);
  // The season has five events of its own, so the added one is at index 5. The card is given its
  // parent before the event, and must still show its lock without a picture.
  card->setEvent(screen->events()[5]);
  EXPECT_EQ(card->sharpBg()->image(), nullptr);
  EXPECT_FALSE(card->lock()->isHidden());
}

}  // namespace career_screen
}  // namespace

// The hot-seat lobby on the hand-driven clock: its rows for every party size, the players by score,
// the stage buttons following the party, the dialogs it opens (once each), the race options of a
// chosen stage, the reset, the menu music and coming back from a race.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/career/career_card_focus.h"
#include "app/multiplayer/hot_seat_player_alert.h"
#include "app/multiplayer/hot_seat_rules_alert.h"
#include "app/multiplayer/hot_seat_view_cells.h"
#include "app/multiplayer/random_stage_alert.h"
#include "app/multiplayer/stage_picker_alert.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_icon_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/sound/sound.h"
#include "tests/app/multiplayer/hot_seat_lobby_fixture.h"
#include "ui/label.h"

namespace {
namespace hot_seat_lobby {

// A row as text: "empty: <text>", "hint: <text>" or "<place>|<name>|<points>".
std::string row_text(const std::shared_ptr<ListCell>& cell) {
  // The casts are tried in turn because each kind of row has its own cell class. A null cell fails
  // all three and comes out as "none".
  if (auto empty = std::dynamic_pointer_cast<HotSeatScreenEmptyCell>(cell))
    return "empty: " + empty->label()->text();
  if (auto hint = std::dynamic_pointer_cast<HotSeatScreenVoidCell>(cell))
    return "hint: " + hint->label()->text();
  // A player without a place has an empty number label, so the text starts with the bar, as in
  // "|DRIVER 8|0 PTS".
  if (auto player = std::dynamic_pointer_cast<HotSeatScreenPlayerCell>(cell))
    return player->numberLabel()->text() + "|" + player->nameLabel()->text() + "|" +
           player->pointsLabel()->text();
  return "none";
}

class LobbyTest : public HotSeatLobbyTest {
 protected:
  void SetUp() override {
    HotSeatLobbyTest::SetUp();
    // Sound starts after the base fixture and is destroyed after it in TearDown, so the screen is
    // gone before the sound is.
    sound_init();
    sound_set_sfx_volume(1);
  }
  void TearDown() override {
    HotSeatLobbyTest::TearDown();
    sound_destroy();
  }
  std::vector<std::string> rows() {
    std::vector<std::string> texts;
    const int count = lobby().table()->numberOfItemsInSection(0);
    // rowCell scrolls to each row first, because a row out of view may have no cell to read.
    for (int row = 0; row < count; ++row) texts.push_back(row_text(rowCell(row)));
    return texts;
  }
  // Reports whether a tap on the row opens a dialog, and not how the row looks. A dialog that
  // opened is closed again, so the next tap meets a clear lobby.
  bool highlightable(int row) {
    std::shared_ptr<ListCell> cell = rowCell(row);
    if (!cell) return false;
    tap(middleOf(*cell));
    settle();
    // Noted before the alert is hidden, because afterwards the top alert is gone.
    const bool opened = topAlert() != nullptr;
    if (std::shared_ptr<TDAlert> alert = topAlert()) {
      alert->hide(false);
      settle();
    }
    return opened;
  }
  // The lobby's dialogs: how each opens, the one opened last and its close button (an X, or the
  // rules' CONFIRM, which only closes them).
  struct DialogKind {
    const char* name;
    std::function<void()> open;
    // A function rather than a stored pointer, since the dialog does not exist until open() has
    // run and each new opening makes another one.
    std::function<std::shared_ptr<TDAlert>()> last;
    std::function<std::shared_ptr<Control>()> closeButton;
  };
  std::vector<DialogKind> dialogKinds() {
    // The functions keep this bare pointer, so openScreen() must come first and the screen must
    // stay alive while they are used.
    HotSeatView* page = &lobby();
    return {
        {"add player", [page] { page->showAddPlayer(); }, [page] { return page->playerAlert(); },
         [page] { return page->playerAlert()->closeButton(); }},
        {"rules", [page] { page->showRules(); }, [page] { return page->rulesAlert(); },
         [page] { return page->rulesAlert()->confirmRulesButton(); }},
        {"stage list", [page] { page->showEvents(); }, [page] { return page->stagePickerAlert(); },
         [page] { return page->stagePickerAlert()->closeButton(); }},
        {"random stage", [page] { page->showRandom(); }, [page] { return page->randomStageAlert(); },
         [page] { return page->randomStageAlert()->closeButton(); }},
    };
  }
  // Scores go by the order in which players were added, not by rows. The list must not be longer
  // than the party, as the index is not checked. Saving also brings an open lobby up to date
  // without a reload().
  void setScores(std::initializer_list<int> scores) {
    size_t i = 0;
    for (int score : scores) (*party->players()[i++])["score"] = score;
    party->savePlayers();
  }
};

TEST_F(LobbyTest, RowsFollowThePartySizeAndOnlyPlayerRowsOpenADialog) {
  const struct {
    int players;
    size_t rows;
    const char* last;
  } cases[] = {
      {0, 1, "empty: ADD AT LEAST 2 PLAYERS"},
      {1, 2, "hint: TAP PLAYER TO EDIT/DELETE"},
      {7, 8, "hint: TAP PLAYER TO EDIT/DELETE"},
      {8, 8, "|DRIVER 8|0 PTS"},
  };
  openScreen();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.players);
    // The old instance goes first, then the stored players, and only then is a new party made, so
    // that it starts empty. The lobby was opened over an earlier party, which is why it needs the
    // reload() below.
    PartyPlay::resetSharedInstanceForTesting();
    settings.removeObjectForKey(kTorvandaPartyPlayersSetting);
    party = &PartyPlay::installSharedInstanceForTesting(settings, world.center);
    addPlayers(c.players);
    lobby().reload();
    const std::vector<std::string> shown = rows();
    ASSERT_EQ(shown.size(), c.rows);
    // A party with room left has one row per player plus the hint, so 7 players make 8 rows. A
    // full party of 8 also makes 8 rows, but the last one is a player.
    EXPECT_EQ(shown.back(), c.last);
    // Looks at all rows but the last, since the hint may appear nowhere else.
    for (size_t row = 0; row + 1 < shown.size(); ++row) EXPECT_EQ(shown[row].find("hint"), std::string::npos);
    // The empty box and the hint take no touch; a player's row opens that player.
    EXPECT_EQ(highlightable(static_cast<int>(c.rows) - 1), c.players == 8);
    if (c.players > 0) {
      tap(middleOf(*rowCell(0)));
      settle();
      auto dialog = std::dynamic_pointer_cast<HotSeatPlayerAlert>(topAlert());
      ASSERT_TRUE(dialog);
      // Passing false orders the players from the highest score down, so the first entry is the
      // player in the top row.
      EXPECT_EQ(dialog->player(), party->getPlayersOrderedByScoreAscending(false)[0]);
      dialog->close();
      settle();
    }
  }
}

TEST_F(LobbyTest, PlayersAreListedByScoreWithTheirPlacesAndPoints) {
  addPlayers({"Ace", "Bo", "cid", "Dee"});
  // Ace 5, Bo 12, cid 0 and Dee 5. Bo is first, Ace and Dee share place 2 in the order they were
  // added, and cid gets place 4, as a tie uses up the place after it.
  setScores({5, 12, 0, 5});
  openScreen();
  EXPECT_EQ(rows(), (std::vector<std::string>{"1|BO|12 PTS", "2|ACE|5 PTS", "2|DEE|5 PTS", "4|CID|0 PTS",
                                              "hint: TAP PLAYER TO EDIT/DELETE"}));
  // Nobody has points yet: no place below 1 is shown.
  setScores({0, 0, 0, 0});
  // A score of 0 does not hide a place by itself, as cid had place 4 above. The place is left out
  // when no player has points.
  for (size_t row = 0; row < 4; ++row) EXPECT_EQ(rows()[row].substr(0, 1), "|") << row;
}

TEST_F(LobbyTest, AFocusedPlayerRowLightsUpAndItsPressOpensThatPlayer) {
  addPlayers({"Ace", "Bo"});
  setScores({1, 7});
  openScreen();
  // Bo leads with 7 points, so row 1 is Ace although he was added first.
  auto row = std::dynamic_pointer_cast<HotSeatScreenPlayerCell>(rowCell(1));
  ASSERT_TRUE(row);
  row->focus()->setFocused(true);
  EXPECT_EQ(row->box()->backgroundColor(), Color::white(1, 1));
  // Goes through the focus rather than a tap, and must open the dialog of this row's player, not
  // the first one.
  row->focus()->performPrimaryAction();
  settle();
  auto dialog = std::dynamic_pointer_cast<HotSeatPlayerAlert>(topAlert());
  ASSERT_TRUE(dialog);
  EXPECT_EQ((*dialog->player())["alias"], "Ace");
  // Losing the focus has to restore the row's resting colour even while the dialog it opened is
  // up.
  row->focus()->setFocused(false);
  EXPECT_EQ(row->box()->backgroundColor(), Color::white(0, 0.5f));
}

TEST_F(LobbyTest, TheStageButtonsFollowThePartyThroughItsNotification) {
  addPlayers({"Ace"});
  openScreen();
  EXPECT_EQ(lobby().randomButton()->titleForState(kControlStateNormal), "RANDOM STAGE");
  EXPECT_EQ(lobby().stageButton()->titleForState(kControlStateNormal), "CHOOSE STAGE");
  EXPECT_FALSE(lobby().randomButton()->isEnabled());
  EXPECT_FALSE(lobby().stageButton()->isEnabled());
  // Disabled, the buttons open nothing.
  lobby().randomButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // Sends the action straight to the control without a touch, so the disabled state itself has to
  // stop it.
  lobby().stageButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  settle();
  EXPECT_EQ(alertCount(), 0);

  // There is no reload() here: the buttons and rows have to change through the party's
  // notification alone.
  addPlayers({"Bo"});
  EXPECT_TRUE(lobby().randomButton()->isEnabled());
  EXPECT_TRUE(lobby().stageButton()->isEnabled());
  EXPECT_EQ(rows().size(), 3u);
  addPlayers({"Cid"});
  // Going from three players to two stays at the minimum for a race, so the buttons must remain
  // enabled.
  party->removePlayer(party->players()[2]);
  EXPECT_TRUE(lobby().stageButton()->isEnabled());
  // Deleting down to one disables them at once.
  party->removePlayer(party->players()[1]);
  EXPECT_FALSE(lobby().randomButton()->isEnabled());
  EXPECT_FALSE(lobby().stageButton()->isEnabled());
  // One player and the hint.
  EXPECT_EQ(rows().size(), 2u);
}

TEST_F(LobbyTest, EightPlayersAreTheMostAndTheResetConfirmationResetsTheTable) {
  addPlayers(8);
  setScores({3, 10, 2, 1, 0, 0, 5, 4});
  openScreen();
  // The button still takes taps when the party is full, and answers with a message instead of the
  // player dialog.
  tapOn(*lobby().addPlayerButton());
  std::shared_ptr<TDAlert> sorry = topAlert();
  ASSERT_TRUE(sorry);
  EXPECT_EQ(sorry->label()->text(), HotSeatView::kMaxPlayersMessage);
  EXPECT_EQ(sorry->cancelButton()->titleForState(kControlStateNormal), "OK");
  EXPECT_EQ(sorry->confirmButton(), nullptr);
  tapOn(*sorry->cancelButton());
  EXPECT_EQ(party->players().size(), 8u);
  // Driver 2 holds the highest score, 10, so this row shows that the table is sorted before the
  // reset changes it.
  EXPECT_EQ(rows()[0], "1|DRIVER 2|10 PTS");

  tapOn(*lobby().resetButton());
  std::shared_ptr<TDAlert> question = topAlert();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->captionLabel()->text(), "Reset score?");
  EXPECT_EQ(question->confirm_type(), 2);
  // Cancelled, nothing changes.
  tapOn(*question->cancelButton());
  EXPECT_EQ(rows()[0], "1|DRIVER 2|10 PTS");
  tapOn(*lobby().resetButton());
  tapOn(*topAlert()->confirmButton());
  EXPECT_EQ(alertCount(), 0);
  for (const PartyPlayer& player : party->players()) EXPECT_EQ((*player)["score"], 0);
  // With all scores back at 0 the order falls back to the one in which the players were added, and
  // the place disappears.
  EXPECT_EQ(rows()[0], "|DRIVER 1|0 PTS");
}

TEST_F(LobbyTest, ASecondTapWhileADialogOfThatKindIsOnScreenDoesNothing) {
  addPlayers({"Ace", "Bo"});
  openScreen();
  for (const DialogKind& kind : dialogKinds()) {
    SCOPED_TRACE(kind.name);
    kind.open();
    std::shared_ptr<TDAlert> first = kind.last();
    ASSERT_TRUE(first);
    // Still fading in, and again once shown.
    kind.open();
    // Half a second carries the dialog past its fade, so the repeated openings cover both a dialog
    // still appearing and one fully shown.
    loop.advance(0.5);
    kind.open();
    EXPECT_EQ(kind.last(), first);
    EXPECT_EQ(alertCount(), 1);
    first->hide(false);
    settle();
    kind.open();
    // Once closed, the same kind must open again as a new object. Because first still holds the
    // old dialog, its address cannot be reused and the comparison is reliable.
    EXPECT_NE(kind.last(), first);
    EXPECT_EQ(alertCount(), 1);
    loop.advance(0.5);
    // Closed so that the next kind starts with an alert count of 0.
    kind.last()->hide(false);
    settle();
  }
}

TEST_F(LobbyTest, EscapeClosesEachDialogThroughItsOwnCloseButton) {
  addPlayers({"Ace", "Bo"});
  openScreen();
  for (const DialogKind& kind : dialogKinds()) {
    SCOPED_TRACE(kind.name);
    kind.open();
    loop.advance(0.5);
    std::shared_ptr<TDAlert> dialog = kind.last();
    ASSERT_TRUE(dialog);
    int taps = 0;
    // A second action beside the dialog's own. It counts only if the back key goes through the
    // button, so hiding the dialog directly would leave taps at 0.
    kind.closeButton()->addTarget(
        {}, [&taps](Control&) { ++taps; }, kControlEventTouchUpInside);
    window->pressBack();
    EXPECT_EQ(taps, 1) << "a tap on its close button";
    loop.advance(1);
    EXPECT_EQ(dialog->superview(), nullptr);
    EXPECT_EQ(alertCount(), 0);
  }
  EXPECT_EQ(party->players().size(), 2u) << "nothing saved";
  EXPECT_TRUE(screen->superview()) << "the lobby stays";
}

TEST_F(LobbyTest, AChosenStageStartsAHotSeatRaceThroughTheGarageWithSixOptions) {
  addPlayers({"Ace", "Bo"});
  openScreen();
  // Refers into the lobby's own stage list, so the options are compared with the very entry that
  // was passed in.
  const Json& stage = (*lobby().stages())[0];
  lobby().stagePickerAlertStartStage(stage);
  ASSERT_EQ(shell().count("showGarageWithOptions"), 1);
  const Json options = shell().lastArgument("showGarageWithOptions");
  // The garage receives one entry, race_options, with all the race settings inside it.
  ASSERT_EQ(options.size(), 1u);
  const Json& race = options.at("race_options");
  EXPECT_EQ(race.size(), 6u);
  EXPECT_EQ(race.at("data_file"), stage.at("file"));
  EXPECT_EQ(race.at("career_stage"), stage);
  // The stage keeps server_id as a number but the race expects text, so an id of 12 would be sent
  // as "12".
  ASSERT_TRUE(race.at("track_id").is_string());
  EXPECT_EQ(race.at("track_id"), std::to_string(stage.at("server_id").get<int64_t>()));
  EXPECT_EQ(race.at("race_type"), 6);
  EXPECT_EQ(race.at("track_type"), 1);
  EXPECT_EQ(race.at("race_direction"), 1);
  // A stage from the random dialog must lead to the same options as one picked from the list.
  lobby().randomStageAlertStartStage(stage);
  EXPECT_EQ(shell().lastArgument("showGarageWithOptions"), options);
}

TEST_F(LobbyTest, ReloadsKeepOneActionPerButtonSoOneTapOpensOneDialog) {
  addPlayers({"Ace", "Bo"});
  openScreen();
  // If each reload added the button's action again, the tap below would run it several times over.
  for (int i = 0; i < 5; ++i) lobby().reload();
  int opened = 0;
  auto observer = std::make_shared<int>(0);
  // Added after the lobby's own action and expected to run after it, so it sees the dialog already
  // on screen and records one alert.
  lobby().randomButton()->addTarget(
      observer, [&](Control&) { opened = alertCount(); }, kControlEventTouchUpInside);
  tapOn(*lobby().randomButton());
  EXPECT_EQ(alertCount(), 1);
  EXPECT_EQ(opened, 1);
  lobby().randomStageAlert()->hide(false);
  // Lets the random stage dialog leave completely, so that the count after the next tap covers
  // only the stage list.
  loop.advance(1);
  tapOn(*lobby().stageButton());
  EXPECT_EQ(alertCount(), 1);
}

TEST_F(LobbyTest, TheMenuMusicBeginsOnceAndASecondShowLeavesItPlaying) {
  // Stops cues left running on the way to the home screen, so that an active cue 1 can only come
  // from this screen.
  sound_stop_music_prompts();
  const auto playing = [](int cue) {
    bool active = false;
    sound_bank.music_prompts[cue].isActive(&active);
    return active;
  };
  openScreen();
  EXPECT_TRUE(playing(1));
  EXPECT_EQ(screen->displayedBrowser(), MultiplayerScreen::kHotSeatPage);
  // A cue begun meanwhile would be ended if the screen began cue 1 again.
  ASSERT_EQ(sound_bank.music_prompts[7].begin(), 0);
  // A second show() on a screen already visible must find cue 1 playing and leave the music alone.
  screen->show();
  EXPECT_TRUE(playing(1));
  EXPECT_TRUE(playing(7));
  // One call for each show(): the first inside openScreen() and the second just above.
  EXPECT_EQ(shell().count("hideTransition"), 2);
  EXPECT_EQ(shell().count("showStatusBarAnimated"), 2);
}

TEST_F(LobbyTest, ComingBackFromARaceShowsTheNewPointsWithoutATap) {
  addPlayers({"Ace", "Bo"});
  openScreen();
  EXPECT_EQ(rows()[0], "|ACE|0 PTS");
  // The garage and the race cover the screen; the race's session gives points.
  screen->hide();
  lobby().hide();
  // A session goes in a fixed order: start, a time for the current player, the switch, the other
  // player's time, then the finish. The time is saved for whoever is current, so without the
  // switch both would go to one player.
  party->startRaceSession();
  party->saveTimeForCurrentPlayer(60, Json::array(), "", Json::object());
  party->switchToNextPlayer();
  // The faster time of 50 earns 10 points and the 60 earns 5.
  party->saveTimeForCurrentPlayer(50, Json::array(), "", Json::object());
  party->finishRaceSession();
  screen->show();
  loop.advance(HotSeatView::kFadeSeconds + 0.01);
  const std::vector<std::string> shown = rows();
  // Names are left out on purpose, because which player drove first depends on the play order
  // rule.
  EXPECT_EQ(shown[0].substr(0, 2), "1|");
  // Taking 7 characters includes the bar before the number, so a score of 110 would not pass for
  // 10.
  EXPECT_EQ(shown[0].substr(shown[0].size() - 7), "|10 PTS");
  EXPECT_EQ(shown[1].substr(0, 2), "2|");
  EXPECT_EQ(shown[1].substr(shown[1].size() - 6), "|5 PTS");
  // The lobby was hidden for the race, so the second show has to fade it in fully again.
  EXPECT_EQ(lobby().alpha(), 1);
}

class EarlyPhoneLobbyTest : public HotSeatLobbyTest {
 protected:
  // The model goes through the constructor because SetUp() already builds the controller, which
  // would be too late for another device.
  EarlyPhoneLobbyTest() : HotSeatLobbyTest("iPhone4,1") {}
};

TEST_F(EarlyPhoneLobbyTest, TheStageButtonsHaveShortTitlesSideBySideInTheCorner) {
  openScreen();
  EXPECT_EQ(lobby().randomButton()->titleForState(kControlStateNormal), "RANDOM");
  EXPECT_EQ(lobby().stageButton()->titleForState(kControlStateNormal), "CHOOSE");
  // Only positions are checked, so the lobby needs no players and the buttons may stay disabled.
  const Rect random = lobby().randomButton()->frame(), stage = lobby().stageButton()->frame();
  // The right edge sits 10 scaled units from the side of the screen. The tolerance of 1 leaves
  // room for rounding.
  EXPECT_NEAR(random.maxX(), TorvandaController::w() - 10 * TorvandaController::iphone_scale(), 1);
  // The difference is positive only when CHOOSE lies to the left of RANDOM, so this checks the
  // order as well as the gap.
  EXPECT_NEAR(random.minX() - stage.maxX(), 10 * TorvandaController::iphone_scale(), 1);
  EXPECT_EQ(random.midY(), stage.midY());
}

}  // namespace hot_seat_lobby
}  // namespace

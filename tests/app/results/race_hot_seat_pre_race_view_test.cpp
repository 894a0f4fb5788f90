// The hot-seat turn view over the root controller and a race screen fake, on the hand-driven clock,
// with the shared party: two players timed or not through to the final face, skipping (also the
// last player), quitting, START NOW's guard, the marked row of the order of play, what the last turn
// reports, NEXT RACE, the winner's burst and the safe forms (no player for a turn, an alias that
// looks like a format, a view dropped with its steps pending).
#include "app/results/race_hot_seat_pre_race_view.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "app/multiplayer/party_play.h"
#include "app/player/td_player.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/sound/sound.h"
#include "common/utils/text.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/bundle_career.h"
#include "tests/support/fake_game_center.h"
#include "tests/support/fake_results_race.h"
#include "ui/emitter_view.h"
#include "ui/focus_navigation.h"

namespace {

// Checks the hot-seat turn view by pressing its buttons and reading back its labels, its table
// rows, the party's records and the calls noted by the race fake. Time moves by loop.advance, so a
// test decides whether a fade, a growing name or a burst has happened yet. A session adds players,
// calls startRaceSession and then usually runs driveTurn per player: one view asks for the start,
// a second takes the result and turns into the next player's face or the final one. The shared
// party carries the session from view to view.
const Json kStage = {{"title", "Red Dust Run"}, {"event_key", "E1"}, {"stage_key", "E1S1"}};

// Times are whole hundredths of a second: 5000 is shown as "00:50.00". The one checkpoint is half
// the time by integer division, so 4321 gives 2160.
Json record_of(int time) {
  return {{"time", time},
          {"checkpoints", Json::array({time / 2})},
          {"replay", "[4,10,\"eJw=\"]"},
          {"car_data", {{"model", "T1C1"}}}};
}

// The party, the race fake and the views of one test. Views are created through make(), so that
// TearDown can detach them.
class RaceHotSeatPreRaceViewTest : public RootControllerTest {
 protected:
  void SetUp() override {
    sound_init();
    sound_set_sfx_volume(1);
    party = &PartyPlay::installSharedInstanceForTesting(*world.settings, world.center);
    PlayerServices services = world.services();
    services.gameCenter = &gameCenter;
    // The profile gets the same party the views use, so what happens in a session can count
    // towards its achievements.
    services.hotSeat = party;
    TDPlayer::installCurrentPlayerForTesting(services);
    reachHome();
    AppShell::setSharedInstance(world.shell);
    race->raceType = 6;
    // The race fake and the view (in make()) get the same stage, so the keys expected in reports
    // and options agree whichever of the two they are read from.
    race->careerStage = kStage;
  }
  void TearDown() override {
    // The views go first, while the party and the sound they work with still exist.
    for (const auto& view : views) view->removeFromSuperview();
    views.clear();
    // A profile that knows neither this test's party nor its game centre.
    world.makePlayer();
    // Comes after makePlayer, because the profile installed in SetUp was handed a pointer to this
    // party.
    PartyPlay::resetSharedInstanceForTesting();
    sound_destroy();
  }

  std::shared_ptr<RaceHotSeatPreRaceView> make() {
    auto view = std::make_shared<RaceHotSeatPreRaceView>(controller->view()->bounds());
    view->setDelegate(race);
    view->setStage(kStage);
    controller->view()->addSubview(view);
    // This second reference keeps a view alive after START NOW has taken it off the screen. A test
    // that wants a view destroyed has to clear the list as well.
    views.push_back(view);
    return view;
  }
  // The face before a turn with its buttons faded in.
  std::shared_ptr<RaceHotSeatPreRaceView> beforeTurn() {
    auto view = make();
    view->show();
    // At 0.2 s the buttons still ignore taps and at 0.6 s they respond, so a press straight after
    // this helper counts.
    loop.advance(0.6);
    return view;
  }
  // The face after a turn: the time, or none ("DNF").
  std::shared_ptr<RaceHotSeatPreRaceView> afterTurn(std::optional<int> time) {
    auto view = make();
    // A missing time is passed as a null Json, which the view shows as "DNF". The clock is not
    // advanced here, and NEXT PLAYER can be pressed at once.
    view->showWithResult(time ? record_of(*time) : Json());
    return view;
  }
  // START NOW on the face before the turn, then the turn's end, then NEXT PLAYER / FINISH SESSION.
  std::shared_ptr<RaceHotSeatPreRaceView> driveTurn(std::optional<int> time) {
    // START NOW removes this first view, so the result needs a view of its own. The one returned
    // has already moved on: after the last turn it shows the final face, with the winner's name
    // still to grow in.
    press(*beforeTurn()->startButton());
    auto after = afterTurn(time);
    press(*after->nextPlayerButton());
    return after;
  }
  // Sends the event straight to the button without looking for it on the screen, so a test can
  // also press a hidden button and check that nothing happens.
  static void press(Button& button) { button.sendActionsForControlEvents(kControlEventTouchUpInside); }
  static bool shown(const View& view) { return !view.isHidden() && view.alpha() > 0 && view.superview(); }
  // Titles come in the fixed order of the list below, not by position on the screen. A button
  // still fading in counts too, since only the hidden flag is read.
  std::vector<std::string> visibleButtons(const RaceHotSeatPreRaceView& view) const {
    std::vector<std::string> titles;
    for (const auto& button : {view.startButton(), view.skipButton(), view.nextPlayerButton(),
                               view.nextRaceButton(), view.closeButton()}) {
      if (!button->isHidden()) titles.push_back(button->titleForState(kControlStateNormal));
    }
    return titles;
  }
  // Columns are 0 rank, 1 name, 2 time and 3 points. A hidden label gives an empty string, while a
  // row without a cell is left out, which makes the result shorter than the party.
  std::vector<std::string> rowTexts(const RaceHotSeatPreRaceView& view, int column) const {
    std::vector<std::string> texts;
    for (int row = 0; row < static_cast<int>(view.players().size()); ++row) {
      auto cell =
          std::dynamic_pointer_cast<RacePartyPlayerCell>(view.table()->cellForItemAtIndexPath({0, row}));
      if (!cell) continue;
      const std::shared_ptr<Label> labels[] = {cell->rankLabel(), cell->nameLabel(), cell->timeLabel(),
                                               cell->pointsLabel()};
      texts.push_back(labels[column]->isHidden() ? "" : labels[column]->text());
    }
    return texts;
  }
  // In the order of the party's list, not by place: when Ann drives 6000 and Bo 5000 this is {5,
  // 10}, although the results table puts Bo first.
  std::vector<int> scores() const {
    std::vector<int> result;
    for (const PartyPlayer& player : party->players()) result.push_back(player->value("score", 0));
    return result;
  }
  int calls(const std::string& name) const {
    return static_cast<int>(std::count(race->calls.begin(), race->calls.end(), name));
  }
  // The assertion leaves only this helper when the alert is missing; the test itself goes on. The
  // clock runs 0.3 s before the tap and again after it, so the caller sees the state once the
  // alert has been answered.
  void answer(const std::string& caption, bool confirm) {
    std::shared_ptr<TDAlert> alert = alertCaptioned(caption);
    ASSERT_TRUE(alert) << caption;
    loop.advance(0.3);
    press(confirm ? *alert->confirmButton() : *alert->cancelButton());
    loop.advance(0.3);
  }

  FakeGameCenter gameCenter{world.center};
  // Points at the shared instance installed in SetUp; it is not owned here and is invalid once
  // TearDown has reset that instance.
  PartyPlay* party = nullptr;
  std::shared_ptr<FakeResultsRace> race = std::make_shared<FakeResultsRace>();
  std::vector<std::shared_ptr<RaceHotSeatPreRaceView>> views;
};

TEST_F(RaceHotSeatPreRaceViewTest, TwoPlayersTimedOrNotEndOnTheWinnerAndTheirPoints) {
  const struct {
    const char* what;
    std::optional<int> ann, bo;
    // Scores follow the order Ann, Bo; results, points and times below follow the rows of the
    // final table. The winner gets 10 points, the second finisher 5 and a player without a time 0.
    std::vector<int> scores;
    std::string winner;  // empty: none
    std::vector<std::string> results, points, times;
  } cases[] = {
      {"both timed",
       5000,
       6000,
       {10, 5},
       "Ann",
       {"Ann", "Bo"},
       {"+10 pts", "+5 pts"},
       {"00:50.00", "01:00.00"}},
      {"the second faster",
       6000,
       5000,
       {5, 10},
       "Bo",
       {"Bo", "Ann"},
       {"+10 pts", "+5 pts"},
       {"00:50.00", "01:00.00"}},
      {"the second DNF",
       5000,
       std::nullopt,
       {10, 0},
       "Ann",
       {"Ann", "Bo"},
       {"+10 pts", "+0 pts"},
       {"00:50.00", "--"}},
      {"both DNF",
       std::nullopt,
       std::nullopt,
       {0, 0},
       "",  // nobody finished: no winner
       {"Ann", "Bo"},
       {"+0 pts", "+0 pts"},
       {"--", "--"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same party (the profile counts it for its achievements), emptied.
    while (!party->players().empty()) party->removePlayer(party->players().front());
    party->addPlayer("Ann", 0, 0);
    party->addPlayer("Bo", 0, 0);
    party->startRaceSession();
    // The fake outlives a case, and the counts of starts and closes at the end are meant for one
    // case.
    race->calls.clear();

    auto first = beforeTurn();
    EXPECT_EQ(first->playerLabel()->text(), "Ann");
    EXPECT_EQ(first->eventCaption()->text(), "HOT SEAT");
    EXPECT_EQ(first->stageCaption()->text(), "Red Dust Run");
    EXPECT_EQ(first->tableCaption()->text(), "ORDER OF PLAY");
    EXPECT_EQ(visibleButtons(*first), (std::vector<std::string>{"START NOW", "SKIP PLAYER"}));
    press(*first->startButton());
    EXPECT_EQ(race->calls, std::vector<std::string>{"hotseatStartRace"});
    EXPECT_FALSE(first->superview()) << "the view leaves for the turn";

    auto afterAnn = afterTurn(c.ann);
    EXPECT_EQ(afterAnn->playerLabel()->text(), "Ann");
    EXPECT_EQ(afterAnn->timeLabel()->text(), c.ann ? utils_make_time_string(*c.ann) : "DNF");
    EXPECT_EQ(visibleButtons(*afterAnn), std::vector<std::string>{"NEXT PLAYER"});
    // The same view must drop the time and bring back the two buttons of a turn, so this press is
    // checked in detail here instead of going through driveTurn.
    press(*afterAnn->nextPlayerButton());
    EXPECT_EQ(afterAnn->playerLabel()->text(), "Bo") << "the next player's turn on the same view";
    EXPECT_EQ(visibleButtons(*afterAnn), (std::vector<std::string>{"START NOW", "SKIP PLAYER"}));

    // The sound counters run on through the cases, so the cheer is measured as a difference from
    // this value.
    const uint32_t cheers = sound_bank.effect_starts[SOUND_CHEER];
    // Opens a new view for Bo's start, although afterAnn offers START NOW too. Together with the
    // first press that makes the two starts counted below.
    auto afterBo = driveTurn(c.bo);
    EXPECT_TRUE(afterBo->raceFinished());
    EXPECT_EQ(afterBo->winnerLabel()->isHidden(), c.winner.empty());
    EXPECT_EQ(afterBo->playerLabel()->text(), c.winner);
    // The time label is free for "DNF" only when there is no winner; otherwise the final face
    // hides it.
    EXPECT_EQ(afterBo->timeLabel()->isHidden(), !c.winner.empty());
    if (c.winner.empty()) {
      EXPECT_EQ(afterBo->timeLabel()->text(), "DNF");
    }
    EXPECT_TRUE(afterBo->playerCaption()->isHidden());
    loop.advance(0.41);  // the name has grown in: only a winner is cheered
    EXPECT_EQ(sound_bank.effect_starts[SOUND_CHEER] - cheers, c.winner.empty() ? 0u : 1u);
    EXPECT_EQ(visibleButtons(*afterBo), (std::vector<std::string>{"NEXT RACE", "CLOSE RACE"}));
    EXPECT_EQ(afterBo->tableCaption()->text(), "RACE RESULTS");
    EXPECT_EQ(rowTexts(*afterBo, 1), c.results);
    EXPECT_EQ(rowTexts(*afterBo, 2), c.times);
    EXPECT_EQ(rowTexts(*afterBo, 3), c.points);
    EXPECT_EQ(scores(), c.scores);
    // An index of -1 means that no session is running. The points have been given by then, and the
    // final face stays up without a session.
    EXPECT_EQ(party->getCurrentPlayerIndex(), -1);
    EXPECT_EQ(calls("hotseatStartRace"), 2);
    press(*afterBo->closeButton());
    EXPECT_EQ(calls("closeRace"), 1);
  }
}

TEST_F(RaceHotSeatPreRaceViewTest, TheLastTurnsButtonReadsFinishSessionAndSavesTheRun) {
  party->addPlayer("Ann", 0, 0);
  party->addPlayer("Bo", 0, 0);
  party->startRaceSession();
  // Ann's turn. Her record must outlast Bo's turn and the end of the session, which is why it is
  // read after the last button.
  driveTurn(4321);
  press(*beforeTurn()->startButton());
  auto last = afterTurn(5555);
  EXPECT_EQ(last->nextPlayerButton()->titleForState(kControlStateNormal), "FINISH SESSION");
  EXPECT_EQ(last->timeLabel()->text(), "00:55.55");
  press(*last->nextPlayerButton());
  const PartyPlayer ann = party->players()[0];
  EXPECT_EQ(ann->value("time", 0), 4321);
  // 4321 / 2 is 2160 in whole numbers, as record_of builds it.
  EXPECT_EQ((*ann)["checkpoints"], Json::array({2160}));
  EXPECT_EQ((*ann)["replay"], "[4,10,\"eJw=\"]");
  EXPECT_EQ((*ann)["car_data"], (Json{{"model", "T1C1"}}));
}

TEST_F(RaceHotSeatPreRaceViewTest, SkipMovesOnAndOnTheLastPlayerFinishesTheRaceOnce) {
  for (const char* alias : {"Ann", "Bo", "Cy"}) party->addPlayer(alias, 0, 0);
  party->startRaceSession();
  auto view = beforeTurn();
  press(*view->skipButton());
  // The second tap comes while the question is open and must not queue another, or a single
  // confirmation would leave one behind.
  press(*view->skipButton());
  EXPECT_EQ(view->alertAction(), RaceHotSeatPreRaceView::kSkipAlert);
  ASSERT_TRUE(alertCaptioned("Really skip?"));
  EXPECT_EQ(alertCaptioned("Really skip?")->label()->text(), "Are you sure you wish to skip player Ann?");
  answer("Really skip?", true);
  EXPECT_FALSE(alertCaptioned("Really skip?")) << "one question for two taps";
  EXPECT_EQ(party->getCurrentPlayerIndex(), 1) << "one player skipped";
  EXPECT_EQ(view->playerLabel()->text(), "Bo");
  // Back to 0 once answered, so the next alert is not taken for a skip question.
  EXPECT_EQ(view->alertAction(), 0);

  driveTurn(5000);  // Bo
  auto last = beforeTurn();
  EXPECT_EQ(last->playerLabel()->text(), "Cy");
  press(*last->skipButton());
  answer("Really skip?", true);
  EXPECT_TRUE(last->raceFinished());
  EXPECT_EQ(visibleButtons(*last), (std::vector<std::string>{"NEXT RACE", "CLOSE RACE"}));
  // Bo is the only finisher and takes the 10 points; skipped players get none. The same check
  // after back() shows that leaving the final face does not score the race again.
  EXPECT_EQ(scores(), (std::vector<int>{0, 10, 0})) << "points given once";
  EXPECT_EQ(world.shell->count("registerEventCategory"), 0) << "no analytics on this path";
  loop.advance(1.0);
  EXPECT_TRUE(gameCenter.achievementReports.empty());

  // With the race finished, back() closes it at once instead of asking.
  last->back();
  EXPECT_FALSE(alertCaptioned("Really quit?")) << "no question after the race";
  EXPECT_EQ(calls("closeRace"), 1);
  EXPECT_EQ(scores(), (std::vector<int>{0, 10, 0}));
}

TEST_F(RaceHotSeatPreRaceViewTest, QuitEndsTheSessionUnscoredAndCancelChangesNothing) {
  party->addPlayer("Ann", 0, 0);
  party->addPlayer("Bo", 0, 0);
  (*party->players()[0])["score"] = 7;
  party->savePlayers();
  party->startRaceSession();
  // Fewer points go first, so Bo (0) drives before Ann (7).
  driveTurn(5000);  // Bo, with fewer points, drives first
  auto view = beforeTurn();

  view->back();
  answer("Really quit?", false);
  // The index counts along the order of play, not the party's list: Ann is first in the list but
  // second to drive, so index 1 is her turn.
  EXPECT_EQ(party->getCurrentPlayerIndex(), 1);
  EXPECT_EQ(view->playerLabel()->text(), "Ann");
  EXPECT_EQ(calls("closeRace"), 0);

  // With the stored party gone, finding it again at the end proves that quitting wrote it.
  world.settings->removeObjectForKey(kTorvandaPartyPlayersSetting);
  // The navigation bar's back tap raises the same question as calling back() directly.
  world.center.postNotificationName("navbarBackTap");
  answer("Really quit?", true);
  EXPECT_EQ(party->getCurrentPlayerIndex(), -1) << "the session is over";
  // Bo has a time for this race, yet gets no points, because the race was quit and not finished.
  EXPECT_EQ(scores(), (std::vector<int>{7, 0}));
  EXPECT_EQ(party->players()[1]->value("time", 0), 0) << "this race's times are dropped";
  EXPECT_TRUE(world.settings->objectForKey(kTorvandaPartyPlayersSetting).is_array()) << "the party saved";
  EXPECT_EQ(calls("closeRace"), 1);
}

TEST_F(RaceHotSeatPreRaceViewTest, StartNowWaitsForTheFadeInAndStartsOneTurn) {
  party->addPlayer("Ann", 0, 0);
  party->addPlayer("Bo", 0, 0);
  party->startRaceSession();
  auto view = make();
  view->show();
  // At 0.2 s the fade is still running; the 0.4 s added later bring it to the 0.6 s that
  // beforeTurn uses.
  loop.advance(0.2);
  EXPECT_FALSE(view->uiEnabled());
  press(*view->startButton());
  EXPECT_TRUE(race->calls.empty()) << "before the fade-in has ended";
  loop.advance(0.4);
  EXPECT_TRUE(view->uiEnabled());
  press(*view->startButton());
  // The first press has already started the turn, so this one must not start another.
  press(*view->startButton());
  EXPECT_EQ(race->calls, std::vector<std::string>{"hotseatStartRace"});
}

// Keys and controllers find the first highlight on the face's main action, on the right, never on
// SKIP PLAYER or CLOSE RACE beside it while the main one shows.
TEST_F(RaceHotSeatPreRaceViewTest, TheFirstHighlightIsTheMainActionOfEachFace) {
  party->addPlayer("Ann", 0, 0);
  party->addPlayer("Bo", 0, 0);
  party->startRaceSession();
  const auto first_highlight = [](RaceHotSeatPreRaceView& view) {
    // Asks the focus code about one view at a time, so other views left on the screen cannot win.
    // No candidate gives an empty title, which matches no expectation.
    const std::shared_ptr<Control> first = focus_initial(view, focus_candidates(view));
    return first ? std::dynamic_pointer_cast<Button>(first)->titleForState(kControlStateNormal) : "";
  };
  EXPECT_EQ(first_highlight(*beforeTurn()), "START NOW");
  EXPECT_EQ(first_highlight(*afterTurn(5000)), "NEXT PLAYER");
  // Moves the party on without a button, so the next result belongs to Bo, the last player, and
  // the main button changes its title.
  party->switchToNextPlayer();
  EXPECT_EQ(first_highlight(*afterTurn(6000)), "FINISH SESSION");
}

TEST_F(RaceHotSeatPreRaceViewTest, UnderRuleTwoTheMarkedRowMovesDownFromTheFewestPoints) {
  party->setPlayOrderRule(PartyPlay::kBestPlayerLast);
  const std::pair<const char*, int> players[] = {{"Ann", 20}, {"Bo", 5}, {"Cy", 12}};
  for (const auto& [alias, score] : players) {
    party->addPlayer(alias, 0, 0);
    (*party->players().back())["score"] = score;
  }
  party->startRaceSession();
  const char* order[] = {"Bo", "Cy", "Ann"};
  // Points are given when the race ends, so the scores 5, 12 and 20 hold during the turns: the
  // rows stay in place and the mark alone moves down.
  for (int turn = 0; turn < 3; ++turn) {
    SCOPED_TRACE(turn);
    auto view = beforeTurn();
    EXPECT_EQ(view->playerLabel()->text(), order[turn]);
    EXPECT_EQ(rowTexts(*view, 1), (std::vector<std::string>{"Bo", "Cy", "Ann"}));
    for (int row = 0; row < 3; ++row) {
      auto cell =
          std::dynamic_pointer_cast<RacePartyPlayerCell>(view->table()->cellForItemAtIndexPath({0, row}));
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->mode(),
                row == turn ? RacePartyPlayerCell::kCurrentPlayer : RacePartyPlayerCell::kOrderOfPlay)
          << row;
      EXPECT_EQ(cell->rankLabel()->text(), std::to_string(row + 1));
    }
    press(*view->startButton());
    press(*afterTurn(4000 + 100 * turn)->nextPlayerButton());
  }
}

TEST_F(RaceHotSeatPreRaceViewTest, TheLastTurnReportsTheRaceAndTheAchievementsOnceAndNextRaceOpensOneDialog) {
  // Signed in first, since this test expects achievement reports to reach the game centre.
  gameCenter.signIn("Driver");
  loop.advance(0.1);
  for (const char* alias : {"Ann", "Bo", "Cy", "Di"}) party->addPlayer(alias, 0, 0);
  party->startRaceSession();
  // Drops calls from start-up, so the counts below belong to this race.
  world.shell->calls.clear();
  for (int turn = 0; turn < 3; ++turn) driveTurn(5000 + turn);
  EXPECT_EQ(world.shell->count("registerEventCategory"), 0);
  // Taken before the last turn, so that a report made earlier cannot pass for the one the finished
  // race must cause.
  const size_t reportsBefore = gameCenter.achievementReports.size();
  auto final = driveTurn(4000);
  EXPECT_EQ(world.shell->count("registerEventCategory"), 1);
  EXPECT_EQ(world.shell->lastArgument("registerEventCategory"),
            Json({"gameplay",
                  "race_finished",
                  {{"cd2", TDPlayer::currentPlayer().getActiveCar()},
                   {"cd3", "multi"},
                   {"cm10", 4},
                   {"cd4", "E1"},
                   {"cd5", "E1S1"}}}));
  // The achievements are looked at only after the clock has run on, not directly after the press.
  loop.advance(1.0);
  ASSERT_GT(gameCenter.achievementReports.size(), reportsBefore) << "the hot-seat achievements reported";
  bool fourCylinder = false;
  for (const auto& report : gameCenter.achievementReports) {
    for (const AchievementProgress& progress : report) {
      fourCylinder |= progress.identifier.find("4Cylinder") != std::string::npos;
    }
  }
  EXPECT_TRUE(fourCylinder);

  press(*final->nextRaceButton());
  auto dialog = final->randomStageAlert();
  ASSERT_TRUE(dialog);
  // A second press while the dialog is up must keep the same object, not stack another one.
  press(*final->nextRaceButton());
  EXPECT_EQ(final->randomStageAlert(), dialog) << "one dialog while it is open";
  // Stands in for the player's choice in the dialog by calling the view's callback directly.
  final->randomStageAlertStartStage(
      {{"file", "e1s1.json"}, {"server_id", 7100101}, {"stage_key", "E1S1"}, {"event_key", "E1"}});
  const Json options = world.shell->lastArgument("showGarageWithOptions")["race_options"];
  // Pins the number of options, so an added or dropped one is noticed. The numeric server_id
  // 7100101 must arrive as the text "7100101" in track_id.
  EXPECT_EQ(options.size(), 6u);
  EXPECT_EQ(options["race_type"], 6);
  EXPECT_EQ(options["track_id"], "7100101");
  EXPECT_EQ(options["data_file"], "e1s1.json");
}

TEST_F(RaceHotSeatPreRaceViewTest, TheWinnersBurstLastsAFractionOfASecondAndItsParticlesFade) {
  party->addPlayer("Ann", 0, 0);
  party->addPlayer("Bo", 0, 0);
  party->startRaceSession();
  driveTurn(5000);
  auto final = driveTurn(6000);
  // Nothing bursts or cheers before the name has grown in, although the final face is already up.
  EXPECT_EQ(final->emitterView()->particleCount(), 0);
  EXPECT_EQ(sound_bank.effect_starts[SOUND_CHEER], 0u);
  loop.advance(0.31);  // the winner's name has grown in
  // 0.41 s after the last turn. The burst begins at about 0.3 s and lasts 0.15 s, so it is still
  // running here and has stopped at the next check, 0.51 s.
  loop.advance(0.1);
  EXPECT_GT(final->emitterView()->particleCount(), 0);
  EXPECT_EQ(sound_bank.effect_starts[SOUND_CHEER], 1u) << "the crowd cheers once";
  EXPECT_EQ(final->emitterView()->center(), final->playerLabel()->center())
      << "the burst comes from the name";
  loop.advance(0.1);
  EXPECT_EQ(final->emitterView()->birthRate(), 0) << "stopped after 0.15 s";
  // Stopping the births leaves living particles in the air; this is time enough for the last to
  // fade.
  loop.advance(1.5);
  EXPECT_EQ(final->emitterView()->particleCount(), 0);
}

TEST_F(RaceHotSeatPreRaceViewTest, NoPlayerForTheTurnShowsOnlyCloseRace) {
  {
    SCOPED_TRACE("an empty party");
    // A session can be started with nobody in it. The view then has no player to show, before or
    // after a turn.
    party->startRaceSession();
    auto view = beforeTurn();
    EXPECT_EQ(visibleButtons(*view), std::vector<std::string>{"CLOSE RACE"});
    auto after = afterTurn(5000);
    EXPECT_EQ(visibleButtons(*after), std::vector<std::string>{"CLOSE RACE"});
    press(*after->closeButton());
    EXPECT_EQ(calls("closeRace"), 1);
  }
  {
    SCOPED_TRACE("an index past the party");
    party->addPlayer("Ann", 0, 0);
    party->startRaceSession();
    // One player and one step give index 1 in a party of one. The party is moved directly, so no
    // view has ended the race.
    party->switchToNextPlayer();
    auto view = beforeTurn();
    EXPECT_EQ(visibleButtons(*view), std::vector<std::string>{"CLOSE RACE"});
    EXPECT_EQ(view->playerLabel()->text(), "");
    auto after = afterTurn(5000);
    EXPECT_EQ(visibleButtons(*after), std::vector<std::string>{"CLOSE RACE"});
    // This button is hidden, but the press still reaches it. It must not save the time or give
    // points for a player who does not exist.
    press(*after->nextPlayerButton());
    EXPECT_EQ(party->players()[0]->value("score", 0), 0);
  }
}

TEST_F(RaceHotSeatPreRaceViewTest, TheSkipQuestionShowsAnAliasThatLooksLikeAFormatAsItIs) {
  party->addPlayer("%@%n%s", 0, 0);
  party->addPlayer("Bo", 0, 0);
  party->startRaceSession();
  auto view = beforeTurn();
  press(*view->skipButton());
  ASSERT_TRUE(alertCaptioned("Really skip?"));
  // The percent signs must come through character by character, so the alias is inserted as text
  // and not read as part of the format.
  EXPECT_EQ(alertCaptioned("Really skip?")->label()->text(), "Are you sure you wish to skip player %@%n%s?");
}

TEST_F(RaceHotSeatPreRaceViewTest, AViewDroppedWithItsStepsPendingLeavesNothingBehind) {
  party->addPlayer("Ann", 0, 0);
  party->addPlayer("Bo", 0, 0);
  party->startRaceSession();
  {
    auto view = make();
    view->show();  // the buttons' fade-in and the name's growth pending
    loop.advance(0.1);
    view->removeFromSuperview();
    // Drops the fixture's reference; the local one ends with the block. After that the view's
    // pending steps have no view to work on.
    views.clear();
  }
  // Runs well past the 0.6 s of the fade-in, so the steps left behind come due with the view gone.
  loop.advance(1.0);
  driveTurn(5000);
  {
    auto final = driveTurn(6000);
    loop.advance(0.35);  // the burst runs, its stop pending
    EXPECT_GT(final->emitterView()->particleCount(), 0);
    final->removeFromSuperview();
    views.clear();
  }
  // Passes the moment when the burst would have been stopped, and the notifications that follow
  // must not close the race either.
  loop.advance(2.0);
  world.center.postNotificationName("navbarBackTap");
  world.center.postNotificationName("kGameTransitionWillHideNotification");
  EXPECT_EQ(calls("closeRace"), 0);
}

}  // namespace

// The race, editor and garage switches of the root controller on the hand-driven clock: each GL
// controller is replaced only after the one before it has gone, and the close requests return to the
// screen the player came from.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/editor/editor_browser_screen.h"
#include "app/home/home_screen.h"
#include "app/multiplayer/multiplayer_screen.h"
#include "app/online/track_detail_screen.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/race/race_close.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_gl_screen.h"
#include "ui/view_controller.h"

namespace {

// An editor that posts "editorDealloc" when it goes, as the game's does from its destructor.
class RecordingEditor : public ViewController {
 public:
  ~RecordingEditor() override { NotificationCenter::defaultCenter().postNotificationName("editorDealloc"); }
};

// Replaces the controller's makers for race, garage and editor with recorders. Each maker notes
// the options it was given, so the length of a list tells how many controllers were made. With
// holdNext set, the fixture keeps an extra owner of what is made, which delays its destruction
// until release() and lets a test look at the controller while a switch waits.
class GLSwitchingTest : public RootControllerTest {
 protected:
  GLSwitchingTest() {
    TorvandaController::GLScreenMakers makers;
    makers.race = [this](const Json& options) {
      races.push_back(options);
      auto race = std::make_shared<RecordingGLScreen>("raceDealloc");
      // The pointer is weak, so looking at the latest race does not keep it alive. The strong one
      // in held, taken when holdNext is set, does.
      lastRace = race;
      if (holdNext) held.push_back(race);
      return race;
    };
    makers.garage = [this](const Json& options) {
      garages.push_back(options);
      auto garage = std::make_shared<RecordingGLScreen>("garageDealloc");
      lastGarage = garage;
      if (holdNext) held.push_back(garage);
      return garage;
    };
    makers.editor = [this](const Json& options) {
      editors.push_back(options);
      auto editor = std::make_shared<RecordingEditor>();
      if (holdNext) heldEditor = editor;
      return editor;
    };
    controller->setGLScreenMakers(makers);
  }

  // The cover is up and opaque, a switch under way.
  void expectOpaqueCover() {
    // A failed ASSERT here leaves this helper and not the test that called it. It still protects
    // the next line from a null cover.
    ASSERT_TRUE(controller->transitionBg());
    EXPECT_EQ(controller->transitionBg()->alpha(), 1);
    EXPECT_TRUE(controller->transitionActive());
  }

  // Lets the controller the test held go, as its last owner would.
  void release() {
    // Where these are the last owners, the controllers are destroyed inside this call, so their
    // dealloc notifications are posted before it returns.
    held.clear();
    heldEditor.reset();
  }

  bool shown(const std::weak_ptr<RecordingGLScreen>& screen) const {
    auto live = screen.lock();
    // A screen counts as shown when it is still alive and its view sits directly in the
    // controller's screen view. One that has been destroyed gives false.
    return live && live->view->superview() == controller->screen_view().get();
  }

  std::vector<Json> races, garages, editors;
  std::weak_ptr<RecordingGLScreen> lastRace, lastGarage;
  // Made controllers kept alive by the test while holdNext is set.
  bool holdNext = false;
  std::vector<std::shared_ptr<RecordingGLScreen>> held;
  std::shared_ptr<RecordingEditor> heldEditor;
};

// Options with neither a career_stage nor an on_close_action, so they start no rally and name no
// place to return to.
const Json kStageRace = {{"race_type", 2}, {"track_type", 1}, {"track_id", "7100101"}};

TEST_F(GLSwitchingTest, GarageToRaceWaitsUntilTheGarageHasGoneAndThenMakesTheRace) {
  reachHome();
  holdNext = true;
  controller->showGarageWithOptions({{"race_options", kStageRace}});
  finishSwitch();
  ASSERT_EQ(controller->getActiveScreen(), TorvandaController::kScreenGarage);
  ASSERT_TRUE(shown(lastGarage));
  std::weak_ptr<RecordingGLScreen> garage = lastGarage;

  controller->showRaceWithOptions(kStageRace);
  // One fade brings the cover up fully, and the old screen is taken down behind it.
  loop.advance(kFade + 0.01);
  // Hidden at once and told to let go; the race waits for it to go.
  EXPECT_FALSE(shown(garage));
  // Locking cannot give null here because held still owns the garage. The controller has already
  // dropped its own pointer, as the next check shows.
  EXPECT_EQ(garage.lock()->calls, std::vector<std::string>{"cleanup"});
  EXPECT_EQ(controller->garage(), nullptr);
  EXPECT_TRUE(races.empty());
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenGarage);
  // Five more seconds change nothing: the wait ends when the garage goes, not after a set time.
  loop.advance(5);
  expectOpaqueCover();
  EXPECT_TRUE(races.empty());

  release();
  EXPECT_TRUE(races.empty()) << "not from inside the garage's destruction";
  // The smallest step runs the repeated request on the next turn. The screen code goes from garage
  // to none here, and becomes race after one more fade, when the race is made.
  loop.advance(0.001);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenNone);
  expectOpaqueCover();
  loop.advance(kFade + 0.01);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenRace);
  ASSERT_EQ(races.size(), 1u);
  EXPECT_EQ(races[0], kStageRace);
  EXPECT_TRUE(shown(lastRace));
  expectOpaqueCover();
}

TEST_F(GLSwitchingTest, RaceToRaceWaitsForRaceDeallocAndTheLatestOptionsWin) {
  reachHome();
  holdNext = true;
  controller->showRaceWithOptions(kStageRace);
  finishSwitch();
  ASSERT_EQ(races.size(), 1u);

  // The next stage, asked twice while the first race is still alive: one race, the later options.
  const Json second = {{"race_type", 8}, {"track_id", "2"}};
  const Json third = {{"race_type", 8}, {"track_id", "3"}};
  controller->showRaceWithOptions(second);
  loop.advance(kFade + 0.01);
  // The second request arrives while the first still waits. It must replace the stored options
  // without queuing a second switch, so one race is made, with track 3.
  controller->showRaceWithOptions(third);
  loop.advance(kFade + 0.01);
  EXPECT_EQ(races.size(), 1u);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenRace);
  // Cleared before the release, so the race made next is not held by the fixture.
  holdNext = false;
  release();
  loop.advance(kFade + 0.02);
  ASSERT_EQ(races.size(), 2u);
  EXPECT_EQ(races[1], third);
  // Enough time for a stray second repeat to show up as a third race.
  loop.advance(5);
  EXPECT_EQ(races.size(), 2u) << "the repeat runs once";
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenRace);
}

TEST_F(GLSwitchingTest, ARaceThatGoesAtOnceIsReplacedWithTheNewOptionsNotTheOld) {
  reachHome();
  controller->showGarageWithOptions({{"race_options", kStageRace}});
  finishSwitch();
  controller->showRaceWithOptions(kStageRace);
  finishSwitch();
  loop.advance(kFade + 0.01);
  ASSERT_EQ(races.size(), 1u);

  // Nothing holds the race: it is destroyed as the switch drops it, and its notification repeats
  // the request with the options just given.
  const Json next = {{"race_type", 8}, {"track_id", "next"}};
  controller->showRaceWithOptions(next);
  // Two fades: the first ends with the old race dropped, the second belongs to the repeated
  // request that makes the new one. The new options have to be stored before the drop, because the
  // notification arrives during it.
  loop.advance(2 * kFade + 0.02);
  ASSERT_EQ(races.size(), 2u);
  EXPECT_EQ(races[1], next);
}

TEST_F(GLSwitchingTest, AnEditorTestRaceClosingToTheEditorRecordsTwoAndReopensItWithoutTestRace) {
  reachHome();
  holdNext = true;
  controller->showRaceWithOptions({{"race_type", 1}, {"on_close_action", 1}, {"id", 17}});
  finishSwitch();
  ASSERT_EQ(controller->getActiveScreen(), TorvandaController::kScreenRace);
  LogCapture log;

  // The race screen's close of a test race, through the shell.
  ASSERT_TRUE(race_close_to_editor(1, 17));
  EXPECT_TRUE(log.contains("EDITOR OPTIONS:"));
  loop.advance(kFade + 0.01);
  // The screen code already says editor although none has been made yet. The garage-to-race switch
  // differs: there the code stays at garage during the wait.
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenEditor);
  EXPECT_FALSE(shown(lastRace));
  EXPECT_TRUE(editors.empty());
  release();
  loop.advance(kFade + 0.02);
  ASSERT_EQ(editors.size(), 1u);
  // The id 17 passed to the close comes back in the editor's options with start_type 3, and
  // nothing marks them as a test race.
  EXPECT_EQ(editors[0], (Json{{"on_close_action", 1}, {"start_type", 3}, {"id", 17}}));
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenEditor);
  ASSERT_TRUE(controller->editor());
  EXPECT_EQ(controller->editor()->view()->superview(), controller->screen_view().get());
  EXPECT_TRUE(controller->screen_view()->isHidden()) << "until the editor's first update";
}

TEST_F(GLSwitchingTest, LeavingTheGarageOfATestRaceReopensTheEditorWhenTheGarageHasGone) {
  reachHome();
  holdNext = true;
  controller->showGarageWithOptions(
      {{"race_options", {{"race_type", 1}, {"on_close_action", 1}, {"id", 4}}}});
  finishSwitch();
  controller->showEditorWithOptions({{"start_type", 3}, {"id", 4}, {"test_race_cancelled", true}});
  loop.advance(kFade + 0.01);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenEditor);
  EXPECT_TRUE(editors.empty());
  release();
  loop.advance(kFade + 0.02);
  ASSERT_EQ(editors.size(), 1u);
  // The test_race_cancelled mark serves the switch and is taken out before the editor is made,
  // leaving start_type 3 and id 4.
  EXPECT_EQ(editors[0], (Json{{"start_type", 3}, {"id", 4}}));
}

TEST_F(GLSwitchingTest, ARallyStageStartsItsRallyUnlessItIsTheRallyInProgress) {
  reachHome();
  TDPlayer& player = TDPlayer::currentPlayer();
  const auto stages = TDCareer::career().sortedStagesForEventKey("E2");
  ASSERT_FALSE(stages.empty());
  const Json rally = {{"race_type", 8}, {"track_type", 1}, {"career_stage", *stages[0]}};
  // If E2 were already in progress, the check after the race starts would prove nothing.
  ASSERT_NE(player.getRallyEventInProgress(), std::optional<std::string>("E2"));
  controller->showRaceWithOptions(rally);
  finishSwitch();
  EXPECT_EQ(player.getRallyEventInProgress(), std::optional<std::string>("E2"));

  // The rally in progress is not started again (its opponents' times stay).
  const Json times = player.loadRallyTimes("E2");
  ASSERT_FALSE(times.is_null());
  controller->closeRace();
  finishSwitch();
  controller->showRaceWithOptions(rally);
  finishSwitch();
  // The same stage is started a second time. Starting the rally afresh could replace the stored
  // times, so equal times show that it was left alone.
  EXPECT_EQ(player.loadRallyTimes("E2"), times);
}

TEST_F(GLSwitchingTest, ClosingARaceReturnsToTheScreenItWasStartedFrom) {
  struct Case {
    const char* from;
    std::function<void()> open;
    int id;
  };
  const Case cases[] = {
      {"home", [] {}, TorvandaController::kScreenHome},
      {"track detail",
       [this] {
         controller->showTrackDetail({{"id", 5}});
       },
       TorvandaController::kScreenTrackDetail},
      {"multiplayer", [this] { controller->showMultiplayer(); }, TorvandaController::kScreenMultiplayer},
  };
  reachHome();
  // Each round ends by going home, so the next case starts from there. The home case needs no
  // opening step of its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    c.open();
    finishSwitch();
    std::shared_ptr<TDScreen> from = controller->active_screen();
    ASSERT_TRUE(from);
    controller->showGarageWithOptions({{"race_options", kStageRace}});
    finishSwitch();
    controller->showRaceWithOptions(kStageRace);
    finishSwitch();
    loop.advance(kFade + 0.01);
    ASSERT_EQ(controller->getActiveScreen(), TorvandaController::kScreenRace);

    controller->closeRace();
    finishSwitch();
    EXPECT_EQ(controller->getActiveScreen(), c.id);
    // The pointers must match: the return shows the screen object that was left, though the garage
    // and the race came in between.
    EXPECT_EQ(controller->active_screen(), from);
    EXPECT_FALSE(from->isHidden());
    EXPECT_EQ(controller->getRaceInstance(), nullptr);
    controller->showHome();
    finishSwitch();
  }
}

TEST_F(GLSwitchingTest, ClosingARaceOfACareerEventReopensTheCareerAtTheRallyOrTheLastVisitedEvent) {
  reachHome();
  const Json& events = TDCareer::career().events();
  // From the event screen: the race start releases the career screens.
  auto raceFromEvent = [&](const Json& options) {
    controller->showEventDetail(events["E3"]);
    finishSwitch();
    controller->showRaceWithOptions(options);
    finishSwitch();
    // With the previous screen released, closing the race has nothing to go back to and must open
    // the career anew. A failed ASSERT here leaves just the lambda.
    ASSERT_EQ(controller->previous_screen(), nullptr);
    controller->closeRace();
    loop.advance(3 * kFade + 0.03);
    EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenCareer);
  };
  // The value comes first and the key second: E3 is stored as the last visited event.
  settings.setString("E3", "kGameLastVisitedEventKey");
  raceFromEvent(kStageRace);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenCareer);

  const Json stage = *TDCareer::career().sortedStagesForEventKey("E4").at(0);
  // The stage belongs to E4 while the lambda goes in through E3's screen, so the rally recorded as
  // in progress has to come from the race's options and not from the event on show.
  raceFromEvent({{"race_type", 8}, {"track_type", 1}, {"career_stage", stage}});
  EXPECT_EQ(TDPlayer::currentPlayer().getRallyEventInProgress(), std::optional<std::string>("E4"));
}

TEST_F(GLSwitchingTest, ClosingTheGarageGoesBackOrHome) {
  reachHome();
  controller->showMultiplayer();
  finishSwitch();
  std::shared_ptr<TDScreen> multiplayer = controller->active_screen();
  controller->showGarage();
  finishSwitch();
  ASSERT_EQ(controller->getActiveScreen(), TorvandaController::kScreenGarage);
  // showGarage() passes null options, not an empty object.
  EXPECT_EQ(garages[0], Json());
  controller->closeGarage();
  finishSwitch();
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenMultiplayer);
  EXPECT_EQ(controller->active_screen(), multiplayer);
  EXPECT_EQ(controller->garage(), nullptr);

  // With no screen remembered (the multiplayer screen released by going home), home.
  controller->showHome();
  finishSwitch();
  controller->showGarage();
  finishSwitch();
  ASSERT_EQ(controller->getActiveScreen(), TorvandaController::kScreenGarage);
  controller->showHome();
  finishSwitch();
  // The close request comes when home is already the active screen and no earlier screen is
  // remembered. It must still end at home.
  controller->closeGarage();
  loop.advance(3 * kFade + 0.03);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);
}

TEST_F(GLSwitchingTest, AGarageRequestWhileAGarageIsShownClearsItsOwnCover) {
  reachHome();
  controller->showGarageWithOptions(nullptr);
  finishSwitch();
  // The cover stays up after a garage switch until it is told to hide. It is cleared here so that
  // the cover seen below belongs to the second request.
  controller->hideTransition();
  loop.advance(kFade + 0.01);
  ASSERT_FALSE(controller->transitionActive());
  controller->showGarageWithOptions({{"race_options", kStageRace}});
  loop.advance(kFade + 0.01);
  EXPECT_EQ(garages.size(), 1u) << "the shown garage stays";
  // The first fade brought the cover up over a garage that is already there. With nothing to
  // switch to, this second one takes it away again.
  loop.advance(kFade + 0.01);
  EXPECT_FALSE(controller->transitionActive());
  EXPECT_EQ(controller->transitionBg(), nullptr);
}

TEST_F(GLSwitchingTest, ClosingTheEditorReturnsToTheOwnTracksUnderConstruction) {
  reachHome();
  controller->showEditorBrowser();
  finishSwitch();
  auto browser = std::dynamic_pointer_cast<EditorBrowserScreen>(controller->active_screen());
  ASSERT_TRUE(browser);
  controller->editorBrowserStartEditorWithAreaWidth(2, 3, "theme2");
  finishSwitch();
  ASSERT_EQ(editors.size(), 1u);
  EXPECT_EQ(editors[0], (Json{{"start_type", 1}, {"width", 2}, {"height", 3}, {"theme", "theme2"}}));
  EXPECT_EQ(controller->previous_screen(), browser);
  EXPECT_TRUE(browser->isHidden());

  controller->closeEditor();
  finishSwitch();
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenEditorBrowser);
  EXPECT_EQ(controller->editor(), nullptr);
  EXPECT_EQ(browser->listType(), 2);
  EXPECT_FALSE(browser->isHidden());
  // The screen view was hidden when the editor opened, so closing must unhide it or the browser
  // would stay invisible.
  EXPECT_FALSE(controller->screen_view()->isHidden());
}

TEST_F(GLSwitchingTest, AnOwnTracksTestRaceGoesThroughTheGarage) {
  reachHome();
  controller->editorBrowserStartRaceWithId(9);
  finishSwitch();
  ASSERT_EQ(garages.size(), 1u);
  // The id 9 is wrapped in race options inside the garage's options: race_type 1 for the own
  // track, and on_close_action 5 where the editor's test races above have 1.
  EXPECT_EQ(garages[0], (Json{{"race_options", {{"race_type", 1}, {"on_close_action", 5}, {"id", 9}}}}));
}

}  // namespace

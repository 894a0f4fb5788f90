// The root controller's menu switches as the player meets them: the splash, home, the menus behind
// the cover, the back action and the platform's back press.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/career/career_screen.h"
#include "app/editor/editor_browser_screen.h"
#include "app/home/home_screen.h"
#include "app/home/splash_screen.h"
#include "app/multiplayer/multiplayer_screen.h"
#include "app/online/track_browser_screen.h"
#include "app/options/options_view.h"
#include "app/player/database.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_status_bar.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_gl_screen.h"
#include "ui/control.h"
#include "ui/focus_navigation.h"

namespace {

// The name is matched against the recorded posts, so a count of one means the cover began to fade
// out once.
constexpr const char* kWillHide = "kGameTransitionWillHideNotification";

using SwitchingTest = RootControllerTest;

// The launch runs as two fades over one cover. It fades in over the splash, the screens are
// exchanged while it hides them, and it fades out over home.
TEST_F(SwitchingTest, AFreshStartShowsTheSplashAndThenHomeBehindTheSameCover) {
  std::shared_ptr<View> cover = controller->transitionBg();
  ASSERT_TRUE(cover);
  EXPECT_EQ(cover->alpha(), 0);
  EXPECT_EQ(controller->view()->subviews().back(), controller->splash());
  LogCapture log;

  // The splash asks for home: the cover the launch put up fades in.
  loop.advance(kSplash + 0.01);
  // The same object as before the splash ended, so the request took over the launch's cover. Its
  // alpha already reads 1 just after the fade began because it holds the value the fade runs to,
  // while the splash is still there and no screen is active.
  EXPECT_EQ(controller->transitionBg(), cover);
  EXPECT_EQ(cover->alpha(), 1);
  EXPECT_NE(controller->splash(), nullptr);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenNone);

  // Home replaces the splash and fades the cover out.
  loop.advance(kFade);
  EXPECT_EQ(controller->splash(), nullptr);
  // A cleared splash pointer alone would not show that its view has left the window, so the layers
  // are searched as well.
  for (const auto& layer : controller->view()->subviews())
    EXPECT_FALSE(std::dynamic_pointer_cast<SplashScreen>(layer));
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);
  ASSERT_TRUE(active<HomeScreen>());
  EXPECT_EQ(active<HomeScreen>()->screenId(), 1);
  EXPECT_FALSE(active<HomeScreen>()->isHidden());
  // The announcement comes when the fade-out starts, not when it ends. The switch therefore still
  // counts as active here, until another kFade has passed.
  EXPECT_EQ(world.postedCount(kWillHide), 1);
  EXPECT_TRUE(controller->transitionActive());
  loop.advance(kFade + 0.01);
  EXPECT_EQ(controller->transitionBg(), nullptr);
  EXPECT_EQ(cover->superview(), nullptr);
  EXPECT_FALSE(controller->transitionActive());
  EXPECT_FALSE(log.contains("transition already created"));
}

TEST_F(SwitchingTest, TheCoverTakesEveryTouchWhileItIsUp) {
  reachHome();
  ASSERT_TRUE(active<HomeScreen>());
  // Taken while home is the active screen, because the same point is tapped again after other
  // screens have come and gone.
  const Point at = middleOf(*active<HomeScreen>()->multiplayerButton());

  // A tap on home's button during a switch reaches the cover, not the button.
  controller->showTrackBrowser();
  loop.advance(0.1);
  // The fade has run for just 0.1 seconds, so the cover catches touches from the start of its
  // fade-in and not first when it is opaque.
  EXPECT_EQ(window->hitTest(at), controller->transitionBg());
  tap(at);
  finishSwitch();
  // Had the tap reached the button, a multiplayer request would have followed the first one and
  // decided the screen shown in the end.
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenTrackBrowser);

  // Home again, idle: the same tap opens the multiplayer menu.
  controller->back();
  finishSwitch();
  tap(at);
  finishSwitch();
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenMultiplayer);
}

TEST_F(SwitchingTest, ASecondMultiplayerTapDuringTheFadeIsIgnored) {
  reachHome();
  // Held from before the first request, to tell home apart from a multiplayer screen when the
  // remembered screen is compared below.
  std::shared_ptr<TDScreen> home = controller->active_screen();
  controller->showMultiplayer();
  loop.advance(0.1);
  controller->showMultiplayer();
  finishSwitch();
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenMultiplayer);
  // A second switch would have replaced the first multiplayer screen and remembered it.
  EXPECT_EQ(controller->previous_screen(), home);
  // The active id would be the same after one switch or two, so the multiplayer screens in the
  // container are counted too.
  int menus = 0;
  for (const auto& screen : controller->screen_view()->subviews()) {
    menus += std::dynamic_pointer_cast<MultiplayerScreen>(screen) != nullptr;
  }
  EXPECT_EQ(menus, 1);
}

TEST_F(SwitchingTest, OverlappingRequestsSwitchInTheirOrderAndTheLastDecides) {
  reachHome();
  controller->showTrackBrowser();
  loop.advance(0.1);
  controller->showEditorBrowser();
  // The clock now stands at kFade + 0.01 after the first request but kFade - 0.09 after the
  // second, so just the first switch is due.
  loop.advance(kFade - 0.1 + 0.01);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenTrackBrowser);
  // This brings the second request to kFade + 0.01 of its own. Each request waits out a full fade
  // from the moment it was made, which keeps the two in order.
  loop.advance(0.1);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenEditorBrowser);
  finishSwitch();
  ASSERT_TRUE(active<EditorBrowserScreen>());
  EXPECT_FALSE(active<EditorBrowserScreen>()->isHidden());
  EXPECT_FALSE(controller->transitionActive());
  EXPECT_EQ(controller->transitionBg(), nullptr);
  // The track browser may stay in the container as the screen to return to, but it must not show
  // through. The check also holds if it has been removed already.
  for (const auto& screen : controller->screen_view()->subviews()) {
    if (std::dynamic_pointer_cast<TrackBrowserScreen>(screen)) {
      EXPECT_TRUE(screen->isHidden());
    }
  }
}

TEST_F(SwitchingTest, ReturningHomeDropsTheScreensOfTheVisit) {
  reachHome();
  controller->showMultiplayer();
  finishSwitch();
  // A weak pointer, so that the test does not keep the screen alive and expired() below can tell
  // whether some owner is left.
  std::weak_ptr<TDScreen> multiplayer = controller->active_screen();
  controller->showAchievements();
  finishSwitch();
  EXPECT_EQ(controller->previous_screen(), multiplayer.lock());
  // Without this, the comparison above would also hold if both sides were null.
  ASSERT_TRUE(controller->previous_screen());

  controller->back();
  finishSwitch();
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);
  EXPECT_TRUE(multiplayer.expired());
  EXPECT_EQ(controller->previous_screen(), nullptr);
  // Exactly one subview is left. The achievements screen, which was active when back was asked
  // for, is gone as well as the multiplayer screen remembered behind it.
  ASSERT_EQ(controller->screen_view()->subviews().size(), 1u);
  EXPECT_EQ(controller->screen_view()->subviews()[0], controller->active_screen());
}

// The twelve rules of the back action, first match wins.
TEST_F(SwitchingTest, TheBackActionFollowsItsRules) {
  // These recorders are shared by the rows below, so what they have recorded is cleared before
  // each row is set up.
  auto garage = std::make_shared<RecordingGLScreen>();
  auto race = std::make_shared<RecordingRaceScreen>();
  auto lower = std::make_shared<RecordingAlert>();
  auto upper = std::make_shared<RecordingAlert>();
  auto handling = std::make_shared<BackHandlingScreen>(true);
  // Runs a request to the end of its switch. A row that opens screens this way meets the back
  // action at rest, since a switch still under way would make it be ignored.
  auto open = [this](const std::function<void()>& request) {
    request();
    finishSwitch();
  };
  const Json track = {{"name", "Quarry Loop"}, {"id", 7}};
  // An own track is known by the row id the insertion returns, so the row has to exist before its
  // detail can be opened.
  const Json ownTrack = {
      {"id", Database::sharedDatabase().insertConstructionTrack({{"title", "Quarry Loop"}})}};
  // Downloaded already: its detail asks the server nothing.
  Database::sharedDatabase().insertCachedTrackWithId("7", R"({"track_data": {}})", "", "Quarry Loop");
  const Json event = {{"event_key", "e1_1"}};
  // The setups reach the controller through the fixture, so they act on the one newly made for
  // their row and not on the one that stood when the table was built.
  const struct {
    const char* state;
    std::function<void()> setup;
    int shown;              // the ActiveScreenId once every switch is over
    const char* receivers;  // who got the back action before the controller
  } rows[] = {
      {"a fade under way",
       [&] {
         controller->showMultiplayer();
         // Back arrives 0.1 seconds into the fade and is dropped. The switch goes on and ends at
         // the multiplayer menu instead of returning home.
         loop.advance(0.1);
       },
       TorvandaController::kScreenMultiplayer, ""},
      {"an alert over a screen",
       [&] {
         // Two alerts are stacked to show that the upper one alone hears of it, and that the
         // screen below them stays where it is.
         open([&] { controller->showAchievements(); });
         controller->addAlert(lower);
         controller->addAlert(upper);
       },
       TorvandaController::kScreenAchievements, "upper alert"},
      {"the race",
       [&] {
         // The id is set directly, without a switch. The race stays the active screen and gets no
         // call from the back action, which is why the receivers are empty.
         controller->setRace(race);
         controller->setActiveScreenIdForTesting(TorvandaController::kScreenRace);
       },
       TorvandaController::kScreenRace, ""},
      {"the garage",
       [&] {
         // Unlike the race, the garage is handed the back action. The controller then leaves the
         // active screen as it is.
         controller->setGarage(garage);
         controller->setActiveScreenIdForTesting(TorvandaController::kScreenGarage);
       },
       TorvandaController::kScreenGarage, "garage"},
      {"no screen", [&] { controller->setActive_screen(nullptr); }, TorvandaController::kScreenHome, ""},
      {"a screen that handles it", [&] { controller->setActive_screen(handling); },
       TorvandaController::kScreenHome, "screen"},
      {"home", [] {}, TorvandaController::kScreenHome, ""},
      {"a published track reached from the own tracks",
       [&] {
         // This row and the next open the same track from different browsers, so the place back
         // leads to depends on the screen visited before and not on the track.
         open([&] { controller->showEditorBrowser(); });
         open([&] { controller->showTrackDetail(track); });
       },
       TorvandaController::kScreenEditorBrowser, ""},
      {"a published track reached from the published tracks",
       [&] {
         open([&] { controller->showTrackBrowser(); });
         open([&] { controller->showTrackDetail(track); });
       },
       TorvandaController::kScreenTrackBrowser, ""},
      {"the career event", [&] { open([&] { controller->showEventDetail(event); }); },
       TorvandaController::kScreenCareer, ""},
      // The championship screen closes to the career itself; the controller adds nothing.
      {"the championship", [&] { open([&] { controller->showChampionshipsScreen(1, event, event); }); },
       TorvandaController::kScreenCareer, ""},
      {"an own track", [&] { open([&] { controller->showEditorDetail(ownTrack); }); },
       TorvandaController::kScreenEditorBrowser, ""},
      {"any other screen", [&] { open([&] { controller->showAchievements(); }); },
       TorvandaController::kScreenHome, ""},
  };
  // A new controller for each row keeps one row's screens and alerts from deciding the next row's
  // rule.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.state);
    controller = TorvandaController::create(world.shellServices(settings));
    window->setRootViewController(controller);
    garage->calls.clear();
    race->calls.clear();
    lower->backs = upper->backs = handling->backs = 0;
    reachHome();
    row.setup();

    controller->back();
    finishSwitch();
    EXPECT_EQ(controller->getActiveScreen(), row.shown);
    // The names are joined, so a back action that reached two receivers gives a text no row
    // expects, such as "upper alertlower alert".
    std::string receivers;
    if (upper->backs) receivers += "upper alert";
    if (lower->backs) receivers += "lower alert";
    if (!garage->calls.empty()) receivers += "garage";
    if (!race->calls.empty()) receivers += "race";
    if (handling->backs) receivers += "screen";
    EXPECT_EQ(receivers, row.receivers);
    // Rows in which nothing moves are held to this too: an ignored or handed-on back action must
    // not leave a cover behind.
    EXPECT_FALSE(controller->transitionActive());
  }
}

TEST_F(SwitchingTest, TheBackPressIsTheStatusBarsBackWhereItShowsOneAndNothingAtHome) {
  int passedOn = 0;
  // Counts the presses the window leaves to its default action. The count must still be 0 at the
  // end, even for the press at home, which changes nothing but is taken all the same.
  window->setDefaultBackAction([&] { ++passedOn; });
  reachHome();
  window->pressBack();
  finishSwitch();
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);

  // Each menu goes back where its status bar's back leads.
  const Json ownTrack = {{"id", Database::sharedDatabase().insertConstructionTrack({{"title", "Dunes"}})}};
  const struct {
    const char* what;
    std::function<void()> open;
    int backTo;
  } rows[] = {
      {"the online tracks", [&] { controller->showTrackBrowser(); }, TorvandaController::kScreenHome},
      {"the multiplayer menu", [&] { controller->showMultiplayer(); }, TorvandaController::kScreenHome},
      {"an own track", [&] { controller->showEditorDetail(ownTrack); },
       TorvandaController::kScreenEditorBrowser},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    row.open();
    finishSwitch();
    // A precondition of the row: the press is answered through this button, so the button has to
    // be showing before the press is made.
    ASSERT_FALSE(controller->status_bar()->backButton()->isHidden());
    window->pressBack();
    finishSwitch();
    EXPECT_EQ(controller->getActiveScreen(), row.backTo);
    // Puts the next row back on home, since the own track's back ends at the editor browser.
    controller->showHome();
    finishSwitch();
  }

  // The garage, over home: its own back, never home's.
  auto garage = std::make_shared<RecordingGLScreen>();
  controller->setGarage(garage);
  // The id changes without a switch, so home is still the screen object underneath. A press routed
  // by that object instead of the id would miss the garage.
  controller->setActiveScreenIdForTesting(TorvandaController::kScreenGarage);
  controller->status_bar()->showBack();
  window->pressBack();
  // Exactly one call, made during the press itself: the loop is not advanced between the press and
  // this check.
  EXPECT_EQ(garage->calls, std::vector<std::string>{"back"});
  EXPECT_EQ(passedOn, 0) << "nothing is ever left to the platform";
}

TEST_F(SwitchingTest, TheBackPressClosesTheTopDialogThroughItsCancelButtonAndOnlyThat) {
  reachHome();
  // Keeps the callbacks in the order they come, so the comparison below also catches a second
  // callback for the same dialog.
  struct Delegate : TDAlertDelegate {
    void alertConfirmed(TDAlert&) override { calls.push_back("confirmed"); }
    void alertDismissed(TDAlert&) override { calls.push_back("dismissed"); }
    std::vector<std::string> calls;
  };
  auto delegate = std::make_shared<Delegate>();
  auto lower = std::make_shared<TDAlert>(TDAlert::Content{.message = "Lower", .cancelLabel = "NO"});
  auto upper = std::make_shared<TDAlert>(
      TDAlert::Content{.message = "Reset score?", .cancelLabel = "CANCEL", .confirmLabel = "RESET"});
  controller->showAlert(lower, 0);
  controller->showAlert(upper, delegate);
  // Lets the dialogs finish coming in before the press, and the same wait after it lets the closed
  // one leave its superview.
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  window->pressBack();
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"dismissed"}) << "cancelled, never confirmed";
  EXPECT_EQ(upper->superview(), nullptr);
  EXPECT_EQ(lower->superview(), controller->alertsView().get()) << "one press, one dialog";
  window->pressBack();
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_EQ(lower->superview(), nullptr);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);

  // A dialog without a cancel button stays, and the screen under it keeps its place.
  controller->showMultiplayer();
  finishSwitch();
  // The press looks for a cancel button and finds none here. It is still taken: the dialog's own
  // back count stays 0 and the screen below does not go back either.
  auto plain = std::make_shared<RecordingAlert>();
  controller->addAlert(plain);
  window->pressBack();
  finishSwitch();
  EXPECT_EQ(plain->superview(), controller->alertsView().get());
  EXPECT_EQ(plain->backs, 0);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenMultiplayer);
}

TEST_F(SwitchingTest, TheBackPressLeavesTheOptionsThroughTheirBackArrowOverAnyScreen) {
  reachHome();
  // Waits a little longer than the slide, because the displayed menu and the superview are checked
  // once the movement is over.
  auto settle = [&] { loop.advance(OptionsView::kSlideSeconds + 0.05); };
  controller->showSettingsWithActiveScreen(OptionsView::kSoundPage);
  settle();
  const std::shared_ptr<OptionsView> options = controller->optionsView();
  ASSERT_TRUE(options->displayedSubmenu());
  // The options have to stand on a submenu first, or the first press would close them and the two
  // levels could not be told apart.
  ASSERT_NE(options->displayedSubmenu(), options->mainView());
  window->pressBack();
  settle();
  EXPECT_EQ(options->displayedSubmenu(), options->mainView()) << "a submenu goes back to the main menu";
  window->pressBack();
  settle();
  EXPECT_EQ(options->superview(), nullptr) << "the main menu closes";
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);

  // Opened over a race (from its pre-race view): the options close and the race hears nothing.
  struct PressedView : View {
    void pressesBegan() override { ++presses; }
    int presses = 0;
  };
  auto race = std::make_shared<RecordingRaceScreen>();
  auto raceView = std::make_shared<PressedView>();
  // The view is exchanged before the race is handed over, so the controller gets the race with the
  // counting view already in it.
  race->view = raceView;
  controller->setRace(race);
  controller->setActiveScreenIdForTesting(TorvandaController::kScreenRace);
  controller->showSettings();
  settle();
  window->pressBack();
  settle();
  EXPECT_EQ(controller->optionsView()->superview(), nullptr);
  EXPECT_EQ(raceView->presses, 0);
  // The same press as before, now with the options gone. It reaches the race's view at once, with
  // no advance of the loop.
  window->pressBack();
  EXPECT_EQ(raceView->presses, 1) << "without the options the race takes it (its pause)";
}

TEST_F(SwitchingTest, TheFirstKeyHighlightsHomesCareerAndElsewhereTheScreensOwnFirstControl) {
  reachHome();
  // With nothing focused yet, the first key picks the starting control and does not move from one,
  // so the direction does not lead past the career button.
  window->moveFocus(FocusDirection::Down);
  EXPECT_EQ(window->focusedControl(),
            std::static_pointer_cast<Control>(active<HomeScreen>()->careerButton()));

  // A screen that names no first control starts inside itself, never on the status bar.
  controller->showMultiplayer();
  finishSwitch();
  window->moveFocus(FocusDirection::Down);
  std::shared_ptr<Control> focused = window->focusedControl();
  ASSERT_TRUE(focused);
  bool inside = false;
  // Climbs from the focused control to the root of the views. The control lies in the screen
  // exactly when the active screen turns up on the way.
  for (View* view = focused.get(); view; view = view->superview())
    inside |= view == controller->active_screen().get();
  EXPECT_TRUE(inside);
}

TEST_F(SwitchingTest, TheCareerOpensAtTheRallyInProgressElseTheEventVisitedLast) {
  // The rally in progress is asked first: E8 gives season 1 although E2, of season 0, was visited
  // last. An event the career does not know counts the same as none at all.
  const struct {
    std::optional<std::string> inProgress;
    std::optional<std::string> visitedLast;
    int season;  // the season the career opens ( -1: the season level)
  } rows[] = {
      {"E8", "E2", 1},
      {std::nullopt, "E2", 0},
      {std::nullopt, "e9_9", -1},  // not in the career
      {std::nullopt, std::nullopt, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.season);
    controller = TorvandaController::create(world.shellServices(settings));
    window->setRootViewController(controller);
    reachHome();
    Json& career = TDPlayer::currentPlayer().career();
    // The player outlives the controller made for the row, so the E8 of the first row would
    // otherwise still decide the rows after it.
    career.erase("kGameRallyEventInProgress");
    if (row.inProgress) career["kGameRallyEventInProgress"] = *row.inProgress;
    // A row without a visited event seeds null, which overwrites the event left by the row before.
    settings.seed({{"kGameLastVisitedEventKey", row.visitedLast ? Json(*row.visitedLast) : Json()}});

    controller->showCareer();
    finishSwitch();
    EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenCareer);
    ASSERT_TRUE(active<CareerScreen>());
    EXPECT_EQ(active<CareerScreen>()->selected_season_index(), row.season);
    EXPECT_FALSE(active<CareerScreen>()->show_unlock());
  }
  TDCareer::resetCareerForTesting();
}

TEST_F(SwitchingTest, TheCareerLetsGoOfTheRaceOrGarageItReplaces) {
  for (int id : {TorvandaController::kScreenRace, TorvandaController::kScreenGarage}) {
    SCOPED_TRACE(id);
    reachHome();
    auto race = std::make_shared<RecordingRaceScreen>();
    auto garage = std::make_shared<RecordingGLScreen>();
    const bool isRace = id == TorvandaController::kScreenRace;
    // Held separately, so that its superview can still be checked after the controller has let go
    // of the race or garage.
    const std::shared_ptr<View> shown = isRace ? race->view : garage->view;
    // No real switch brought the race or garage up, so its view is put into the container by hand.
    // Otherwise its removal below would prove nothing.
    controller->screen_view()->addSubview(shown);
    if (isRace) {
      controller->setRace(race);
    } else {
      controller->setGarage(garage);
    }
    controller->setActiveScreenIdForTesting(id);
    controller->showCareerWithUnlockedEvent({{"event_key", "E2"}});
    finishSwitch();
    EXPECT_EQ(isRace ? race->calls : garage->calls, std::vector<std::string>{"cleanup"});
    EXPECT_EQ(shown->superview(), nullptr);
    // A count of one is the test's own pointer, so neither the controller nor a pending action of
    // the switch still holds the object.
    EXPECT_EQ(isRace ? race.use_count() : garage.use_count(), 1) << "the controller let it go";
    ASSERT_TRUE(active<CareerScreen>());
    EXPECT_TRUE(active<CareerScreen>()->show_unlock());
    // E2 belongs to the first season, so the career opens there, as it does for an event visited
    // last.
    EXPECT_EQ(active<CareerScreen>()->selected_season_index(), 0);
    // Past the announcement (which takes back once it has come in) and the season, home again.
    loop.advance(1.7);
    // Back leaves one level at a time, so several may be needed. The limit of four ends the loop
    // even if home is not reached.
    for (int i = 0; i < 4 && controller->getActiveScreen() != TorvandaController::kScreenHome; ++i) {
      controller->back();
      finishSwitch();
    }
  }
}

}  // namespace

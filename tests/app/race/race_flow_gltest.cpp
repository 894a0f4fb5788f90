// The race's start, pause, restarts and driving input on a prepared race (headless GL): the scheme
// picker before the start, pause and resume behind the overlay, the restart rules held and from the
// pause menu, the hold-to-restart view, the focus of the window, the touches and game controllers.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/multiplayer/party_play.h"
#include "app/options/controls/control_settings.h"
#include "app/options/controls/options_hud_geometry.h"
#include "app/options/controls/pick_controls_alert.h"
#include "app/options/controls/pick_controls_button.h"
#include "app/options/controls/pick_controls_item.h"
#include "app/options/options_controls_menu.h"
#include "app/options/options_view.h"
#include "app/player/player_save.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/prerace/race_options_alert.h"
#include "app/race/race_view_controller.h"
#include "app/race/restart_progress.h"
#include "app/results/race_hot_seat_pre_race_view.h"
#include "app/results/race_pause_menu.h"
#include "app/shell/default_control_layouts.h"
#include "app/shell/frame_loop.h"
#include "app/shell/settings_keys.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/car/car_dynamics.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race_car/race_car.h"
#include "common/race_view/race_touch_controls.h"
#include "common/resources/daytime.h"
#include "common/utils/device.h"
#include "platform/device/device_profile.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/game_controllers.h"
#include "platform/services/virtual_gamepad.h"
#include "tests/app/race/race_screen_gl_test.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/player_world.h"
#include "tests/support/race_start.h"
#include "tests/support/ui_screen_test.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/touch.h"
#include "ui/window.h"

namespace {

// One race step in seconds. The 45 held steps that restart a race are thus 45 / 60 = 0.75 s, and
// the 400 steps waitForTheRace() allows are about 6.7 s.
constexpr double kTick = 1.0 / 60;

// The tests differ in the race type alone: 2 has a pre-race view and a stored control scheme, 6 is
// the hot seat with the party's restart rule, 11 puts two cars on the track and starts without a
// pre-race view.
Json track_race(int raceType) {
  return {
      {"race_type", raceType}, {"track_type", 1}, {"race_direction", 1}, {"data_file", "default_track.json"}};
}

// The restart view's progress calls as the engine makes them.
class ProgressRace : public RaceViewController {
 public:
  using RaceViewController::RaceViewController;
  // Records the value, then passes it on, so the real view still fills and hides as it would
  // without the recording.
  void updateRestartProgress(float progress) override {
    progress_.push_back(progress);
    RaceViewController::updateRestartProgress(progress);
  }
  // Grows by one value per call and is not cleared, so the size also tells how many calls came
  // since the race was created.
  std::vector<float> progress_;
};

// Tests drive the race in two ways: run() turns the frame loop, which moves view animations as
// well as the race, while steps() and race_fixed_step() advance the race alone. The outcome is
// read from the global race_state and from the views of the current race.
class RaceFlowGlTest : public RaceScreenGlTest<ProgressRace> {
 protected:
  // Storing scheme 0 lets press_start() lead straight to the countdown; with no scheme chosen the
  // picker would come up first and waitForTheRace() would run out of steps. The party has to be in
  // place before a hot-seat race is opened, since the race takes its restart rule from it.
  void SetUp() override {
    RaceScreenGlTest::SetUp();
    UserDefaults::standardUserDefaults().setInteger(0, kControlTypeSetting);
    party = &PartyPlay::installSharedInstanceForTesting(*world.settings, world.center);
    party->addPlayer("Ann", 0, 0);
    party->addPlayer("Bo", 0, 0);
  }
  // The reverse order of SetUp: the screen and its race are dealt with first, the party they may
  // consult goes last.
  void TearDown() override {
    RaceScreenGlTest::TearDown();
    PartyPlay::resetSharedInstanceForTesting();
  }

  // The frame after the show gives the race its chance to preload; the touches test shows that a
  // race which has not had one ignores input.
  void open(const Json& options) {
    show(options);
    run(kTick);
  }
  // START on the pre-race view, then the countdown stepped through without drawing.
  void runUntilRacing() {
    // A failed ASSERT returns from this helper alone. The calling test carries on, so a failure
    // here is the first one to look at when several are reported.
    ASSERT_TRUE(press_start(*race));
    waitForTheRace();
  }
  // Fixed steps of the race without drawing.
  static void steps(int count) {
    for (int i = 0; i < count; ++i) race_step(kTick);
  }
  void waitForTheRace() {
    // The loop is bounded so that a countdown which never ends fails the check below instead of
    // hanging the run. It stops at the first running step, so the race time is still close to zero
    // before the fade.
    for (int i = 0; i < 400 && race_state.state_code != RACE_RUNNING; ++i) race_step(kTick);
    ASSERT_EQ(race_state.state_code, RACE_RUNNING);
    run(0.35);  // the overlay's fade
  }
  // Looks through the direct subviews of the race's view and returns null when there is no picker,
  // so tests use it both to reach the picker and to check that it has closed.
  std::shared_ptr<PickControlsAlert> picker() const {
    for (const auto& view : race->view()->subviews()) {
      if (auto found = std::dynamic_pointer_cast<PickControlsAlert>(view)) return found;
    }
    return nullptr;
  }
  // Existence is not enough: the menu must also be the overlay on display and be visible. After a
  // resume displayedOverlay() is null, so this turns false even if the menu object is still there.
  bool pauseMenuShown() const {
    return race->pauseMenu() && race->displayedOverlay() == race->pauseMenu() &&
           race->pauseMenu()->isVisible();
  }

  // Not owned. It points at the shared test instance between SetUp and TearDown.
  PartyPlay* party = nullptr;
};

TEST_F(RaceFlowGlTest, WithoutAChosenSchemeThePickerComesFirstAndChooseThisStartsTheRaceWithTheShownScheme) {
  // Replaces the scheme 0 stored by SetUp; it has to happen before START is pressed, which is when
  // the missing choice matters.
  UserDefaults::standardUserDefaults().setInteger(kControlTypeNotChosen, kControlTypeSetting);
  open(track_race(2));
  // The press counts as accepted although no countdown follows: the race stays prepared behind the
  // picker until a scheme is chosen.
  ASSERT_TRUE(press_start(*race));
  ASSERT_TRUE(picker());
  EXPECT_EQ(race_state.state_code, RACE_PREPARED);
  // Back and CHOOSE THIS before the first card change nothing.
  picker()->back();
  picker()->button()->sendActionsForControlEvents(kControlEventTouchUpInside);
  run(0.1);
  ASSERT_TRUE(picker());
  EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(kControlTypeSetting), kControlTypeNotChosen);
  // The fade-in shows Full Throttle; the next card is Traditional, which is chosen: stored, announced,
  // and the countdown begins with it.
  run(PickControlsAlert::kFadeSeconds + 0.05);
  picker()->rightButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // currentOptionIndex() is a position among the cards, not a scheme number. The scheme is the
  // card's option(), and that is the value stored below: 0.
  EXPECT_EQ(picker()->items()[static_cast<size_t>(picker()->currentOptionIndex())]->option(), 0);
  int announced = 0;
  auto owner = std::make_shared<int>();
  // Registered after the presses that must change nothing, so the count covers the real choice and
  // has to be exactly 1.
  NotificationCenter::defaultCenter().addObserver(owner, kControlsChangedNotification, nullptr,
                                                  [&](const Notification&) { ++announced; });
  picker()->button()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // The alert leaves the view when its closing animation is over; the extra 0.05 s keeps the check
  // clear of the animation's last frame.
  run(TDAlert::kAnimationSeconds + 0.05);
  EXPECT_FALSE(picker());
  EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(kControlTypeSetting), 0);
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(race_state.state_code, RACE_COUNTDOWN);
  EXPECT_EQ(race_state.controls[0]->control_type, 0) << "the engine laid the new scheme out";
}

TEST_F(RaceFlowGlTest, ASchemeOrLayoutChangedWhilePausedLaysTheControlsOutAgain) {
  open(track_race(2));
  runUntilRacing();
  race->togglePause();
  ASSERT_EQ(race_state.paused, 1);
  ControlSettings settings = ControlSettings::standard();
  // The accelerator moved by the layout editor: the race's gas sprite follows it.
  settings.resetDefaultLayouts(ControlSettings::kAllLayouts, ControlLayoutScreen::current(667, 375));
  Json layout = settings.layout(0);
  layout["accelerator_x"] = 40.0f;
  layout["accelerator_y"] = 60.0f;
  // The JSON above is a local copy, so the change takes effect here. Nothing is called on the race
  // afterwards: the sprite search succeeds only if storing the layout makes the paused race lay
  // out its controls again.
  settings.setLayout(0, layout);
  // Phones store layouts in the device's pixels, whatever the race draws at.
  const float unit = isPhoneEarly || isPhoneMid || isPhoneLate ? device_profile_current().scale : 1.0f;
  const ControlLayout* classic = race_state.controls[0]->layouts[LAYOUT_CLASSIC].get();
  ASSERT_TRUE(classic);
  bool found = false;
  for (const HudRef& sprite : classic->sprites) {
    // The corner drawn: phones draw the buttons scaled around their centres.
    const float shrink = (1 - sprite->scale) / 2;
    if (std::abs(sprite->x + shrink * sprite->width - 40.0f / unit) < 0.01f &&
        std::abs(sprite->y + shrink * sprite->height - 60.0f / unit) < 0.01f)
      found = true;
  }
  EXPECT_TRUE(found) << "a sprite drawn at the stored accelerator";
  // Resumed, a pointer pressed on the moved pedal gives gas.
  race->pause();
  run(0.35);
  Window& window = *frames->window();
  // 20 units in from the drawn corner, so the point lies on the pedal and not on its edge. The
  // press and the release below use the same pointer number, 7, which makes them one touch.
  const Point pedal{40.0f / unit + 20, 60.0f / unit + 20};
  ASSERT_EQ(race_state.paused, 0);
  window.touchBegan(7, pedal);
  EXPECT_EQ(race_state.controls[0]->gas, 1);
  window.touchEnded(7, pedal);
  EXPECT_EQ(race_state.controls[0]->gas, 0);
  // The race is running again here, so this covers a scheme change without a pause: scheme 4 must
  // replace the controls at once and bring its wheel layout with it.
  settings.setControlType(4);
  EXPECT_EQ(race_state.controls[0]->control_type, 4);
  EXPECT_TRUE(race_state.controls[0]->layouts[LAYOUT_WHEEL]);
}

TEST_F(RaceFlowGlTest, PauseShowsTheMenuOverTheThemesOverlayAndPausingAgainResumes) {
  open(track_race(2));
  EXPECT_TRUE(shown_pre_race_view(*race));
  // togglePause() is the guarded way in, refused before the countdown and while the menu is up.
  // pause() below has no such check for the menu and flips between paused and racing.
  race->togglePause();
  EXPECT_EQ(race_state.paused, 0) << "no pause before the countdown";
  runUntilRacing();
  EXPECT_TRUE(race->guiView()->isHidden());
  race->pause();
  EXPECT_EQ(race_state.paused, 1);
  EXPECT_TRUE(pauseMenuShown());
  run(0.5);
  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  // Half a second is enough for the fade to end, so the alpha can be compared with the theme's
  // final value instead of one on the way there.
  EXPECT_FLOAT_EQ(race->modalOverlayView()->alpha(),
                  helper.raceOverlayOpacityForTheme(race->getTheme(), race->daytime(), race->weather()));
  EXPECT_FLOAT_EQ(race->dirt()->alpha(), helper.dirtOpacityForTheme(race->getTheme(), race->daytime(), 1));
  // The pause button while the menu is up does nothing; pause itself resumes.
  race->togglePause();
  EXPECT_EQ(race_state.paused, 1);
  // Taken while paused; the comparison after the resume shows that the race clock moves again and
  // not just that the flag was cleared.
  const double time = race_state.race_time;
  race->pause();
  EXPECT_EQ(race_state.paused, 0);
  EXPECT_FALSE(race->displayedOverlay());
  run(0.5);
  EXPECT_TRUE(race->guiView()->isHidden()) << "racing again";
  EXPECT_FLOAT_EQ(race->modalOverlayView()->alpha(), 0);
  EXPECT_GT(race_state.race_time, time);
  // RESUME and a tap on the overlay also go on.
  race->pause();
  run(0.35);  // the menu's slide-in
  race->pauseMenu()->resumeButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(race_state.paused, 0);
  race->pause();
  // Unlike RESUME, the overlay is tapped right after the pause with no wait for the slide-in, and
  // it must still resume the race.
  race->modalOverlayView()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(race_state.paused, 0);
}

TEST_F(RaceFlowGlTest, AQuitRaceIsNoLongerInProgressAndWritesTheSaveItHeldBack) {
  open(track_race(2));
  EXPECT_FALSE(race->isRaceInProgress()) << "not before the start";
  runUntilRacing();
  EXPECT_TRUE(race->isRaceInProgress());
  // A country chosen while racing waits for the race's end.
  world.shell->raceInProgress = true;
  TDPlayer& player = TDPlayer::currentPlayer();
  player.setCountry("CZ");
  player.savePlayerDataAndSyncToCloud(true);
  // One frame in which a save that was not held back could still be written; the check below would
  // then find its key in the settings.
  run(kTick);
  ASSERT_FALSE(world.settings->hasKey(kPlayerSaveTextKey));

  race->pause();
  run(0.35);  // the menu's slide-in
  race->pauseMenu()->quitButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_TRUE(shown_pre_race_view(*race));
  EXPECT_EQ(race_state.state_code, RACE_RUNNING) << "the engine stays paused where it was";
  // The state code still says running after the quit, so the answer cannot come from race_state
  // alone. Code that needs to know whether a race is on has to ask the controller.
  EXPECT_FALSE(race->isRaceInProgress());
  // The shell's flag is still true at this point, so it is the quit itself that writes the held
  // save, country included.
  EXPECT_EQ(world.storedRecord(*world.settings)["signedInFacebookCountry"], "CZ");

  // START again: racing once more.
  world.shell->raceInProgress = false;
  // The same controller serves the second start; no new race is opened after a quit to the
  // pre-race view.
  runUntilRacing();
  EXPECT_TRUE(race->isRaceInProgress());
}

TEST_F(RaceFlowGlTest, RestartsFollowTheHotSeatRule) {
  // Rule 1 restarts from the start. Rule 2 ends in the countdown too, as no checkpoint has been
  // passed, but the count reads 2. Rule 3 forbids restarts: the menu's restart goes on with the
  // running race and holding the control pauses it.
  struct Case {
    int rule;
    int restartsFromMenu;  // counted by a restart from the pause menu before the first checkpoint
    RaceStateCode afterMenuRestart;
    bool holdPauses;
  };
  const Case cases[] = {
      {1, 1, RACE_COUNTDOWN, false}, {2, 2, RACE_COUNTDOWN, false}, {3, 1, RACE_RUNNING, true}};
  party->addPlayer("Ann", 0, 0);
  party->addPlayer("Bo", 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // Set before the race is opened, so the race finds the rule of this round from its first
    // frame.
    party->setRestartRule(c.rule);
    open(track_race(6));
    run(RaceHotSeatPreRaceView::kButtonsFade + 0.1);  // the turn view's START NOW fades in first
    runUntilRacing();
    race->pause();
    // Calls the menu's answer directly instead of pressing its button, so there is no need to wait
    // for the slide-in as the tests of RESUME and QUIT do.
    race->pauseMenuDidRestart();
    EXPECT_EQ(race->getRestartCount(), c.restartsFromMenu);
    EXPECT_EQ(race_state.state_code, c.afterMenuRestart);
    EXPECT_EQ(race_state.paused, 0);
    EXPECT_FALSE(race->displayedOverlay());
    // Under rule 3 the race never left the running state. Under the other two the countdown has to
    // end first, because the hold below is meant for a running race.
    if (race_state.state_code != RACE_RUNNING) waitForTheRace();

    // Holding the restart control for 45 steps.
    race_state.controls[0]->restart = 1;
    // 50 steps are 5 more than the hold needs. Under rules 1 and 2 it ends in a restart and leaves
    // the race unpaused; under rule 3 it ends in the pause menu.
    steps(50);
    race_state.controls[0]->restart = 0;
    EXPECT_EQ(race_state.paused != 0, c.holdPauses);
    EXPECT_EQ(pauseMenuShown(), c.holdPauses);
    // Drops this round's race before the next one is opened with another rule.
    race.reset();
  }
}

TEST_F(RaceFlowGlTest, TheHoldToRestartViewFollowsTheHeldStepsAndTheLastOneRestarts) {
  open(track_race(2));
  runUntilRacing();
  const RestartProgress& progress = *race->restartProgressView();
  // Starts the count without a control or a pad, so the values recorded below depend on the number
  // of steps and nothing else.
  race->startRestartCounter();
  // Steps one at a time: 44 held steps fill the bar while the race runs.
  for (int n = 0; n < 44; ++n) race_fixed_step();
  ASSERT_EQ(race->progress_.size(), 44u);
  // The bar starts at 1/45, about 0.022, and not at 0; after 44 steps it is at 44/45, about 0.978,
  // one step short of a restart.
  for (int n = 0; n < 44; ++n) EXPECT_FLOAT_EQ(race->progress_[n], static_cast<float>(n + 1) / 45) << n;
  EXPECT_FALSE(progress.isHidden());
  EXPECT_EQ(race_state.state_code, RACE_RUNNING);
  EXPECT_EQ(race->getRestartCount(), 0);
  // The 45th step reports a full bar and restarts the race within the same step. The view itself
  // goes a little later, hence the wait before it is checked.
  race_fixed_step();
  EXPECT_FLOAT_EQ(race->progress_.back(), 1.0f);
  EXPECT_EQ(race->getRestartCount(), 1);
  EXPECT_EQ(race_state.state_code, RACE_COUNTDOWN) << "rule 1: from the start";
  run(0.5);
  EXPECT_TRUE(progress.isHidden());
}

TEST_F(RaceFlowGlTest, LosingTheWindowsFocusPausesAndComingBackShowsThePauseMenuWithTheCarsStill) {
  open(track_race(2));
  runUntilRacing();
  // The application tells the race as the root controller would.
  struct Lifecycle : ApplicationDelegate {
    // Weak, so that the delegate does not keep the race alive; a callback after the race is gone
    // does nothing.
    std::weak_ptr<RaceViewController> race;
    void applicationWillResignActive() override {
      if (auto r = race.lock()) r->deactivate();
    }
    void applicationDidBecomeActive() override {
      if (auto r = race.lock()) r->activate();
    }
  };
  auto lifecycle = std::make_shared<Lifecycle>();
  lifecycle->race = race;
  Application application;
  application.setDelegate(lifecycle);
  application.setWindowShown(true);
  // The focus is given first so that taking it away below is a real change and the delegate hears
  // of it.
  application.setWindowFocused(true);
  application.setWindowFocused(false);
  EXPECT_EQ(race_state.paused, 1);
  loop.advance(5);
  application.setWindowFocused(true);
  EXPECT_TRUE(pauseMenuShown());
  // Read after the focus came back and compared exactly: while paused, the position must be left
  // untouched, so no tolerance is needed.
  const float x = race_state.cars[0]->current_position.x, y = race_state.cars[0]->current_position.y;
  run(kTick);
  EXPECT_EQ(race_state.cars[0]->current_position.x, x);
  EXPECT_EQ(race_state.cars[0]->current_position.y, y);
}

TEST_F(RaceFlowGlTest, TouchesBeforeThePreloadDoNothingAndATwoCarRaceFeedsBothSlots) {
  // Built by hand instead of with open(), which runs a frame straight away; the first touch has to
  // arrive before that frame.
  race = RaceViewController::createAs<ProgressRace>(track_race(11));
  frames->setRootViewController(race);
  auto early = std::make_shared<Touch>();
  race->touchesBegan({early}, {});
  run(kTick);
  ASSERT_TRUE(race->getPreloaded());
  ASSERT_EQ(race_slot_count(), 2u);
  // Ends a touch that was never taken in. It must be harmless and leave both lists empty.
  race->touchesEnded({early}, {});
  EXPECT_TRUE(race_state.controls[0]->touches.empty());
  EXPECT_TRUE(race_state.controls[1]->touches.empty());
  auto finger = std::make_shared<Touch>();
  race->touchesBegan({finger}, {});
  // One finger on the screen is handed to both slots, and lifting it has to clear both lists
  // again.
  EXPECT_EQ(race_state.controls[0]->touches.size(), 1u);
  EXPECT_EQ(race_state.controls[1]->touches.size(), 1u);
  race->touchesEnded({finger}, {});
  EXPECT_TRUE(race_state.controls[0]->touches.empty());
  EXPECT_TRUE(race_state.controls[1]->touches.empty());
}

TEST_F(RaceFlowGlTest, ASensitivityChangeSteersARunningRaceAtOnceButNotTheCountdown) {
  UserDefaults& settings = UserDefaults::standardUserDefaults();
  // Setting 3 stands for the factor 0.57, 2 for 0.76 and 1 for 1.0. It is stored before the race
  // opens, so the cars begin with 0.57.
  settings.setInteger(3, kControlSensitivitySetting);
  open(track_race(11));
  const float multiplier = race->getActiveCarPerformance()["steer_change_multiplier"].get<float>();
  // A two-car race has no pre-race view of its own.
  EXPECT_FALSE(shown_pre_race_view(*race));
  race->startRace();
  ASSERT_EQ(race_state.state_code, RACE_COUNTDOWN);
  settings.setInteger(1, kControlSensitivitySetting);
  // Announced by hand after storing the value. In the countdown both cars must keep 0.57 although
  // the stored setting already stands for 1.0.
  NotificationCenter::defaultCenter().postNotificationName(kSensitivityChangedNotification);
  for (uint32_t slot = 0; slot < 2; ++slot) {
    EXPECT_FLOAT_EQ(race_state.cars[slot]->dynamics.steer_change, car_steer_change(multiplier * 0.57f));
  }
  waitForTheRace();
  settings.setInteger(2, kControlSensitivitySetting);
  // The same announcement in a running race takes effect at once for both slots, with the factor
  // 0.76.
  NotificationCenter::defaultCenter().postNotificationName(kSensitivityChangedNotification);
  for (uint32_t slot = 0; slot < 2; ++slot) {
    EXPECT_FLOAT_EQ(race_state.cars[slot]->dynamics.steer_change, car_steer_change(multiplier * 0.76f));
  }
}

TEST_F(RaceFlowGlTest, TheEnvironmentDialogRebuildsTheTrackAtNightInTheRainAndTheRaceFollows) {
  open(track_race(2));
  ASSERT_TRUE(race_state.track_loaded);
  auto dialog = std::make_shared<RaceOptionsAlert>(race->view()->bounds());
  race->view()->addSubview(dialog);
  dialog->show();
  run(0.3);
  dialog->nightButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  dialog->rainButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  int built = 0;
  auto owner = std::make_shared<int>(0);
  // Registered before the confirm, which starts the rebuild, so a rebuild that came too early
  // would be counted by the check for 0.
  NotificationCenter::defaultCenter().addObserver(owner, "kGameBuiltPhysicsAndGeometryNotification", nullptr,
                                                  [&](const Notification&) { ++built; });
  dialog->confirmButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // Daytime and weather change as soon as the dialog is confirmed, while the geometry follows
  // about a quarter of a second later. In between, the race already answers with the new values
  // over the old track.
  EXPECT_EQ(race->daytime(), 3);
  EXPECT_EQ(race->weather(), 2);
  EXPECT_EQ(built, 0) << "the track is rebuilt once the cover is up";
  run(0.25);
  EXPECT_EQ(built, 1);
  EXPECT_TRUE(race_state.track_loaded);
  EXPECT_EQ(current_daytime, 3);
  EXPECT_EQ(current_weather, 2);
  run(0.3);
  EXPECT_FALSE(dialog->superview()) << "closed once the track was built";
  // Both are globals that outlive the race, so they are put back for the tests that follow.
  current_daytime = 1;
  current_weather = 1;
}

// Adds virtual gamepads to the race fixture. Their events wait in SDL's queue until pumpPads()
// hands them to the shared controllers.
class RaceControllersGlTest : public RaceFlowGlTest {
 protected:
  void SetUp() override {
    RaceFlowGlTest::SetUp();
    pumpPads();  // the frame loop started the controllers
  }
  // Needed after every pad is added, removed or has a button changed; without it the race does not
  // hear of the change and a check would read the old state.
  void pumpPads() {
    pump_sdl_events([](const SDL_Event& event) { GameControllers::shared().handleEvent(event); });
  }
};

TEST_F(RaceControllersGlTest, LosingTheOnlyControllerWhileRacingPausesOnceLosingOneOfTwoDoesNot) {
  open(track_race(2));
  auto first = std::make_unique<VirtualGamepad>(true);
  auto second = std::make_unique<VirtualGamepad>(true);
  pumpPads();
  runUntilRacing();
  ASSERT_TRUE(Application::sharedApplication().isIdleTimerDisabled());
  // Destroying the virtual pad is what unplugs it. One pad is left, so the race goes on.
  second.reset();
  pumpPads();
  EXPECT_EQ(race_state.paused, 0);
  first.reset();
  pumpPads();
  EXPECT_EQ(race_state.paused, 1);
  EXPECT_TRUE(pauseMenuShown());
  // The screen was kept awake for the pads; with the last one gone the idle timer may run again.
  EXPECT_FALSE(Application::sharedApplication().isIdleTimerDisabled());
}

TEST_F(RaceControllersGlTest, ThePauseButtonActsOnceTheCountdownBeganAndHoldingARestartsOnlyWhileRacing) {
  open(track_race(2));
  VirtualGamepad pad(true);
  pumpPads();
  // Changes the button and delivers the event in one go, so the state can be checked right after
  // each call.
  auto press = [&](SDL_GameControllerButton button, bool down) {
    pad.setButton(button, down);
    pumpPads();
  };
  press(SDL_CONTROLLER_BUTTON_START, true);
  press(SDL_CONTROLLER_BUTTON_START, false);
  EXPECT_EQ(race_state.paused, 0) << "not on the pre-race view";
  press(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(race_state.controls[0]->restart, 0) << "A is not the restart before the race runs";
  press(SDL_CONTROLLER_BUTTON_A, false);

  ASSERT_TRUE(press_start(*race));
  ASSERT_EQ(race_state.state_code, RACE_COUNTDOWN);
  press(SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_EQ(race_state.paused, 1) << "the countdown pauses";
  press(SDL_CONTROLLER_BUTTON_START, false);
  press(SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_EQ(race_state.paused, 1) << "not while the pause menu is up";
  // Released before the resume, so the button is not still down when the race goes on.
  press(SDL_CONTROLLER_BUTTON_START, false);
  race->pauseMenuDidResume();
  waitForTheRace();

  press(SDL_CONTROLLER_BUTTON_A, true);
  // 20 of the 45 steps needed, so the release must drop the hold without a restart.
  steps(20);
  press(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(race->getRestartCount(), 0) << "released early";
  EXPECT_EQ(race_state.state_code, RACE_RUNNING);
  press(SDL_CONTROLLER_BUTTON_A, true);
  // 50 steps pass the mark once. The count stays at 1, so the steps left over after the restart do
  // not start another one.
  steps(50);
  EXPECT_EQ(race->getRestartCount(), 1);
  press(SDL_CONTROLLER_BUTTON_A, false);
}

TEST_F(RaceControllersGlTest, ASchemeChangedInTheOptionsOpenedFromThePauseMenuLaysTheControlsOutAgain) {
  // The options dialog belongs to the root controller and not to the race. It has to exist before
  // the pause menu's button asks for the options.
  std::shared_ptr<TorvandaController> root = TorvandaController::create(world.shellServices(*world.settings));
  open(track_race(2));
  VirtualGamepad pad(true);
  pumpPads();
  runUntilRacing();
  // Paused through the pad, press and release pumped separately, so the menu comes up the way it
  // does for a player with a controller.
  pad.setButton(SDL_CONTROLLER_BUTTON_START, true);
  pumpPads();
  pad.setButton(SDL_CONTROLLER_BUTTON_START, false);
  pumpPads();
  ASSERT_EQ(race_state.paused, 1);
  ASSERT_TRUE(race->pauseMenu());
  ASSERT_EQ(race_state.controls[0]->control_type, 0);
  run(0.5);  // the pause menu acts once it is in

  race->pauseMenu()->optionsButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  std::shared_ptr<OptionsView> options = root->optionsView();
  ASSERT_TRUE(options);
  ASSERT_EQ(options->displayedSubmenu(), options->controlsView());
  // One step down from scheme 0 wraps around to the last one, 4.
  options->controlsView()->typeSelect()->minusButton()->sendActionsForControlEvents(
      kControlEventTouchUpInside);
  EXPECT_EQ(race_state.controls[0]->control_type, 4) << "the wheel laid out behind the dialog";
  EXPECT_TRUE(race_state.controls[0]->layouts[LAYOUT_WHEEL]);
  EXPECT_EQ(race_state.paused, 1);
  options->back();
  run(OptionsView::kSlideSeconds + 0.05);
  EXPECT_FALSE(options->superview()) << "the controls alone: back closes the dialog";
  EXPECT_EQ(race_state.paused, 1) << "the race waits on its pause menu";
}

}  // namespace

// The race's start, restart and pause rules and its services that need no drawing: the start's
// analytics event, the restart rule, where quitting from the pause menu leads, the theme number, the
// ambience sounds, the car's damage and the driving input's answers with virtual game controllers.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "app/multiplayer/party_play.h"
#include "app/player/database.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/race/race_view_controller.h"
#include "app/shell/settings_keys.h"
#include "common/sound/sound.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/device_motion.h"
#include "platform/services/game_controllers.h"
#include "platform/services/virtual_gamepad.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_world.h"
#include "tests/support/race_start.h"
#include "tests/support/ui_screen_test.h"
#include "ui/application.h"

namespace {

// Career options. The stage and event keys given here come back as columns of the start event, and
// tests add a theme or a weather to the result where they need one.
Json stage_options(int raceType) {
  return {{"race_type", raceType},
          {"track_type", 1},
          {"data_file", "stage_e1s1.json"},
          {"career_stage", {{"stage_key", "E1S1"}, {"event_key", "E1"}}}};
}

// Passes the track document itself instead of a file name, so a test can decide its theme or leave
// it empty.
Json document_options(int raceType, const Json& document) {
  return {{"race_type", raceType}, {"track_type", 1}, {"race_direction", 1}, {"track_data", document}};
}

// No race is drawn or stepped here: tests create a controller, call its methods directly and read
// its answers, the fake shell's recorded calls or the log.
class RaceFlowTest : public UiScreenTest {
 protected:
  RaceFlowTest() {
    world.makePlayer();
    TDFleet::resetFleetForTesting();
    UserDefaults::standardUserDefaults().setInteger(0, kControlTypeSetting);
    // The second argument is the player's own control scheme, so Ann, Bo and Cy have 0, 2 and 4.
    // The hot-seat tests tell from it whose turn is being used.
    party.addPlayer("Ann", 0, 0);
    party.addPlayer("Bo", 2, 0);
    party.addPlayer("Cy", 4, 0);
  }
  ~RaceFlowTest() override { PartyPlay::resetSharedInstanceForTesting(); }
  // The turn of the party's player at the index in a new session.
  void turnOf(int index) {
    // A new session begins with the first player, and one switch is made per index: 0 is Ann, 1 is
    // Bo, 2 is Cy.
    party.startRaceSession();
    for (int i = 0; i < index; ++i) party.switchToNextPlayer();
  }

  // The recorded race_started events' metrics.
  std::vector<Json> raceStartedEvents() const {
    // The shell records calls as text, name and arguments. Cutting the prefix and the closing
    // bracket leaves a JSON array, for example ["gameplay","race_started",{...}], whose third
    // element holds the metrics.
    std::vector<Json> events;
    for (const std::string& call : world.shell->calls) {
      const std::string prefix = "registerEventCategory(";
      if (call.rfind(prefix, 0) != 0) continue;
      const Json arguments = Json::parse(call.substr(prefix.size(), call.size() - prefix.size() - 1));
      if (arguments[0] == "gameplay" && arguments[1] == "race_started") events.push_back(arguments[2]);
    }
    return events;
  }

  PlayerWorld world{loop};
  // Declared after world because it is built from world's settings and center; members are
  // initialized in this order, before the constructor body adds the players.
  PartyPlay& party = PartyPlay::installSharedInstanceForTesting(*world.settings, world.center);
};

TEST_F(RaceFlowTest, TheStartIsReportedWithTheCareerOrTheTrackColumns) {
  // Gives track 314 a name in the local database. The event's cd5 is put together from it: id,
  // name and [R] for race direction 2 make "314-Dune Run [R]".
  ASSERT_GE(Database::sharedDatabase().insertCachedTrackWithId("314", R"({"track_data":{"theme":"theme1"}})",
                                                               "Al", "Dune Run"),
            0);
  struct Case {
    const char* what;
    Json options;
    int hotSeatPlayer;
    // Holds just the columns that differ between the cases. In the hot seat cm10 is 3, the size of
    // the party, and the start is reported for the first player alone.
    Json expected;  // the event's own columns; null: no event
  };
  Json reversed = {{"race_type", 2}, {"track_type", 2}, {"track_id", "314"}, {"race_direction", 2}};
  const Case cases[] = {
      {"a rally stage", stage_options(8), 0, {{"cd3", "rally"}, {"cd4", "E1"}, {"cd5", "E1S1"}, {"cm10", 1}}},
      {"a user track raced reversed",
       reversed,
       0,
       {{"cd3", "single"}, {"cd4", "UGC"}, {"cd5", "314-Dune Run [R]"}, {"cm10", 1}}},
      {"a test race", {{"race_type", 1}, {"id", 1}}, 0, nullptr},
      {"the first hot-seat player",
       stage_options(6),
       0,
       {{"cd3", "multi"}, {"cd4", "E1"}, {"cd5", "E1S1"}, {"cm10", 3}}},
      {"the second hot-seat player", stage_options(6), 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    turnOf(c.hotSeatPlayer);
    // Forgets the calls of earlier cases, so the event count below belongs to this race.
    world.shell->calls.clear();
    auto race = RaceViewController::create(c.options);
    race->raceStarted();
    const std::vector<Json> events = raceStartedEvents();
    if (c.expected.is_null()) {
      EXPECT_TRUE(events.empty());
      continue;
    }
    ASSERT_EQ(events.size(), 1u);
    for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(events[0][key], value) << key;
    EXPECT_EQ(events[0]["cd1"], "classic");
    EXPECT_EQ(events[0]["cd2"], race->getActiveCar()["car_key"]);
    EXPECT_EQ(events[0]["cm11"], 0);
    // Four expected columns plus cd1, cd2 and cm11 make seven, so an extra column fails the test
    // as well as a missing one.
    EXPECT_EQ(events[0].size(), 7u);
  }
}

TEST_F(RaceFlowTest, TheHotSeatRuleMapsToOneTwoOrForbiddenAndOtherRacesRestartFromTheStart) {
  const struct {
    int sessionRule;
    int expected;
  } rules[] = {{1, 1}, {2, 2}, {3, 3}, {0, 3}, {7, 3}};
  // The values 0 and 7 are outside the known rules and fall back to 3, the strictest.
  // raceRestarted() returns the same rule and counts one restart, even where restarting is
  // forbidden.
  for (const auto& rule : rules) {
    SCOPED_TRACE(rule.sessionRule);
    party.setRestartRule(rule.sessionRule);
    auto hotSeat = RaceViewController::create(stage_options(6));
    EXPECT_EQ(hotSeat->getRestartRule(), rule.expected);
    EXPECT_EQ(hotSeat->raceRestarted(), rule.expected);
    EXPECT_EQ(hotSeat->getRestartCount(), 1);
    // These types ignore the party's rule: the answer stays 1 even in the rounds where the session
    // forbids restarts.
    for (int type : {1, 2, 3, 5, 7, 8}) {
      auto other = RaceViewController::create(stage_options(type));
      EXPECT_EQ(other->getRestartRule(), 1) << type;
    }
  }
}

TEST_F(RaceFlowTest, QuittingFromThePauseMenuLeadsByTheRaceType) {
  struct Case {
    int raceType;
    const char* preRaceView;  // shown again (for hot seat: the turn's end); null: none
    bool closes;
  };
  // The first four types go back to a view of the race, the last three close it. No case does
  // both.
  const Case cases[] = {{1, "TEST RACE", false}, {2, "SINGLE RACE", false}, {8, "RALLY STAGE", false},
                        {6, "HOT SEAT", false},  {3, nullptr, true},        {5, nullptr, true},
                        {7, nullptr, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raceType);
    world.shell->calls.clear();
    // Created before the race so that it catches every line the quit writes.
    LogCapture log;
    auto race = RaceViewController::create(stage_options(c.raceType));
    // Quits without a start before it; where this leads depends on the race type and not on how
    // far the race has come.
    race->pauseMenuDidQuit();
    auto view = shown_pre_race_view(*race);
    EXPECT_EQ(view != nullptr, c.preRaceView != nullptr);
    if (view && c.preRaceView) {
      EXPECT_EQ(pre_race_view_kind(*view), c.preRaceView);
    }
    EXPECT_EQ(world.shell->count("closeRace"), c.closes ? 1 : 0);
    bool finishedWithoutTime = false;
    for (const std::string& line : log.lines())
      finishedWithoutTime |= line.find("race finished: time 0") != std::string::npos;
    // Quitting a hot-seat race still ends that player's turn, so it is logged as finished with
    // time 0. The other types must not log a finish.
    EXPECT_EQ(finishedWithoutTime, c.raceType == 6);
  }
}

// theme2 and theme3 give their own numbers. An unknown name such as theme4, or a document without
// a theme, falls back to 1.
TEST_F(RaceFlowTest, ThemeNumbersComeFromTheDocumentsTheme) {
  const struct {
    Json document;
    int theme;
  } cases[] = {{{{"theme", "theme2"}}, 2},
               {{{"theme", "theme3"}}, 3},
               {{{"theme", "theme1"}}, 1},
               {{{"theme", "theme4"}}, 1},
               {Json::object(), 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(RaceViewController::create(document_options(2, c.document))->getTheme(), c.theme) << c.document;
  }
}

class RaceAmbienceTest : public RaceFlowTest {
 protected:
  // Runs after the base fixture is built, and the destructor below runs before the base is torn
  // down, so the sound bank exists for the whole life of a test body.
  RaceAmbienceTest() { sound_init(); }
  ~RaceAmbienceTest() override { sound_destroy(); }

  // Uses EXPECT because an ASSERT cannot be used in a function that returns a value. If the query
  // fails, the answer is false and the failure is still reported.
  static bool playing(SoundEffect effect) {
    bool on = false;
    EXPECT_EQ(sound_bank.effects[effect].isPlaying(&on), AUDIO_OK);
    return on;
  }
  static float volume(SoundEffect effect) {
    // Starts at -1, a value no case expects, so a query that sets nothing cannot pass for a real
    // volume.
    float v = -1;
    EXPECT_EQ(sound_bank.effects[effect].getVolume(&v), AUDIO_OK);
    return v;
  }
};

TEST_F(RaceAmbienceTest, WindOnWinterTracksRainInRainElsewhereAndNothingWithTheEffectsOff) {
  struct Case {
    const char* theme;
    const char* weather;
    float effects;
    bool wind, rain;
  };
  // theme2 plays the wind whatever the weather and keeps the rain silent even when it rains. The
  // other themes have rain in the rain and nothing in fog. An effects volume of 0 means the sounds
  // are not started at all.
  const Case cases[] = {
      {"theme2", "rain", 1, true, false},  {"theme2", "fog", 1, true, false},
      {"theme1", "rain", 1, false, true},  {"theme3", "rain", 1, false, true},
      {"theme1", "fog", 1, false, false},  {"theme2", "rain", 0, false, false},
      {"theme1", "rain", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.theme) + " " + c.weather + " effects " + std::to_string(c.effects));
    // Set before the race is created, because creating it is what starts the ambience.
    sound_set_sfx_volume(c.effects);
    Json options = stage_options(2);
    options["track_data"] = {{"theme", c.theme}};
    options["career_stage"]["weather"] = c.weather;
    auto race = RaceViewController::create(options);
    EXPECT_EQ(playing(SOUND_AMBIENCE_WIND), c.wind);
    EXPECT_EQ(playing(SOUND_AMBIENCE_RAIN), c.rain);
    if (c.wind) {
      EXPECT_FLOAT_EQ(volume(SOUND_AMBIENCE_WIND), 0.7f);
    }
    if (c.rain) {
      EXPECT_FLOAT_EQ(volume(SOUND_AMBIENCE_RAIN), 0.8f);
    }
    // Cleanup has to stop both sounds, or the next case would find one still playing.
    race->cleanup();
    EXPECT_FALSE(playing(SOUND_AMBIENCE_WIND));
    EXPECT_FALSE(playing(SOUND_AMBIENCE_RAIN));
  }
  // The environment dialog's rain on a forest track starts the rain.
  sound_set_sfx_volume(1);
  // The last case of the loop left the effects at 0, hence the volume set again first. These
  // options name no weather, so the forest begins in silence.
  auto race = RaceViewController::create(document_options(2, {{"theme", "theme1"}}));
  EXPECT_FALSE(playing(SOUND_AMBIENCE_RAIN));
  // The race listens for this notification itself: its own weather changes and the sound starts
  // without a further call.
  NotificationCenter::defaultCenter().postNotificationName("kGameChangedWeatherNotification", nullptr,
                                                           Json{{"weather", 2}});
  EXPECT_EQ(race->weather(), 2);
  EXPECT_TRUE(playing(SOUND_AMBIENCE_RAIN));
}

// A race whose profile keeps the damage (the player's garage keeps none yet).
class DamageRace : public RaceViewController {
 public:
  using RaceViewController::RaceViewController;
  // Has a fraction on purpose, so the tests can tell the full stored value from the whole number
  // the race starts with.
  float stored = 12.7f;

 protected:
  float storedDamageForCar(const std::string&) override { return stored; }
  // Returns the new total, as the race logs it after applying the damage.
  float addStoredDamage(float damage, const std::string&) override { return stored += damage; }
};

TEST_F(RaceFlowTest, TheStoredDamageStartsWithoutItsFractionAndATestRaceAddsNone) {
  auto single = RaceViewController::createAs<DamageRace>(stage_options(2));
  // 12.7 is cut to 12 before it is turned into a condition.
  EXPECT_FLOAT_EQ(single->getNormalizedCarCondition(), 1 - TDPlayer::normalizedDamageForDamage(12));
  const float divider = single->getActiveCarPerformance()["endurance_divider"].get<float>();
  ASSERT_GT(divider, 0);
  // Damage is divided by the car's endurance divider, so 3 * divider counts as 3 points: 12 + 3 =
  // 15.
  EXPECT_FLOAT_EQ(single->addCarDamage(3 * divider), 1 - TDPlayer::normalizedDamageForDamage(15));
  LogCapture log;
  // Stores just what this race added: 12.7 + 3 = 15.7, not 15, so the fraction dropped for the
  // display is kept in the profile.
  single->applyCarDamage();
  EXPECT_NEAR(single->stored, 15.7f, 1e-4f) << "3 more, on the stored 12.7";
  ASSERT_FALSE(log.lines().empty());
  EXPECT_NE(log.lines().back().find("car damage applied: 3.00 / total: 15.70"), std::string::npos);
  // A second call has nothing left to add, so a race that applies its damage twice does not charge
  // it twice.
  single->applyCarDamage();
  EXPECT_NEAR(single->stored, 15.7f, 1e-4f) << "applied once";

  auto test = RaceViewController::createAs<DamageRace>({{"race_type", 1}, {"id", 1}});
  test->getNormalizedCarCondition();
  test->addCarDamage(5 * divider);
  // Neither the apply nor the cleanup after it may touch the stored value for race type 1,
  // although damage was added.
  test->applyCarDamage();
  test->cleanup();
  EXPECT_FLOAT_EQ(test->stored, 12.7f) << "a test race costs nothing";
}

// The factor 57.295776 is 180 / pi, so a pitch of 0.25 rad is about 14.3 degrees, positive on one
// landscape side and negative on the other.
TEST(RaceTilt, TheSignFlipsWithTheLandscapeSide) {
  const float pitch = 0.25f;
  EXPECT_NEAR(tilt_degrees_for_pitch(pitch, false), 0.25f * 57.295776f, 1e-4f);
  EXPECT_NEAR(tilt_degrees_for_pitch(pitch, true), -0.25f * 57.295776f, 1e-4f);
  // Gravity along the device's y axis is a quarter turn; flat on a table none.
  EXPECT_NEAR(device_motion_pitch(0, 9.81f, 0), 1.5707963f, 1e-5f);
  EXPECT_NEAR(device_motion_pitch(0, 0, 9.81f), 0, 1e-6f);
  // Without any gravity the pitch must be a plain 0; a NaN would fail the comparison.
  EXPECT_NEAR(device_motion_pitch(0, 0, 0), 0, 1e-6f);
}

class RaceControllersTest : public RaceFlowTest {
 protected:
  // There is no frame loop here to start the controllers, so the fixture starts and stops the
  // shared instance itself. EXPECT is used because an ASSERT cannot be used in a constructor.
  RaceControllersTest() { EXPECT_TRUE(GameControllers::shared().start()); }
  ~RaceControllersTest() override { GameControllers::shared().stop(); }
  void pump() {
    pump_sdl_events([](const SDL_Event& event) { GameControllers::shared().handleEvent(event); });
  }
};

// An extended pad, tilt (2) and the wheel (4) steer at 1.0 whatever the setting. The other schemes
// use it: 3 gives 0.57, 2 gives 0.76, 1 gives 1.0, and an unknown value such as 9 counts as low.
TEST_F(RaceControllersTest, SensitivityByPadSchemeAndSetting) {
  struct Case {
    const char* what;
    bool extendedPad;
    int scheme, setting;
    float sensitivity;
  };
  const Case cases[] = {
      {"extended pad, classic, low", true, 0, 3, 1.0f},
      {"tilt", false, 2, 3, 1.0f},
      {"wheel", false, 4, 2, 1.0f},
      {"classic, low", false, 0, 3, 0.57f},
      {"oldschool, medium", false, 1, 2, 0.76f},
      {"autogas, high", false, 3, 1, 1.0f},
      {"classic, out of range", false, 0, 9, 0.57f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<VirtualGamepad> pad;
    if (c.extendedPad) pad = std::make_unique<VirtualGamepad>(true);
    // Delivers the pad's arrival before the race is created and asked, so the answers already take
    // the pad into account.
    pump();
    UserDefaults& settings = UserDefaults::standardUserDefaults();
    settings.setInteger(c.scheme, kControlTypeSetting);
    settings.setInteger(c.setting, kControlSensitivitySetting);
    auto race = RaceViewController::create(stage_options(2));
    EXPECT_FLOAT_EQ(race->getSteeringSensitivity(), c.sensitivity);
    EXPECT_EQ(race->getControlSchemeString() == "gamepad", c.extendedPad);
    // Unplugs the pad and delivers its removal, or the next case would still be answered as a
    // gamepad.
    pad.reset();
    pump();
  }
}

TEST_F(RaceControllersTest, TheHotSeatPlayersOwnSchemeAndTheLayoutOfTheScheme) {
  UserDefaults& settings = UserDefaults::standardUserDefaults();
  settings.setObject(Json{{"gas_x", 11}}, "kTorvandaControlSettingsTilt");
  settings.setObject(Json{{"gas_x", 7}}, "kTorvandaControlSettingsClassic");
  auto race = RaceViewController::create(stage_options(6));
  // The turn changes after the race was created and the answers follow, so scheme and layout are
  // looked up when asked for. Bo's own scheme 2 wins over the stored 0 and selects the tilt
  // layout.
  turnOf(1);
  EXPECT_EQ(race->getControlType(), 2);
  EXPECT_EQ(race->getControlSettings(), (Json{{"gas_x", 11}}));
  turnOf(0);
  EXPECT_EQ(race->getControlType(), 0);
  // A scheme outside 0-4 reads the classic layout.
  settings.setInteger(9, kControlTypeSetting);
  // Race type 2 takes the stored setting instead of a party player's scheme, which is how the 9
  // gets through.
  auto single = RaceViewController::create(stage_options(2));
  EXPECT_EQ(single->getControlSettings(), (Json{{"gas_x", 7}}));
}

TEST_F(RaceControllersTest, LosingTheOnlyControllerLetsTheIdleTimerRunAgainLosingOneOfTwoDoesNot) {
  auto race = RaceViewController::create(stage_options(2));
  race->setupControllerDiscovery();
  race->setupControllerDiscovery();  // observes once
  Application& application = Application::sharedApplication();
  auto first = std::make_unique<VirtualGamepad>(true);
  // The pad left over below is the extended one; this one is not.
  auto second = std::make_unique<VirtualGamepad>(false);
  pump();
  EXPECT_TRUE(race->controllerConnected());
  EXPECT_TRUE(application.isIdleTimerDisabled());
  ASSERT_EQ(GameControllers::shared().controllers().size(), 2u);
  // Used up before any pad is unplugged, since the reference is to a controller that goes away
  // later in the test.
  const GameController& active = *GameControllers::shared().active();
  EXPECT_TRUE(active.hasPauseHandler());
  EXPECT_TRUE(active.hasButtonAChangedHandler());
  EXPECT_EQ(active.playerIndex(), 0);
  second.reset();
  pump();
  EXPECT_TRUE(race->controllerConnected());
  EXPECT_TRUE(application.isIdleTimerDisabled());
  // With no pad left, both the connection and the hold on the idle timer must go.
  first.reset();
  pump();
  EXPECT_FALSE(race->controllerConnected());
  EXPECT_FALSE(application.isIdleTimerDisabled());
}

}  // namespace

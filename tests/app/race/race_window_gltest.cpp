// The race screen in the window as a player meets it, opened by the root controller through the frame
// loop on the headless context: the race after its countdown on screen, clicks on its pause and
// restart buttons, short key taps and a game controller plugged in while it runs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/player/td_fleet.h"
#include "app/race/race_view_controller.h"
#include "app/shell/frame_loop.h"
#include "app/shell/input_script.h"
#include "app/shell/torvanda_controller.h"
#include "common/gfx/gfx_state.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race_car/race_car.h"
#include "common/race_view/race_hud.h"
#include "common/race_view/race_render.h"
#include "common/texture/image_file.h"
#include "common/utils/device.h"
#include "common/utils/files.h"
#include "platform/device/device_profile.h"
#include "platform/services/virtual_gamepad.h"
#include "tests/support/bundle_files.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/player_world.h"
#include "tests/support/race_start.h"
#include "tests/support/recording_settings.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_screen_test.h"
#include "ui/button.h"
#include "ui/view_snapshot.h"
#include "ui/window.h"

namespace {

// The default phone's class and scale on a screen of 480 x 270 points, drawn at 960 x 540 pixels
// and shown on the 320 x 180 headless drawable.
constexpr float kScreenWidth = 480, kScreenHeight = 270;
constexpr float kToWindow = kTestDrawableWidth / kScreenWidth;
// Frames of a quarter second, so that the countdown passes in a few of them.
constexpr int kFramesPerSecond = 4;
constexpr double kFrame = 1.0 / kFramesPerSecond;

// The middle of a HUD node on the screen, in points.
Point middle(const HudNode& node) {
  const float* t = node.transform;
  const float x = node.width / 2, y = node.height / 2;
  return {t[0] * x + t[2] * y + t[4], t[1] * x + t[3] * y + t[5]};
}

// The largest smoothed gas pedal of the player's car over the steps since the last reset.
float largest_gas = 0;
void watch_gas(void*) { largest_gas = std::max(largest_gas, race_state.cars[0]->dynamics.gas_pedal); }

class RaceWindowTest : public UiScreenTest {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }

  void SetUp() override {
    test_gfx_prepare();
    saved_profile_ = device_profile_current();
    DeviceProfile phone = device_profile_for_model(kDeviceDefaultModel);
    phone.width = kScreenWidth;
    phone.height = kScreenHeight;
    device_profile_set_current(phone);
    utils_detect_device();
    openRace();
  }
  void TearDown() override {
    closeRace();
    device_profile_set_current(saved_profile_);
    utils_detect_device();
  }

  // The root controller on a new player, showing the race of the default track at `frames_per_second`.
  void openRace(int frames_per_second = kFramesPerSecond) {
    frame_loop_ = std::make_unique<FrameLoop>(test_gl_context(), loop);
    world_.makePlayer();
    // The bundle's cars, which the race draws.
    TDFleet::resetFleetForTesting();
    root_ = TorvandaController::create(world_.shellServices(settings_));
    frame_loop_->setRootViewController(root_);
    root_->skipSplash();
    root_->showRaceWithOptions(
        {{"race_type", 2}, {"track_type", 1}, {"race_direction", 1}, {"data_file", "default_track.json"}});
    loop.advance(0.31);
    race_ = std::dynamic_pointer_cast<RaceViewController>(root_->getRaceInstance());
    ASSERT_TRUE(race_);
    frame_ = 1.0 / frames_per_second;
    race_->setPreferredFramesPerSecond(frames_per_second);
    race_set_step_observer(watch_gas, nullptr);
  }
  void closeRace() {
    race_set_step_observer(nullptr, nullptr);
    race_.reset();
    frame_loop_.reset();
    root_.reset();
  }

  // The frames of `seconds` of the loop's clock, each shown.
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += frame_) {
      loop.advance(frame_);
      frame_loop_->drawFrameIfNeeded();
    }
  }
  // From the first frame through START on the pre-race view to the running race.
  void runUntilRacing() {
    run(frame_);
    ASSERT_TRUE(race_->getPreloaded());
    ASSERT_TRUE(press_start(*race_));
    for (int i = 0; i < 40 && race_state.state_code != RACE_RUNNING; ++i) run(kFrame);
    ASSERT_EQ(race_state.state_code, RACE_RUNNING);
    run(frame_);  // the HUD's pressed and hidden looks follow the race state
  }

  void send(uint32_t type, auto fill) {
    SDL_Event event{};
    event.type = type;
    fill(event);
    frame_loop_->handleEvent(event);
  }
  // A left click at a point of the screen, in the window's coordinates.
  void click(float x, float y) {
    for (uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      send(type, [&](SDL_Event& e) {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(x * kToWindow);
        e.button.y = static_cast<int>(y * kToWindow);
      });
    }
  }
  void clickOn(const HudNode& node) {
    const Point centre = middle(node);
    click(centre.x, centre.y);
  }
  void key(SDL_Scancode code, bool down) {
    send(down ? SDL_KEYDOWN : SDL_KEYUP, [&](SDL_Event& e) {
      e.key.keysym.scancode = code;
      e.key.keysym.sym = code == SDL_SCANCODE_ESCAPE   ? SDLK_ESCAPE
                         : code == SDL_SCANCODE_RETURN ? SDLK_RETURN
                                                       : SDL_SCANCODE_TO_KEYCODE(code);
    });
  }
  void pumpController() {
    pump_sdl_events([this](const SDL_Event& event) { frame_loop_->handleEvent(event); });
  }

  // The frame on screen, through a PNG file next to the test's output.
  Image screen(const std::string& name) {
    const std::string path = name + ".png";
    EXPECT_TRUE(screen_snapshot(kTestDrawableWidth, kTestDrawableHeight, 1)->writePNG(path));
    std::optional<Image> image = image_decode(utils_read_file(path), path.c_str());
    EXPECT_TRUE(image.has_value());
    return image ? std::move(*image) : Image{};
  }

  DeviceProfile saved_profile_;
  PlayerWorld world_{loop};
  RecordingSettings settings_{loop};
  std::unique_ptr<FrameLoop> frame_loop_;
  std::shared_ptr<TorvandaController> root_;
  std::shared_ptr<RaceViewController> race_;
  double frame_ = kFrame;
};

struct Rgb {
  int r, g, b;
};

Rgb pixel(const Image& image, float x, float y) {
  const int px = std::clamp(static_cast<int>(x * kToWindow), 0, image.width - 1);
  const int py = std::clamp(static_cast<int>(y * kToWindow), 0, image.height - 1);
  const uint8_t* p = image.pixels.data + (static_cast<size_t>(py) * image.width + px) * 4;
  return {p[0], p[1], p[2]};
}

int difference(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST_F(RaceWindowTest, AfterTheCountdownTheWindowShowsRoadCarAndHud) {
  runUntilRacing();
  const Image shown = screen("race_window_running");
  ASSERT_EQ(shown.width, kTestDrawableWidth);
  float rgb[3];
  race_sky_color(rgb);
  const Rgb sky{static_cast<int>(rgb[0] * 255), static_cast<int>(rgb[1] * 255),
                static_cast<int>(rgb[2] * 255)};
  // The car stands in the lower middle on the grey road; the buttons sit in the top right corner.
  const Rgb car = pixel(shown, kScreenWidth / 2, kScreenHeight * 0.56f);
  const Rgb road = pixel(shown, kScreenWidth / 2, kScreenHeight * 0.95f);
  const Point pause = middle(*race_state.huds[0]->pause_button.get());
  const Rgb button = pixel(shown, pause.x, pause.y);
  EXPECT_GT(difference(car, sky), 60) << "the car is not the sky";
  EXPECT_GT(difference(car, road), 30) << "the car stands out of the road";
  EXPECT_LT(std::max({road.r, road.g, road.b}) - std::min({road.r, road.g, road.b}), 30) << "grey road";
  EXPECT_GT(button.b, button.r + 40) << "the blue pause button";
}

TEST_F(RaceWindowTest, ReturnPressesStartOnThePreRaceViewOnceItHasFadedIn) {
  run(kFrame);
  ASSERT_TRUE(shown_pre_race_view(*race_));
  // The first Return puts the focus on START, which is not yet usable; a second one presses nothing
  // else (the status bar's back or settings) meanwhile.
  Window* window = race_->view()->window();
  ASSERT_TRUE(window);
  for (int press = 0; press < 2; ++press) {
    key(SDL_SCANCODE_RETURN, true);
    key(SDL_SCANCODE_RETURN, false);
    EXPECT_EQ(window->focusedControl(), pre_race_start_button(*race_)) << press;
  }
  EXPECT_EQ(race_state.state_code, RACE_PREPARED);
  run(1);
  key(SDL_SCANCODE_RETURN, true);
  key(SDL_SCANCODE_RETURN, false);
  key(SDL_SCANCODE_RETURN, true);
  key(SDL_SCANCODE_RETURN, false);
  EXPECT_EQ(race_state.state_code, RACE_COUNTDOWN);
}

TEST_F(RaceWindowTest, AClickOnStartStartsTheRaceOnceItHasFadedIn) {
  run(kFrame);
  const std::shared_ptr<Button> start = pre_race_start_button(*race_);
  ASSERT_TRUE(start);
  const Point centre =
      start->convertPointToView({start->bounds().size.width / 2, start->bounds().size.height / 2}, nullptr);
  const auto clickStart = [&] { click(centre.x, centre.y); };
  clickStart();
  EXPECT_EQ(race_state.state_code, RACE_PREPARED) << "START waits for its fade-in";
  run(1);
  clickStart();
  EXPECT_EQ(race_state.state_code, RACE_COUNTDOWN);
  EXPECT_FALSE(race_->displayedOverlay());
}

TEST_F(RaceWindowTest, ClicksOnPauseAndRestartWorkAsTouches) {
  runUntilRacing();
  RaceHud* hud = race_state.huds[0];
  clickOn(*hud->pause_button.get());
  EXPECT_EQ(race_state.paused, 1);
  const double time = race_state.race_time;
  // The backdrop blurs over half a second of frames; then nothing new is drawn.
  run(10);
  const long frames = race_->framesDisplayed();
  run(1);
  EXPECT_EQ(race_state.race_time, time) << "paused";
  EXPECT_EQ(race_->framesDisplayed(), frames) << "no new frame while paused";
  // The pause menu is up: a tap beside it, on the overlay, resumes.
  ASSERT_EQ(race_->displayedOverlay(), race_->pauseMenu());
  clickOn(*hud->pause_button.get());
  EXPECT_EQ(race_state.paused, 0);
  run(kFrame);
  EXPECT_GT(race_state.race_time, time);
  EXPECT_GT(race_->framesDisplayed(), frames);

  // A tap on restart before the first checkpoint restarts the race.
  clickOn(*hud->restart_button.get());
  EXPECT_EQ(race_state.state_code, RACE_COUNTDOWN);
}

TEST_F(RaceWindowTest, AKeyTappedBetweenTwoFramesDrivesForAStep) {
  runUntilRacing();
  largest_gas = 0;
  run(kFrame);
  EXPECT_EQ(largest_gas, 0.0f) << "no key, no gas";
  key(SDL_SCANCODE_UP, true);
  key(SDL_SCANCODE_UP, false);
  run(kFrame);
  EXPECT_GT(largest_gas, 0.0f) << "the tap gave gas";
  // Escape pauses and resumes.
  key(SDL_SCANCODE_ESCAPE, true);
  EXPECT_EQ(race_state.paused, 1);
  key(SDL_SCANCODE_ESCAPE, false);
  key(SDL_SCANCODE_ESCAPE, true);
  EXPECT_EQ(race_state.paused, 0);
}

// Gas held on the keyboard through clicks on the race: on pause and restart, which keep the car with
// the keyboard, and beside them, which keep it while the key is held and give it back to the
// on-screen buttons once no driving key is.
TEST_F(RaceWindowTest, AHeldGasKeyKeepsDrivingThroughClicksOnTheRace) {
  runUntilRacing();
  RaceHud* hud = race_state.huds[0];
  const auto drives_on = [&](const char* after) {
    SCOPED_TRACE(after);
    largest_gas = 0;
    const float speed = race_state.cars[0]->dynamics.speed;
    run(1.5);
    EXPECT_GT(largest_gas, 0.5f) << "the held key gives gas";
    EXPECT_GT(race_state.cars[0]->dynamics.speed, speed) << "the car speeds up";
    EXPECT_TRUE(race_->isGameControllerConnected()) << "the keyboard drives";
  };
  key(SDL_SCANCODE_UP, true);
  drives_on("the key alone");
  click(kScreenWidth / 2, kScreenHeight * 0.8f);
  drives_on("a click beside the buttons");
  clickOn(*hud->pause_button.get());
  ASSERT_EQ(race_state.paused, 1);
  clickOn(*hud->pause_button.get());
  ASSERT_EQ(race_state.paused, 0);
  drives_on("pause and resume");
  clickOn(*hud->restart_button.get());
  ASSERT_EQ(race_state.state_code, RACE_COUNTDOWN);
  for (int i = 0; i < 40 && race_state.state_code != RACE_RUNNING; ++i) run(kFrame);
  drives_on("a restart");

  // Released, a click beside the buttons hands the car to the on-screen buttons; a tap on pause, after a
  // tap of a driving key, does not.
  key(SDL_SCANCODE_UP, false);
  click(kScreenWidth / 2, kScreenHeight * 0.8f);
  EXPECT_FALSE(race_->isGameControllerConnected());
  key(SDL_SCANCODE_LEFT, true);
  key(SDL_SCANCODE_LEFT, false);
  clickOn(*hud->pause_button.get());
  EXPECT_TRUE(race_->isGameControllerConnected());
}

// With an analog controller plugged in and its stick at rest, the arrow keys steer.
TEST_F(RaceWindowTest, TheKeysSteerWhileTheAnalogStickRests) {
  runUntilRacing();
  VirtualGamepad pad;
  ASSERT_TRUE(pad.attached());
  pumpController();
  pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  pumpController();
  run(1);
  key(SDL_SCANCODE_LEFT, true);
  run(0.5);
  EXPECT_GT(race_state.cars[0]->dynamics.steering, 0.3f) << "steered left";
  key(SDL_SCANCODE_LEFT, false);
  key(SDL_SCANCODE_RIGHT, true);
  run(1);
  EXPECT_LT(race_state.cars[0]->dynamics.steering, -0.3f) << "steered right";
}

// The reference driver on a scripted controller decides at every step of the race: the same race
// finishes in the same time at ten and at sixty frames a second.
TEST_F(RaceWindowTest, TheScriptedDriverFinishesInTheSameTimeAtTenAndSixtyFramesASecond) {
  TempDir dir("race_window_rates");
  const std::string path = dir.path() + "/drive.json";
  std::ofstream(path) << R"([{"at": 0, "type": "pad_attach"}, {"at": 0, "type": "pad_driver"}])";
  int32_t times[2] = {-1, -1};
  const int rates[2] = {10, 60};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(rates[i]);
    closeRace();
    openRace(rates[i]);
    // The driver takes the controller before the start, so that it drives every step of the race.
    std::shared_ptr<void> script = input_script_play(
        path.c_str(), loop, [this](const SDL_Event& event) { frame_loop_->handleEvent(event); });
    ASSERT_TRUE(script);
    runUntilRacing();
    for (int second = 0; second < 60 && race_state.cars[0]->finish_time < 0; ++second) run(1);
    times[i] = race_state.cars[0]->finish_time;
    ASSERT_GT(times[i], 0) << "the driver finished";
  }
  EXPECT_EQ(times[0], times[1]);
}

TEST_F(RaceWindowTest, AGameControllerPluggedInDuringTheRaceDrivesItAndItsBButtonPauses) {
  runUntilRacing();
  VirtualGamepad pad;
  ASSERT_TRUE(pad.attached());
  pumpController();
  pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  pumpController();
  const float speed = race_state.cars[0]->dynamics.speed;
  run(1);
  EXPECT_GT(race_state.cars[0]->dynamics.analog_gas, 0.9f) << "the right trigger is the gas";
  EXPECT_GT(race_state.cars[0]->dynamics.speed, speed + 0.02f) << "the car drives off";
  pad.setButton(SDL_CONTROLLER_BUTTON_B, true);
  pumpController();
  EXPECT_EQ(race_state.paused, 1) << "B is the back press, which pauses";
}

}  // namespace

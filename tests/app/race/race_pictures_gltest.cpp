// What the player sees of the race's menus and the UI helper's images, drawn with GL on a phone and a
// tablet: a career stage at night and in the rain against the same stage at a clear day, a paused race
// behind its overlay and dirt, the tilted hold-to-restart bar, name tags (the cache file, its size, its
// icon and objective badge), the greyscale copy and the opponent portrait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/multiplayer/party_play.h"
#include "app/options/controls/control_settings.h"
#include "app/player/td_fleet.h"
#include "app/race/race_rally_split.h"
#include "app/race/race_rally_split_iphone.h"
#include "app/race/race_rally_split_row.h"
#include "app/race/race_view_controller.h"
#include "app/race/restart_progress.h"
#include "app/shell/default_control_layouts.h"
#include "app/shell/frame_loop.h"
#include "app/shell/settings_keys.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race_car/race_car.h"
#include "common/race_view/race_hud.h"
#include "common/race_view/race_touch_controls.h"
#include "common/utils/files.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/bundle_files.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/picture_ink.h"
#include "tests/support/race_start.h"
#include "tests/support/temp_cache_folder.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/ui_image.h"
#include "ui/view_snapshot.h"

namespace {

constexpr double kTick = 1.0 / 60;

bool bar_blue(const UIImage::Pixel& p) { return p.b > 180 && p.g > 140 && p.r < 90; }
bool badge_cyan(const UIImage::Pixel& p) { return p.b > 200 && p.g > 180 && p.r < 90; }
bool bright(const UIImage::Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool tag_yellow(const UIImage::Pixel& p) { return p.r > 180 && p.g > 150 && p.b < 90; }
bool icon_red(const UIImage::Pixel& p) { return p.r > 180 && p.g < 80 && p.b < 80; }
bool any(const UIImage::Pixel&) { return true; }
bool lead_green(const UIImage::Pixel& p) { return p.g > 150 && p.r > 110 && p.r < 200 && p.b < 80; }
bool behind_red(const UIImage::Pixel& p) { return p.r > 170 && p.g < 110 && p.b < 60; }
bool player_blue(const UIImage::Pixel& p) { return p.b > 190 && p.g > 160 && p.r < 110; }
bool arrow_blue(const UIImage::Pixel& p) { return p.b > p.r + 50 && p.b > p.g + 15; }
bool brake_red(const UIImage::Pixel& p) { return p.r > p.g + 60 && p.r > p.b + 60; }
bool gas_green(const UIImage::Pixel& p) { return p.g > p.r + 50 && p.b > p.r; }
bool wheel_dark(const UIImage::Pixel& p) { return std::max({p.r, p.g, p.b}) < 90 && p.b > p.r + 10; }

// The box a HUD node covers on the screen, in points.
Rect screen_box(const HudNode& node) {
  const float* t = node.transform;
  const float xs[2] = {0, node.width}, ys[2] = {0, node.height};
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (float x : xs) {
    for (float y : ys) {
      const float sx = t[0] * x + t[2] * y + t[4], sy = t[1] * x + t[3] * y + t[5];
      x0 = std::min(x0, sx);
      y0 = std::min(y0, sy);
      x1 = std::max(x1, sx);
      y1 = std::max(y1, sy);
    }
  }
  return rect_make(x0, y0, x1 - x0, y1 - y0);
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Light {
  double r = 0, g = 0, b = 0;
  double total() const { return r + g + b; }
};

// The mean colour of an area of the picture (pixels).
Light mean_of(const UIImage& image, const Rect& area) {
  Light light;
  int count = 0;
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
      const UIImage::Pixel p = image.pixelAt(x, y);
      light.r += p.r;
      light.g += p.g;
      light.b += p.b;
      ++count;
    }
  }
  if (count) {
    light.r /= count;
    light.g /= count;
    light.b /= count;
  }
  return light;
}

// How much the light of an area's pixels varies: the mean distance from their mean light.
double spread_of(const UIImage& image, const Rect& area) {
  const double mean = mean_of(image, area).total();
  double spread = 0;
  int count = 0;
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
      const UIImage::Pixel p = image.pixelAt(x, y);
      spread += std::abs(p.r + p.g + p.b - mean);
      ++count;
    }
  }
  return count ? spread / count : 0;
}

class RacePicturesTest : public DevicePicturesTest {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }

  void SetUp() override {
    DevicePicturesTest::SetUp();
    // The root controller's metrics lay the race's views out.
    root = TorvandaController::create(world.shellServices(settings));
    TDFleet::resetFleetForTesting();
    UserDefaults::standardUserDefaults().setInteger(0, kControlTypeSetting);
  }
  void TearDown() override {
    race.reset();
    frames.reset();
    root.reset();
    DevicePicturesTest::TearDown();
  }

  // A running race of the options' track (the default track's) on the device's screen.
  void openRunningRace(const Json& options = {{"race_type", 2},
                                              {"track_type", 1},
                                              {"race_direction", 1},
                                              {"data_file", "default_track.json"}}) {
    frames = std::make_unique<FrameLoop>(test_gl_context(), loop);
    race = RaceViewController::create(options);
    frames->setRootViewController(race);
    show(kTick);
    ASSERT_TRUE(press_start(*race));
    for (int i = 0; i < 400 && race_state.state_code != RACE_RUNNING; ++i) race_step(kTick);
    ASSERT_EQ(race_state.state_code, RACE_RUNNING);
    show(0.4);
  }
  void show(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kTick) {
      loop.advance(kTick);
      frames->drawFrameIfNeeded();
    }
  }

  TempCacheFolder cache;
  std::unique_ptr<FrameLoop> frames;
  std::shared_ptr<RaceViewController> race;
  std::shared_ptr<TorvandaController> root;
};

TEST_P(RacePicturesTest, APausedRaceIsDarkenedAndDirtiedBehindItsMenu) {
  openRunningRace();
  const Rect screen = rect_make(0, 0, w(), h());
  // The lower left of the screen, beside the menu: road and grass.
  const Rect below = rect_make(0, h() * 0.6f, w() * 0.2f, h() * 0.4f);
  std::shared_ptr<UIImage> running = draw(*race->view(), "race_running");
  ASSERT_TRUE(running);
  const Light live = mean_of(*running, below);

  race->pause();
  show(0.6);
  std::shared_ptr<UIImage> paused = draw(*race->view(), "race_paused");
  ASSERT_TRUE(paused);
  EXPECT_EQ(paused->size().width, screen.size.width);
  const Light still = mean_of(*paused, below);
  EXPECT_GT(still.r, still.b + 15) << "the theme's warm dirt over the race";
  EXPECT_LT(spread_of(*paused, below), spread_of(*running, below) * 0.6) << "blurred, darkened and dirtied";
  EXPECT_GT(std::abs(still.total() - live.total()) + std::abs((still.r - still.g) - (live.r - live.g)), 10)
      << "not the live race";
  // The menu over it: the white "GAME PAUSED" and RESUME's white icon and title.
  const View& root = *race->view();
  const Rect resume = pixels_of(*race->pauseMenu()->resumeButton(), root);
  const Rect caption = pixels_of(*race->pauseMenu()->caption(), root);
  EXPECT_GT(ink(*paused, resume, bright).count, 100) << "RESUME";
  EXPECT_GT(ink(*paused, caption, bright).count, 100) << "GAME PAUSED";
}

// The race options of the bundle's first career stage (of the theme, when one is named) whose `key`
// ("daytime" or "weather") is `value` and which sets nothing else of its light and weather, as the
// career hands the stage to the race; `asClearDay` leaves its light and weather out.
Json career_stage_race(const std::string& key, const std::string& value, bool asClearDay,
                       const std::string& theme = "") {
  const std::string other = key == "daytime" ? "weather" : "daytime";
  const Json career = test_read_bundle_json("career.json");
  for (const auto& [event_key, event] : career.at("events").items()) {
    const Json stages = event.value("stages", Json::object());
    for (const auto& [stage_key, stage] : stages.items()) {
      if (stage.value(key, "") != value || stage.contains(other)) continue;
      if (!theme.empty() && stage.value("theme", "") != theme) continue;
      Json dict = stage;
      dict["stage_key"] = stage_key;
      dict["event_key"] = event_key;
      if (asClearDay) dict.erase(key);
      return {{"race_type", 2},
              {"track_type", 1},
              {"race_direction", 1},
              {"data_file", stage.at("file")},
              {"career_stage", dict}};
    }
  }
  ADD_FAILURE() << "no career stage " << theme << " has only " << key << " " << value;
  return Json::object();
}

TEST_P(RacePicturesTest, ACareerStageAtNightIsDrawnSoAndNotAsAClearDay) {
  // The night darkens the scene to under half the day's light, the headlights' cone no sharper than
  // the day.
  // The scene above the speed and between the side buttons: road, ground and sky ahead of the car.
  const Rect ahead = rect_make(w() * 0.25f, h() * 0.2f, w() * 0.5f, h() * 0.4f);
  double light[2], contrast[2];
  for (bool clearDay : {false, true}) {
    openRunningRace(career_stage_race("daytime", "night", clearDay));
    std::shared_ptr<UIImage> image =
        draw(*race->view(), clearDay ? "race_career_night_as_day" : "race_career_night");
    ASSERT_TRUE(image);
    light[clearDay] = mean_of(*image, ahead).total();
    contrast[clearDay] = spread_of(*image, ahead);
    race->cleanup();
    race.reset();
  }
  EXPECT_LT(light[0], 0.5 * light[1]) << "drawn as bright as a clear day";
  EXPECT_LT(contrast[0], contrast[1]) << "drawn as sharp as a clear day";
}

// The mean spread of an area's pixels between their strongest and weakest channel: 0 for greys.
double colourfulness_of(const UIImage& image, const Rect& area) {
  double sum = 0;
  int count = 0;
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
      const UIImage::Pixel p = image.pixelAt(x, y);
      sum += std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
      ++count;
    }
  }
  return count ? sum / count : 0;
}

// The light (r + g + b) that half of an area's pixels stay under: a few streaks do not move it.
double median_light_of(const UIImage& image, const Rect& area) {
  std::vector<int> lights;
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
      const UIImage::Pixel p = image.pixelAt(x, y);
      lights.push_back(p.r + p.g + p.b);
    }
  }
  if (lights.empty()) return 0;
  std::nth_element(lights.begin(), lights.begin() + lights.size() / 2, lights.end());
  return lights[lights.size() / 2];
}

// The share of an area's pixels whose light differs between two pictures by more than a player
// overlooks.
double changed_share(const UIImage& a, const UIImage& b, const Rect& area) {
  constexpr int kNoticed = 45;  // of the three channels' 765
  int changed = 0, count = 0;
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
      const UIImage::Pixel p = a.pixelAt(x, y), q = b.pixelAt(x, y);
      changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > kNoticed;
      ++count;
    }
  }
  return count ? static_cast<double>(changed) / count : 0;
}

TEST_P(RacePicturesTest, ACareerRainStageOfEachThemeIsOvercastWithTheRainSeenAndTheRoadWet) {
  // The car stands at the start facing along the road: the road runs up the middle of the picture,
  // from just above the car to the distance, which the top of the picture shows between the HUD's
  // boxes.
  const Rect ahead = rect_make(w() * 0.25f, h() * 0.2f, w() * 0.5f, h() * 0.4f);
  const Rect distance = rect_make(w() * 0.32f, 0, w() * 0.36f, h() * 0.12f);
  const Rect ground = rect_make(w() * 0.05f, h() * 0.6f, w() * 0.2f, h() * 0.35f);
  const Rect nearRoad = rect_make(w() * 0.46f, h() * 0.44f, w() * 0.08f, h() * 0.05f);
  const Rect farRoad = rect_make(w() * 0.48f, h() * 0.045f, w() * 0.04f, h() * 0.075f);
  const struct {
    const char* theme;
    bool wet;  // snow falls on the winter theme: no wet road
  } themes[] = {{"theme1", true}, {"theme2", false}, {"theme3", true}};
  for (const auto& t : themes) {
    SCOPED_TRACE(t.theme);
    struct Seen {
      double light, contrast, groundLight, distanceColour, fallen, nearRoad, farRoad;
    } seen[2];
    for (bool clearDay : {false, true}) {
      openRunningRace(career_stage_race("weather", "rain", clearDay, t.theme));
      show(0.5);  // the camera settles behind the standing car
      const std::string name = std::string("race_career_rain_") + t.theme + (clearDay ? "_as_day" : "");
      std::shared_ptr<UIImage> image = draw(*race->view(), name);
      ASSERT_TRUE(image);
      // A step later only what falls has moved.
      show(kTick);
      std::shared_ptr<UIImage> later = draw(*race->view(), name);
      ASSERT_TRUE(later);
      seen[clearDay] = {mean_of(*image, ahead).total(),       spread_of(*image, ahead),
                        median_light_of(*image, ground),      colourfulness_of(*image, distance),
                        changed_share(*image, *later, ahead), median_light_of(*image, nearRoad),
                        median_light_of(*image, farRoad)};
      race->cleanup();
      race.reset();
    }
    const Seen &rain = seen[0], &clear = seen[1];
    // Overcast: less light and softer contrast (no hard sunshine, no sharp shadows) on the scene and
    // the ground, and a grey distance where the clear day's shows the ground's colours.
    EXPECT_LT(rain.light, 0.85 * clear.light) << "drawn as bright as a clear day";
    EXPECT_LT(rain.contrast, 0.85 * clear.contrast) << "drawn as sharp as a clear day";
    EXPECT_LT(rain.groundLight, 0.8 * clear.groundLight) << "the ground in sunshine";
    EXPECT_TRUE(rain.distanceColour < 20 || rain.distanceColour < clear.distanceColour / 3)
        << "the distance keeps its colours: " << rain.distanceColour << " of the clear day's "
        << clear.distanceColour;
    // Streaks or flakes a player notices all over the scene, where the clear day stands still.
    EXPECT_GT(rain.fallen, 0.025) << "hardly any rain seen";
    EXPECT_GT(rain.fallen, 2.5 * clear.fallen) << "the rain drowned in the clear day's movement";
    if (!t.wet) continue;
    // Wet: the road darker below the camera, and mirroring the grey sky toward the distance, so that
    // it brightens along its length far more than on a clear day.
    EXPECT_LT(rain.nearRoad, 0.7 * clear.nearRoad) << "the road as light as on a dry day";
    EXPECT_GT(rain.farRoad / rain.nearRoad, 1.75 * clear.farRoad / clear.nearRoad) << "no sheen";
  }
}

TEST_P(RacePicturesTest, EveryTouchSchemeShowsItsButtonsOverTheRunningRace) {
  ControlSettings controls = ControlSettings::standard();
  controls.resetDefaultLayouts(ControlSettings::kAllLayouts,
                               ControlLayoutScreen::current(static_cast<int>(w()), static_cast<int>(h())));
  openRunningRace();
  const struct {
    int type;
    const char* name;
  } schemes[] = {{CONTROL_CLASSIC, "classic"},
                 {CONTROL_OLDSCHOOL, "oldschool"},
                 {CONTROL_TILT, "tilt"},
                 {CONTROL_AUTOGAS, "autogas"},
                 {CONTROL_WHEEL, "wheel"}};
  const auto colour_of = [](ControlButton button) -> PixelTest {
    switch (button) {
      case BUTTON_RIGHT:
      case BUTTON_LEFT:
        return arrow_blue;
      case BUTTON_BRAKE:
      case BUTTON_SECOND_BRAKE:
        return brake_red;
      case BUTTON_ACCELERATOR:
        return gas_green;
      case BUTTON_WHEEL:
        break;
    }
    return wheel_dark;
  };
  for (const auto& scheme : schemes) {
    SCOPED_TRACE(scheme.name);
    controls.setControlType(scheme.type);
    show(kTick);
    const RaceTouchControls& touch = *race_state.controls[0];
    ASSERT_EQ(touch.control_type, scheme.type);
    std::shared_ptr<UIImage> image = draw(*race->view(), std::string("race_touch_") + scheme.name);
    ASSERT_TRUE(image);
    const ControlLayout* layout = nullptr;
    for (const auto& built : touch.layouts) {
      if (built) layout = built.get();
    }
    ASSERT_TRUE(layout);
    // Each button's up image, in its own colour, where the layout put it on the screen.
    for (int32_t i = 0; i < layout->circle_count; ++i) {
      const ControlButton button = layout->buttons[i];
      const HudNode& up = *layout->sprites[2 * i].get();
      Rect box = screen_box(up);
      SCOPED_TRACE(testing::Message() << "button " << button << " at " << box.minX() << "," << box.minY());
      // The wheel hangs below the bottom edge; every button lies wholly on the screen.
      if (button == BUTTON_WHEEL) box.size.height = std::min(box.maxY(), h()) - box.minY();
      EXPECT_GE(box.minX(), -0.5f);
      EXPECT_GE(box.minY(), -0.5f);
      EXPECT_LE(box.maxX(), w() + 0.5f);
      EXPECT_LE(box.maxY(), h() + 0.5f);
      EXPECT_GT(ink(*image, box, colour_of(button)).count, box.size.width * box.size.height * 0.25f);
    }
  }
}

TEST_P(RacePicturesTest, TheHoldToRestartBarSitsTiltedInTheTopRightCorner) {
  openRunningRace();
  RestartProgress& progress = *race->restartProgressView();
  progress.show();
  progress.update(0.6f);
  show(0.3);
  std::shared_ptr<UIImage> image = draw(*race->view(), "race_hold_to_restart");
  ASSERT_TRUE(image);
  const Ink bar = ink(*image, rect_make(w() / 2, 0, w() / 2, h() / 2), bar_blue);
  ASSERT_GT(bar.count, 40) << "the blue bar in the top right quarter";
  // Turned by 15 degrees: the bar climbs to the right.
  const float third = static_cast<float>(bar.width()) / 3;
  const Ink left = ink(*image, rect_make(bar.x0, bar.y0, third, bar.height()), bar_blue);
  const Ink right = ink(*image, rect_make(bar.x1 - third, bar.y0, third, bar.height()), bar_blue);
  EXPECT_GT((left.y0 + left.y1) / 2.0, (right.y0 + right.y1) / 2.0 + 3) << "tilted";
  EXPECT_GT(
      ink(*image, rect_make(bar.x0 - 10, bar.y0 - 10, bar.width() + 20, bar.height() + 20), bright).count, 20)
      << "HOLD TO RESTART";
  // The bar fills 60 % of its track: more blue at 1.0.
  progress.update(1.0f);
  std::shared_ptr<UIImage> full = draw(*race->view(), "race_hold_to_restart_full");
  EXPECT_GT(ink(*full, rect_make(w() / 2, 0, w() / 2, h() / 2), bar_blue).count, bar.count * 1.3);
}

TEST_P(RacePicturesTest, ANameTagWithIconAndObjectiveBadge) {
  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  // A red square icon.
  std::vector<uint8_t> red(32 * 32 * 4);
  for (size_t i = 0; i < red.size(); i += 4) {
    red[i] = 230;
    red[i + 3] = 255;
  }
  const auto icon = UIImage::imageWithRGBA(red.data(), 32, 32, 1);
  const Color yellow = colorWithHex(0xF3C769);
  const std::string file = helper.prepareGhostLabel("Rival", yellow, icon, "opp", true, false, std::nullopt);
  EXPECT_EQ(file, "ghostlabel_Rivalopptgt.png");
  EXPECT_TRUE(ghost_label_usable(file.c_str()));
  const std::shared_ptr<UIImage> tag = UIImage::imageWithContentsOfFile(cache.path(file));
  ASSERT_TRUE(tag);
  picture = tag;
  pictureName = "name_tag_icon_objective";
  EXPECT_EQ(tag->pixelHeight(), 40);
  EXPECT_EQ((tag->pixelWidth() - 100) % 4, 0) << "q + 100, q a multiple of 4";
  // The cyan "!" badge, then the icon, then the yellow text on the dark strip.
  const Ink badge = ink(*tag, rect_make(0, 0, 24, 40), badge_cyan);
  EXPECT_GT(badge.count, 24 * 40 * 0.6);
  EXPECT_GT(
      ink(*tag, rect_make(0, 0, 24, 40), [](const UIImage::Pixel& p) { return p.r < 60 && p.g < 60; }).count,
      10)
      << "the dark !";
  EXPECT_GT(ink(*tag, rect_make(24, 0, 40, 40), icon_red).count, 40 * 40 * 0.8);
  const Ink text = ink(*tag, rect_make(69, 0, static_cast<float>(tag->pixelWidth() - 69), 40), tag_yellow);
  EXPECT_GT(text.count, 30);
  const UIImage::Pixel strip = tag->pixelAt(tag->pixelWidth() - 2, 2);
  EXPECT_LT(strip.r + strip.g + strip.b, 60) << "black at 0.6";
  EXPECT_GT(strip.a, 120);
  EXPECT_LT(strip.a, 190);
}

TEST_P(RacePicturesTest, TheSplitShowsThePlayersPlaceOverTheRace) {
  // Two hot-seat players timed before: their checkpoint times are the split table.
  PartyPlay& party = PartyPlay::installSharedInstanceForTesting(*world.settings, world.center);
  party.addPlayer("Ann", 0, 0);
  party.addPlayer("Bob", 0, 0);
  party.startRaceSession();
  party.saveTimeForCurrentPlayer(5000, Json{1000}, "", Json::object());
  party.switchToNextPlayer();
  party.saveTimeForCurrentPlayer(5200, Json{1100}, "", Json::object());
  openRunningRace();
  race->prepareSplitTimesHotseat();
  const View& root = *race->view();
  if (isTablet()) {
    ASSERT_TRUE(race->rallySplitView());
    race->rallySplitView()->setAlias("Me");
    race->showSplit(1050, 0, 0, 2);
    show(0.3);
    std::shared_ptr<UIImage> image = draw(*race->view(), "race_split_rows");
    ASSERT_TRUE(image);
    const auto& rows = race->rallySplitView()->rows();
    EXPECT_EQ(rows[0]->nameLabel()->text(), " Ann");
    EXPECT_EQ(rows[1]->nameLabel()->text(), " Me");
    EXPECT_EQ(rows[2]->timeLabel()->text(), " +01.00") << "Bob's gap to the leader";
    // The player's light blue row at the right, below the top; Ann's dark row with its light text
    // above it, Bob's below.
    const Ink blue = ink(*image, rect_make(w() / 2, 0, w() / 2, h()), player_blue);
    ASSERT_GT(blue.count, 150 * 20) << "the player's row";
    EXPECT_GT(blue.y0, h() * 0.1f);
    EXPECT_LT(blue.height(), 40) << "one row";
    auto light = [](const UIImage::Pixel& p) { return p.r > 150 && p.g > 150 && p.b > 150; };
    for (const float dy : {-26.0f, 26.0f}) {
      // The rows' left ends (they are tilted): place and the name's start.
      const Rect row = rect_make(static_cast<float>(blue.x0), static_cast<float>(blue.y0) + dy + 4, 60, 18);
      EXPECT_GT(ink(*image, row, light).count, 20) << dy;
      EXPECT_LT(mean_of(*image, row).total(), 250) << "a dark row" << dy;
      EXPECT_LT(ink(*image, row, player_blue).count, 40) << dy;
    }
    picture = image;
    pictureName = "race_split_rows";
    race->pause();
    PartyPlay::resetSharedInstanceForTesting();
    return;
  }
  ASSERT_TRUE(race->rallySplitViewIphone());
  race->showSplit(900, 0, 0, 2);
  show(0.3);
  std::shared_ptr<UIImage> leading = draw(*race->view(), "race_split_box_leading");
  ASSERT_TRUE(leading);
  const RaceRallySplitIphone& box = *race->rallySplitViewIphone();
  const Rect diff = pixels_of(*box.diffLabel(), root);
  EXPECT_GT(ink(*leading, diff, lead_green).count, diff.size.width * diff.size.height * 0.5f) << "green lead";
  const Rect place = pixels_of(*box.posLabel(), root);
  EXPECT_GT(ink(*leading, place, bright).count, 30) << "the place";
  EXPECT_EQ(box.posTLabel()->text(), "st");

  race->showSplit(1150, 0, 0, 2);
  show(0.3);
  std::shared_ptr<UIImage> third = draw(*race->view(), "race_split_box_third");
  EXPECT_GT(ink(*third, diff, behind_red).count, diff.size.width * diff.size.height * 0.5f) << "red gap";
  EXPECT_EQ(box.posLabel()->text(), "3");
  EXPECT_EQ(box.diffLabel()->text(), "+00.50");
  // The HUD's time stays in sight beside the box: its digits are drawn the same with the box shown
  // and gone.
  const HudNode& time = *race_state.huds[0]->time_label.get();
  ASSERT_STRNE(time.text, "") << "the race's time runs";
  const Rect digits = rect_make(time.transform[4], time.transform[5], time.width, time.height);
  EXPECT_GE(box.frame().minX(), digits.maxX()) << "the box beside the timer panel";
  const Ink shown = ink(*third, digits, bright);
  EXPECT_GT(shown.count, 40) << "the time's digits";
  race->rallySplitViewIphone()->setAlpha(0);
  std::shared_ptr<UIImage> gone = draw(*race->view(), "race_split_box_gone");
  EXPECT_EQ(shown.count, ink(*gone, digits, bright).count) << "nothing of the box over the digits";
  picture = third;
  pictureName = "race_split_box_third";
  race->pause();
  PartyPlay::resetSharedInstanceForTesting();
}

INSTANTIATE_TEST_SUITE_P(Devices, RacePicturesTest, testing::Values("iPhone8,1", "iPad7,5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return info.index == 0 ? "Phone" : "Tablet";
                         });

class UiHelperImagesTest : public RacePicturesTest {};

TEST_P(UiHelperImagesTest, TagsAreCachedByACleanNameAndDrawnOnceUnlessOverwritten) {
  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  const std::string file =
      helper.prepareGhostLabel("PB", Color::white(1, 1), nullptr, "pb", false, std::nullopt);
  EXPECT_EQ(file, "ghostlabel_PBpblbl.png");
  ASSERT_TRUE(utils_cache_file_exists(file));
  const std::shared_ptr<UIImage> tag = UIImage::imageWithContentsOfFile(cache.path(file));
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->pixelHeight(), 40);
  EXPECT_EQ((tag->pixelWidth() - 20) % 4, 0);
  EXPECT_GT(tag->pixelWidth(), 20);

  // Without overwrite the file stays as it is; with it the tag is drawn again.
  cache.write(file, "kept");
  EXPECT_EQ(helper.prepareGhostLabel("PB", Color::white(1, 1), nullptr, "pb", false, std::nullopt), file);
  EXPECT_EQ(file_text(cache.path(file)), "kept");
  helper.prepareGhostLabel("PB", Color::white(1, 1), nullptr, "pb", true, std::nullopt);
  EXPECT_NE(file_text(cache.path(file)), "kept");

  struct Case {
    const char* what;
    std::string text;
    std::optional<std::string> filename;
    std::string expected;
  };
  const std::string longName(60, 'x');
  const Case cases[] = {
      {"spaces and punctuation", "Mr. X, 2nd!", std::nullopt, "ghostlabel_MrX2ndghostlbl.png"},
      {"a caller's name with a path", "A", std::string("../../etc/passwd"), "ghostlabel_etcpasswd.png"},
      {"a long name", longName, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string made =
        helper.prepareGhostLabel(c.text, Color::white(1, 1), nullptr, "ghost", false, c.filename);
    if (!c.expected.empty()) {
      EXPECT_EQ(made, c.expected);
    }
    EXPECT_TRUE(ghost_label_usable(made.c_str())) << made;
    EXPECT_LT(made.size(), 48u);
    EXPECT_TRUE(utils_cache_file_exists(made)) << "no tag silently dropped";
  }
}

TEST_P(UiHelperImagesTest, TheGreyCopyKeepsSizeAndScaleAndIsGreyAllOver) {
  // 100 x 50 points at scale 2: a colourful left half, a transparent right half.
  std::vector<uint8_t> rgba(200 * 100 * 4, 0);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * 200 + x) * 4];
      p[0] = static_cast<uint8_t>(x * 2);
      p[1] = 200;
      p[2] = static_cast<uint8_t>(y * 2);
      p[3] = 255;
    }
  }
  const auto source = UIImage::imageWithRGBA(rgba.data(), 200, 100, 2);
  const auto grey = TDGUIHelper::sharedInstance().convertOriginalImageToBWImage(*source);
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->size().width, 100);
  EXPECT_EQ(grey->size().height, 50);
  EXPECT_EQ(grey->scale(), 2);
  const Ink all = ink(*grey, rect_make(0, 0, 200, 100), any);
  const Ink greyOnly = ink(*grey, rect_make(0, 0, 200, 100),
                           [](const UIImage::Pixel& p) { return p.r == p.g && p.g == p.b && p.a == 255; });
  EXPECT_EQ(greyOnly.count, all.count) << "grey and opaque everywhere";
  EXPECT_GT(grey->pixelAt(50, 50).r, 80) << "the colours' light kept";
  EXPECT_EQ(grey->pixelAt(150, 50).r, 0) << "transparent parts come out black";
}

TEST_P(UiHelperImagesTest, ThePortraitStandsOnTheGradientOfItsBackground) {
  struct Case {
    int background;
    uint32_t bottom, top;
  };
  const Case cases[] = {
      {1, 0xC58609, 0xFBF372}, {2, 0x757575, 0xC9C9C9}, {4, 0x43A1E7, 0x75DAFA}, {3, 0x70402C, 0xE5BC92}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.background);
    const auto portrait = TDGUIHelper::sharedInstance().scaledOpponentImage("0", c.background);
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->pixelWidth(), 140);
    EXPECT_EQ(portrait->pixelHeight(), 140);
    // The corners show the gradient; the figure stands in the middle.
    const auto near = [](const UIImage::Pixel& p, uint32_t hex) {
      return std::abs(p.r - static_cast<int>(hex >> 16)) < 14 &&
             std::abs(p.g - static_cast<int>((hex >> 8) & 255)) < 14 &&
             std::abs(p.b - static_cast<int>(hex & 255)) < 14;
    };
    EXPECT_TRUE(near(portrait->pixelAt(2, 1), c.top));
    EXPECT_TRUE(near(portrait->pixelAt(2, 138), c.bottom));
    const UIImage::Pixel figure = portrait->pixelAt(70, 60);
    EXPECT_LT(figure.r + figure.g + figure.b, 200) << "the dark figure";
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, UiHelperImagesTest, testing::Values("iPhone8,1"));

}  // namespace

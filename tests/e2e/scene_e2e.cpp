// The bundle's themes on a small hand-made track, drawn at 1280 x 720 on the headless context: the
// forest theme for every daytime and weather, the winter and outback themes by day. The pictures are written
// as PNG files into the test's working folder and checked by pixels: road, ground, forest and sky where they
// belong, night darker than day, fog greyer than clear weather.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/resources/game_resources.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "platform/gl/gl_context.h"
#include "tests/e2e/scene_track.h"
#include "tests/support/gl_test_context.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Frame {
  std::vector<uint8_t> rgba;  // rows from the bottom, as GL reads them
  float view_projection[16];

  const uint8_t* at(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * kWidth + x) * 4; }

  // The pixel showing the world point (x, y, z).
  const uint8_t* at_world(float x, float y, float z) const {
    const float* m = view_projection;
    float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
    float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
    int px = static_cast<int>((cx / cw + 1) * 0.5f * kWidth);
    int py = static_cast<int>((cy / cw + 1) * 0.5f * kHeight);
    EXPECT_TRUE(px >= 0 && px < kWidth && py >= 0 && py < kHeight)
        << x << ", " << y << " is out of the picture";
    return at(std::clamp(px, 0, kWidth - 1), std::clamp(py, 0, kHeight - 1));
  }

  // Mean colourfulness (largest minus smallest channel), 0 to 255.
  float colour() const {
    double spread = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
      int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
      spread += std::max({r, g, b}) - std::min({r, g, b});
    }
    return static_cast<float>(spread / (static_cast<double>(kWidth) * kHeight));
  }

  // How far the band of ground just below the horizon (the far end of the area) differs from the
  // sky's colour: the mean of the largest channel difference.
  float far_difference(const uint8_t* sky) const {
    const uint8_t* horizon = at_world(200, 400, 0);
    const int row = static_cast<int>((horizon - rgba.data()) / 4 / kWidth);
    double sum = 0;
    int count = 0;
    for (int y = std::max(0, row - 24); y < row - 4; ++y) {
      for (int x = 0; x < kWidth; x += 4) {
        const uint8_t* p = at(x, y);
        sum += std::max({std::abs(p[0] - sky[0]), std::abs(p[1] - sky[1]), std::abs(p[2] - sky[2])});
        ++count;
      }
    }
    return static_cast<float>(sum / std::max(count, 1));
  }
};

int brightness(const uint8_t* p) { return (p[0] + p[1] + p[2]) / 3; }

Frame render(const Json& document) {
  RenderTarget target(kWidth, kHeight, RENDER_TARGET_COLOR | RENDER_TARGET_DEPTH | RENDER_TARGET_STENCIL,
                      gl_context_drawable(test_gl_context()));
  target.bind();
  Frame frame;
  {
    SceneTrack track(document);
    EXPECT_GT(track.tree_count(), 100u);
    EXPECT_GT(track.object_count(), 30u);
    track.draw(kWidth, kHeight);
    std::copy(gfx_state.view_projection, gfx_state.view_projection + 16, frame.view_projection);
    frame.rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    gl.ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
  }
  gfx_unbind_render_target();
  return frame;
}

void write_picture(const Frame& frame, const std::string& name) {
  const int stride = kWidth * 4;
  // The last row read is the top of the picture.
  EXPECT_TRUE(
      stbi_write_png(name.c_str(), kWidth, kHeight, 4, frame.rgba.data() + (kHeight - 1) * stride, -stride))
      << name;
}

// Loads the game's resources once, makes the theme current by day in clear weather with the scene's
// track area, and makes the scene's track document for it.
Json prepare_scene(const SceneTheme& theme) {
  static bool loaded = false;
  test_gfx_prepare();
  if (!loaded) res_load_game_resources();
  loaded = true;
  EXPECT_NE(res_set_current_scene(theme.name, 1, 1), nullptr);
  EXPECT_TRUE(res_set_track_area(1, 1, theme.area_surface));
  return scene_track_document(theme);
}

TEST(SceneFrames, TrackUnderEveryDaytimeAndWeather) {
  const Json document = prepare_scene(kSceneThemes[0]);

  const char* daytimes[] = {"day", "dusk", "night"};
  const char* weathers[] = {"clear", "rain", "fog"};
  float colours[3][3];
  int house[3][3], gate[3][3];  // brightness of the lit scenery
  float fades[3][3];
  for (int daytime = 1; daytime <= 3; ++daytime) {
    for (int weather = 1; weather <= 3; ++weather) {
      SCOPED_TRACE(std::string(daytimes[daytime - 1]) + " " + weathers[weather - 1]);
      ASSERT_NE(res_set_current_scene("theme1", daytime, weather), nullptr);
      Frame frame = render(document);
      write_picture(frame,
                    std::string("scene_") + daytimes[daytime - 1] + "_" + weathers[weather - 1] + ".png");
      colours[daytime - 1][weather - 1] = frame.colour();

      const SceneLandmarks& l = kSceneLandmarks;
      const uint8_t* sky = frame.at(kWidth / 2, kHeight - 4);
      const uint8_t* road = frame.at_world(l.road.x, l.road.y, 0);
      const uint8_t* ground = frame.at_world(l.ground.x, l.ground.y, 0);
      const uint8_t* forest = frame.at_world(l.forest.x, l.forest.y, 4);
      house[daytime - 1][weather - 1] = brightness(frame.at_world(l.house[0], l.house[1], l.house[2]));
      gate[daytime - 1][weather - 1] = brightness(frame.at_world(l.gate[0], l.gate[1], l.gate[2]));
      // Asphalt is grey by day and dusk; the grass and the forest are green where their colour is not
      // lost in the dark or the fog, and by day the forest's crowns are darker than the open grass.
      EXPECT_NE(brightness(road), brightness(ground)) << "road on the ground";
      if (daytime != 3) {
        EXPECT_LT(std::abs(road[0] - road[2]), 24)
            << "road " << +road[0] << " " << +road[1] << " " << +road[2];
      }
      if (weather == 1 || daytime == 1) {
        EXPECT_GT(ground[1], ground[0]) << "ground";
        EXPECT_GT(ground[1], ground[2]) << "ground";
        EXPECT_GT(forest[1], forest[2]) << "forest";
      }
      if (daytime == 1) {
        EXPECT_LT(brightness(forest), brightness(ground)) << "forest";
      }
      fades[daytime - 1][weather - 1] = frame.far_difference(sky);
      if (weather == 1) {
        EXPECT_GT(sky[2], sky[0]) << "blue sky";
        EXPECT_GT(sky[2], ground[2]) << "sky over the ground";
      }
      // Nothing is drawn at the top: the sky is the frame's clear colour, all across.
      const uint8_t* sky_left = frame.at(8, kHeight - 4);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(sky[c], sky_left[c]);
    }
  }
  // The scenery takes the daytime's light: darker at dusk than by day, much darker at night.
  for (int weather = 0; weather < 3; ++weather) {
    SCOPED_TRACE(weathers[weather]);
    for (const auto& [what, probe] : {std::pair{"house", house}, std::pair{"gate", gate}}) {
      EXPECT_LT(probe[1][weather], probe[0][weather]) << what << " darker at dusk than by day";
      EXPECT_LT(probe[2][weather], 0.6f * probe[0][weather]) << what << " darker at night than by day";
    }
  }
  // Fog greys the picture: the far ground fades into the fog's colour at every daytime, and by day and
  // night the picture holds less colour (the dusk fog itself is a warm colour).
  for (int daytime = 0; daytime < 3; ++daytime) {
    SCOPED_TRACE(daytimes[daytime]);
    EXPECT_LT(fades[daytime][2], 0.5f * fades[daytime][0]) << "far ground fades into the fog";
    if (daytime != 1) {
      EXPECT_LT(colours[daytime][2], 0.8f * colours[daytime][0]) << "fog greyer than clear";
    }
  }
}

// The winter and outback themes by day: their own ground, road and forests in the same places.
TEST(SceneFrames, WinterAndOutbackByDay) {
  for (int t : {1, 2}) {
    const SceneTheme& theme = kSceneThemes[t];
    SCOPED_TRACE(theme.name);
    const Json document = prepare_scene(theme);
    Frame frame = render(document);
    write_picture(frame, std::string("scene_") + theme.name + "_day_clear.png");

    const SceneLandmarks& l = kSceneLandmarks;
    const uint8_t* sky = frame.at(kWidth / 2, kHeight - 4);
    const uint8_t* road = frame.at_world(l.road.x, l.road.y, 0);
    const uint8_t* ground = frame.at_world(l.ground.x, l.ground.y, 0);
    const uint8_t* forest = frame.at_world(l.forest.x, l.forest.y, 4);
    EXPECT_GT(sky[2], sky[0]) << "blue sky";
    EXPECT_LT(std::abs(road[0] - road[2]), 24) << "road " << +road[0] << " " << +road[1] << " " << +road[2];
    EXPECT_GT(std::max({std::abs(forest[0] - ground[0]), std::abs(forest[1] - ground[1]),
                        std::abs(forest[2] - ground[2])}),
              30)
        << "forest on the ground";
    if (t == 1) {
      EXPECT_GT(brightness(ground), 170) << "snow";
      EXPECT_LT(brightness(road), brightness(ground) - 60) << "road on the snow";
    } else {
      EXPECT_GT(ground[0], ground[1]) << "red sand";
      EXPECT_GT(ground[1], ground[2]) << "red sand";
    }
  }
}

}  // namespace

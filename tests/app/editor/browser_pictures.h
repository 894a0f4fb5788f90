#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/shell/app_shell.h"
#include "app/shell/torvanda_controller.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/picture_ink.h"
#include "tests/support/road_document.h"

// The pixel tests and the fixture of the track browsers' pictures.
namespace browser_pictures {

inline bool near(const UIImage::Pixel& p, uint32_t hex, int tolerance) {
  const int r = (hex >> 16) & 0xFF, g = (hex >> 8) & 0xFF, b = hex & 0xFF;
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}
inline bool light(const UIImage::Pixel& p) { return p.r > 185 && p.g > 185 && p.b > 185; }
inline bool dark(const UIImage::Pixel& p) { return p.r < 70 && p.g < 70 && p.b < 70; }
inline bool greenish(const UIImage::Pixel& p) { return p.g > p.r + 20 && p.g > p.b + 20; }
inline bool orange(const UIImage::Pixel& p) { return p.r > p.g + 40 && p.g > p.b + 10; }
inline bool pale_blue(const UIImage::Pixel& p) { return p.b > 150 && p.b >= p.r + 10 && p.g > 120; }

// A bent asphalt road (every theme has asphalt) from start to finish.
inline Json bent_road() {
  return road_dictionary({{{0, 0}, {300, 0}, {500, 200}, {500, 500}, {200, 700}},
                          {{"asphalt"}, {"asphalt"}, {"asphalt"}, {"asphalt"}},
                          0.2f,
                          3.8f,
                          {}});
}

// The part of `area` inside the picture.
inline Rect clipped(const UIImage& image, Rect area) {
  area.size.width = std::min(area.maxX(), static_cast<float>(image.pixelWidth())) - area.origin.x;
  area.size.height = std::min(area.maxY(), static_cast<float>(image.pixelHeight())) - area.origin.y;
  return area;
}

// The share of the part of `area` inside the picture that passes the test.
inline float coverage(const UIImage& image, Rect area, const PixelTest& test) {
  area = clipped(image, area);
  if (area.size.width <= 0 || area.size.height <= 0) return 0;
  return static_cast<float>(ink(image, area, test).count) / (area.size.width * area.size.height);
}

// A browser screen over the whole of a grey root view on a phone or a tablet, its shell calls going to
// the world's shell fake.
template <typename Screen>
class BrowserPicturesFixture : public DevicePicturesTest {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }

  void SetUp() override {
    DevicePicturesTest::SetUp();
    controller = TorvandaController::create(world.shellServices(settings));
    AppShell::setSharedInstance(world.shell);
    root = std::make_shared<View>(rect_make(0, 0, w(), h()));
    root->setBackgroundColor(Color::white(0.25f, 1));
    world.shell->root = root;
  }
  void TearDown() override {
    DevicePicturesTest::TearDown();
    root.reset();
    screen.reset();
    controller.reset();
  }
  // Made once the test has arranged what the screen reads when made.
  Screen& makeScreen() {
    screen = std::make_shared<Screen>(rect_make(0, 0, w(), h()), world.center);
    root->addSubview(screen);
    return *screen;
  }
  Rect pixelsOf(const View& view) { return pixels_of(view, *root); }

  std::shared_ptr<TorvandaController> controller;
  std::shared_ptr<View> root;
  std::shared_ptr<Screen> screen;
};

}  // namespace browser_pictures

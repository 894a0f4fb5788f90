#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "common/garage/garage_scene.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/garage_scene_view.h"
#include "tests/support/gl_test_context.h"

namespace {

constexpr float kPi = 3.14159265f;
// Where the garage screen's first frame turns the camera: a three-quarter view of the car's front.
constexpr float kFirstAngle = 3.753f;

int count_clear_pixels(const UIImage& image) {
  int count = 0;
  const int w = static_cast<int>(image.size().width * image.scale()), h = static_cast<int>(image.size().height * image.scale());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const UIImage::Pixel p = image.pixelAt(x, y);
      if (p.r == 255 && p.g == 0 && p.b == 255) ++count;
    }
  return count;
}

class GaragePicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_gfx_prepare();
    test_load_game_resources();
    garage_init_scene({}, garage_fleet_model("T1C1"), "default");
  }
  void TearDown() override {
    garage_free_scene();
    test_release_game_resources();
  }
};

TEST_F(GaragePicturesTest, TheRoomSurroundsTheCameraAtEveryAngle) {
  GarageSceneView scene(160, 90, true);
  const float angles[] = {0, kPi / 2, kPi, 3 * kPi / 2, kFirstAngle};
  for (float angle : angles) {
    SCOPED_TRACE(angle);
    auto image = scene.frame(angle, "garage_room_" + std::to_string(static_cast<int>(angle * 100)));
    EXPECT_EQ(count_clear_pixels(*image), 0);
  }
}

}  // namespace

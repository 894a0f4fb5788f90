/*
 * Draws the garage into pictures and judges them by their pixels. The fixture builds the scene
 * with one car from the fleet, and a GarageSceneView then renders it at a given angle. Most checks
 * draw two frames that differ in one thing, such as the car, its shadow or a flare, so that the
 * pixels that changed belong to that thing. To do this the tests alter the globals garage_car and
 * garage_props between frames, and put them back before the scene is freed. Magenta, the clear
 * colour, marks places where nothing was drawn.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/player/td_fleet.h"
#include "common/garage/garage_scene.h"
#include "common/gfx/gfx_state.h"
#include "common/model/mat4.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/garage_scene_view.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/scoped_device.h"

namespace {

constexpr float kPi = 3.14159265f;
// Where the garage screen's first frame turns the camera: a three-quarter view of the car's front.
constexpr float kFirstAngle = 3.753f;

// Counts exact magenta (255, 0, 255) and ignores alpha. The image's size is in points, so it is
// multiplied by the scale to get pixels.
int count_clear_pixels(const UIImage& image) {
  int count = 0;
  const int w = static_cast<int>(image.size().width * image.scale()),
            h = static_cast<int>(image.size().height * image.scale());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const UIImage::Pixel p = image.pixelAt(x, y);
      if (p.r == 255 && p.g == 0 && p.b == 255) ++count;
    }
  return count;
}

int width_of(const UIImage& image) { return static_cast<int>(image.size().width * image.scale()); }
int height_of(const UIImage& image) { return static_cast<int>(image.size().height * image.scale()); }

// The sum over red, green and blue, from 0 for equal colours to 765 between black and white; alpha
// is left out. The thresholds below are on this scale.
int difference(const UIImage::Pixel& a, const UIImage::Pixel& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Pixels of the box (fractions of the picture) that differ by more than `threshold` between a and b.
int changed_pixels(const UIImage& a, const UIImage& b, float x0, float y0, float x1, float y1,
                   int threshold) {
  // The size is taken from a alone, so both pictures must be equally large. The far edges are
  // excluded, and 0, 0, 1, 1 covers the whole picture.
  const int w = width_of(a), h = height_of(a);
  int count = 0;
  for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
    for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x)
      if (difference(a.pixelAt(x, y), b.pixelAt(x, y)) > threshold) ++count;
  return count;
}

// Draws the frame without the car.
std::shared_ptr<UIImage> frame_without_car(GarageSceneView& scene, float angle) {
  // The scene draws no car while the pointer is null. It has to be restored, since later frames
  // and the freeing of the scene work through it.
  GarageCarModel* car = garage_car;
  garage_car = nullptr;
  auto image = scene.frame(angle);
  garage_car = car;
  return image;
}

// Where a point of the world lands in a picture of the scene's camera (top-down pixels).
std::pair<int, int> picture_point(const UIImage& image, const float p[3]) {
  // Goes the way of a vertex: projection times view, then the division by w, then pixels. The
  // centre of the view lands at x = (0 + 1) / 2 x 160 = 80 in a picture 160 wide, and y is flipped
  // because clip space points up. The camera is read from garage_camera, so the call belongs right
  // after the frame it is about.
  const float w = static_cast<float>(width_of(image)), h = static_cast<float>(height_of(image));
  Mat4 projection, view;
  garage_projection(w, h, projection.m);
  mat4_look_at(garage_camera.eye, garage_camera.target, view.m);
  const Mat4 m = mat4_multiply(projection, view);
  float clip[4];
  for (int r = 0; r < 4; ++r) clip[r] = m.m[r] * p[0] + m.m[4 + r] * p[1] + m.m[8 + r] * p[2] + m.m[12 + r];
  return {static_cast<int>((clip[0] / clip[3] + 1) / 2 * w),
          static_cast<int>((1 - clip[1] / clip[3]) / 2 * h)};
}

// Parts of the car drawn nowhere while it lives: their model matrices collapse to a point.
class HiddenParts {
 public:
  // A part may be listed only once: a second entry would save the matrix already zeroed and put
  // that back last.
  explicit HiddenParts(std::initializer_list<int> parts) {
    for (int part : parts) {
      float* m = garage_car->parts[part].model_matrix;
      saved_.push_back({part, {}});
      std::memcpy(saved_.back().second.data(), m, sizeof(float) * 16);
      // With a zero matrix all vertices of the part land on one point, so its triangles have no
      // area and cover no pixel.
      std::memset(m, 0, sizeof(float) * 16);
    }
  }
  // The matrices go back through garage_car, so the same car must still be there when the object
  // goes out of scope.
  ~HiddenParts() {
    for (const auto& [part, matrix] : saved_)
      std::memcpy(garage_car->parts[part].model_matrix, matrix.data(), sizeof(float) * 16);
  }

 private:
  std::vector<std::pair<int, std::array<float, 16>>> saved_;
};

// The middle of the pixels that differ by more than `threshold` between two pictures, in the left and
// the right half of the picture; a half without such pixels has count 0.
struct Spot {
  // Holds the sum of the coordinates while pixels are gathered, and their mean once changed_spots
  // returns.
  double x = 0, y = 0;
  int count = 0;
};
std::array<Spot, 2> changed_spots(const UIImage& a, const UIImage& b, int threshold) {
  std::array<Spot, 2> spots;
  const int w = width_of(a), h = height_of(a);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (difference(a.pixelAt(x, y), b.pixelAt(x, y)) <= threshold) continue;
      // In a picture 320 wide, columns 0 to 159 count as left and 160 to 319 as right.
      Spot& spot = spots[x < w / 2 ? 0 : 1];
      spot.x += x;
      spot.y += y;
      ++spot.count;
    }
  for (Spot& spot : spots) {
    // An empty half keeps 0, 0, which is no position; callers look at the count first.
    if (spot.count == 0) continue;
    spot.x /= spot.count;
    spot.y /= spot.count;
  }
  return spots;
}

class GaragePicturesTest : public ::testing::Test {
 protected:
  // The scene's models and textures need the GL context and the game's resources, so these come
  // first. TearDown goes the other way and frees the scene while the resources are still there.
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
  // The four quarter turns and the angle of the first frame; a gap in the walls, floor or ceiling
  // would let magenta through.
  const float angles[] = {0, kPi / 2, kPi, 3 * kPi / 2, kFirstAngle};
  for (float angle : angles) {
    SCOPED_TRACE(angle);
    auto image = scene.frame(angle, "garage_room_" + std::to_string(static_cast<int>(angle * 100)));
    EXPECT_EQ(count_clear_pixels(*image), 0);
  }
}

TEST_F(GaragePicturesTest, EveryBodyStandsOnTheTurntableOnPhonesAndTablets) {
  const struct {
    const char* model;
    const char* name;
    float width, height;
  } profiles[] = {{"iPhone10,1", "phone", 160, 90}, {"iPad6,3", "tablet", 160, 120}};
  for (const auto& profile : profiles) {
    ScopedDevice device(profile.model);
    // SetUp built its scene before this device was in force, so the scene is built again under it.
    garage_free_scene();
    garage_init_scene({}, garage_fleet_model("T1C1"), "default");
    GarageSceneView scene(profile.width, profile.height, true);
    // One picture of the empty room serves all cars of the profile, because device, size and angle
    // stay the same.
    const auto empty = frame_without_car(scene, kFirstAngle);
    std::string previous_body;
    for (const auto& [key, car] : TDFleet::fleet().cars().items()) {
      const std::string body = car["model"]["body"]["mesh"].get<std::string>();
      // Neighbouring entries that share a body mesh are drawn once. Only the previous body is
      // remembered, so a body that returns later in the list is drawn again.
      if (body == previous_body) continue;
      previous_body = body;
      SCOPED_TRACE(std::string(profile.name) + " " + key);
      garage_set_car(car["model"], "default");
      auto image = scene.frame(kFirstAngle, "garage_car_" + std::string(profile.name) + "_" + key);
      // The car fills the middle of the picture, above the turntable's middle.
      const int w = width_of(*image), h = height_of(*image);
      const int middle = changed_pixels(*image, *empty, 0.4f, 0.35f, 0.6f, 0.6f, 40);
      // The box is 0.2 x 0.25 of the picture and 70 % of it must have changed: about 504 of its
      // 720 pixels at 160 x 90.
      EXPECT_GT(middle, static_cast<int>(0.2f * 0.25f * static_cast<float>(w * h) * 0.7f));
      EXPECT_EQ(count_clear_pixels(*image), 0);
    }
  }
}

TEST_F(GaragePicturesTest, TheCarCastsItsShadowOnTheTurntable) {
  GarageSceneView scene(160, 90, true);
  const auto shaded = scene.frame(kPi / 2, "garage_shadow");
  const TextureInfo shadow = garage_car->shadow;
  const uint8_t clear[4] = {0, 0, 0, 0};
  // A single transparent pixel takes the place of the shadow, so the second frame differs from the
  // first only by the darkening.
  garage_car->shadow = {gfx_create_texture(1, 1, clear), 1, 1, 1};
  const auto unshaded = scene.frame(kPi / 2);
  // The temporary texture is deleted while the car still holds its name; the real shadow goes back
  // afterwards, for the scene to free.
  gfx_delete_texture(garage_car->shadow.texture);
  garage_car->shadow = shadow;
  int darker = 0, lighter = 0;
  for (int y = 0; y < height_of(*shaded); ++y)
    for (int x = 0; x < width_of(*shaded); ++x) {
      const UIImage::Pixel a = shaded->pixelAt(x, y), b = unshaded->pixelAt(x, y);
      // Positive where the shadow darkens. Over three channels, 30 means 10 in each, while a pixel
      // may come out up to 6 lighter before it counts against the shadow.
      const int d = (b.r + b.g + b.b) - (a.r + a.g + a.b);
      darker += d > 30 ? 1 : 0;
      lighter += d < -6 ? 1 : 0;
    }
  EXPECT_GT(darker, 400);
  EXPECT_EQ(lighter, 0);
}

TEST_F(GaragePicturesTest, AFrontFlareShinesTowardsACameraBeforeItAndNotBehindIt) {
  GarageSceneView scene(160, 90, true);
  const float lamp[3] = {garage_car->front_flare[0], garage_car->front_flare[1], garage_car->front_flare[2]};
  // The lamp's azimuth in the car's frame plus the quarter turn by which the body stands in the
  // world. Half a turn further, the second camera looks from the far side of the car.
  const float facing = std::atan2(lamp[1], lamp[0]) + kPi / 2;
  float world[3];
  const float* m = garage_car->parts[GARAGE_PART_BODY].model_matrix;
  // Takes the lamp from the body's frame to the world, the frame picture_point expects.
  for (int r = 0; r < 3; ++r) world[r] = m[r] * lamp[0] + m[4 + r] * lamp[1] + m[8 + r] * lamp[2] + m[12 + r];

  const struct {
    float angle;
    const char* name;
    bool lit;
  } cameras[] = {{facing, "garage_flare_front", true}, {facing + kPi, "garage_flare_behind", false}};
  for (const auto& camera : cameras) {
    SCOPED_TRACE(camera.name);
    const auto with = scene.frame(camera.angle, camera.name);
    const auto [x, y] = picture_point(*with, world);
    // The same frame with the lamp's flares moved far beyond the far plane.
    garage_car->front_flare[0] = 0;
    garage_car->front_flare[1] = 1000;
    const auto without = scene.frame(camera.angle);
    // Restored before the next camera, whose first frame needs the flare in its place.
    for (int i = 0; i < 3; ++i) garage_car->front_flare[i] = lamp[i];
    if (camera.lit) {
      EXPECT_GT(difference(with->pixelAt(x, y), without->pixelAt(x, y)), 90)
          << x << "," << y << " of " << width_of(*with);
      const UIImage::Pixel p = with->pixelAt(x, y);
      EXPECT_GT(p.r + p.g + p.b, 600);
    } else {
      // With threshold 0, a single pixel that changed by one step in one channel would fail this.
      EXPECT_EQ(changed_pixels(*with, *without, 0, 0, 1, 1, 0), 0);
    }
  }
}

// Seen from straight ahead, each head lamp's glow and its headlight unit sit on the lamp the car's
// lamps model shows, not above it on the bonnet or before the nose.
TEST_F(GaragePicturesTest, TheHeadLampGlowsAndTheHeadlightUnitsSitOnTheLamps) {
  GarageSceneView scene(320, 180, true);
  // The camera's azimuth pi: straight before the nose (the car's forward points along -x).
  const float ahead = kPi - std::atan2(garage_camera.base_eye[1], garage_camera.base_eye[0]);
  const float lamp[3] = {garage_car->front_flare[0], garage_car->front_flare[1], garage_car->front_flare[2]};
  auto flares_away = [&] {
    garage_car->front_flare[0] = 0;
    garage_car->front_flare[1] = 1000;
  };
  auto flares_back = [&] { std::memcpy(garage_car->front_flare, lamp, sizeof lamp); };

  std::array<Spot, 2> lamps, glows, units;
  {
    // The headlight units stay hidden for the whole block, so that neither the lamps nor the glows
    // are measured through them.
    HiddenParts units_hidden{GARAGE_PART_HEADLIGHT, GARAGE_PART_HEADLIGHT_GLASS};
    flares_away();
    const auto with_lamps = scene.frame(ahead, "garage_lamps_ahead");
    std::shared_ptr<UIImage> without_lamps;
    {
      // The inner scope ends before the flares return, so the lamps are visible again in the
      // glowing picture and only the glow differs from with_lamps.
      HiddenParts lamps_hidden{GARAGE_PART_BRAKES};
      without_lamps = scene.frame(ahead);
    }
    lamps = changed_spots(*with_lamps, *without_lamps, 30);
    flares_back();
    const auto glowing = scene.frame(ahead, "garage_glows_ahead");
    // The high threshold keeps the bright core of the glow and drops its faint rim, which could
    // pull the middle away.
    glows = changed_spots(*glowing, *with_lamps, 120);
  }
  // The units are visible again since the block above ended; with the flares away, hiding them
  // once more changes nothing but the units.
  flares_away();
  const auto with_units = scene.frame(ahead, "garage_headlight_units_ahead");
  {
    HiddenParts units_hidden{GARAGE_PART_HEADLIGHT, GARAGE_PART_HEADLIGHT_GLASS};
    units = changed_spots(*with_units, *scene.frame(ahead), 30);
  }
  flares_back();

  // A lamp is about 0.28 m wide: some 12 pixels here.
  constexpr double kNear = 6;
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side == 0 ? "left of the picture" : "right of the picture");
    // The counts stop the test first, because the middle of a half without changed pixels would be
    // a meaningless 0, 0.
    ASSERT_GT(lamps[side].count, 20);
    ASSERT_GT(glows[side].count, 20);
    ASSERT_GT(units[side].count, 20);
    EXPECT_NEAR(glows[side].x, lamps[side].x, kNear) << "glow";
    EXPECT_NEAR(glows[side].y, lamps[side].y, kNear) << "glow";
    EXPECT_NEAR(units[side].x, lamps[side].x, kNear) << "headlight unit";
    EXPECT_NEAR(units[side].y, lamps[side].y, kNear) << "headlight unit";
  }
}

TEST_F(GaragePicturesTest, MultisampledEdgesBlendWhereASingleSampleFrameHasOnlyTheBackground) {
  // The car alone before the clear colour.
  const uint32_t props = garage_props.size;
  // With size 0 no prop is drawn, which leaves magenta behind the car's outline. The size is
  // restored below, before the scene is freed.
  garage_props.size = 0;
  GarageSceneView single(160, 90, false), multi(160, 90, true);
  const auto a = single.frame(kFirstAngle, "garage_edges_single");
  const auto b = multi.frame(kFirstAngle, "garage_edges_multisampled");
  garage_props.size = props;
  int blended = 0;
  for (int y = 0; y < height_of(*a); ++y)
    for (int x = 0; x < width_of(*a); ++x) {
      const UIImage::Pixel p = a->pixelAt(x, y), q = b->pixelAt(x, y);
      const bool background = p.r == 255 && p.g == 0 && p.b == 255;
      const bool pure = q.r == 255 && q.g == 0 && q.b == 255;
      // A pixel that is pure background with one sample but not with several is partly covered by
      // the car's edge, which is the blending looked for.
      if (background && !pure) ++blended;
    }
  EXPECT_GT(blended, 20);
}

}  // namespace

// The drawn race: the default track's start frame at each daytime (sky, ground, the road under the
// car, the car in the lower middle), the two-player halves, the snapshot, and a frame without a race.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/mesh/mesh.h"
#include "common/race/race_scene.h"
#include "common/race/race_state.h"
#include "common/race_misc/chase_camera.h"
#include "common/race_misc/race_car.h"
#include "common/race_misc/track_fx.h"
#include "common/texture/image_file.h"
#include "common/utils/device.h"
#include "tests/support/bundle_files.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/race_prepare_fixture.h"

namespace {

// A frame read from the bound framebuffer, first row on top.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

Frame read_frame() {
  Frame frame;
  frame.width = kTestDrawableWidth;
  frame.height = kTestDrawableHeight;
  std::vector<uint8_t> rows(static_cast<size_t>(frame.width) * frame.height * 4);
  gl.ReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  frame.rgba.resize(rows.size());
  const size_t stride = static_cast<size_t>(frame.width) * 4;
  for (int y = 0; y < frame.height; ++y)
    std::copy_n(&rows[static_cast<size_t>(frame.height - 1 - y) * stride], stride,
                &frame.rgba[static_cast<size_t>(y) * stride]);
  return frame;
}

void write_png(const Frame& frame, const std::string& name) {
  EXPECT_TRUE(image_write_png(name, frame.rgba.data(), frame.width, frame.height)) << name;
}

int difference(const uint8_t* a, const uint8_t* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// Where two frames differ: the centre of the differing pixels and their count.
struct Changes {
  float x = 0, y = 0;
  int count = 0;
};
Changes changes(const Frame& a, const Frame& b) {
  Changes c;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (difference(a.at(x, y), b.at(x, y)) <= 24) continue;
      c.x += static_cast<float>(x);
      c.y += static_cast<float>(y);
      ++c.count;
    }
  }
  if (c.count) {
    c.x /= static_cast<float>(c.count);
    c.y /= static_cast<float>(c.count);
  }
  return c;
}

// Hides the car's meshes (the cache shares them) while it lives.
class HiddenCar {
 public:
  explicit HiddenCar(RaceCar* car) {
    for (CarPart& part : car->parts) {
      counts_.push_back(part.mesh->index_count);
      meshes_.push_back(part.mesh);
    }
    for (Mesh* mesh : meshes_) mesh->index_count = 0;
  }
  ~HiddenCar() {
    for (size_t i = 0; i < meshes_.size(); ++i) meshes_[i]->index_count = counts_[i];
  }

 private:
  std::vector<Mesh*> meshes_;
  std::vector<int32_t> counts_;
};

class RaceSceneTest : public RacePrepareTest {
 protected:
  // The game's default device, a late phone, whose chase camera looks over the car.
  void SetUp() override {
    test_gfx_prepare();
    saved_phone_ = isPhoneLate;
    isPhoneLate = 1;
  }
  void TearDown() override {
    RacePrepareTest::TearDown();
    isPhoneLate = saved_phone_;
  }

  void prepare_default(int32_t daytime, int32_t race_type = 1) {
    race_unload_track();
    host->calls.clear();
    host->daytime_code = daytime;
    host->race_type = race_type;
    ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  }

  uint8_t saved_phone_ = 0;

  static Frame render() {
    race_render();
    return read_frame();
  }
};

TEST_F(RaceSceneTest, StartFrameShowsSkyGroundRoadAndTheCarInTheLowerMiddle) {
  const char* names[] = {"day", "dusk", "night"};
  for (int32_t daytime = 1; daytime <= 3; ++daytime) {
    SCOPED_TRACE(names[daytime - 1]);
    prepare_default(daytime);
    const Frame frame = render();
    write_png(frame, std::string("race_start_") + names[daytime - 1] + ".png");

    Frame no_car;
    {
      HiddenCar hidden(race_state.cars[0]);
      no_car = render();
    }
    const Changes car = changes(frame, no_car);
    EXPECT_GT(car.count, 100) << "the car covers part of the frame";
    EXPECT_NEAR(car.x, frame.width * 0.5f, frame.width * 0.1f) << "in the middle";
    EXPECT_GT(car.y, frame.height * 0.5f) << "in the lower half";

    // Under the car the road covers the ground; the frame's bottom corners show ground, not sky.
    Frame ground_only;
    {
      HiddenCar hidden(race_state.cars[0]);
      TrackFx* roads = race_state.track_fx;
      race_state.track_fx = nullptr;
      ground_only = render();
      race_state.track_fx = roads;
    }
    const int under_y = std::min(frame.height - 1, static_cast<int>(car.y) + 12);
    EXPECT_GT(difference(no_car.at(static_cast<int>(car.x), under_y),
                         ground_only.at(static_cast<int>(car.x), under_y)),
              24)
        << "road under the car";
    float sky[3];
    race_sky_color(sky);
    const uint8_t sky_rgb[3] = {static_cast<uint8_t>(std::lround(sky[0] * 255)),
                                static_cast<uint8_t>(std::lround(sky[1] * 255)),
                                static_cast<uint8_t>(std::lround(sky[2] * 255))};
    EXPECT_GT(difference(frame.at(2, frame.height - 2), sky_rgb), 24) << "ground";

    // The chase camera looks down on the car, which keeps the horizon out of the frame; looking
    // level, the upper half shows the sky beyond the far plane.
    ChaseCamera& camera = race_state.cars[0]->camera;
    camera.target_height = camera.height + camera.eye_raise;
    const Frame level = render();
    write_png(level, std::string("race_start_") + names[daytime - 1] + "_level.png");
    EXPECT_LE(difference(level.at(level.width / 2, 1), sky_rgb), 3) << "sky";
  }
}

}  // namespace

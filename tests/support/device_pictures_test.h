#pragma once

#include <memory>
#include <string>

#include "tests/support/player_world.h"
#include "tests/support/recording_settings.h"
#include "tests/support/scoped_device.h"
#include "tests/support/ui_screen_test.h"
#include "ui/ui_image.h"

class View;

// The fixture of the picture tests of screens and widgets, run for each device model it is given:
// the device set, a player, GL ready, and pictures drawn at one pixel per point. A failing test
// leaves its picture in test_pictures/ as "<name>_phone" or "<name>_tablet" (every test does with
// DUSTREK_KEEP_TEST_PICTURES set, for a person to look at).
class DevicePicturesTest : public UiScreenTest, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override;
  void TearDown() override;

  bool isTablet() const { return std::string(GetParam()).rfind("iPad", 0) == 0; }
  // The root controller's metrics.
  float w() const;
  float h() const;
  // The view's picture, kept as the test's picture under the name.
  std::shared_ptr<UIImage> draw(View& view, const std::string& name);

  ScopedDevice device{GetParam()};
  PlayerWorld world{loop};
  RecordingSettings settings{loop};
  std::shared_ptr<UIImage> picture;
  std::string pictureName;
};

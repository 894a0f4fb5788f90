#include "ui/gl_view.h"

#include <gtest/gtest.h>

#include "platform/device/device_profile.h"

namespace {

class GLViewScale : public testing::Test {
 protected:
  void SetUp() override { saved_ = device_profile_current(); }
  void TearDown() override {
    GLView::setScreenScale(0);
    device_profile_set_current(saved_);
  }
  static void useDeviceScale(float scale) {
    DeviceProfile device = device_profile_current();
    device.scale = scale;
    device_profile_set_current(device);
  }

 private:
  DeviceProfile saved_;
};

TEST_F(GLViewScale, TheContentScaleFactorIsTheScaleInForce) {
  useDeviceScale(2);
  GLView view(rect_make(0, 0, 100, 50));
  EXPECT_EQ(view.contentScaleFactor(), 2.0f) << "unset: the device's";
  view.setContentScaleFactor(3);
  EXPECT_EQ(view.contentScaleFactor(), 3.0f);
  view.setContentScaleFactor(0);
  EXPECT_EQ(view.contentScaleFactor(), 2.0f) << "0 asks for the device's again";
}

// A window showing fewer pixels than the device has gets no more drawn than it shows, in whole
// pixels per point.
TEST_F(GLViewScale, AnUnsetScaleDrawsNoFinerThanTheScreenShows) {
  struct Case {
    float device, screen, drawn;
  } cases[] = {
      {2, 0, 2},             // no screen yet: the device's
      {2, 1, 1},             // a 4:3 tablet of 1024 x 768 points in a 1024 x 768 window
      {2, 720.0f / 375, 2},  // a phone of 667 x 375 points in a 1280 x 720 window
      {3, 591.0f / 375, 2},  // a 3x phone in a 1280 x 591 window
      {1, 2, 1},             // a larger window never draws finer than the device
  };
  for (const Case& c : cases) {
    useDeviceScale(c.device);
    GLView::setScreenScale(c.screen);
    GLView view(rect_make(0, 0, 100, 50));
    EXPECT_EQ(view.contentScaleFactor(), c.drawn) << "device " << c.device << ", screen " << c.screen;
    view.setContentScaleFactor(3);
    EXPECT_EQ(view.contentScaleFactor(), 3.0f) << "a set scale holds";
  }
}

}  // namespace

#include "ui/gl_view.h"

#include <gtest/gtest.h>

#include "platform/device/device_profile.h"

namespace {

TEST(GLView, TheContentScaleFactorIsTheScaleInForce) {
  const DeviceProfile saved = device_profile_current();
  DeviceProfile tablet = saved;
  tablet.scale = 2;
  device_profile_set_current(tablet);
  GLView view(rect_make(0, 0, 100, 50));
  EXPECT_EQ(view.contentScaleFactor(), 2.0f) << "unset: the device's";
  view.setContentScaleFactor(3);
  EXPECT_EQ(view.contentScaleFactor(), 3.0f);
  view.setContentScaleFactor(0);
  EXPECT_EQ(view.contentScaleFactor(), 2.0f) << "0 asks for the device's again";
  device_profile_set_current(saved);
}

}  // namespace

#include "ui/gl_view.h"

#include <gtest/gtest.h>

#include "platform/device/device_profile.h"

namespace {

class GLViewScale : public testing::Test {
 protected:
  void SetUp() override { saved_ = device_profile_current(); }
  void TearDown() override {
    GLView::setScreenScale(0);
    GLView::setDrawsScreenPixels(false);
    GLView::setSceneScale(1);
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

// On a software rasteriser the views draw the screen's own pixels: a view over the whole window has
// exactly the window's pixels (which it may draw straight into), even where the window stretches the
// points a little unevenly, and nothing finer is drawn to be scaled down.
TEST_F(GLViewScale, DrawingTheScreensPixelsAViewOverTheWindowHasItsPixels) {
  GLView::setDrawsScreenPixels(true);
  useDeviceScale(2);
  GLView view(rect_make(0, 0, 667, 375));
  GLView::setScreenScale(720.0f / 375, 1280.0f / 667);  // a phone in a 1280 x 720 window
  EXPECT_EQ(view.pixelWidth(), 1280);
  EXPECT_EQ(view.pixelHeight(), 720);
  EXPECT_FLOAT_EQ(view.contentScaleFactor(), 1.92f);

  GLView::setScreenScale(2.5f);  // a window finer than the device: the device's scale
  EXPECT_EQ(view.contentScaleFactor(), 2.0f);
  EXPECT_EQ(view.pixelWidth(), 1334);
  EXPECT_EQ(view.pixelHeight(), 750);

  GLView::setScreenScale(720.0f / 375, 1280.0f / 667);
  view.setContentScaleFactor(1);
  EXPECT_EQ(view.pixelWidth(), 667) << "a set scale holds";
  EXPECT_EQ(view.pixelHeight(), 375);
}

// A view showing a 3D scene draws its share of the screen's pixels while views draw the screen's, and
// the scale in force otherwise: the share takes no pixels from a view that is no scene, nor from a
// scene drawn at the device's or a set scale.
TEST_F(GLViewScale, ASceneDrawsItsShareOfTheScreensPixels) {
  struct Case {
    const char* name;
    bool screen_pixels, scene;
    float set_scale;
    int width, height;
  } cases[] = {
      {"a scene on the screen's pixels", true, true, 0, 640, 360},
      {"a view that is no scene", true, false, 0, 1280, 720},
      {"a scene at the device's scale", false, true, 0, 1334, 750},
      {"a scene at a set scale", true, true, 1, 667, 375},
  };
  useDeviceScale(2);
  GLView::setScreenScale(720.0f / 375, 1280.0f / 667);  // a phone in a 1280 x 720 window
  GLView::setSceneScale(0.5f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLView::setDrawsScreenPixels(c.screen_pixels);
    GLView view(rect_make(0, 0, 667, 375));
    view.setShowsScene(c.scene);
    view.setContentScaleFactor(c.set_scale);
    EXPECT_EQ(view.pixelWidth(), c.width);
    EXPECT_EQ(view.pixelHeight(), c.height);
    // The delegate's viewport of the frame's pixels measures the view's points.
    EXPECT_NEAR(view.contentScaleFactor() * 375, static_cast<float>(c.height), 0.5f);
  }
}

}  // namespace

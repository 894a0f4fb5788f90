/*
 * Turns a small two-coloured view tree into an image and checks its size and pixels. ScopedDevice
 * sets the device model for its scope, so the same bar is converted under different screen scales
 * and on a model that yields no image.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "tests/support/gl_test_context.h"
#include "tests/support/scoped_device.h"
#include "tests/support/test_pictures.h"
#include "tests/ui/ui_test_loop.h"
#include "ui/view.h"
#include "ui/view_snapshot.h"

namespace {

class ConvertViewToImage : public UiLoopTest {
 protected:
  void SetUp() override { test_gfx_prepare(); }

  // A 300 x 40 bar: red with a blue right half.
  static std::shared_ptr<View> bar() {
    auto view = std::make_shared<View>(rect_make(0, 0, 300, 40));
    view->setBackgroundColor(Color::rgba(1, 0, 0, 1));
    auto right = std::make_shared<View>(rect_make(150, 0, 150, 40));
    right->setBackgroundColor(Color::rgba(0, 0, 1, 1));
    view->addSubview(right);
    return view;
  }
};

// Each colour channel may be off by 8, so 247 passes for 255, but alpha must be exactly 255.
bool near(const UIImage::Pixel& p, int r, int g, int b) {
  return std::abs(p.r - r) <= 8 && std::abs(p.g - g) <= 8 && std::abs(p.b - b) <= 8 && p.a == 255;
}

TEST_F(ConvertViewToImage, TakesOnePixelPerPointWhateverTheScreenScale) {
  for (const char* model : {"iPhone8,1", "iPhone11,6"}) {  // scale 2 and 3
    SCOPED_TRACE(model);
    ScopedDevice device(model);
    std::shared_ptr<View> view = bar();
    std::shared_ptr<UIImage> image = convertViewToImage(*view);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 300);
    EXPECT_EQ(image->pixelHeight(), 40);
    // The blue half starts at x 150, so x 10 must be red and x 290 blue; a mirrored picture would
    // fail.
    const bool right = near(image->pixelAt(10, 20), 255, 0, 0) && near(image->pixelAt(290, 20), 0, 0, 255);
    EXPECT_TRUE(right);
    if (!right) {
      std::vector<uint8_t> rgba = image->rgbaPixels();
      test_save_picture("convert_view_to_image", rgba.data(), image->pixelWidth(), image->pixelHeight());
    }
  }
}

TEST_F(ConvertViewToImage, GivesNothingOnTheThirdGenerationTablet) {
  ScopedDevice device("iPad3,1");
  std::shared_ptr<View> view = bar();
  EXPECT_EQ(convertViewToImage(*view), nullptr);
}

}  // namespace

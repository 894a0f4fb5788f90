// The garage's dirt bands drawn into the scene's frame: each image stretched over its frame of the
// view's points at the frame's own pixels (here two points a pixel, as a software rasteriser's scene
// has), blended over what the scene left there, the rest of the frame untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/garage/garage_dirt_bands.h"
#include "common/gfx/gfx_state.h"
#include "tests/support/gl_test_context.h"
#include "ui/ui_image.h"

namespace {

std::shared_ptr<UIImage> plain_image(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  constexpr int kSide = 8;
  std::vector<uint8_t> rgba;
  for (int i = 0; i < kSide * kSide; ++i) rgba.insert(rgba.end(), {r, g, b, a});
  return UIImage::imageWithRGBA(rgba.data(), kSide, kSide, 1);
}

TEST(GarageDirtBands, EachImageStretchedOverItsFrameAndBlendedOverTheScene) {
  test_gfx_prepare();
  const Size points{kTestDrawableWidth * 2.0f, kTestDrawableHeight * 2.0f};
  // An opaque red band over the top quarter, a half see-through blue one over the bottom third.
  GarageDirtBands bands(plain_image(255, 0, 0, 255), rect_make(0, 0, points.width, points.height / 4),
                        plain_image(0, 0, 255, 128),
                        rect_make(0, points.height * 2 / 3, points.width, points.height / 3));
  // A later frame draws the same, its textures made once.
  for (int frame = 0; frame < 2; ++frame) {
    gl.ClearColor(1, 1, 1, 1);
    gfx_clear(GL_COLOR_BUFFER_BIT);
    bands.draw(points);
  }

  // Rows counted from the top of the picture; GL reads them from the bottom.
  const auto pixel = [](int x, int row) { return test_read_pixel(x, kTestDrawableHeight - 1 - row); };
  const struct {
    const char* what;
    int row;
    Rgba expected;
  } cases[] = {
      {"the top band's first row", 0, {255, 0, 0, 255}},
      {"the top band's last row", kTestDrawableHeight / 4 - 2, {255, 0, 0, 255}},
      {"the scene under the top band", kTestDrawableHeight / 4 + 1, {255, 255, 255, 255}},
      {"the scene over the bottom band", kTestDrawableHeight * 2 / 3 - 2, {255, 255, 255, 255}},
      {"the bottom band's first row", kTestDrawableHeight * 2 / 3 + 1, {127, 127, 255, 255}},
      {"the bottom band's last row", kTestDrawableHeight - 1, {127, 127, 255, 255}},
  };
  for (const auto& c : cases) {
    for (const int x : {0, kTestDrawableWidth / 2, kTestDrawableWidth - 1}) {
      const Rgba p = pixel(x, c.row);
      EXPECT_NEAR(p.r, c.expected.r, 2) << c.what << " at x " << x;
      EXPECT_NEAR(p.g, c.expected.g, 2) << c.what << " at x " << x;
      EXPECT_NEAR(p.b, c.expected.b, 2) << c.what << " at x " << x;
    }
  }
}

}  // namespace

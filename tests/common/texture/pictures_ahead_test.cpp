/*
 * Checks pictures that are decoded ahead of use and handed out by name through a static take(). A
 * PicturesDecodedAhead object holds the set for as long as it lives, and take() moves a picture
 * out of it once. Names that are missing, broken or not in the set give nothing, and so does a set
 * made under a context that draws nothing.
 */
#include "common/texture/pictures_ahead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "platform/gl/gl_context.h"
#include "tests/support/temp_bundle.h"

TEST(PicturesDecodedAheadTest, GivesEachDecodablePictureOnceWhileHeld) {
  TempBundle bundle;
  std::vector<uint8_t> rgba(4 * 2 * 4);
  // Up to 31 x 7 = 217 the bytes are all different, so swapped channels or rows would show in the
  // comparison.
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7);
  bundle.write("a.png", image_encode_png(rgba.data(), 4, 2));
  bundle.write("broken.png", std::string("\x89PNG\r\n\x1a\n broken", 16));
  {
    const PicturesDecodedAhead set({"a.png", "broken.png", "missing.png"});
    EXPECT_FALSE(PicturesDecodedAhead::take("missing.png"));
    EXPECT_FALSE(PicturesDecodedAhead::take("broken.png"));
    EXPECT_FALSE(PicturesDecodedAhead::take("other.png"));
    const std::optional<DecodedImage> image = PicturesDecodedAhead::take("a.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(std::memcmp(image->rgba.get(), rgba.data(), rgba.size()), 0);
    EXPECT_FALSE(PicturesDecodedAhead::take("a.png")) << "a picture is given once";
  }
}

TEST(PicturesDecodedAheadTest, GivesNothingOnceDropped) {
  TempBundle bundle;
  const uint8_t rgba[2 * 2 * 4] = {};
  bundle.write("a.png", image_encode_png(rgba, 2, 2));
  { const PicturesDecodedAhead set({"a.png"}); }
  // The set died at the end of its block, and its untaken picture must have gone with it.
  EXPECT_FALSE(PicturesDecodedAhead::take("a.png"));
}

// A context that draws nothing takes only a picture's size: decoding the pixels would be wasted work.
TEST(PicturesDecodedAheadTest, DecodesNothingForAContextThatDrawsNothing) {
  TempBundle bundle;
  const uint8_t rgba[2 * 2 * 4] = {};
  bundle.write("a.png", image_encode_png(rgba, 2, 2));
  GlContext* before = gfx_state.context;
  GlContext* undrawn = gl_context_create_undrawn(64, 32);
  gfx_state.context = undrawn;
  {
    const PicturesDecodedAhead set({"a.png"});
    EXPECT_FALSE(PicturesDecodedAhead::take("a.png"));
  }
  // Put back before the undrawn context is destroyed, or the global state would point at a dead
  // context.
  gfx_state.context = before;
  gl_context_destroy(undrawn);
}

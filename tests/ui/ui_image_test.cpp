/*
 * Checks where images come from, how long they live, and what the variants and drawing do to their
 * pixels. Test pictures are built in memory, encoded, and written to a temporary bundle or caches
 * folder, then loaded back by name; their colours and sizes differ so that a pixel or a width
 * tells which file was used. The name cache and the screen scale are shared by the whole process,
 * so the fixture resets them around each test. The last two tests need neither and stand outside
 * the fixture.
 */
#include "ui/ui_image.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <array>
#include <vector>

#include "common/texture/image_file.h"
#include "tests/support/temp_bundle.h"
#include "tests/support/temp_cache_folder.h"
#include "ui/graphics_context.h"

namespace {

// A w x h picture, left half `left`, right half `right` (RGBA).
std::vector<uint8_t> halves(int w, int h, std::array<uint8_t, 4> left, std::array<uint8_t, 4> right) {
  // The width is widened first so that the product is worked out in size_t and not in int.
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // With an odd width the middle column belongs to the right half: for 5, columns 0 and 1 are
      // left and 2 to 4 right.
      const auto& c = x < w / 2 ? left : right;
      std::copy(c.begin(), c.end(), &rgba[static_cast<size_t>(y * w + x) * 4]);
    }
  }
  return rgba;
}

ByteBuffer png_of(int w, int h, std::array<uint8_t, 4> colour) {
  std::vector<uint8_t> rgba = halves(w, h, colour, colour);
  return image_encode_png(rgba.data(), w, h);
}

// A JPEG of even grey 200 at quality 90, without alpha. The writer hands its output over in
// pieces, so the callback appends each to the string passed as context.
std::string jpeg_of(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 200);
  std::string bytes;
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
      },
      &bytes, w, h, 3, rgb.data(), 90);
  return bytes;
}

class UIImageTest : public ::testing::Test {
 protected:
  // Tests use their own bundles, and an image cached under the same name by an earlier one would
  // be returned in place of the new file.
  UIImageTest() { UIImage::clearNameCache(); }
  ~UIImageTest() override {
    UIImage::setScreenScale(1);
    UIImage::clearNameCache();
  }
  TempBundle bundle;
};

TEST_F(UIImageTest, NamedImagesComeFromTheBundleOnceAndPreferTheDoubleSizeOnAScaleTwoScreen) {
  // Red at 10 x 6 and green at 20 x 12 make the two files easy to tell apart.
  bundle.write("button.png", png_of(10, 6, {255, 0, 0, 255}));
  bundle.write("button@2x.png", png_of(20, 12, {0, 255, 0, 255}));
  bundle.write("plain.png", png_of(4, 4, {0, 0, 255, 255}));
  bundle.write("photo.jpg", jpeg_of(8, 4));

  std::shared_ptr<UIImage> one = UIImage::imageNamed("button");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->scale(), 1);
  EXPECT_EQ(one->pixelAt(0, 0).r, 255);
  EXPECT_EQ(UIImage::imageNamed("button"), one);  // from the name cache
  EXPECT_EQ(UIImage::imageNamed("button.png")->pixelWidth(), 10);

  UIImage::setScreenScale(2);
  // The same name now gives the other file, so the image cached at scale 1 must not be returned
  // once the scale has changed.
  std::shared_ptr<UIImage> two = UIImage::imageNamed("button");
  EXPECT_EQ(two->scale(), 2);
  EXPECT_EQ(two->pixelAt(0, 0).g, 255);
  // Sizes are in points: 20 x 12 pixels at scale 2 are 10 x 6.
  EXPECT_FLOAT_EQ(two->size().width, 10);
  EXPECT_FLOAT_EQ(two->size().height, 6);
  // Without a double-size file the plain one serves at scale 1.
  EXPECT_EQ(UIImage::imageNamed("plain")->scale(), 1);

  std::shared_ptr<UIImage> photo = UIImage::imageNamed("photo.jpg");
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->pixelWidth(), 8);
  // JPEG is lossy, so the grey may be a few steps off.
  EXPECT_NEAR(photo->pixelAt(3, 2).r, 200, 3);

  EXPECT_EQ(UIImage::imageNamed("missing"), nullptr);
  EXPECT_EQ(UIImage::imageNamed("photo"), nullptr);  // the PNG is asked for
  // A name that leads out of the bundle gives null, like a missing file; so does a file that
  // cannot be decoded.
  EXPECT_EQ(UIImage::imageNamed("../etc/passwd"), nullptr);
  bundle.write("broken.png", std::string("not a picture"));
  EXPECT_EQ(UIImage::imageNamed("broken"), nullptr);
}

TEST_F(UIImageTest, ALargeNamedImageIsKeptOnlyWhileSomethingHoldsIt) {
  bundle.write("small.png", png_of(16, 16, {9, 9, 9, 255}));
  bundle.write("large.png", png_of(1024, 1024, {200, 0, 0, 255}));  // 4 MB of pixels

  // The returned pointer is a temporary that is gone after this statement, so the image can live
  // on only if the cache owns it.
  std::weak_ptr<UIImage> small = UIImage::imageNamed("small");
  EXPECT_FALSE(small.expired());  // the cache keeps it

  std::shared_ptr<UIImage> shown = UIImage::imageNamed("large");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(UIImage::imageNamed("large"), shown);  // shared while held
  std::weak_ptr<UIImage> large = shown;
  shown.reset();
  // This holds only if the cache keeps no owning pointer to a large image. The next request then
  // has to load it again, and the last pixel is read to show that the whole picture is there.
  EXPECT_TRUE(large.expired());
  std::shared_ptr<UIImage> again = UIImage::imageNamed("large");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->pixelAt(1023, 1023).r, 200);
}

TEST_F(UIImageTest, AnUncachedNamedImageIsTheSamePictureAndGoesWithItsLastHolder) {
  bundle.write("mark.png", png_of(10, 6, {255, 0, 0, 255}));
  bundle.write("mark@2x.png", png_of(20, 12, {0, 255, 0, 255}));
  UIImage::setScreenScale(2);
  std::shared_ptr<UIImage> shown = UIImage::imageNamedUncached("mark");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->scale(), 2);
  EXPECT_EQ(shown->pixelAt(0, 0).g, 255);
  EXPECT_NE(UIImage::imageNamed("mark"), shown);  // not taken from nor put in the name cache
  std::weak_ptr<UIImage> held = shown;
  shown.reset();
  // An owning pointer left anywhere in the loader would keep the image alive and fail this check.
  EXPECT_TRUE(held.expired());
  EXPECT_EQ(UIImage::imageNamedUncached("missing"), nullptr);
}

TEST_F(UIImageTest, ImagesFromTheCachesFolderStayInsideIt) {
  TempCacheFolder caches;
  ByteBuffer png = png_of(3, 3, {1, 2, 3, 255});
  // The length is passed because PNG data contains zero bytes, where a string built from the
  // pointer alone would stop.
  caches.write("thumb.png",
               std::string(reinterpret_cast<const char*>(png.data), static_cast<size_t>(png.length)));
  std::shared_ptr<UIImage> thumb = UIImage::imageFromCaches("thumb.png");
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->pixelAt(1, 1).b, 3);
  EXPECT_EQ(UIImage::imageFromCaches("none.png"), nullptr);
  EXPECT_EQ(UIImage::imageFromCaches("../outside.png"), nullptr);
}

TEST_F(UIImageTest, VariantsMirrorGreyAndKeepInsetsAndModes) {
  std::vector<uint8_t> rgba = halves(4, 2, {255, 0, 0, 255}, {0, 0, 255, 128});
  auto image = UIImage::imageWithRGBA(rgba.data(), 4, 2, 2)->resizableImageWithCapInsets({1, 2, 3, 4});
  auto mirrored = image->imageMirrored();
  // The blue half is now on the left. Its blue reads 255 although its alpha is 128, so pixelAt
  // gives colours not multiplied by alpha.
  EXPECT_EQ(mirrored->pixelAt(0, 0).b, 255);
  EXPECT_EQ(mirrored->pixelAt(0, 0).a, 128);
  EXPECT_EQ(mirrored->pixelAt(3, 1).r, 255);
  // The second and fourth insets, left and right, change places with the picture; top and bottom
  // stay.
  EXPECT_EQ(mirrored->capInsets(), (EdgeInsets{1, 4, 3, 2}));
  EXPECT_EQ(mirrored->scale(), 2);

  auto grey = image->greyscaleImage();
  UIImage::Pixel red_grey = grey->pixelAt(0, 0);
  EXPECT_EQ(red_grey.r, red_grey.g);
  EXPECT_EQ(red_grey.g, red_grey.b);
  // Grey is a weighted sum and not an average: red counts for about 0.3, and 0.3 x 255 is about
  // 77, where an average would give 85.
  EXPECT_NEAR(red_grey.r, 77, 2);
  EXPECT_EQ(grey->pixelAt(3, 0).a, 128);

  auto templ = image->imageWithRenderingMode(ImageRenderingMode::Template);
  EXPECT_EQ(templ->renderingMode(), ImageRenderingMode::Template);
  EXPECT_EQ(templ->capInsets(), image->capInsets());
  // A variant is a new image; the one it was made from keeps its own mode.
  EXPECT_EQ(image->renderingMode(), ImageRenderingMode::Original);
}

TEST(ContentModeRect, PlacesTheImageAsEachModeSays) {
  Rect box = rect_make(10, 20, 100, 50);
  Size image{20, 20};
  struct Case {
    ContentMode mode;
    Rect expected;
  };
  // The box is 100 x 50 and the image 20 x 20. Fit takes the smaller factor, 2.5, giving 50 x 50
  // centred at x 10 + 25 = 35. Fill takes the larger, 5, giving 100 x 100 that overhangs the box,
  // with y at 20 - 25 = -5. Center and Top keep the image's own size.
  const Case cases[] = {
      {ContentMode::ScaleToFill, box},
      {ContentMode::ScaleAspectFit, rect_make(35, 20, 50, 50)},
      {ContentMode::ScaleAspectFill, rect_make(10, -5, 100, 100)},
      {ContentMode::Center, rect_make(50, 35, 20, 20)},
      {ContentMode::Top, rect_make(50, 20, 20, 20)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(content_mode_rect(c.mode, image, box), c.expected) << static_cast<int>(c.mode);
  }
}

TEST(GraphicsContextImages, TemplateImagesTakeTheTintAndOthersKeepTheirColours) {
  // The left column is opaque red and the right one fully transparent, so one drawing shows both
  // the colour and the alpha.
  std::vector<uint8_t> rgba = halves(2, 2, {255, 0, 0, 255}, {255, 0, 0, 0});
  auto original = UIImage::imageWithRGBA(rgba.data(), 2, 2, 1);
  auto templ = original->imageWithRenderingMode(ImageRenderingMode::Template);
  for (const auto& [image, expect_green] : {std::pair{original, false}, std::pair{templ, true}}) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    cairo_t* cr = cairo_create(surface);
    GraphicsContext context(cr);
    // The same green tint is passed both times; whether it is used depends on the image's
    // rendering mode.
    context.drawImage(*image, rect_make(0, 0, 2, 2), ContentMode::ScaleToFill, Color::rgba(0, 1, 0, 1));
    cairo_destroy(cr);
    auto result = UIImage::imageWithSurface(surface, 1);
    EXPECT_EQ(result->pixelAt(0, 0).g, expect_green ? 255 : 0);
    EXPECT_EQ(result->pixelAt(0, 0).r, expect_green ? 0 : 255);
    EXPECT_EQ(result->pixelAt(1, 1).a, 0);  // transparent stays transparent
  }
}

}  // namespace

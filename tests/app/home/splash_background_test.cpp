// The splash background drawn from its screen-sized copy in the cache folder: the same pixels as the
// art stretched over the view, on a first launch (no copy) and a later one (the copy), for each size;
// a copy of another size, a damaged one or one from an older bundle picture is not shown; pixels made
// ahead on a thread of their own are shown only for the size they were made for.
#include "app/home/splash_background.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_bundle.h"
#include "tests/support/temp_cache_folder.h"
#include "ui/image_view.h"
#include "ui/ui_image.h"
#include "ui/view_content.h"

namespace {

// The view's content as the compositor rasterises it, as bytes.
std::vector<unsigned char> rasterise(View& view, float scale) {
  ViewContentRaster raster = view_content_rasterise(view, view.presentation(), scale);
  EXPECT_TRUE(raster.surface);
  if (!raster.surface) return {};
  cairo_surface_flush(raster.surface);
  const unsigned char* data = cairo_image_surface_get_data(raster.surface);
  std::vector<unsigned char> bytes(
      data, data + static_cast<size_t>(cairo_image_surface_get_stride(raster.surface)) *
                       cairo_image_surface_get_height(raster.surface));
  cairo_surface_destroy(raster.surface);
  return bytes;
}

// What the background showed before it had a copy: the art itself stretched over the view.
std::vector<unsigned char> art_stretched(const Rect& frame, float scale) {
  ImageView art(frame);
  art.setImage(UIImage::imageNamed("splash_bg"));
  return rasterise(art, scale);
}

size_t cached_files(const TempCacheFolder& cache) {
  const std::filesystem::path folder = std::filesystem::path(cache.path("x")).parent_path();
  if (!std::filesystem::exists(folder)) return 0;
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(SplashBackground, ShowsTheArtStretchedOnAFirstAndALaterLaunchAtEachSize) {
  TempCacheFolder cache;
  const Rect phone = rect_make(0, 0, 667, 375);
  // The window's 1280 x 720 over the phone's points covers part of a pixel at the right.
  for (const float scale : {720.0f / 375, 2.0f}) {
    SCOPED_TRACE(scale);
    const std::vector<unsigned char> before = art_stretched(phone, scale);
    SplashBackground first(phone);
    EXPECT_EQ(rasterise(first, scale), before);
    splash_background_wait_for_copy();
    const std::string name = splash_background_cache_name(phone.size, {scale, scale});
    ASSERT_TRUE(std::filesystem::exists(cache.path(name))) << name;
    SplashBackground later(phone);
    EXPECT_EQ(rasterise(later, scale), before);
  }
  EXPECT_EQ(cached_files(cache), 2u);

  // A damaged copy is drawn again from the art and replaced: one cut short, and noise of exactly the
  // copy's size (a copy checked by its size alone shows it as static at every launch).
  const float window = 720.0f / 375;
  const std::string name = splash_background_cache_name(phone.size, {window, window});
  const std::vector<unsigned char> art = art_stretched(phone, window);
  const size_t copy_size = std::filesystem::file_size(cache.path(name));
  std::string noise(copy_size, '\0');
  uint32_t state = 12345;
  for (char& byte : noise) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  for (const std::string& damage : {std::string("not a picture"), noise}) {
    SCOPED_TRACE(damage.size());
    cache.write(name, damage);
    SplashBackground damaged(phone);
    EXPECT_EQ(rasterise(damaged, window), art);
    splash_background_wait_for_copy();
    EXPECT_EQ(std::filesystem::file_size(cache.path(name)), copy_size);
    SplashBackground later(phone);
    EXPECT_EQ(rasterise(later, window), art) << "the copy made again";
  }
}

TEST(SplashBackground, PixelsMadeAheadShowTheArtStretchedOnlyAtTheirSize) {
  TempCacheFolder cache;
  const Rect phone = rect_make(0, 0, 667, 375);
  const float scale = 720.0f / 375;
  const std::vector<unsigned char> expected = art_stretched(phone, scale);
  const std::string name = splash_background_cache_name(phone.size, {scale, scale});
  struct Case {
    const char* what;
    Size made_for;
  };
  for (const Case& c : {Case{"first launch", phone.size}, Case{"later launch", phone.size},
                        Case{"another size", Size{600, 375}}}) {
    SCOPED_TRACE(c.what);
    splash_background_prepare(c.made_for, {scale, scale});
    SplashBackground view(phone);
    EXPECT_EQ(rasterise(view, scale), expected);
    splash_background_wait_for_copy();
    EXPECT_TRUE(std::filesystem::exists(cache.path(name)));
  }
  // Pixels made for another size are never kept for a later drawing.
  EXPECT_EQ(cached_files(cache), 1u);
}

TEST(SplashBackground, ACopyFromAnOlderBundlePictureIsNotShown) {
  TempCacheFolder cache;
  TempBundle bundle;
  const Rect frame = rect_make(0, 0, 8, 4);
  auto show = [&](uint8_t red) {
    const std::vector<uint8_t> rgba = {red, 40, 50, 255, red, 40, 50, 255,
                                       red, 40, 50, 255, red, 40, 50, 255};
    ASSERT_TRUE(UIImage::imageWithRGBA(rgba.data(), 2, 2, 1)->writePNG(bundle.dir() + "/splash_bg.png"));
    UIImage::clearNameCache();
    SplashBackground view(frame);
    const std::vector<unsigned char> shown = rasterise(view, 1);
    ASSERT_EQ(shown.size(), 8u * 4 * 4);
    EXPECT_EQ(shown[2], red);  // ARGB32 in the machine's order: red is the third byte
  };
  show(200);
  splash_background_wait_for_copy();
  const std::string older = splash_background_cache_name(frame.size, {1, 1});
  show(30);
  splash_background_wait_for_copy();
  EXPECT_NE(splash_background_cache_name(frame.size, {1, 1}), older);
  UIImage::clearNameCache();
}

}  // namespace

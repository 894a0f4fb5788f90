// The atlas packer run on a frame list of its own, read back by the atlas loader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/resources/sprite_atlas.h"
#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "tests/support/temp_bundle.h"

namespace {

// An opaque picture whose every pixel differs from its neighbours.
std::vector<uint8_t> gradient(int width, int height) {
  std::vector<uint8_t> rgba;
  // For the 20 by 12 picture used below the largest values are 171, 143 and 130, so nothing wraps
  // at 256, and a shift by one pixel changes red by 9 or green by 13.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      rgba.insert(rgba.end(), {uint8_t(x * 9), uint8_t(y * 13), uint8_t(100 + x + y), 255});
  }
  return rgba;
}

}  // namespace

TEST(AtlasPack, PacksPicturesAndPlaceholdersTheLoaderReadsBack) {
  TempBundle bundle;
  const std::vector<uint8_t> picture = gradient(20, 12);
  ASSERT_TRUE(image_write_png(bundle.dir() + "/picture.png", picture.data(), 20, 12));
  bundle.write("frames.json", R"({"width": 64, "frames": [
    {"name": "picture.png", "file": "picture.png"},
    {"name": "round.png", "size": [16, 16], "shape": "button", "color": "#336699"},
    {"name": "plate.png", "size": [30, 10], "shape": "plate", "color": "#aa2200"}]})");
  // The last argument is a base name: the test reads back both packed.json and packed.png.
  const std::string command =
      std::string(DUSTREK_ATLASPACK) + " " + bundle.dir() + "/frames.json " + bundle.dir() + " packed";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::unique_ptr<SpriteAtlas> atlas(res_load_atlas("packed.json"));
  EXPECT_STREQ(atlas->image, "packed.png");
  std::optional<Image> image = image_decode(utils_read_bundle_file("packed.png"), "packed.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 64);

  // Sizes are expected at half the pixels: the 20 by 12 picture becomes 10 by 6 and the 30 by 10
  // plate 15 by 5. The button's outline has eight points, the others four.
  const struct {
    const char* name;
    float width, height;
    uint32_t points;
  } rows[] = {{"picture.png", 10, 6, 4}, {"round.png", 8, 8, 8}, {"plate.png", 15, 5, 4}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Sprite* sprite = atlas->sprites.find(row.name);
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->rect[2], row.width);
    EXPECT_FLOAT_EQ(sprite->rect[3], row.height);
    ASSERT_EQ(sprite->poly.size, row.points);
    // Outline and texture coordinates run in parallel, one coordinate for each point.
    ASSERT_EQ(sprite->uv.size, row.points);
    // Every outline point, moved by half the size, lies inside the sprite's rectangle.
    for (const Vec2& point : sprite->poly) {
      // Outline points are measured from the sprite's centre: for a width of 10 they may run from
      // -5 to 5, and adding 5 brings them to 0 to 10.
      EXPECT_GE(point.x + row.width / 2, 0);
      EXPECT_LE(point.x + row.width / 2, row.width);
      EXPECT_GE(point.y + row.height / 2, 0);
      EXPECT_LE(point.y + row.height / 2, row.height);
    }
  }

  // The picture's pixels sit unchanged where its first outline point's texture coordinate says.
  const Sprite* sprite = atlas->sprites.find("picture.png");
  // Texture coordinates are fractions of the whole image. Adding a half before the cast rounds to
  // the nearest pixel, so 1.9999 gives 2 and not 1.
  const int left = static_cast<int>(sprite->uv[0].x * image->width + 0.5f);
  const int top = static_cast<int>(sprite->uv[0].y * image->height + 0.5f);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 20; ++x) {
      for (int c = 0; c < 4; ++c) {
        // Rows in the packed image are image->width pixels apart, those of the picture 20. The
        // assertion stops at the first difference instead of reporting up to 960 of them.
        ASSERT_EQ(image->pixels.data[((top + y) * image->width + left + x) * 4 + c],
                  picture[(y * 20 + x) * 4 + c])
            << x << ", " << y << ", channel " << c;
      }
    }
  }
}

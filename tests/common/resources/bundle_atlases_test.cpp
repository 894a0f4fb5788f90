// The bundle's two sprite atlases, as the atlas packer wrote them, read back by the atlas loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/resources/sprite_atlas.h"
#include "common/texture/image_file.h"
#include "common/utils/files.h"

namespace {

int alpha_at(const Image& image, int x, int y) { return image.pixels.data[(y * image.width + x) * 4 + 3]; }

std::vector<std::string> hud_frames() {
  std::vector<std::string> names = {"race_left_corner.png",         "race_right_corner.png",
                                    "race_right_damage_bg.png",     "race_button_restart_up.png",
                                    "race_button_restart_down.png", "race_pause.png",
                                    "race_pause_down.png"};
  for (char gear : std::string("RN123456")) names.push_back(std::string("race_gearbox_") + gear + ".png");
  return names;
}

const std::vector<std::string> kControlFrames = {"race_button_turn_right.png",
                                                 "race_button_turn_right_down.png",
                                                 "race_button_turn_left_up.png",
                                                 "race_button_turn_left_down.png",
                                                 "race_button_brake_up.png",
                                                 "race_button_brake_down.png",
                                                 "race_button_accelerator_up.png",
                                                 "race_button_accelerator_down.png",
                                                 "race_wheel_bg.png",
                                                 "race_wheel_turnpiece.png",
                                                 "race_wheel_emboss.png"};

}  // namespace

// Every frame the race HUD and the touch controls ask for is there, with an outline the HUD can cut
// into triangles, and its texture coordinates frame a drawn picture of the frame's size.
TEST(BundleAtlases, HoldEveryFrameTheRaceAsksForWithItsPicture) {
  const struct {
    const char* file;
    std::vector<std::string> frames;
  } atlases[] = {{"hud_sprites_tp.json", hud_frames()}, {"controls_tp.json", kControlFrames}};
  for (const auto& entry : atlases) {
    SCOPED_TRACE(entry.file);
    std::unique_ptr<SpriteAtlas> atlas(res_load_atlas(entry.file));
    std::optional<Image> decoded = image_decode(utils_read_bundle_file(atlas->image), atlas->image);
    ASSERT_TRUE(decoded) << atlas->image;
    const Image& picture = *decoded;
    EXPECT_EQ(atlas->sprites.count, entry.frames.size());
    for (const std::string& name : entry.frames) {
      SCOPED_TRACE(name);
      const Sprite* sprite = atlas->sprites.find(name.c_str());
      ASSERT_NE(sprite, nullptr);
      ASSERT_TRUE(sprite->poly.size == 4 || sprite->poly.size == 8);
      ASSERT_EQ(sprite->uv.size, sprite->poly.size);
      float u0 = 1, v0 = 1, u1 = 0, v1 = 0;
      for (const Vec2& uv : sprite->uv) {
        u0 = std::min(u0, uv.x), v0 = std::min(v0, uv.y), u1 = std::max(u1, uv.x), v1 = std::max(v1, uv.y);
      }
      // Texture pixels are twice the points.
      EXPECT_NEAR((u1 - u0) * picture.width, sprite->rect[2] * 2, 0.01);
      EXPECT_NEAR((v1 - v0) * picture.height, sprite->rect[3] * 2, 0.01);
      // The outline, moved by half the size, spans the sprite's rectangle.
      EXPECT_FLOAT_EQ(sprite->poly[0].y + sprite->rect[3] / 2, 0);
      int opaque = 0;
      for (int y = static_cast<int>(v0 * picture.height); y < static_cast<int>(v1 * picture.height); ++y)
        for (int x = static_cast<int>(u0 * picture.width); x < static_cast<int>(u1 * picture.width); ++x)
          opaque += alpha_at(picture, x, y) > 200;
      EXPECT_GT(opaque, sprite->rect[2] * sprite->rect[3] * 4 / 10) << "too little of the frame is drawn";
    }
  }
}

/*
 * Loads sprite atlases from JSON written to a temporary bundle and checks the sprites found by
 * name, the halving of pixel values and the messages for broken descriptions. The load helper
 * writes the text as atlas.json and hands the loaded atlas to a unique_ptr, so each atlas is freed
 * at the end of its scope. Sprites are looked up as pointers into the atlas and must not be used
 * after it is gone.
 */
#include "common/resources/sprite_atlas.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/temp_bundle.h"

namespace {

// Rewrites the same file on each call, so one bundle can serve several descriptions in turn. The
// messages in the death test start with this file name.
std::unique_ptr<SpriteAtlas> load(const TempBundle& bundle, const std::string& json) {
  bundle.write("atlas.json", json);
  return std::unique_ptr<SpriteAtlas>(res_load_atlas("atlas.json"));
}

}  // namespace

// Rectangles and outlines are in pixels and come out halved, for example 64 to 32 and 7.5 to 3.75,
// while "uv" values such as 0.25 are kept as written.
TEST(SpriteAtlas, ReadsFramesHalvingPixelValues) {
  TempBundle bundle;
  auto atlas = load(bundle, R"({"meta": {"image": "hud.png", "size": {"w": 64}},
    "frames": [
      {"filename": "a.png", "spriteSourceSize": {"x": 2, "y": 4, "w": 64, "h": 32},
       "uv": [[0.25, 0.5], [1, 0]], "poly": [[10, 20], [-3, 7.5]], "rotated": false},
      {"filename": "bare.png", "uv": []},
      {"filename": "partial.png", "spriteSourceSize": {"w": 9000000000, "h": 5}, "uv": [[0, 1]]},
      {"filename": "twice.png", "spriteSourceSize": {"w": 2, "h": 2}, "uv": [[0, 0]], "poly": [[0, 0]]},
      {"filename": "twice.png", "spriteSourceSize": {"w": 8, "h": 6}, "uv": [[1, 1], [0.5, 0.5]],
       "poly": [[4, 4], [2, 2]]}]})");
  EXPECT_STREQ(atlas->image, "hud.png");
  // Five frames give four sprites, because the two named twice.png share one entry.
  EXPECT_EQ(atlas->sprites.count, 4u);

  const struct {
    const char* name;
    float rect[4];
    std::vector<Vec2> uv, poly;
  } rows[] = {
      {"a.png", {1, 2, 32, 16}, {{0.25f, 0.5f}, {1, 0}}, {{5, 10}, {-1.5f, 3.75f}}},
      // No size and no outline: zeros and an empty outline.
      {"bare.png", {0, 0, 0, 0}, {}, {}},
      // Missing members read as 0; a 64-bit number is narrowed.
      {"partial.png", {0, 0, 4.5e9f, 2.5f}, {{0, 1}}, {}},
      // The later frame of the same name wins, lists included.
      {"twice.png", {0, 0, 4, 3}, {{1, 1}, {0.5f, 0.5f}}, {{2, 2}, {1, 1}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Sprite* sprite = atlas->sprites.find(row.name);
    ASSERT_NE(sprite, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(sprite->rect[i], row.rect[i]) << i;
    // The sizes are asserted before the points are compared: with a shorter list, the loops below
    // would read past its end.
    ASSERT_EQ(sprite->uv.size, row.uv.size());
    ASSERT_EQ(sprite->poly.size, row.poly.size());
    for (size_t i = 0; i < row.uv.size(); ++i) {
      EXPECT_FLOAT_EQ(sprite->uv[i].x, row.uv[i].x);
      EXPECT_FLOAT_EQ(sprite->uv[i].y, row.uv[i].y);
    }
    for (size_t i = 0; i < row.poly.size(); ++i) {
      EXPECT_FLOAT_EQ(sprite->poly[i].x, row.poly[i].x);
      EXPECT_FLOAT_EQ(sprite->poly[i].y, row.poly[i].y);
    }
  }
  EXPECT_EQ(atlas->sprites.find("missing.png"), nullptr);
}

TEST(SpriteAtlas, WithoutFramesHasOnlyItsImage) {
  TempBundle bundle;
  // A missing "frames" key and an empty array must give the same result: an image name and no
  // sprites.
  for (const char* json :
       {R"({"meta": {"image": "x.png"}})", R"({"meta": {"image": "x.png"}, "frames": []})"}) {
    auto atlas = load(bundle, json);
    EXPECT_STREQ(atlas->image, "x.png");
    EXPECT_EQ(atlas->sprites.count, 0u);
  }
}

// Frames are named by "filename" in the message, or by their index when that is what is missing.
// "uv" is required even though it may be empty and "poly" may be left out. The expected texts are
// used as regular expressions, so n+ matches the run of 48 letters, one more than the 47 that fit.
// The row of 100000 brackets must stop at the depth limit, before deep nesting can exhaust the
// stack.
TEST(SpriteAtlasDeathTest, BrokenDescriptionsStopNamingAtlasAndFrame) {
  const std::string long_name(48, 'n');
  const struct {
    std::string json;
    std::string message;
  } rows[] = {
      {R"({"meta": {"image": "x.png"}, "frames": [{"filename": "go.png", "poly": []}]})",
       R"(atlas.json: frame "go.png" has no "uv")"},
      {R"({"meta": {"image": "x.png"}, "frames": [{"filename": "go.png", "uv": [[1]]}]})",
       R"(atlas.json: frame "go.png": "uv" holds a point that is not two numbers)"},
      {R"({"meta": {"image": ")" + long_name + R"("}})", "atlas.json: image name \"n+\" is longer than 47"},
      {R"({"meta": {"image": "x.png"}, "frames": [{"filename": ")" + long_name + R"(", "uv": []}]})",
       "atlas.json: frame name \"n+\" is longer than 47"},
      {R"({"meta": {}})", R"(atlas.json: "meta" has no "image")"},
      {R"({"meta": {"image": "x.png"}, "frames": [{"uv": []}]})", R"(atlas.json: frame 0 has no "filename")"},
      {"[1, 2", "atlas.json: not a JSON object"},
      {std::string(100000, '['), "atlas.json: nested deeper than 256 levels"},
  };
  for (const auto& row : rows) {
    TempBundle bundle;
    // Only the child process of the death test runs the load; the bundle belongs to the parent,
    // which removes it after each row.
    EXPECT_DEATH(load(bundle, row.json), row.message) << row.json;
  }
}

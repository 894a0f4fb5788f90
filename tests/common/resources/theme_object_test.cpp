/*
 * Checks the objects of a loaded theme: their order in the object table, the lookup from name to
 * table index, their fields with defaults, and the paths of their thumbnails. The table holds
 * pointers into the theme's own arrays, special objects first and then the groups, so an index
 * from res_find_theme_object leads through the table to the object itself. The thumbnail functions
 * take no theme and work on the current one, which ScopedScene sets for a block.
 */
#include "common/resources/theme_object.h"

#include <gtest/gtest.h>

#include <string>

#include "common/resources/theme.h"
#include "tests/support/temp_cache_folder.h"
#include "tests/support/theme_fixture.h"

namespace {

TEST(ThemeObjects, TableHoldsSpecialsThenGroupsInOrder) {
  ThemePtr theme = test_load_fixture_theme("full.json");
  // Two houses and three trees: 0 to 5 special, 6 and 7 houses, 8 to 10 trees.
  const char* const names[] = {"bounds",  "start",   "cil",  "check", "podsloupek", "electric_pole_handle",
                               "house_a", "house_b", "pine", "birch", "house_a"};
  ASSERT_EQ(theme->object_table.size, std::size(names));
  EXPECT_EQ(theme->object_table.capacity, std::size(names));
  for (uint32_t i = 0; i < std::size(names); ++i) EXPECT_STREQ(theme->object_table[i]->name, names[i]) << i;
  // The entries are the addresses of the theme's own objects, not copies. Six special objects come
  // first, so house 1 is at 6 + 1 = 7 and tree 1 at 6 + 2 + 1 = 9.
  EXPECT_EQ(theme->object_table[0], &theme->special_objects[THEME_OBJECT_BOUNDS]);
  EXPECT_EQ(theme->object_table[7], &theme->house_objects[1]);
  EXPECT_EQ(theme->object_table[9], &theme->tree_objects[1]);
}

// The house called house_a, at index 6, can be reached through the table but not by name, because
// the tree at index 10 takes over the entry. Names not in the theme, the empty one included, give
// nullopt.
TEST(ThemeObjects, NameMapFindsTheLaterOfTwoEqualNames) {
  ThemePtr theme = test_load_fixture_theme("full.json");
  const struct {
    const char* name;
    std::optional<uint32_t> index;
  } rows[] = {
      {"bounds", 0},  // special objects go by their key, whatever "name" they hold
      {"ignored", std::nullopt},
      {"electric_pole_handle", 5},
      {"house_a", 10},  // the tree of the same name, listed later
      {"house_b", 7},
      {"pine", 8},
      {"oak", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(res_find_theme_object(*theme, row.name), row.index) << row.name;
  // Eleven objects, but ten names, since house_a occurs twice.
  EXPECT_EQ(theme->object_names.count, 10u);
}

TEST(ThemeObjects, FieldsAndDefaults) {
  ThemePtr theme = test_load_fixture_theme("full.json");
  const ThemeObject& bounds = theme->special_objects[THEME_OBJECT_BOUNDS];
  EXPECT_EQ(bounds.mesh_count, 1);
  EXPECT_STREQ(bounds.meshes[0], "bounds.mlz");
  // The part after the bar stays in the stored text; it is not split off at loading.
  EXPECT_STREQ(bounds.texture, "bounds.png|L");

  const ThemeObject& start = theme->special_objects[THEME_OBJECT_START];
  ASSERT_EQ(start.mesh_count, 9);
  // Nine meshes in order: index 0 is number 8, so index 8 is number 16.
  EXPECT_STREQ(start.meshes[0], "start8.mlz");
  EXPECT_STREQ(start.meshes[8], "start16.mlz");

  // A special key missing from the file still gives an object of that name, with defaults only.
  const ThemeObject& check = theme->special_objects[THEME_OBJECT_CHECK];
  EXPECT_STREQ(check.name, "check");
  EXPECT_EQ(check.mesh_count, 0);
  EXPECT_STREQ(check.texture, "");
  // These defaults are not zero, so an object that is merely zeroed would fail here: one in a
  // pile, public, and unchanged scale and light factors.
  EXPECT_EQ(check.pile, 1);
  EXPECT_TRUE(check.is_public);
  EXPECT_FALSE(check.face_to_road);
  EXPECT_FLOAT_EQ(check.obb_scale, 1.0f);
  EXPECT_FLOAT_EQ(check.ambient_coef, 1.0f);
  EXPECT_FLOAT_EQ(check.diffuse_coef, 1.0f);

  const ThemeObject& house_a = theme->house_objects[0];
  EXPECT_FALSE(house_a.is_public);
  EXPECT_TRUE(house_a.face_to_road);
  // Flags are true only for the literal true: 0 hides from the picker, 1 is not true.
  const ThemeObject& house_b = theme->house_objects[1];
  ASSERT_EQ(house_b.mesh_count, 2);
  EXPECT_STREQ(house_b.meshes[0], "house_b.mlz");
  EXPECT_STREQ(house_b.meshes[1], "house_b_roof.mlz");
  EXPECT_FALSE(house_b.is_public);
  EXPECT_FALSE(house_b.face_to_road);

  const ThemeObject& pine = theme->tree_objects[0];
  // The foliage mesh has a field of its own and is not counted among the meshes.
  EXPECT_STREQ(pine.mesh_foliage, "pine_foliage.mlz");
  EXPECT_EQ(theme->tree_objects[1].mesh_count, 0);
  // This is the object that the table lists under the name house_a at index 10.
  const ThemeObject& hay = theme->tree_objects[2];
  EXPECT_EQ(hay.pile, 3);
  EXPECT_FLOAT_EQ(hay.obb_scale, 2.0f);
  EXPECT_FLOAT_EQ(hay.ambient_coef, 0.5f);
  EXPECT_FLOAT_EQ(hay.diffuse_coef, 0.25f);
  EXPECT_TRUE(hay.snap_on_railroad);
}

// The file name joins the theme's name and the object's: "mini" and "house_a" give
// thumb-mini-house_a.png.
TEST(ThemeObjects, ThumbnailsLieInTheCachesFolder) {
  ThemePtr theme = test_load_fixture_theme("minimal.json");
  TempCacheFolder cache;
  {
    ScopedScene scene(theme.get(), 1, 1);
    EXPECT_EQ(res_theme_thumbnail_path("house_a"), cache.path("thumb-mini-house_a.png"));
    EXPECT_FALSE(res_theme_thumbnail_exists("house_a"));
    // The existence check follows the folder as it is now: the same question gave false just
    // before. The content is no real picture, so only the file's presence counts.
    cache.write("thumb-mini-house_a.png", "png");
    EXPECT_TRUE(res_theme_thumbnail_exists("house_a"));
    EXPECT_FALSE(res_theme_thumbnail_exists("house_b"));
  }
  {
    // A separate block, so that the scene with a theme has ended before one without a theme
    // begins.
    ScopedScene no_theme(nullptr, 1, 1);
    EXPECT_DEATH(res_theme_thumbnail_path("house_a"), "without a current theme");
  }
}

}  // namespace

// The editor's scenery pictures: rendered once per theme into the cache folder, again only when missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/editor/object_thumbnails.h"
#include "common/gfx/gfx_scene.h"
#include "common/gfx/gfx_state.h"
#include "common/resources/theme.h"
#include "common/utils/files.h"
#include "tests/support/editor_track_builder.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_bundle.h"
#include "tests/support/temp_cache_folder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"

namespace {

constexpr int kSize = 192;

// Collects the names from the four groups that get pictures, houses first; tests that need just
// one object take the front of this list. Trees are left out on purpose.
std::vector<std::string> picker_objects(const Theme& theme) {
  std::vector<std::string> names;
  for (const MicroVector<ThemeObject>* group :
       {&theme.house_objects, &theme.misc_objects, &theme.sign_objects, &theme.car_objects}) {
    for (const ThemeObject& object : *group) names.emplace_back(object.name);
  }
  return names;
}

// The file's identity: an atomic rewrite gives it a new one.
ino_t inode_of(const std::string& path) {
  // The word struct is needed because stat also names the function called on the next line.
  struct stat info {};
  // Zero stands for a missing file, which lets the callers tell it from an existing one.
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Rows run from first_row up to but not including last_row. Pixels have four bytes with alpha
// last, and an alpha above zero is enough, so partly transparent edge pixels count too.
int opaque_pixels(const Image& image, int first_row, int last_row) {
  int count = 0;
  for (int y = first_row; y < last_row; ++y) {
    for (int x = 0; x < image.width; ++x) count += image.pixels.data[(y * image.width + x) * 4 + 3] > 0;
  }
  return count;
}

class ObjectThumbnails : public testing::Test {
 protected:
  // Sets the theme that current_theme then points to, so it has to come before path_of(),
  // identities() and the rendering.
  void open_theme(const char* name) {
    ASSERT_NE(res_set_current_scene(name, 1, 1), nullptr);
    gfx_reset_state();
  }

  // Has to match the name the renderer gives its files, for example thumb-theme2-haybale.png,
  // because tests delete and compare files through it.
  std::string path_of(const std::string& object) const {
    return cache_.path("thumb-" + std::string(current_theme->name) + "-" + object + ".png");
  }

  // Keeps an entry for a missing file too, with identity 0, so a vanished picture shows up as a
  // difference between two maps.
  std::map<std::string, ino_t> identities() const {
    std::map<std::string, ino_t> files;
    for (const std::string& object : picker_objects(*current_theme))
      files[object] = inode_of(path_of(object));
    return files;
  }

  EditorTestScene scene_;
  TempCacheFolder cache_;
};

TEST_F(ObjectThumbnails, FirstOpeningOfEachThemePicturesEveryPickerObject) {
  for (const char* theme : {"theme1", "theme2", "theme3"}) {
    open_theme(theme);
    editor_render_object_thumbnails();
    for (const std::string& object : picker_objects(*current_theme)) {
      std::optional<Image> picture = editor_load_object_thumbnail(object.c_str());
      ASSERT_TRUE(picture) << theme << " " << object;
      EXPECT_EQ(picture->width, kSize);
      EXPECT_EQ(picture->height, kSize);
      test_save_picture(std::string("thumb-") + theme + "-" + object, picture->pixels.data, kSize, kSize);
      // 192 * 192 / 50 is 737, so about two percent of the picture must be covered; this catches
      // an empty picture or an object outside the camera's view.
      EXPECT_GT(opaque_pixels(*picture, 0, kSize), kSize * kSize / 50) << theme << " " << object;
    }
  }
}

TEST_F(ObjectThumbnails, TreesGetNoPicture) {
  open_theme("theme1");
  editor_render_object_thumbnails();
  for (const ThemeObject& tree : current_theme->tree_objects) {
    EXPECT_FALSE(editor_load_object_thumbnail(tree.name)) << tree.name;
  }
}

TEST_F(ObjectThumbnails, ASecondOpeningRendersNoneAndDeletingOneRendersOnlyThatOne) {
  open_theme("theme1");
  editor_render_object_thumbnails();
  const std::map<std::string, ino_t> first = identities();
  {
    LogCapture log;
    editor_render_object_thumbnails();
    // The log line shows that the second call did its pass over the objects, so the unchanged
    // files below mean that it found them and kept them.
    EXPECT_TRUE(log.contains("editor thumbnails ("));
  }
  EXPECT_EQ(identities(), first);

  const std::string deleted = picker_objects(*current_theme).front();
  ASSERT_EQ(std::remove(path_of(deleted).c_str()), 0);
  editor_render_object_thumbnails();
  const std::map<std::string, ino_t> after = identities();
  for (const auto& [object, identity] : after) {
    if (object == deleted) {
      // Only existence is checked, since a file system may hand the number of the deleted file to
      // the new one.
      EXPECT_NE(identity, 0u);
    } else {
      EXPECT_EQ(identity, first.at(object)) << object;
    }
  }
}

TEST_F(ObjectThumbnails, ACacheFolderThatDoesNotExistYetIsMade) {
  const TempDir root("fresh_");
  // Two folder levels are missing below the root. The variable is declared after the root, so it
  // is restored before the folder is deleted.
  const ScopedEnv env("XDG_CACHE_HOME", root.path() + "/not/yet");
  open_theme("theme1");
  editor_render_object_thumbnails();
  // Read through the editor's own loader, because path_of() still points into the fixture's cache
  // folder.
  EXPECT_TRUE(editor_load_object_thumbnail(picker_objects(*current_theme).front().c_str()));
}

TEST_F(ObjectThumbnails, APictureThatDoesNotDecodeIsRenderedAgain) {
  open_theme("theme1");
  const std::string object = picker_objects(*current_theme).front();
  // The file exists under the right name, so a check for existence alone would keep it.
  cache_.write("thumb-theme1-" + object + ".png", "not a picture");
  editor_render_object_thumbnails();
  std::optional<Image> picture = editor_load_object_thumbnail(object.c_str());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, kSize);
}

// The same camera pictures one bale and a pile of three: the pile, its copies side by side along
// the bale, covers more than twice as much of the picture.
TEST_F(ObjectThumbnails, APileOfThreeShowsThreeCopiesSideBySide) {
  open_theme("theme2");
  // Not const, because the test changes the pile count in the loaded theme itself.
  ThemeObject* bale = nullptr;
  for (ThemeObject& object : current_theme->misc_objects) {
    if (std::string(object.name) == "haybale") bale = &object;
  }
  ASSERT_NE(bale, nullptr);
  ASSERT_EQ(bale->pile, 3);
  editor_render_object_thumbnails();
  // Loaded into memory now, because the same file is replaced by the single bale further down.
  std::optional<Image> pile = editor_load_object_thumbnail("haybale");

  bale->pile = 1;
  // The file name does not contain the pile count, so without the deletion the picture of three
  // would be found and kept.
  ASSERT_EQ(std::remove(path_of("haybale").c_str()), 0);
  editor_render_object_thumbnails();
  // Puts the theme entry back to the count it was loaded with.
  bale->pile = 3;
  std::optional<Image> single = editor_load_object_thumbnail("haybale");
  ASSERT_TRUE(pile && single);
  test_save_picture("thumb-theme2-haybale-single", single->pixels.data, kSize, kSize);
  EXPECT_GT(opaque_pixels(*pile, 0, kSize), 2 * opaque_pixels(*single, 0, kSize));
}

// A drawn race leaves an opaque sky colour to clear with; the pictures still show only their object.
TEST_F(ObjectThumbnails, AnOpaqueClearColourLeftBehindKeepsTheBackgroundTransparent) {
  open_theme("theme1");
  gl.ClearColor(0, 0, 1, 1);
  editor_render_object_thumbnails();
  gl.ClearColor(0, 0, 0, 0);
  for (const std::string& name : picker_objects(*current_theme)) {
    std::optional<Image> picture = editor_load_object_thumbnail(name.c_str());
    ASSERT_TRUE(picture) << name;
    // With an opaque background all 36864 pixels would count, so a single transparent one is
    // enough to pass.
    EXPECT_LT(opaque_pixels(*picture, 0, kSize), kSize * kSize) << name;
  }
}

// The sign boards stand on posts: most of a sign's picture lies in its upper half, which the file
// holds first.
TEST_F(ObjectThumbnails, TheFirstRowOfTheFileIsTheTopOfThePicture) {
  open_theme("theme1");
  editor_render_object_thumbnails();
  for (const ThemeObject& sign : current_theme->sign_objects) {
    std::optional<Image> picture = editor_load_object_thumbnail(sign.name);
    ASSERT_TRUE(picture);
    // Compares rows 0 to 95 with rows 96 to 191; a picture stored bottom row first would turn the
    // comparison round.
    EXPECT_GT(opaque_pixels(*picture, 0, kSize / 2), opaque_pixels(*picture, kSize / 2, kSize)) << sign.name;
  }
}

TEST_F(ObjectThumbnails, AMeshWithoutCameraIsBrokenBundleData) {
  open_theme("theme1");
  const std::string mesh = current_theme->house_objects[0].meshes[0];
  // The death test runs its block in a child process, so the replaced bundle file does not reach
  // later tests. The expected text is a regular expression and names the first mesh of the first
  // house, the first one the renderer looks up.
  EXPECT_DEATH(
      {
        TempBundle bundle;
        bundle.write("editor-thumbs.json", "{}");
        editor_render_object_thumbnails();
      },
      "editor-thumbs.json: no camera for \"" + mesh + "\"");
}

}  // namespace

/*
 * Runs the bundle and cache lookups and the file readers against real files in a new temporary
 * folder. The fixture points DUSTREK_BUNDLE and XDG_CACHE_HOME there before each test and puts
 * both back afterwards. Tests create files with write, then compare the paths, bytes or log text
 * that come back. Failures that end the program are death tests, which run the call in a child
 * process.
 */
#include "common/utils/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/log_capture.h"

namespace {

// Points the bundle and the cache folder at fresh temporary folders for one test.
class UtilsFiles : public testing::Test {
 protected:
  void SetUp() override {
    save("DUSTREK_BUNDLE", bundle_saved_);
    save("XDG_CACHE_HOME", cache_saved_);
    std::string root = testing::TempDir() + "utils_files_XXXXXX";
    // mkdtemp overwrites the six X in place, so it needs a writable string, and root_ copies the
    // name it made.
    root_ = mkdtemp(root.data());
    bundle_ = root_ + "/bundle";
    mkdir(bundle_.c_str(), 0755);
    setenv("DUSTREK_BUNDLE", bundle_.c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1);
  }
  void TearDown() override {
    restore("DUSTREK_BUNDLE", bundle_saved_);
    restore("XDG_CACHE_HOME", cache_saved_);
    std::filesystem::remove_all(root_);
  }
  void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::string root_, bundle_;

 private:
  static void save(const char* name, std::optional<std::string>& slot) {
    const char* value = std::getenv(name);
    if (value) slot = value;
  }
  // An empty slot means the variable was not set at all, which differs from being set to an empty
  // text, so it is removed again.
  static void restore(const char* name, const std::optional<std::string>& slot) {
    if (slot) {
      setenv(name, slot->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::optional<std::string> bundle_saved_, cache_saved_;
};

}  // namespace

TEST_F(UtilsFiles, FindsOnlyResourcesInsideTheBundle) {
  write(bundle_ + "/fleet.data", "x");
  write(bundle_ + "/README", "x");
  write(root_ + "/secret.txt", "x");
  EXPECT_EQ(utils_bundle_path("fleet.data"), bundle_ + "/fleet.data");
  EXPECT_EQ(utils_bundle_path("README"), bundle_ + "/README");
  EXPECT_FALSE(utils_bundle_path("career.data"));
  LogCapture log;
  // secret.txt does exist one level up, so the refusal comes from the path and not from a missing
  // file.
  EXPECT_FALSE(utils_bundle_path("../secret.txt"));
  EXPECT_TRUE(log.contains("leaves the bundle"));
}

TEST_F(UtilsFiles, NameLimitsStopTheProgram) {
  std::string longest_name(255, 'n'), longest_type(15, 't');
  // 255 characters of name and 15 of type still fit: the lookup just finds no file. One character
  // more in either part ends the program.
  EXPECT_FALSE(utils_bundle_path((longest_name + "." + longest_type).c_str()));
  EXPECT_DEATH(utils_bundle_path((longest_name + "n.png").c_str()), "bundle resource name too long");
  EXPECT_DEATH(utils_bundle_path(("a." + longest_type + "t").c_str()), "bundle resource name too long");
}

TEST_F(UtilsFiles, ReadsWholeFiles) {
  // The explicit length keeps all eight bytes; without it the string would end at the zero byte,
  // after "bin".
  std::string bytes("bin\0ary\xff", 8);
  write(bundle_ + "/mesh.mlz", bytes);
  write(bundle_ + "/empty.json", "");
  write(bundle_ + "/theme.json", "{\"name\": \"Désert\"}");
  ByteBuffer mesh = utils_read_bundle_file("mesh.mlz");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(mesh.data), mesh.length), bytes);
  EXPECT_EQ(mesh.capacity, 8);
  EXPECT_EQ(utils_read_file(bundle_ + "/empty.json").length, 0);
  EXPECT_EQ(utils_read_bundle_text("theme.json"), "{\"name\": \"Désert\"}");
}

TEST_F(UtilsFiles, UnreadableBundleFilesStopTheProgram) {
  EXPECT_DEATH(utils_read_bundle_file("missing.data"), "can't open file missing.data");
  EXPECT_DEATH(utils_read_bundle_text("missing.json"), "can't open file missing.json");
  EXPECT_DEATH(utils_read_file(bundle_), "can't open file " + bundle_);
}

TEST_F(UtilsFiles, CachePathsStayInTheCacheFolder) {
  std::string cache = root_ + "/cache/dustrek";
  // Paths are built before the folder exists, and an empty name gives the folder itself, with no
  // slash at the end.
  EXPECT_EQ(utils_cache_path(""), cache);
  EXPECT_EQ(utils_cache_path("thumb-desert-rock.png"), cache + "/thumb-desert-rock.png");
  EXPECT_FALSE(utils_cache_file_exists("thumb-desert-rock.png"));
  // write creates no folders, so both levels are made first.
  mkdir((root_ + "/cache").c_str(), 0755);
  mkdir(cache.c_str(), 0755);
  write(cache + "/thumb-desert-rock.png", "png");
  EXPECT_TRUE(utils_cache_file_exists("thumb-desert-rock.png"));

  // A friend's id from the network names a picture file.
  for (const char* hostile : {"../settings.json", "/etc/passwd", "pictures/../../x.jpg", ".."}) {
    LogCapture log;
    EXPECT_FALSE(utils_cache_path(hostile)) << hostile;
    EXPECT_FALSE(utils_cache_file_exists(hostile)) << hostile;
    EXPECT_TRUE(log.contains("leaves the cache folder")) << hostile;
  }
}

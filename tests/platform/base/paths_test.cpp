#include "platform/base/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(Paths, XdgFoldersNameTheGame) {
  ScopedEnv cache("XDG_CACHE_HOME", "/tmp/xdg-cache");
  ScopedEnv data("XDG_DATA_HOME", "");
  ScopedEnv home("HOME", "/home/someone");
  EXPECT_EQ(path_cache_dir(), "/tmp/xdg-cache/dustrek");
  EXPECT_EQ(path_data_dir(), "/home/someone/.local/share/dustrek");
}

TEST(Paths, JoinUsesOneSlash) {
  EXPECT_EQ(path_join("a/", "b"), "a/b");
  EXPECT_EQ(path_join("a", "b"), "a/b");
  EXPECT_EQ(path_join("a", ""), "a");
}

TEST(Paths, AtomicWriteReplacesWholeFile) {
  std::string dir = test_make_temp_dir("paths_test_");
  std::string file = path_join(dir, "settings.json");
  ASSERT_TRUE(path_write_file_atomic(file, "old contents that are long"));
  ASSERT_TRUE(path_write_file_atomic(file, "new"));
  EXPECT_EQ(read_all(file), "new");
}

TEST(Paths, AtomicWriteIntoMissingFolderFailsAndKeepsNothing) {
  EXPECT_FALSE(path_write_file_atomic("/nonexistent-folder-for-test/x.json", "data"));
}

TEST(Paths, ReadFileGivesEveryByteOrFails) {
  std::string dir = test_make_temp_dir("paths_test_");
  std::string file = path_join(dir, "sample.bin");
  const std::string bytes("a\0b\xff\n", 5);
  ASSERT_TRUE(path_write_file_atomic(file, bytes));
  std::string read = "stale";
  ASSERT_TRUE(path_read_file(file, &read));
  EXPECT_EQ(read, bytes);
  ASSERT_TRUE(path_write_file_atomic(file, ""));
  ASSERT_TRUE(path_read_file(file, &read));
  EXPECT_EQ(read, "");
  EXPECT_FALSE(path_read_file(path_join(dir, "missing.bin"), &read));
  EXPECT_FALSE(path_read_file(dir, &read));  // a folder opens but cannot be read
}

TEST(Paths, MakeDirsCreatesParents) {
  std::string dir = path_join(test_make_temp_dir("paths_test_"), "a/b/c");
  EXPECT_TRUE(path_make_dirs(dir));
  EXPECT_TRUE(path_exists(dir));
}

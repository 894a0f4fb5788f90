/*
 * Checks the file helpers against a real temporary folder: where the game's folders lie,
 * whole-file replacement, bounded reads and the removal of leftover temporary files. What a
 * finished write leaves behind cannot show how it was made, so an fsync defined here records each
 * descriptor while a test watches, then passes the call on. A watching test clears the record,
 * turns the flag on, writes once and turns it off before it asserts. The record has no lock, so
 * only one thread may sync while the flag is on.
 */
#include "platform/base/paths.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "tests/support/log_capture.h"
#include "tests/support/override_rights.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

// What a descriptor looked like at the moment of its sync. The mode has to be taken then, since a
// later chmod or rename would hide how the data was protected while it was being written.
struct SyncedDescriptor {
  bool folder;
  bool close_on_exec;
  mode_t mode;  // the permission bits when it was synced
};

// Set only while a test watches: every descriptor synced is recorded.
std::atomic<bool> watch_syncs{false};
std::vector<SyncedDescriptor> watched_syncs;

}  // namespace

// A definition in the executable comes before the C library's in symbol lookup, so calls from the
// code under test land here.
extern "C" int fsync(int fd) {
  if (watch_syncs) {
    struct stat info;
    const bool folder = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    // The mask drops the file type and keeps the permission and special bits: a regular file's
    // 0100600 becomes 0600.
    watched_syncs.push_back({folder, (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0, info.st_mode & 07777});
  }
  using SyncFunction = int (*)(int);
  // RTLD_NEXT looks for the definition after this one; calling fsync by name would come straight
  // back here. The lookup runs once, as the pointer is static.
  static SyncFunction real_fsync = reinterpret_cast<SyncFunction>(dlsym(RTLD_NEXT, "fsync"));
  return real_fsync(fd);
}

namespace {

// Reads through the standard library, not through the helpers under test, so a fault in them
// cannot hide itself. A file that does not open gives an empty text.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(Paths, XdgFoldersNameTheGame) {
  ScopedEnv cache("XDG_CACHE_HOME", "/tmp/xdg-cache");
  // With nothing in this variable the data folder is built from HOME, while the cache folder
  // follows its own variable.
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
  TempDir dir("paths_test_");
  std::string file = path_join(dir.path(), "settings.json");
  // The first text is longer than the second, so bytes left over from it would show if the file
  // were overwritten in place.
  ASSERT_TRUE(path_write_file_atomic(file, "old contents that are long"));
  ASSERT_TRUE(path_write_file_atomic(file, "new"));
  EXPECT_EQ(read_all(file), "new");
}

TEST(Paths, AtomicWriteIntoMissingFolderFailsAndKeepsNothing) {
  EXPECT_FALSE(path_write_file_atomic("/nonexistent-folder-for-test/x.json", "data"));
}

TEST(Paths, ReadFileGivesEveryByteOrFails) {
  TempDir dir("paths_test_");
  std::string file = path_join(dir.path(), "sample.bin");
  // The length is given because a zero byte would end a plain C string after the "a"; the five
  // bytes are a, zero, b, 0xff and a newline.
  const std::string bytes("a\0b\xff\n", 5);
  ASSERT_TRUE(path_write_file_atomic(file, bytes));
  // Starts with other content to show that a read replaces the string and does not append to it;
  // the empty file below checks the same for zero bytes.
  std::string read = "stale";
  ASSERT_TRUE(path_read_file(file, &read));
  EXPECT_EQ(read, bytes);
  ASSERT_TRUE(path_write_file_atomic(file, ""));
  ASSERT_TRUE(path_read_file(file, &read));
  EXPECT_EQ(read, "");
  EXPECT_FALSE(path_read_file(path_join(dir.path(), "missing.bin"), &read));
  EXPECT_FALSE(path_read_file(dir.path(), &read));  // a folder opens but cannot be read
}

// A file is judged by what it is when opened, not by what stat says: a device reads as size 0 and
// never ends, a pipe waits for a writer; both held a launch up while its memory grew.
TEST(Paths, BoundedReadTakesOnlyRegularFilesWithinTheCap) {
  TempDir dir("paths_test_");
  const std::string at = dir.path();
  const std::string small = path_join(at, "small"), full = path_join(at, "full"),
                    over = path_join(at, "over");
  ASSERT_TRUE(path_write_file_atomic(small, "abc"));
  // Ten bytes is exactly the cap used below and still reads; the eleven of the next file are one
  // too many.
  ASSERT_TRUE(path_write_file_atomic(full, std::string(10, 'x')));
  ASSERT_TRUE(path_write_file_atomic(over, std::string(11, 'x')));
  ASSERT_EQ(::symlink("/dev/zero", path_join(at, "zero").c_str()), 0);
  ASSERT_EQ(::symlink(small.c_str(), path_join(at, "link").c_str()), 0);
  // No process ever writes to this pipe, so a plain blocking open for reading would hang the test
  // here.
  ASSERT_EQ(::mkfifo(path_join(at, "pipe").c_str(), 0600), 0);
  ASSERT_TRUE(path_make_dirs(path_join(at, "folder")));
  // Mode 0 denies reading even to the owner, but not to a process with rights that override
  // permissions, which is why the last check runs under a guard.
  ASSERT_TRUE(path_write_file_atomic(path_join(at, "closed"), "abc", 0));
  struct Case {
    const char* name;
    FileRead expected;
    const char* bytes;
  };
  const Case cases[] = {
      {"small", FileRead::kRead, "abc"},          {"full", FileRead::kRead, "xxxxxxxxxx"},
      {"link", FileRead::kRead, "abc"},           {"over", FileRead::kTooLarge, nullptr},
      {"zero", FileRead::kNotRegular, nullptr},   {"pipe", FileRead::kNotRegular, nullptr},
      {"folder", FileRead::kNotRegular, nullptr}, {"missing", FileRead::kMissing, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = "untouched";
    EXPECT_EQ(path_read_bounded(path_join(at, c.name), 10, &bytes), c.expected);
    // A refused read must leave the caller's string as it was, so cases without bytes expect the
    // starting text.
    EXPECT_EQ(bytes, c.bytes ? c.bytes : "untouched");
  }
  EXPECT_EQ(path_read_problem(FileRead::kNotRegular, 10), "not a regular file");
  // 8u << 20 is 8388608 bytes, which the message gives as whole MiB.
  EXPECT_EQ(path_read_problem(FileRead::kTooLarge, 8u << 20), "larger than 8 MiB");

  // A file the process may not read fails, with the reason.
  ScopedWithoutOverrideRights plain_user;
  std::string bytes;
  EXPECT_EQ(path_read_bounded(path_join(at, "closed"), 10, &bytes), FileRead::kFailed);
  // The call receives just the result and the cap, so the text "Permission denied" has to come
  // from state the failed read left behind. Keep the two calls together.
  EXPECT_EQ(path_read_problem(FileRead::kFailed, 10), "Permission denied");
}

TEST(Paths, MakeDirsCreatesParents) {
  TempDir root("paths_test_");
  std::string dir = path_join(root.path(), "a/b/c");
  EXPECT_TRUE(path_make_dirs(dir));
  EXPECT_TRUE(path_exists(dir));
}

TEST(Paths, AtomicWriteThatFailsAfterItsTemporaryFileLeavesTheOldContentAndNoTemporaryFile) {
  TempDir dir("paths_test_");
  const std::string target = path_join(dir.path(), "settings.json");
  // The target is itself a folder with a file in it, which rename cannot replace with a regular
  // file.
  ASSERT_TRUE(path_make_dirs(target));
  ASSERT_TRUE(path_write_file_atomic(path_join(target, "inside"), "old"));
  // The temporary file is written, then the rename over a non-empty folder fails.
  LogCapture log;
  EXPECT_FALSE(path_write_file_atomic(target, "new"));
  EXPECT_EQ(read_all(path_join(target, "inside")), "old");
  // Listing the whole folder catches a temporary file under whatever name it was given.
  EXPECT_EQ(test_names_in(dir.path()), std::vector<std::string>{"settings.json"});
}

TEST(Paths, AtomicWriteGivesItsModeOrKeepsTheReplacedFilesOrTheUmasksAndWritesTheDataPrivately) {
  struct Case {
    const char* what;
    std::optional<mode_t> existing;  // none: a new file
    // Matters for new files without a mode of their own: 0666 without the bits of 022 is 0644, and
    // without those of 077 is 0600.
    mode_t umask;
    std::optional<unsigned> mode;  // asked for
    mode_t expected;
  } cases[] = {
      {"private file", 0600, 022, std::nullopt, 0600},
      {"group-readable file", 0640, 077, std::nullopt, 0640},
      {"new file, usual umask", std::nullopt, 022, std::nullopt, 0644},
      {"new file, private umask", std::nullopt, 077, std::nullopt, 0600},
      {"new file, mode asked for", std::nullopt, 0, 0600u, 0600},
      {"readable file, mode asked for", 0644, 022, 0600u, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("paths_test_");
    const std::string file = path_join(dir.path(), "store.json");
    if (c.existing) {
      ASSERT_TRUE(path_write_file_atomic(file, "old"));
      // chmod sets the exact mode whatever umask the tests were started with.
      ASSERT_EQ(chmod(file.c_str(), *c.existing), 0);
    }
    // The umask belongs to the whole process, so it is put back right after the write and before
    // the first assertion that could leave the test early.
    const mode_t saved = umask(c.umask);
    watched_syncs.clear();
    watch_syncs = true;
    const bool written = path_write_file_atomic(file, "new", c.mode);
    watch_syncs = false;
    umask(saved);
    ASSERT_TRUE(written);
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.expected);
    // While the temporary file holds the data (where a stop would leave it) only the owner reads it.
    ASSERT_FALSE(watched_syncs.empty());
    EXPECT_FALSE(watched_syncs[0].folder);
    // The first sync is that of the temporary file. It must be 0600 even where the finished file
    // ends as 0640 or 0644, so the wider mode may come only after the data is synced.
    EXPECT_EQ(watched_syncs[0].mode, 0600u);
  }
}

TEST(Paths, AtomicWriteSyncsTheFileThenItsFolderThroughDescriptorsClosedOnExec) {
  TempDir dir("paths_test_");
  watched_syncs.clear();
  watch_syncs = true;
  const bool written = path_write_file_atomic(path_join(dir.path(), "store.json"), "data");
  watch_syncs = false;
  ASSERT_TRUE(written);
  // The file's sync puts the data on disk before the new name points to it; the folder's sync then
  // makes the rename itself last. With the order turned round, a power cut could leave the name on
  // an incomplete file.
  ASSERT_EQ(watched_syncs.size(), 2u);
  EXPECT_FALSE(watched_syncs[0].folder);
  EXPECT_TRUE(watched_syncs[1].folder);
  for (const SyncedDescriptor& synced : watched_syncs) EXPECT_TRUE(synced.close_on_exec);
}

TEST(Paths, StaleTemporaryFilesOfThePathAreRemovedOnceOldEnough) {
  TempDir dir("paths_test_");
  const std::string file = path_join(dir.path(), "settings.json");
  // A temporary name is a dot, the file's name, another dot and six characters. The cases with
  // three and seven characters, or with another file's name, are old enough to go but must stay.
  struct Case {
    const char* name;
    bool old;
    bool removed;
  } cases[] = {
      {".settings.json.a1B2c3", true, true},
      {".settings.json.Zz9Yy8", false, false},  // may be a write in progress
      // not a temporary file of this path
      {".settings.json.abc", true, false},
      {".settings.json.abcdefg", true, false},
      {".other.json.a1B2c3", true, false},
      {"settings.json.damaged-1700000000", true, false},
      {"settings.json", true, false},
  };
  // An hour is far beyond the 60 second limit passed below, while files written just now are far
  // within it, so a slow run does not change the outcome.
  const time_t hour_ago = time(nullptr) - 3600;
  for (const Case& c : cases) {
    const std::string path = path_join(dir.path(), c.name);
    ASSERT_TRUE(path_write_file_atomic(path, "x"));
    if (c.old) {
      // Sets access and modification time together. It has to follow the write, which stamps the
      // file with the present time.
      const timespec times[2] = {{hour_ago, 0}, {hour_ago, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
  }
  LogCapture log;
  path_remove_stale_temporaries(file, 60.0);
  for (const Case& c : cases) EXPECT_EQ(path_exists(path_join(dir.path(), c.name)), !c.removed) << c.name;
  EXPECT_TRUE(log.contains("removed " + path_join(dir.path(), ".settings.json.a1B2c3")));
}

/*
 * Exercises UserDefaults on real files: typed reads, registered defaults, delayed and forced
 * saves, and what becomes of a file that is damaged or cannot be replaced. Every test opens its
 * stores on a temporary folder and a loop with a manual clock, then reopens the store or reads the
 * file to see what was saved. Saves go through a temporary file and a rename, so one test replaces
 * rename() to stop a process between the two steps.
 */
#include "platform/foundation/user_defaults.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "tests/platform/foundation/foundation_test_files.h"
#include "tests/support/log_capture.h"
#include "tests/support/override_rights.h"

namespace {

// Set only in a forked child: the process dies the moment a write reaches its rename, as a crash
// or power cut between the temporary file and the rename would leave it.
std::atomic<bool> die_before_rename{false};

}  // namespace

// Being defined in the test program, this takes the place of the C library's rename for the whole
// process, so the store's saves pass through it too. With the flag unset it only forwards.
extern "C" int rename(const char* from, const char* to) {
  if (die_before_rename) _exit(0);
  using RenameFunction = int (*)(const char*, const char*);
  // RTLD_NEXT finds the definition after this one; calling rename by name here would recurse
  // without end.
  static RenameFunction real_rename = reinterpret_cast<RenameFunction>(dlsym(RTLD_NEXT, "rename"));
  return real_rename(from, to);
}

namespace {

class UserDefaultsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Time stands still unless a test advances it, so a delayed save cannot slip in between two
    // checks.
    loop.useManualClock();
    dir = folder.path();
    path = path_join(dir, "settings.json");
  }

  RunLoop loop;
  TempDir folder{"foundation_"};
  std::string dir;
  std::string path;
};

TEST_F(UserDefaultsTest, TypedReadsConvertAndMissingKeysReadAsZero) {
  UserDefaults defaults(path, loop);
  defaults.setBool(true, "bTorvandaEditorAutoRough");
  defaults.setInteger(5, "iTorvandaControlType");
  defaults.setFloat(0.9f, "fTorvandaOptionsSfxVolume");
  defaults.setString("42", "kTorvandaVersion");
  defaults.setObject(Json{{"screen_ratio", 1.0}}, "kTorvandaControlSettingsClassic");

  struct Case {
    const char* key;
    bool as_bool;
    int64_t as_integer;
    // Null skips the text check: the table does not settle how a fraction reads as text.
    const char* as_string;
  };
  const Case cases[] = {
      {"bTorvandaEditorAutoRough", true, 1, ""},
      {"iTorvandaControlType", true, 5, "5"},
      {"fTorvandaOptionsSfxVolume", true, 0, nullptr},  // a fraction truncates to 0
      {"kTorvandaVersion", true, 42, "42"},             // number texts read as numbers
      {"kTorvandaControlSettingsClassic", false, 0, ""},
      {"missing", false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(defaults.boolForKey(c.key), c.as_bool);
    EXPECT_EQ(defaults.integerForKey(c.key), c.as_integer);
    if (c.as_string) {
      EXPECT_EQ(defaults.stringForKey(c.key), c.as_string);
    }
  }
  // Widening a float to a double and narrowing it again loses nothing, so an exact comparison
  // holds.
  EXPECT_EQ(defaults.floatForKey("fTorvandaOptionsSfxVolume"), 0.9f);
  EXPECT_EQ(defaults.dictionaryForKey("kTorvandaControlSettingsClassic")["screen_ratio"], 1.0);
  // A value of another kind is not converted to a dictionary; it reads as null, like a missing
  // one.
  EXPECT_TRUE(defaults.dictionaryForKey("iTorvandaControlType").is_null());
  EXPECT_TRUE(defaults.objectForKey("missing").is_null());

  defaults.setObject(Json(), "iTorvandaControlType");  // storing null removes
  EXPECT_FALSE(defaults.hasKey("iTorvandaControlType"));
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerOnlyForKeysWithoutValue) {
  UserDefaults defaults(path, loop);
  defaults.registerDefaults({{"fTorvandaOptionsSfxVolume", 0.9}, {"kSkipRestartConfirm", true}});
  defaults.setDouble(0.3, "fTorvandaOptionsSfxVolume");
  EXPECT_DOUBLE_EQ(defaults.doubleForKey("fTorvandaOptionsSfxVolume"), 0.3);
  EXPECT_TRUE(defaults.boolForKey("kSkipRestartConfirm"));
  // Removing the stored 0.3 uncovers the registered 0.9 again: the two are kept apart, and neither
  // overwrites the other.
  defaults.removeObjectForKey("fTorvandaOptionsSfxVolume");
  EXPECT_DOUBLE_EQ(defaults.doubleForKey("fTorvandaOptionsSfxVolume"), 0.9);
  ASSERT_TRUE(defaults.synchronize());
  // Registered defaults stay in memory. Were they saved, a default changed later would be hidden
  // by the old one in the file.
  EXPECT_FALSE(Json::parse(foundation_read_file(path)).contains("kSkipRestartConfirm"));
}

// Saves carry no indentation, so their size follows the values and not the square of their depth.
TEST_F(UserDefaultsTest, SavesAreCompact) {
  const std::string nested = R"({"a":{"b":[1,{"c":"d"}]},"k":"v"})";
  foundation_write_file(path, nested);
  UserDefaults defaults(path, loop);
  defaults.setString("v2", "k");
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_EQ(foundation_read_file(path), R"({"a":{"b":[1,{"c":"d"}]},"k":"v2"})");
}

TEST_F(UserDefaultsTest, SettingsSurviveARestart) {
  {
    UserDefaults defaults(path, loop);
    defaults.setString("Player 1", "signedInFacebookAlias");
    defaults.setInteger(3, "kTorvandaControlSettingsSensitivity");
    ASSERT_TRUE(defaults.synchronize());
    defaults.setBool(true, "iTermsAccepted");  // left pending: written when the store goes
  }
  UserDefaults reopened(path, loop);
  EXPECT_EQ(reopened.stringForKey("signedInFacebookAlias"), "Player 1");
  EXPECT_EQ(reopened.integerForKey("kTorvandaControlSettingsSensitivity"), 3);
  EXPECT_TRUE(reopened.boolForKey("iTermsAccepted"));
}

TEST_F(UserDefaultsTest, ChangesAreWrittenShortlyAfterwardsWithoutSynchronize) {
  UserDefaults defaults(path, loop);
  defaults.setBool(true, "bTorvandaDidSetDefaults");
  // Setting a value only marks it for saving; the file appears once the loop's clock has moved
  // past the delay, which 2 seconds covers.
  EXPECT_FALSE(path_exists(path));
  loop.advance(2.0);
  EXPECT_TRUE(Json::parse(foundation_read_file(path))["bTorvandaDidSetDefaults"].get<bool>());
}

TEST_F(UserDefaultsTest, WriteInterruptedBeforeTheRenameKeepsTheOldSettings) {
  {
    UserDefaults defaults(path, loop);
    defaults.setString("old", "kTorvandaVersion");
    ASSERT_TRUE(defaults.synchronize());
  }
  std::string old_text = foundation_read_file(path);

  // The child works on its own copy of memory, so the flag it sets leaves the parent's renames
  // working, while both see the same folder on disk.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    UserDefaults defaults(path, loop);
    defaults.setString("new", "kTorvandaVersion");
    die_before_rename = true;
    defaults.synchronize();
    _exit(1);  // not reached: the rename ends the process
  }
  int status = 0;
  // The exit code tells the two ends apart: 0 comes from the replaced rename, 1 from a
  // synchronize() that returned. Both use _exit, which runs no destructors, so the child's copies
  // of the store and the folder object do nothing on the way out.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the child never reached the rename";

  // The new text sits in a temporary file beside the old one, which is untouched.
  std::vector<std::string> names = test_names_in(dir);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(foundation_read_file(path), old_text);
  {
    UserDefaults reopened(path, loop);
    EXPECT_EQ(reopened.stringForKey("kTorvandaVersion"), "old");
  }
  EXPECT_EQ(test_names_in(dir).size(), 2u) << "a fresh temporary file may be another writer's";

  // Once it is old, the store removes it when it opens.
  const std::string temp = path_join(dir, names[0] == "settings.json" ? names[1] : names[0]);
  // Sets both access and modification time back by 3600 seconds, so the store takes the file for a
  // leftover without the test having to wait.
  const timespec hour_ago[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, temp.c_str(), hour_ago, 0), 0);
  UserDefaults reopened(path, loop);
  EXPECT_EQ(test_names_in(dir), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(reopened.stringForKey("kTorvandaVersion"), "old");
}

TEST_F(UserDefaultsTest, DamagedFileIsSetAsideWithALogLineAndDefaultsApply) {
  struct Case {
    const char* name;
    std::string contents;
  };
  const Case cases[] = {
      {"cut short", "{\"iTorvandaControlType\": 2, \"kTorvan"},
      {"not a dictionary", "[1, 2, 3]"},
      {"empty", ""},
      {"nested too deep",
       R"({"iTorvandaControlType": 2, "x": )" + std::string(1000, '[') + std::string(1000, ']') + "}"},
      // valid for other readers, but far deeper than any setting
      {"nested deeper than a store holds",
       R"({"iTorvandaControlType": 2, "x": )" + std::string(40, '[') + std::string(40, ']') + "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir case_folder("foundation_");
    const std::string& case_dir = case_folder.path();
    std::string case_path = path_join(case_dir, "settings.json");
    foundation_write_file(case_path, c.contents);

    LogCapture log;
    UserDefaults defaults(case_path, loop);
    defaults.registerDefaults({{"iTorvandaControlType", 5}});
    // Several of the damaged texts hold 2 for this key, so reading the registered 5 shows that
    // nothing was salvaged from them.
    EXPECT_EQ(defaults.integerForKey("iTorvandaControlType"), 5);
    EXPECT_TRUE(log.contains("settings file " + case_path + " is damaged"));

    std::vector<std::string> names = test_names_in(case_dir);
    ASSERT_EQ(names.size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a prefix check; the rest
    // of the name is left open.
    EXPECT_EQ(names[0].rfind("settings.json.damaged-", 0), 0u);
    EXPECT_EQ(foundation_read_file(path_join(case_dir, names[0])), c.contents);

    // The store goes on and saves afresh beside the set-aside copy.
    defaults.setInteger(1, "iTorvandaControlType");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(test_names_in(case_dir).size(), 2u);
  }
}

// The store refuses to write over a file it could not take in, so the file is not lost.
TEST_F(UserDefaultsTest, AFileItCannotReadOrSetAsideIsNeverWrittenOver) {
  for (const UnwritableStoreFile& c : foundation_unwritable_store_files()) {
    SCOPED_TRACE(c.what);
    const std::string case_path = path_join(dir, c.name);
    foundation_put_unwritable(c, case_path);
    {
      // The inner block ends the store before the file is checked. A store writes pending changes
      // when it goes, and the refused integer is still pending, so this covers the destructor as
      // well as synchronize().
      ScopedWithoutOverrideRights player_rights;
      // Capturing starts before the store is built, because the line checked first is logged while
      // it opens.
      LogCapture log;
      UserDefaults defaults(case_path, loop);
      EXPECT_TRUE(log.contains(c.logged));
      defaults.setInteger(1, "iTorvandaControlType");
      EXPECT_FALSE(defaults.synchronize());
      EXPECT_TRUE(log.contains("settings not saved: " + case_path + " is kept as it is"));
    }
    EXPECT_TRUE(foundation_unwritable_kept(case_path));
    EXPECT_EQ(test_names_in(dir).size(), 1u);
    // Clears the folder for the next case, whose count of one name would otherwise include this
    // file.
    std::filesystem::remove_all(case_path);
  }
}

}  // namespace

/*
 * Checks the bundle that serves translated strings, application information and resource paths
 * from a folder of JSON files. The fixture writes a fresh folder for each test, with sound,
 * cut-off and too deeply nested tables side by side. A lookup that finds nothing gives back the
 * caller's value, or the key when that is empty, and reports the miss to a handler shared by all
 * bundles. That handler must be taken out before the test that set it ends.
 */
#include "platform/foundation/bundle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "tests/platform/foundation/foundation_test_files.h"
#include "tests/support/log_capture.h"

namespace {

class BundleTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = folder.path();
    path_make_dirs(path_join(dir, "strings"));
    foundation_write_file(path_join(dir, "strings/Editor.json"), R"({"PanicButton": "Back to the track"})");
    foundation_write_file(path_join(dir, "strings/Localizable.json"), R"({"DaysPlural": "days"})");
    foundation_write_file(path_join(dir, "strings/Broken.json"), R"({"cut": )");
    // The text is valid JSON, but its 1000 arrays inside the dictionary make 1001 levels, past the
    // limit of 256. The whole table is refused, so even the plain "deep" entry is not found.
    foundation_write_file(
        path_join(dir, "strings/Deep.json"),
        R"({"deep": "value", "x": )" + std::string(1000, '[') + std::string(1000, ']') + "}");
    foundation_write_file(path_join(dir, "Info.json"),
                          R"({"CFBundleVersion": "17", "CFBundleShortVersionString": "2.1"})");
  }
  // Owns the folder on disk; dir is just its path, so the files last as long as the fixture does.
  TempDir folder{"foundation_"};
  std::string dir;
};

TEST_F(BundleTest, StringTablesFallBackToTheValueThenTheKey) {
  Bundle bundle(dir);
  struct Case {
    const char* key;
    const char* value;
    const char* table;
    const char* expected;
  };
  const Case cases[] = {
      {"PanicButton", "", "Editor", "Back to the track"},
      {"PanicButton", "fallback", "Editor", "Back to the track"},
      // a key the table lacks
      {"TrackSavedMessage", "", "Editor", "TrackSavedMessage"},
      {"TrackSavedMessage", "Saved", "Editor", "Saved"},
      // the application's own table when none is named
      {"DaysPlural", "", "", "days"},
      // tables that are missing or damaged read as empty
      {"ReportProblemDone", "", "Tracks", "ReportProblemDone"},
      {"cut", "", "Broken", "cut"},
      {"deep", "", "Deep", "deep"},
  };
  // The capture starts after the bundle is built, so the complaints found below come from the
  // lookups: a string table is read when it is asked for, not in the constructor.
  LogCapture log;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(bundle.localizedStringForKey(c.key, c.value, c.table), c.expected);
  }
  EXPECT_TRUE(log.contains("Broken.json is not a JSON dictionary"));
  EXPECT_TRUE(log.contains("Deep.json is not a JSON dictionary (nested deeper than 256 levels)"));
}

TEST_F(BundleTest, KeysATableLacksAreReportedToTheMissHandler) {
  Bundle bundle(dir);
  std::vector<std::string> missed;
  // The handler is static and holds a reference to the local vector, so leaving it set would let a
  // later lookup write to a vector that no longer exists.
  Bundle::setStringMissHandler(
      [&](const std::string& table, const std::string& key) { missed.push_back(table + "/" + key); });
  bundle.localizedStringForKey("PanicButton", "", "Editor");
  bundle.localizedStringForKey("TrackSavedMessage", "", "Editor");
  // A miss is reported even when the caller brings a fallback, and a repeated one is reported
  // again, so this key appears twice in the expected list.
  bundle.localizedStringForKey("TrackSavedMessage", "Saved", "Editor");
  bundle.localizedStringForKey("DaysPlural", "", "");
  // With no table named, the miss is reported under Localizable, the table that was searched.
  bundle.localizedStringForKey("Weeks", "", "");
  bundle.localizedStringForKey("ReportProblemDone", "", "Tracks");
  Bundle::setStringMissHandler({});
  // Runs after the handler is gone: it must neither fail nor add to the list.
  bundle.localizedStringForKey("Unheard", "", "Editor");
  EXPECT_EQ(missed, (std::vector<std::string>{"Editor/TrackSavedMessage", "Editor/TrackSavedMessage",
                                              "Localizable/Weeks", "Tracks/ReportProblemDone"}));
}

TEST_F(BundleTest, InfoDictionaryAndResourcePaths) {
  Bundle bundle(dir);
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleVersion"), "17");
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), "2.1");
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("missing"), "");
  EXPECT_EQ(bundle.pathForResource("Info", "json"), path_join(dir, "Info.json"));
  // A file that does not exist gives an empty path, so callers can tell it from a usable one
  // without trying to open it.
  EXPECT_EQ(bundle.pathForResource("career", "data"), "");
}

TEST(MainBundle, HasTheGamesInformation) {
  // Uses the real main bundle, not the fixture's folder, so it needs the game's own information
  // file to be found when the tests run.
  EXPECT_FALSE(Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleVersion").empty());
}

}  // namespace

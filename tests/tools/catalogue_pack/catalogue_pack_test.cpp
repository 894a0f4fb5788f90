// The catalogue packer: the faults of a source it refuses, and the program run on the fixture
// sources, whose output the game's catalogues read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/player/td_career.h"
#include "app/player/td_fleet.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/catalogue_bundle.h"
#include "tools/catalogue_pack/catalogue_source.h"

namespace {

// The fixture source of the kind with one change made through a JSON pointer: a value set, or with
// a null value the member removed.
std::string changed_source(const char* name, const char* pointer, const Json& value) {
  // The fixture is parsed afresh on each call, so one row's change never reaches another.
  Json source = Json::parse(CatalogueBundle::fixtureSource(name));
  const Json::json_pointer at(pointer);
  if (value.is_null()) {
    // A member can only be erased through its container: "/seasons/3" splits into the parent
    // "/seasons" and the last part "3".
    Json& parent = source[at.parent_pointer()];
    if (parent.is_array()) {
      // Arrays erase by number and throw when given a string key, so the last part is converted
      // first.
      parent.erase(static_cast<size_t>(std::stoul(at.back())));
    } else {
      parent.erase(at.back());
    }
  } else {
    // Assigning through a pointer creates an object member that is not there, so a misspelt last
    // part would add a member and leave the intended one as it was.
    source[at] = value;
  }
  return source.dump();
}

int run_packer(const std::string& arguments) {
  // The shell splits the string at blanks into the program's arguments. Error output is dropped
  // because the refused runs are expected to complain.
  const std::string command = std::string(DUSTREK_CATALOGUE_PACK) + " " + arguments + " 2>/dev/null";
  // This is the status as std::system reports it, not the bare exit code, so callers only compare
  // it with 0.
  return std::system(command.c_str());
}

}  // namespace

TEST(CatalogueSource, RefusesSourcesTheGameCannotLookUp) {
  // The fault is a fragment to be found anywhere in the message, so the wording around it may
  // change without breaking a row.
  const struct {
    CatalogueKind kind;
    std::string source;
    const char* fault;
  } rows[] = {
      // not a dictionary of JSON
      {CatalogueKind::Fleet, "{\"cars\": ", "parse error"},
      {CatalogueKind::Career, "[]", "not a dictionary"},
      // fleet
      {CatalogueKind::Fleet, changed_source("fleet.json", "/car_classes", nullptr),
       "\"car_classes\" is not a dictionary"},
      {CatalogueKind::Fleet, changed_source("fleet.json", "/cars/T1C2/class", "Q"),
       "car T1C2: \"class\" names no class"},
      {CatalogueKind::Fleet, changed_source("fleet.json", "/cars/T1C1/upgrades/tyres/0/key", "U_NONE"),
       "car T1C1: upgrade group tyres names a part"},
      {CatalogueKind::Fleet, changed_source("fleet.json", "/cars/R1/upgrades/engine", "U_SPEED"),
       "car R1: upgrade group engine is not a list"},
      // career
      {CatalogueKind::Career, changed_source("career.json", "/events/E1", nullptr), "\"E1\" is missing"},
      {CatalogueKind::Career, changed_source("career.json", "/seasons/3", nullptr), "four seasons"},
      {CatalogueKind::Career, changed_source("career.json", "/seasons/1/events/1", "E77"),
       "season 1 lists an event"},
      {CatalogueKind::Career, changed_source("career.json", "/opponents", nullptr),
       "\"opponents\" is not a dictionary"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fault);
    std::string error;
    // The check is called directly here, without running the program, because the error text is
    // needed and run_packer discards it.
    EXPECT_FALSE(catalogue_pack_source(row.kind, row.source, error));
    EXPECT_NE(error.find(row.fault), std::string::npos) << error;
  }
}

TEST(CatalogueSource, ThePackedFixturesLoadIntoTheGamesCatalogues) {
  TempBundle bundle;
  const std::string fixtures = std::string(DUSTREK_FIXTURES_DIR) + "/catalogues/";
  // Both files must be in the bundle before the catalogues below are constructed, and without them
  // there is nothing to load, so a failed run ends the test.
  ASSERT_EQ(run_packer("fleet " + fixtures + "fleet.json " + bundle.dir() + "/fleet.data"), 0);
  ASSERT_EQ(run_packer("career " + fixtures + "career.json " + bundle.dir() + "/career.data"), 0);

  TDFleet fleet;
  EXPECT_EQ(fleet.cars().size(), 3u);
  EXPECT_EQ(fleet.upgrades().size(), 3u);

  RunLoop loop;
  NotificationCenter center;
  // The services hold plain pointers to the settings and the centre. Both are declared before the
  // career, so they are destroyed after it.
  UserDefaults settings(bundle.dir() + "/settings.json", loop);
  CareerServices services;
  // These stand for a player who has unlocked nothing and has no medals or points; the counts
  // below are of catalogue entries.
  services.isEventUnlocked = [](const std::string&) { return false; };
  services.getMedalForStageKey = [](const std::string&) { return 0; };
  services.rallyBestPoints = [](const std::string&) { return std::optional<int>(); };
  services.settings = &settings;
  services.center = &center;
  TDCareer career(services);
  EXPECT_EQ(career.events().size(), 9u);
  EXPECT_EQ(career.seasons().size(), 4u);
}

TEST(CatalogueSource, TheProgramRefusesBadArgumentsAndSources) {
  TempBundle bundle;
  // This is well-formed JSON, so the refusal has to come from checking the contents and not from
  // parsing.
  bundle.write("broken.json", "{\"cars\": {}}");
  const std::string fixtures = std::string(DUSTREK_FIXTURES_DIR) + "/catalogues/";
  // The source is the good fixture, so only the unknown kind "tracks" can make this run fail.
  EXPECT_NE(run_packer("tracks " + fixtures + "fleet.json " + bundle.dir() + "/x.data"), 0);
  EXPECT_NE(run_packer("fleet " + bundle.dir() + "/missing.json " + bundle.dir() + "/x.data"), 0);
  EXPECT_NE(run_packer("fleet " + bundle.dir() + "/broken.json " + bundle.dir() + "/x.data"), 0);
  // Kind and source are both good here; the output folder does not exist, so a failed write has to
  // show in the exit status too.
  EXPECT_NE(run_packer("fleet " + fixtures + "fleet.json " + bundle.dir() + "/no/folder/x.data"), 0);
}

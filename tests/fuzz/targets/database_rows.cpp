// Texts of the player's local database that the program parses when it reads a row back: a local
// record's ghost and a rally's data. The first byte picks the column, the rest is its text.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/player/database.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/support/scoped_env.h"

namespace {

// A store of its own in the scratch folder, with one record and one rally whose texts each input
// replaces.
struct Store {
  Store() {
    const std::string root = fuzz_scratch_folder() + "/player";
    ScopedEnv data("XDG_DATA_HOME", root + "/data");
    ScopedEnv cache("XDG_CACHE_HOME", root + "/cache");
    database = std::make_unique<Database>();
    record = int32_t(database->setRecordOnTrack("track", 1000, "{}", 1, false));
    database->insertRally("rally", "{}");
    rally = int32_t(database->getUnpublishedRallies().at(0).at("id").get<int64_t>());
  }
  std::unique_ptr<Database> database;
  int32_t record = 0;
  int32_t rally = 0;
};

}  // namespace

FUZZ_TARGET(database_rows) {
  static Store store;
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  Database& db = *store.database;
  if (data[0] % 2 == 0) {
    fuzz_require(db.updateRecordWithId(store.record, 1000, text, false), "the ghost is stored");
    db.getRecordOnTrack("track", 1);
    db.getUnsentRecords();
  } else {
    fuzz_require(db.editRally(store.rally, "rally", text), "the rally is stored");
    db.getRally(store.rally);
    db.getUnpublishedRallies();
  }
  return 0;
}

// Texts of the player's local database that the program parses when it reads a row back: a local
// record's ghost and a rally's data. The first byte picks the column, the rest is its text.
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/player/database.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

// Points an environment variable elsewhere while it lives.
class EnvSetting {
 public:
  EnvSetting(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvSetting() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvSetting(const EnvSetting&) = delete;
  EnvSetting& operator=(const EnvSetting&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A store of its own in the scratch folder, with one record and one rally whose texts each input
// replaces.
struct Store {
  Store() {
    const std::string root = fuzz_scratch_folder() + "/player";
    EnvSetting data("XDG_DATA_HOME", root + "/data");
    EnvSetting cache("XDG_CACHE_HOME", root + "/cache");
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

/*
 * Stores a race ghost per stage in the cloud record database and reads it back. Saving fetches the
 * record under the stage's name, overwrites its ghost fields and writes it again; loading turns
 * the flat record back into a nested ghost and announces it by notification. Both directions share
 * the stage key and the field names, so a rename on one side needs the same on the other.
 */
#include "app/player/td_player.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/services/cloud_record_database.h"

namespace {

constexpr const char* kGhostRecordType = "Ghost";

// Treats a JSON null like an absent key. The result points into object, so it is valid only while
// that object lives unchanged.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Erases the field when there is no value: the record may hold an earlier ghost, whose data would
// otherwise mix with the new one.
void setField(Json& fields, const char* name, const Json* value) {
  if (value) {
    fields[name] = *value;
  } else {
    fields.erase(name);
  }
}

std::string stageText(const Json& stage, const char* key) {
  const Json* value = member(stage, key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

// Runs on the database's queue: touches nothing of the profile.
void saveGhost(CloudRecordDatabase& database, double now, const std::string& name, Json record,
               const Json& stage, const Json& ghost) {
  // A null record, as passed after a failed fetch, becomes a new object; a fetched one keeps the
  // members not set here.
  if (!record.is_object()) record = Json::object();
  record["type"] = kGhostRecordType;
  Json& fields = record["fields"];
  if (!fields.is_object()) fields = Json::object();
  const Json* carData = member(ghost, "car_data");
  const Json empty = Json::object();
  const Json& car = carData ? *carData : empty;
  setField(fields, "stage_key", member(stage, "stage_key"));
  setField(fields, "event_key", member(stage, "event_key"));
  const Json date = now;
  setField(fields, "date", &date);
  setField(fields, "replay", member(ghost, "replay"));
  setField(fields, "checkpoints", member(ghost, "checkpoints"));
  setField(fields, "car_model", member(car, "model"));
  setField(fields, "car_paint", member(car, "paint"));
  setField(fields, "car_rating", member(car, "rating"));
  setField(fields, "time", member(ghost, "time"));
  database.saveRecord(name, record, [](const std::string& error) {
    if (error.empty()) {
      LOG("ghost saved");
    } else {
      LOG("%s", error.c_str());
    }
  });
}

Json ghostFromRecord(const Json& record) {
  const Json* fields = member(record, "fields");
  const Json none = Json::object();
  const Json& from = fields ? *fields : none;
  Json ghost = Json::object();
  for (const char* key : {"replay", "checkpoints", "time"}) {
    if (const Json* value = member(from, key)) ghost[key] = *value;
  }
  Json car = Json::object();
  for (auto [field, key] :
       {std::pair{"car_model", "model"}, {"car_paint", "paint"}, {"car_rating", "rating"}}) {
    if (const Json* value = member(from, field)) car[key] = *value;
  }
  // Without a car field in the record the ghost has no car_data at all, rather than an empty one.
  if (!car.empty()) ghost["car_data"] = car;
  return ghost;
}

}  // namespace

// Event "e1" and stage "s2" give "tre1s2". A missing or non-text key adds nothing to the name.
std::string TDPlayer::ghostKeyForStage(const Json& stage) {
  return "tr" + stageText(stage, "event_key") + stageText(stage, "stage_key");
}

void TDPlayer::setGhost(const Json& ghost, const Json& stage) {
  if (!services_.cloudRecords) return LOG("ghost not saved: no cloud account");
  CloudRecordDatabase* database = services_.cloudRecords;
  const double now = services_.clock ? services_.clock() : 0.0;
  const std::string name = ghostKeyForStage(stage);
  // The callback holds copies and the database pointer, not this, so it does not need the player
  // to be alive when the reply comes.
  database->fetchRecord(
      name, [database, now, name, stage, ghost](const Json& record, const std::string& error) {
        if (!error.empty()) LOG("%s", error.c_str());
        saveGhost(*database, now, name, error.empty() ? record : Json(nullptr), stage, ghost);
      });
}

// Skips the fetch that setGhost makes, for a caller that already holds the record to overwrite.
void TDPlayer::saveGhostRecord(const Json& record, const Json& stage, const Json& ghost) {
  if (!services_.cloudRecords) return LOG("ghost not saved: no cloud account");
  saveGhost(*services_.cloudRecords, services_.clock ? services_.clock() : 0.0, ghostKeyForStage(stage),
            record, stage, ghost);
}

void TDPlayer::loadGhostForStage(const Json& stage) {
  if (!services_.cloudRecords) return LOG("ghost not fetched: no cloud account");
  RunLoop* loop = services_.loop;
  NotificationCenter* center = services_.center;
  // Checked on the loop just before posting, so a player destroyed while the fetch was under way
  // causes no notification.
  std::weak_ptr<int> alive = alive_;
  services_.cloudRecords->fetchRecord(
      ghostKeyForStage(stage), [loop, center, alive](const Json& record, const std::string& error) {
        if (!error.empty()) return LOG("%s", error.c_str());
        // The replace handler matters because dump throws on invalid UTF-8 by default.
        LOG("ghost fetched: %s", record.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
        // The race screen changes its race state on arrival, so it hears of the ghost on the loop.
        loop->post([center, alive, ghost = ghostFromRecord(record)] {
          if (alive.lock()) center->postNotificationName(kPlayerGhostFetchedNotification, nullptr, ghost);
        });
      });
}

// Reads the local settings under the cloud record's name; it starts no fetch.
Json TDPlayer::getGhostForStage(const Json& stage) const {
  return services_.settings->objectForKey(ghostKeyForStage(stage));
}

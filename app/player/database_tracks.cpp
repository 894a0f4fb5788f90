// Records, own tracks, downloaded tracks, ratings and favourites.

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/player/database.h"
#include "common/utils/json.h"
#include "platform/base/json.h"

namespace {

// Null when the values are no object or the key is absent. A key holding JSON null still gives a
// pointer, which optional_value relies on to tell "absent" from "empty". The pointer leads into
// `values` and is good only while that stays alive and unchanged.
const Json* value_of(const Json& values, const char* key) {
  if (!values.is_object()) return nullptr;
  auto it = values.find(key);
  return it == values.end() ? nullptr : &*it;
}

// Numbers of a values dictionary are read as 32-bit integers (truncated, clamped), flags as 0 or 1;
// anything else, or no value at all, as 0.
int32_t int32_value(const Json& values, const char* key) {
  // The bounds are 64-bit so that the comparisons below take place before the value is narrowed.
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  const Json* value = value_of(values, key);
  if (!value) return 0;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  // Unsigned comes first because is_number_integer is true for unsigned numbers as well. Read as
  // int64_t, 9223372036854775808 would turn negative and be clamped to the lowest value instead of
  // 2147483647.
  if (value->is_number_unsigned())
    return static_cast<int32_t>(std::min<uint64_t>(value->get<uint64_t>(), kMax));
  if (value->is_number_integer())
    return static_cast<int32_t>(std::clamp<int64_t>(value->get<int64_t>(), kMin, kMax));
  if (value->is_number_float()) {
    double number = value->get<double>();
    // NaN passes through clamp unchanged, and converting it to an integer is undefined, so it is
    // caught before.
    if (std::isnan(number)) return 0;
    // Truncation goes toward zero: -2.7 gives -2, and 1e12 gives 2147483647. Both bounds are exact
    // as doubles, so the clamped number fits the cast.
    return static_cast<int32_t>(std::clamp<double>(std::trunc(number), kMin, kMax));
  }
  return 0;
}

// Numbers read as single-precision floats (clamped to the float range); anything else as 0.
double float_value(const Json& values, const char* key) {
  constexpr double kMax = std::numeric_limits<float>::max();
  const Json* value = value_of(values, key);
  // A boolean is no number here: true reads as 0.0, whereas int32_value reads it as 1.
  if (!value || !value->is_number()) return 0.0;
  double number = value->get<double>();
  if (std::isnan(number)) return 0.0;
  // Clamped before narrowing, since converting a double beyond the float range is undefined;
  // infinity becomes the largest float. The result keeps float precision even though it is
  // returned as a double, so 0.1 comes back as about 0.1000000015.
  return static_cast<float>(std::clamp(number, -kMax, kMax));
}

// Nothing is converted to text: a number under the key gives empty text, just as a missing key
// does.
std::string text_value(const Json& values, const char* key) {
  const Json* value = value_of(values, key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

// A value for a column the update sets only when the key is there; null keeps the column.
SqlValue optional_value(const Json& values, const char* key, SqlValue (*read)(const Json&, const char*)) {
  // Presence decides, not content: {"title": null} has the key, so the title is read as empty text
  // and overwrites the column, while {} leaves the column as it is.
  return value_of(values, key) ? read(values, key) : SqlValue(nullptr);
}
// These three give the readers one common signature, so that optional_value can take any of them
// as a function pointer.
SqlValue text_column(const Json& values, const char* key) { return text_value(values, key); }
SqlValue int_column(const Json& values, const char* key) { return int32_value(values, key); }
SqlValue float_column(const Json& values, const char* key) { return float_value(values, key); }

// The ghost text of a local record: checkpoints and car data as they are, the replay parsed from its
// text so the ghost nests it. A part that is absent (or a replay that does not parse) is left out.
std::string record_ghost(const Json& values) {
  // Starting from an object makes a ghost without parts "{}" rather than "null"; add_record_ghost
  // accepts objects only.
  Json ghost = Json::object();
  if (const Json* checkpoints = value_of(values, "checkpoints")) ghost["checkpoints"] = *checkpoints;
  // Only text is taken as a replay; a replay that is already nested JSON is left out.
  if (const Json* replay = value_of(values, "replay"); replay && replay->is_string()) {
    if (auto parsed = utils_json_from_string(replay->get<std::string>()))
      ghost["replay"] = std::move(*parsed);
  }
  if (const Json* car_data = value_of(values, "car_data")) ghost["car_data"] = *car_data;
  // Should the ghost not convert to text, the record is still stored, with a ghost that parses but
  // holds no parts.
  return utils_json_to_string(ghost).value_or("{}");
}

// The ghost's parts as a record carries them: the replay back as text.
void add_record_ghost(Json& record, const std::string& ghost_text) {
  std::optional<Json> ghost = utils_json_from_string(ghost_text);
  // With an unreadable ghost the record keeps the keys it already has, so the caller still gets
  // its id and time.
  if (!ghost || !ghost->is_object()) return;
  if (const Json* checkpoints = value_of(*ghost, "checkpoints")) record["checkpoints"] = *checkpoints;
  if (const Json* car_data = value_of(*ghost, "car_data")) record["car_data"] = *car_data;
  if (const Json* replay = value_of(*ghost, "replay")) {
    // The text is written anew from the nested value, so its spacing or key order may differ from
    // the text first given to record_ghost.
    if (auto text = utils_json_to_string(*replay)) record["replay"] = std::move(*text);
  }
}

}  // namespace

// Local records.

int64_t Database::getRecordsCount() const {
  // Counts rows of both directions, whether uploaded, waiting or set aside.
  return sql_count(database_, "SELECT COUNT(*) FROM local_records");
}

int64_t Database::getRecordTimeOnTrack(const std::string& track, int32_t direction) const {
  int64_t time = 0;
  // `reversed` holds the direction number 1 or 2, not a flag, so 0 matches no record stored under
  // that rule. The answer is 0 for a failed query too, and a record stored with time 0 looks the
  // same as none.
  sql_select(database_,
             {"SELECT time FROM local_records WHERE track = ? AND reversed = ? LIMIT 1", {track, direction}},
             SqlSelectLog::OnFailure, [&](const SqlStatement& row) { time = row.columnInt(0); });
  return time;
}

Json Database::getRecordOnTrack(const std::string& track, int32_t direction) const {
  Json record;
  sql_select(database_,
             {"SELECT id, time, ghost FROM local_records WHERE track = ? AND reversed = ? LIMIT 1",
              {track, direction}},
             SqlSelectLog::OnFailure, [&](const SqlStatement& row) {
               // The time is read as a real number here, although getRecordTimeOnTrack and
               // getUnsentRecords give it as an integer.
               record = {{"id", row.columnInt(0)}, {"time", row.columnDouble(1)}};
               add_record_ghost(record, row.columnText(2));
             });
  return record;
}

int64_t Database::setRecordOnTrack(const std::string& track, const Json& values, int32_t direction,
                                   bool uploaded) {
  // An "uploaded" key in the values is ignored here; the parameter decides. A missing time is
  // stored as 0.
  return setRecordOnTrack(track, int32_value(values, "time"), record_ghost(values), direction, uploaded);
}

int64_t Database::setRecordOnTrack(const std::string& track, int32_t time, const std::string& ghost,
                                   int32_t direction, bool uploaded) {
  // This adds a row even when the track and direction already have a record. Replacing one is done
  // by row id with updateRecordWithId.
  return execInsertQuery(
      {"INSERT INTO local_records (track, time, ghost, reversed, uploaded) VALUES (?, ?, ?, ?, ?)",
       {track, time, ghost, direction, int64_t{uploaded}}},
      database_);
}

bool Database::updateRecordWithId(int32_t id, const Json& values) {
  // The whole record is rewritten: a missing "time" stores 0, missing ghost parts are dropped, and
  // a missing "uploaded" makes the record unsent. Unlike updateConstructionTrackWithId, nothing is
  // kept from the old row, so the values must be complete.
  return updateRecordWithId(id, int32_value(values, "time"), record_ghost(values),
                            int32_value(values, "uploaded") != 0);
}

bool Database::updateRecordWithId(int32_t id, int32_t time, const std::string& ghost, bool uploaded) {
  // Writing 0 to `uploaded` also wipes the refusal count: a row set aside at -3 goes back to 0 and
  // is offered by getUnsentRecords again.
  return execUpdateQuery({"UPDATE local_records SET time = ?, ghost = ?, uploaded = ? WHERE id = ?",
                          {time, ghost, int64_t{uploaded}, id}},
                         database_);
}

bool Database::updateRecordWithId(int32_t id, bool uploaded) {
  // Passing false likewise clears the refusals, so it must not be used merely to say that a
  // sending attempt failed; addRecordRefusal counts those.
  return execUpdateQuery({"UPDATE local_records SET uploaded = ? WHERE id = ?", {int64_t{uploaded}, id}},
                         database_);
}

Json Database::getUnsentRecords() const {
  // With a limit of 3 refusals the range admits 0, -1 and -2: never refused, refused once, refused
  // twice. A 1 is uploaded and a -3 is set aside, so both stay out. The ghost is passed on as
  // stored text.
  return sql_list(
      database_,
      {"SELECT id, track, time, ghost, reversed FROM local_records WHERE uploaded <= 0 AND uploaded > ? "
       "ORDER BY id",
       {int64_t{-kRecordRefusalsToSetAside}}},
      [](const SqlStatement& row) {
        return Json{{"record_id", row.columnInt(0)},
                    {"track_id", row.columnText(1)},
                    {"time", row.columnInt(2)},
                    {"ghost", row.columnText(3)},
                    {"reversed", row.columnInt(4)}};
      });
}

int Database::addRecordRefusal(int32_t id) {
  // The condition keeps an uploaded row at 1; without it a late refusal would turn 1 into 0 and
  // the record would be sent again.
  if (!execUpdateQuery(
          {"UPDATE local_records SET uploaded = uploaded - 1 WHERE id = ? AND uploaded <= 0", {id}},
          database_))
    return -1;
  // An uploaded or missing row passes the update without a change, then matches nothing in the
  // query below, so -1 remains. Otherwise 0 becomes -1 and 1 is returned; the third refusal
  // returns 3 and takes the row out of getUnsentRecords.
  int refusals = -1;
  sql_select(database_, {"SELECT -uploaded FROM local_records WHERE id = ? AND uploaded <= 0", {id}},
             SqlSelectLog::OnFailure,
             [&](const SqlStatement& row) { refusals = static_cast<int>(row.columnInt(0)); });
  return refusals;
}

bool Database::setRecordAside(int32_t id) {
  // The update also completes when no row matches, so the count of changed rows tells whether one
  // was there. It must be asked directly after a successful update, because it reports on the
  // connection's latest completed change. A row already set aside counts as changed, so repeating
  // the call is still true.
  return execUpdateQuery({"UPDATE local_records SET uploaded = ? WHERE id = ? AND uploaded <= 0",
                          {int64_t{-kRecordRefusalsToSetAside}, id}},
                         database_) &&
         sqlite3_changes(database_) > 0;
}

// Own tracks.

Json Database::getConstructionTracks() const {
  // IS NOT treats NULL as different from 1, so a row without a published value is listed; `<> 1`
  // would drop it.
  return sql_list(database_,
                  {"SELECT id, title, date_updated FROM construction WHERE published IS NOT 1 "
                   "ORDER BY date_updated DESC, id DESC",
                   {}},
                  [](const SqlStatement& row) {
                    return Json{{"id", row.columnInt(0)},
                                {"title", row.columnText(1)},
                                {"date_updated", row.columnInt(2)}};
                  });
}

int64_t Database::getConstructionTracksCount() const {
  // Published tracks count too, so this can exceed the length of getConstructionTracks.
  return sql_count(database_, "SELECT COUNT(*) FROM construction");
}

Json Database::getConstructionTrackForId(int32_t id) const {
  Json track;
  sql_select(database_,
             {"SELECT id, title, data, time, ghost, latitude, longitude, country, city, difficulty, type, "
              "date_updated, length FROM construction WHERE id = ?",
              {id}},
             SqlSelectLog::OnFailure, [&](const SqlStatement& row) {
               // The ghost is returned as stored text here; getConstructionRecordForTrack is the
               // one that takes it apart.
               track = {{"id", row.columnInt(0)},           {"title", row.columnText(1)},
                        {"data", row.columnText(2)},        {"time", row.columnInt(3)},
                        {"ghost", row.columnText(4)},       {"latitude", row.columnDouble(5)},
                        {"longitude", row.columnDouble(6)}, {"country", row.columnText(7)},
                        {"city", row.columnText(8)},        {"difficulty", row.columnInt(9)},
                        {"type", row.columnInt(10)},        {"date_updated", row.columnInt(11)},
                        {"length", row.columnDouble(12)}};
             });
  return track;
}

int64_t Database::insertConstructionTrack(const Json& values) {
  // The time 0.0 and the ghost '{}' are fixed in the statement and have no bound value, so the
  // third value is the latitude. getConstructionRecordForTrack reads that pair as "no test run
  // yet".
  return execInsertQuery(
      {"INSERT INTO construction (title, data, time, ghost, latitude, longitude, country, city, difficulty, "
       "type, "
       "date_updated, length, published) VALUES (?, ?, 0.0, '{}', ?, ?, ?, ?, ?, ?, ?, ?, 0)",
       {text_value(values, "title"), text_value(values, "data"), float_value(values, "latitude"),
        float_value(values, "longitude"), text_value(values, "country"), text_value(values, "city"),
        int32_value(values, "difficulty"), int32_value(values, "type"), now(),
        float_value(values, "length")}},
      database_);
}

// The values must stand in the order of the question marks, which is not the table's column order.
// With {"title": "A"} only the title, date_updated and the id are bound to something other than
// null; the other columns keep what they hold. Because null means "keep", no column can be set to
// NULL this way.
bool Database::updateConstructionTrackWithId(int32_t id, const Json& values) {
  // One fixed statement: a column whose key is absent is bound null and keeps its value, so no
  // key of the values ever reaches the statement text.
  return execUpdateQuery(
      {"UPDATE construction SET title = COALESCE(?, title), data = COALESCE(?, data), "
       "length = COALESCE(?, length), country = COALESCE(?, country), city = COALESCE(?, city), "
       "time = COALESCE(?, time), ghost = COALESCE(?, ghost), latitude = COALESCE(?, latitude), "
       "longitude = COALESCE(?, longitude), difficulty = COALESCE(?, difficulty), type = COALESCE(?, type), "
       "published = COALESCE(?, published), date_updated = ? WHERE id = ?",
       {optional_value(values, "title", text_column), optional_value(values, "data", text_column),
        optional_value(values, "length", float_column), optional_value(values, "country", text_column),
        optional_value(values, "city", text_column), optional_value(values, "time", int_column),
        optional_value(values, "ghost", text_column), optional_value(values, "latitude", float_column),
        optional_value(values, "longitude", float_column), optional_value(values, "difficulty", int_column),
        optional_value(values, "type", int_column), optional_value(values, "published", int_column), now(),
        id}},
      database_);
}

bool Database::deleteConstructionTrackWithId(int32_t id) {
  // The best test run is kept in the same row, so it goes with the track.
  return execUpdateQuery({"DELETE FROM construction WHERE id = ?", {id}}, database_);
}

Json Database::getConstructionRecordForTrack(int32_t id) const {
  Json record;
  sql_select(database_, {"SELECT time, ghost FROM construction WHERE id = ?", {id}}, SqlSelectLog::Never,
             [&](const SqlStatement& row) {
               double time = row.columnDouble(0);
               std::optional<Json> ghost = utils_json_from_string(row.columnText(1));
               // Each early return leaves `record` null. A new track stops here, since its time is
               // 0.
               if (time <= 0 || !ghost || !ghost->is_object()) return;
               for (const char* key : {"checkpoints", "replay", "car_data"}) {
                 // A ghost lacking any of the three parts counts as no record. Checking first also
                 // matters for the reads below, where operator[] would add a missing key as null.
                 if (!ghost->contains(key)) return;
               }
               // The replay stays nested as the ghost holds it, while getRecordOnTrack gives it as
               // text.
               record = {{"time", time},
                         {"checkpoints", (*ghost)["checkpoints"]},
                         {"replay", (*ghost)["replay"]},
                         {"car_data", (*ghost)["car_data"]}};
             });
  return record;
}

// Downloaded tracks.

int64_t Database::insertCachedTrackWithId(const std::string& id, const std::string& data,
                                          const std::string& author, const std::string& title) {
  // The access time is set at once, so a fresh download leads getCachedTracks. The id is the
  // table's primary key, which is why a repeated insert fails; the number returned is SQLite's own
  // row number, not the track id.
  return execInsertQuery(
      {"INSERT INTO track_cache (id, title, author, data, last_access) VALUES (?, ?, ?, ?, ?)",
       {id, title, author, data, now()}},
      trackCache_);
}

bool Database::updateCachedTrackAccessForId(const std::string& id) {
  // Only the access time changes. True is also the answer for an id that is not cached.
  return execUpdateQuery({"UPDATE track_cache SET last_access = ? WHERE id = ?", {now(), id}}, trackCache_);
}

Json Database::getCachedTrackForId(const std::string& id) const {
  Json track;
  // Reading does not touch `last_access`; a caller that opens the track calls
  // updateCachedTrackAccessForId for that. Both id keys below are filled from the argument, so
  // they are not selected.
  sql_select(trackCache_, {"SELECT title, author, data FROM track_cache WHERE id = ?", {id}},
             SqlSelectLog::Never, [&](const SqlStatement& row) {
               track = {{"title", row.columnText(0)},
                        {"author", row.columnText(1)},
                        {"data", row.columnText(2)},
                        {"track_id", id},
                        {"id", id}};
             });
  return track;
}

Json Database::getCachedTracks() const {
  // The track data is left out to keep the list light. Tracks used within the same second are
  // ordered by the later inserted row number.
  return sql_list(
      trackCache_,
      {"SELECT id, title, author, last_access FROM track_cache ORDER BY last_access DESC, rowid DESC", {}},
      [](const SqlStatement& row) {
        std::string id = row.columnText(0);
        // "url" and "id" both carry the track's server id, and "date" is the time of last access.
        return Json{{"url", id},
                    {"id", id},
                    {"title", row.columnText(1)},
                    {"author", row.columnText(2)},
                    {"date", row.columnInt(3)}};
      });
}

// Ratings and favourites.

int64_t Database::insertRatingForTrack(const std::string& track, int32_t rating) {
  // `track_id` is not unique, so rating a track again adds a row; checkRatingForTrack tells
  // beforehand whether one exists.
  return execInsertQuery({"INSERT INTO rating (track_id, rating) VALUES (?, ?)", {track, rating}}, database_);
}

bool Database::checkRatingForTrack(const std::string& track) const {
  return sql_row_exists(database_, {"SELECT 1 FROM rating WHERE track_id = ? LIMIT 1", {track}});
}

int64_t Database::insertFavouriteTrackWithId(const std::string& track, const std::string& author,
                                             const std::string& title) {
  // Adding the same favourite twice stores two rows, and getFavouriteTracks then lists the track
  // twice. checkFavouriteTrackForId answers whether it is already there.
  return execInsertQuery(
      {"INSERT INTO favourites (track_id, title, author, date_created) VALUES (?, ?, ?, ?)",
       {track, title, author, now()}},
      database_);
}

bool Database::deleteFavouriteTrackWithId(const std::string& track) {
  // True also when the track was no favourite, since a delete without a match completes.
  return execUpdateQuery({"DELETE FROM favourites WHERE track_id = ?", {track}}, database_);
}

bool Database::checkFavouriteTrackForId(const std::string& track) const {
  return sql_row_exists(database_, {"SELECT 1 FROM favourites WHERE track_id = ? LIMIT 1", {track}});
}

Json Database::getFavouriteTracks() const {
  // The row id only settles the order within one second and is not returned; favourites are
  // removed by track id.
  return sql_list(
      database_, {"SELECT track_id, title, author FROM favourites ORDER BY date_created DESC, id DESC", {}},
      [](const SqlStatement& row) {
        std::string id = row.columnText(0);
        return Json{{"url", id}, {"id", id}, {"title", row.columnText(1)}, {"author", row.columnText(2)}};
      });
}

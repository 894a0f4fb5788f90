// Currency and event journals, track lists and rallies.

#include "app/player/database.h"
#include "common/utils/json.h"
#include "platform/base/json.h"

// Transactions and events.

bool Database::addTransactionCoins(int32_t coins, int32_t cash, int32_t tokens, const std::string& note) {
  // The row starts with uploaded 0, so getUnsentTransactions offers it until
  // setUploadedTransaction marks it. The insert answers the new row id or -1, and the comparison
  // with 0 turns that into success or failure.
  return execInsertQuery({"INSERT INTO transactions (time, coins, cash, tokens, note, uploaded) "
                          "VALUES (?, ?, ?, ?, ?, 0)",
                          {now(), coins, cash, tokens, note}},
                         database_) >= 0;
}

Json Database::getTransactions() const {
  // The whole journal, sent or not. now() counts whole seconds, so several rows can share a time;
  // the id keeps those in the order they were written.
  return sql_list(database_,
                  {"SELECT time, coins, cash, tokens, note FROM transactions ORDER BY time, id", {}},
                  [](const SqlStatement& row) {
                    return Json{{"time", row.columnInt(0)},
                                {"coins", row.columnInt(1)},
                                {"cash", row.columnInt(2)},
                                {"tokens", row.columnInt(3)},
                                {"note", row.columnText(4)}};
                  });
}

Json Database::getUnsentTransactions() const {
  // Rows older than the `uploaded` column hold NULL there, and NULL = 0 is not true in SQL, so
  // both tests are needed or those rows would never be offered. The limit makes batches: with 45
  // unsent rows, a caller that marks each batch gets 20, then 20, then 5. Rows left unmarked come
  // back in the next call.
  return sql_list(database_,
                  {"SELECT id, time, coins, cash, tokens, note FROM transactions "
                   "WHERE uploaded IS NULL OR uploaded = 0 ORDER BY time, id LIMIT 20",
                   {}},
                  [](const SqlStatement& row) {
                    return Json{{"id", row.columnInt(0)},     {"time", row.columnInt(1)},
                                {"coins", row.columnInt(2)},  {"cash", row.columnInt(3)},
                                {"tokens", row.columnInt(4)}, {"note", row.columnText(5)}};
                  });
}

bool Database::setUploadedTransaction(int32_t id) {
  // An update that matches no row still completes, so true means the statement ran, not that a row
  // with this id exists.
  return execUpdateQuery({"UPDATE transactions SET uploaded = 1 WHERE id = ?", {id}}, database_);
}

bool Database::addEvent(const std::string& key, const Json& dict) {
  // A dictionary that cannot be written as text is also stored as empty text, so the event itself
  // is still recorded.
  std::string data = dict.is_null() ? std::string() : utils_json_to_string(dict).value_or(std::string());
  return execInsertQuery({"INSERT INTO event (time, event_key, event_data, uploaded) VALUES (?, ?, ?, 0)",
                          {now(), key, data}},
                         database_) >= 0;
}

Json Database::getUnsentEvents() const {
  return sql_list(database_,
                  {"SELECT id, time, event_key, event_data FROM event "
                   "WHERE uploaded IS NULL OR uploaded = 0 ORDER BY time, id LIMIT 20",
                   {}},
                  [](const SqlStatement& row) {
                    // "event_data" goes out as the stored text, not parsed. It may be empty, so a
                    // reader must expect text that is no JSON.
                    return Json{{"id", row.columnInt(0)},
                                {"time", row.columnInt(1)},
                                {"event_key", row.columnText(2)},
                                {"event_data", row.columnText(3)}};
                  });
}

bool Database::setUploadedEvent(int32_t id) {
  return execUpdateQuery({"UPDATE event SET uploaded = 1 WHERE id = ?", {id}}, database_);
}

// Track lists.

Json Database::getTrackLists() const {
  // AUTOINCREMENT never hands out an id twice, so descending ids put the newest list first.
  Json lists = sql_list(database_, {"SELECT id, title FROM track_lists ORDER BY id DESC", {}},
                        [](const SqlStatement& row) {
                          return Json{{"id", row.columnInt(0)}, {"title", row.columnText(1)}};
                        });
  if (lists.is_array()) {
    // The items are read after the list query has ended, with one more query for each list: 5
    // lists take 6 queries. An answer that is no array is returned unchanged.
    for (Json& list : lists) list["tracks"] = getTrackListItems(list["id"].get<int32_t>());
  }
  return lists;
}

bool Database::insertTrackList(const std::string& title) {
  return execInsertQuery({"INSERT INTO track_lists (title) VALUES (?)", {title}}, database_) >= 0;
}

bool Database::deleteTrackList(int32_t id) {
  // A list whose items could not be removed stays, so no item is left without its list.
  if (!execUpdateQuery({"DELETE FROM track_list_items WHERE track_list_id = ?", {id}}, database_))
    return false;
  // An empty list gets here too, since a delete that matches no items still completes.
  return execUpdateQuery({"DELETE FROM track_lists WHERE id = ?", {id}}, database_);
}

bool Database::editTrackList(int32_t id, const std::string& title) {
  return execUpdateQuery({"UPDATE track_lists SET title = ? WHERE id = ?", {title, id}}, database_);
}

Json Database::getTrackListItems(int32_t listId) const {
  return sql_list(
      database_,
      {"SELECT id, track_id, track_title FROM track_list_items WHERE track_list_id = ? ORDER BY id DESC",
       {listId}},
      [](const SqlStatement& row) {
        // Two ids that must not be mixed up: "id" is the track's own id as text, "item_id" is the
        // row id that deleteTrackListItem takes.
        return Json{{"id", row.columnText(1)}, {"item_id", row.columnInt(0)}, {"title", row.columnText(2)}};
      });
}

bool Database::insertTrackListItem(const std::string& trackId, const std::string& title, int32_t listId) {
  // The table does not require tracks to be unique, so adding a track twice gives two items, each
  // with its own item id.
  return execInsertQuery(
             {"INSERT INTO track_list_items (track_list_id, track_id, track_title) VALUES (?, ?, ?)",
              {listId, trackId, title}},
             database_) >= 0;
}

bool Database::deleteTrackListItem(int32_t itemId) {
  // Deletes by row id, so just one entry goes even when the same track stands in the list twice.
  return execUpdateQuery({"DELETE FROM track_list_items WHERE id = ?", {itemId}}, database_);
}

// User rallies and downloaded custom rallies.

bool Database::insertRally(const std::string& title, const std::string& data) {
  // A new rally starts unpublished, which puts it in getUnpublishedRallies until setRally changes
  // the flag.
  return execInsertQuery(
             {"INSERT INTO user_rallies (title, published, date_updated, data) VALUES (?, 0, ?, ?)",
              {title, now(), data}},
             database_) >= 0;
}

bool Database::deleteRally(int32_t id) {
  return execUpdateQuery({"DELETE FROM user_rallies WHERE id = ?", {id}}, database_);
}

bool Database::editRally(int32_t id, const std::string& title, const std::string& data) {
  return execUpdateQuery({"UPDATE user_rallies SET title = ?, data = ? WHERE id = ?", {title, data, id}},
                         database_);
}

bool Database::setRally(int32_t id, bool published) {
  // The braces turn the flag into the integer 1 or 0, the form that the `published = 0` test of
  // getUnpublishedRallies compares with.
  return execUpdateQuery({"UPDATE user_rallies SET published = ? WHERE id = ?", {int64_t{published}, id}},
                         database_);
}

Json Database::getUnpublishedRallies() const {
  // Most recent date first; rallies dated within the same second fall back to the higher id. The
  // rally's data is left out here and comes from getRally.
  return sql_list(database_,
                  {"SELECT id, title, date_updated FROM user_rallies WHERE published = 0 "
                   "ORDER BY date_updated DESC, id DESC",
                   {}},
                  [](const SqlStatement& row) {
                    return Json{{"id", row.columnInt(0)},
                                {"title", row.columnText(1)},
                                {"date_updated", row.columnInt(2)}};
                  });
}

Json Database::getRally(int32_t id) const {
  // Stays null unless a row is found, which is how a missing rally is reported.
  Json rally;
  sql_select(database_, {"SELECT id, title, data FROM user_rallies WHERE id = ?", {id}}, SqlSelectLog::Never,
             [&](const SqlStatement& row) {
               rally = {{"id", row.columnInt(0)}, {"title", row.columnText(1)}};
               // Text that does not parse leaves the "data" key out while id and title are still
               // returned, so a reader must check for the key.
               if (auto data = utils_json_from_string(row.columnText(2))) rally["data"] = std::move(*data);
             });
  return rally;
}

bool Database::getCustomRally(const std::string& rallyId) const {
  // Only the presence of a row counts; the `downloaded` column is not looked at.
  return sql_row_exists(database_, {"SELECT 1 FROM custom_rallies WHERE rally_id = ? LIMIT 1", {rallyId}});
}

bool Database::insertCustomRally(const std::string& rallyId) {
  // `rally_id` is not unique in the table: a second insert of the same rally adds another row, and
  // getCustomRally answers the same as before.
  return execInsertQuery({"INSERT INTO custom_rallies (rally_id, downloaded) VALUES (?, 1)", {rallyId}},
                         database_) >= 0;
}

/*
 * Wraps one SQLite prepared statement and builds the selection helpers on it. sql_select prepares,
 * binds and then steps through the rows, handing the statement to a callback that reads the
 * columns of the current row; done() afterwards tells an exhausted result from a failed step. The
 * count, existence and list helpers go through sql_select and collect their answer by reference in
 * the callback.
 */
#include "common/sqlite/sql_statement.h"

#include <sqlite3.h>

#include <climits>

#include "platform/base/json.h"
#include "platform/base/log.h"

SqlStatement::SqlStatement(sqlite3* db, const char* sql) : db_(db) {
  if (db_ && sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

SqlStatement::~SqlStatement() {
  if (!statement_) return;
  sqlite3_reset(statement_);
  sqlite3_finalize(statement_);
}

bool SqlStatement::bind(const std::vector<SqlValue>& values) {
  if (!statement_) return false;
  // SQLite numbers parameters from 1, whereas result columns, as in columnInt(0), count from 0.
  int index = 1;
  for (const SqlValue& value : values) {
    int result = SQLITE_OK;
    if (const auto* integer = std::get_if<int64_t>(&value)) {
      result = sqlite3_bind_int64(statement_, index, *integer);
    } else if (const auto* real = std::get_if<double>(&value)) {
      result = sqlite3_bind_double(statement_, index, *real);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      // The length travels as an int, so longer text is refused before the cast could wrap it.
      // SQLITE_TRANSIENT makes SQLite copy the bytes, so the values need not outlive this call.
      result = text->size() > INT_MAX ? SQLITE_TOOBIG
                                      : sqlite3_bind_text(statement_, index, text->data(),
                                                          static_cast<int>(text->size()), SQLITE_TRANSIENT);
    } else {
      result = sqlite3_bind_null(statement_, index);
    }
    if (result != SQLITE_OK) return false;
    ++index;
  }
  return true;
}

bool SqlStatement::step() {
  // Cleared first, so an error after an earlier completion cannot leave done() true.
  done_ = false;
  if (!statement_) return false;
  int result = sqlite3_step(statement_);
  done_ = result == SQLITE_DONE;
  return result == SQLITE_ROW;
}

int64_t SqlStatement::columnInt(int column) const { return sqlite3_column_int64(statement_, column); }

double SqlStatement::columnDouble(int column) const { return sqlite3_column_double(statement_, column); }

std::string SqlStatement::columnText(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (!text) return std::string();
  // Asking for the byte count after the text gives the size of the UTF-8 form; with it, text
  // containing zero bytes is kept whole.
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

bool SqlStatement::columnIsNull(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

const char* SqlStatement::error() const {
  // Without a connection SQLite has no message of its own to give.
  return db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(SQLITE_CANTOPEN);
}

bool sql_select(sqlite3* db, const SqlQuery& query, SqlSelectLog log,
                const std::function<void(const SqlStatement&)>& on_row) {
  SqlStatement statement(db, query.sql);
  if (!statement.prepared() || !statement.bind(query.values)) {
    if (log == SqlSelectLog::OnFailure) LOG("Error while creating select statement. '%s'", statement.error());
    return false;
  }
  while (statement.step()) on_row(statement);
  // step() answers false both at the end and on an error. Rows before the error have already
  // reached on_row.
  if (!statement.done()) {
    if (log == SqlSelectLog::OnFailure) LOG("Error while reading record. '%s'", statement.error());
    return false;
  }
  return true;
}

int64_t sql_count(sqlite3* db, const char* sql) {
  int64_t count = 0;
  sql_select(db, {sql, {}}, SqlSelectLog::OnFailure,
             [&](const SqlStatement& row) { count = row.columnInt(0); });
  return count;
}

bool sql_row_exists(sqlite3* db, const SqlQuery& query) {
  bool found = false;
  sql_select(db, query, SqlSelectLog::Never, [&](const SqlStatement&) { found = true; });
  return found;
}

Json sql_list(sqlite3* db, const SqlQuery& query, const std::function<Json(const SqlStatement&)>& make_row) {
  Json rows = Json::array();
  bool ok = sql_select(db, query, SqlSelectLog::OnFailure,
                       [&](const SqlStatement& row) { rows.push_back(make_row(row)); });
  // Rows gathered before a failing step are dropped, so a partial list cannot pass for a full one;
  // a selection without matches gives an empty array, not null.
  return ok ? rows : Json();
}

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "common/utils/json_fwd.h"

struct sqlite3;
struct sqlite3_stmt;

// A value bound to one statement parameter; the alternative decides how it is bound (null, integer,
// real, text).
using SqlValue = std::variant<std::nullptr_t, int64_t, double, std::string>;

// A statement text of the program with the values of its "?" parameters, in order. Outside values
// only ever travel in `values`, never in `sql`.
struct SqlQuery {
  const char* sql;
  std::vector<SqlValue> values;
};

// One prepared statement. Whatever happens (a failed prepare, bind or step, an early return), the
// destructor resets and finalises it.
class SqlStatement {
 public:
  // Prepares `sql` on `db`; a null connection (a file that could not be opened) fails the prepare.
  SqlStatement(sqlite3* db, const char* sql);
  ~SqlStatement();
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  bool prepared() const { return statement_ != nullptr; }
  // Binds the values to parameters 1, 2, ... by their types; false when one cannot be bound.
  bool bind(const std::vector<SqlValue>& values);
  // Moves to the next row: true while there is one. Completion sets done(); an error sets neither.
  bool step();
  bool done() const { return done_; }

  int64_t columnInt(int column) const;
  double columnDouble(int column) const;
  // A NULL column reads as empty text.
  std::string columnText(int column) const;
  bool columnIsNull(int column) const;

  // SQLite's error text for the connection.
  const char* error() const;

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  bool done_ = false;
};

// Whether a selection that fails logs "Error while creating select statement." (or, for a failing
// step, "Error while reading record.") or answers without a line.
enum class SqlSelectLog { OnFailure, Never };

// Runs a selection and calls `on_row` for each row. False when the statement cannot be prepared or
// bound or a step fails.
bool sql_select(sqlite3* db, const SqlQuery& query, SqlSelectLog log,
                const std::function<void(const SqlStatement&)>& on_row);

// A count; 0 when it cannot be taken.
int64_t sql_count(sqlite3* db, const char* sql);

// Whether the selection finds a row; a failure answers false without a log line.
bool sql_row_exists(sqlite3* db, const SqlQuery& query);

// One dictionary per row of the selection; null when it cannot run.
Json sql_list(sqlite3* db, const SqlQuery& query, const std::function<Json(const SqlStatement&)>& make_row);

/*
 * Checks the SQL runners against a real in-memory SQLite database: the type each value is bound
 * as, what a runner returns and logs when it succeeds or fails, and that no prepared statement
 * outlives the call. Values go in through Database::execInsertQuery and come back through
 * sql_select, whose callback copies the columns out of the current row. The fixture gives each
 * test its own connection and table, and closing that connection is itself a check. The last test
 * passes no connection at all and expects failure values.
 */
#include "common/sqlite/sql_statement.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "app/player/database.h"
#include "tests/support/log_capture.h"

namespace {

class SqlStatementTest : public testing::Test {
 protected:
  SqlStatementTest() {
    EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    // Column v has no declared type, so SQLite applies no conversion and typeof(v) shows the type
    // that was bound. The UNIQUE column u gives the tests a statement that prepares and binds well
    // but fails when stepped.
    EXPECT_TRUE(
        Database::execUpdateQuery({"CREATE TABLE t (id INTEGER PRIMARY KEY, v, u TEXT UNIQUE)", {}}, db_));
  }
  // Closing fails with SQLITE_BUSY while any statement is left unfinalised.
  ~SqlStatementTest() override { EXPECT_EQ(sqlite3_close(db_), SQLITE_OK); }

  // Passing nullptr asks SQLite for the first statement still prepared on the connection, so a
  // non-null answer means one was not finalised.
  bool statementsLeft() const { return sqlite3_next_stmt(db_, nullptr) != nullptr; }

  sqlite3* db_ = nullptr;
};

TEST_F(SqlStatementTest, BindsEachValueByItsType) {
  struct Case {
    SqlValue value;
    const char* type;
    std::string text;
  };
  // The integer is -(2^53 + 1), which a double cannot hold: a detour through floating point would
  // read back as -9007199254740992. A NULL column has to read as an empty text.
  const Case cases[] = {
      {nullptr, "null", ""},
      {int64_t{-9007199254740993}, "integer", "-9007199254740993"},
      {2.5, "real", "2.5"},
      // A number in a text stays text, and a text is taken whole, past an embedded NUL.
      {std::string("12"), "text", "12"},
      {std::string("with\0nul", 8), "text", std::string("with\0nul", 8)},
  };
  for (const Case& c : cases) {
    int64_t id = Database::execInsertQuery({"INSERT INTO t (v) VALUES (?)", {c.value}}, db_);
    ASSERT_GT(id, 0);
    std::string type, text;
    ASSERT_TRUE(sql_select(db_, {"SELECT typeof(v), v FROM t WHERE id = ?", {id}}, SqlSelectLog::OnFailure,
                           [&](const SqlStatement& row) {
                             type = row.columnText(0);
                             text = row.columnText(1);
                           }));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(text, c.text);
  }
}

// Whichever way a statement ends, nothing is left prepared on the connection.
TEST_F(SqlStatementTest, EveryPathFinalisesTheStatement) {
  // Two rows with different u are needed: setting u to "taken" in every row then collides at the
  // second one. SQLite undoes a failed statement as a whole, so the cases below can share the
  // table.
  ASSERT_GT(Database::execInsertQuery({"INSERT INTO t (u) VALUES (?)", {std::string("taken")}}, db_), 0);
  ASSERT_GT(Database::execInsertQuery({"INSERT INTO t (u) VALUES (?)", {std::string("other")}}, db_), 0);
  struct Case {
    const char* name;
    std::function<bool()> run;  // true when the runner reported success
    bool succeeds;
    // An empty string means that the case must log nothing at all.
    const char* log_line;
  };
  const Case cases[] = {
      {"update done",
       [&] {
         return Database::execUpdateQuery({"UPDATE t SET v = ?", {int64_t{1}}}, db_);
       },
       true, ""},
      {"update not prepared",
       [&] {
         return Database::execUpdateQuery({"UPDATE missing SET v = 1", {}}, db_);
       },
       false, "Error while creating update statement. 'no such table: missing'"},
      {"update bound to a parameter it lacks",
       [&] {
         // Two values for one placeholder: binding the second fails, so the statement has to be
         // finalised without ever being stepped.
         return Database::execUpdateQuery({"UPDATE t SET v = ?", {int64_t{1}, int64_t{2}}}, db_);
       },
       false, "Error while updating record. 'column index out of range'"},
      {"update step fails",
       [&] {
         return Database::execUpdateQuery({"UPDATE t SET u = ?", {std::string("taken")}}, db_);
       },
       false, "Error while updating record. 'UNIQUE constraint failed: t.u'"},
      {"insert done",
       [&] {
         return Database::execInsertQuery({"INSERT INTO t (v) VALUES (?)", {2.0}}, db_) > 0;
       },
       true, ""},
      {"insert step fails",
       [&] {
         return Database::execInsertQuery({"INSERT INTO t (u) VALUES (?)", {std::string("taken")}}, db_) > 0;
       },
       false, "Error while inserting record. 'UNIQUE constraint failed: t.u' INSERT INTO t (u) VALUES (?)"},
      {"selection stopped by a failing step",
       [&] {
         // abs() of the smallest 64-bit integer has no 64-bit result, so the statement prepares
         // and then fails in its step. The value is written as a subtraction because
         // 9223372036854775808 is too large for an integer literal and would be read as a real.
         return sql_select(db_, {"SELECT abs(-9223372036854775807 - 1)", {}}, SqlSelectLog::OnFailure,
                           [](const SqlStatement&) {});
       },
       false, "Error while reading record. 'integer overflow'"},
      {"selection not prepared",
       [&] {
         // SqlSelectLog::Never keeps the log empty even though preparing fails; only the return
         // value tells.
         return sql_select(db_, {"SELECT nothing", {}}, SqlSelectLog::Never, [](const SqlStatement&) {});
       },
       false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so a line logged by an earlier case cannot satisfy or spoil this
    // one.
    LogCapture log;
    EXPECT_EQ(c.run(), c.succeeds);
    EXPECT_FALSE(statementsLeft());
    if (*c.log_line) {
      EXPECT_TRUE(log.contains(c.log_line)) << (log.lines().empty() ? "" : log.lines().back());
    } else {
      EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }
  }
}

// Each runner has its own failure value: -1 for an insert, false for an update, a null Json for a
// list and 0 for a count.
TEST_F(SqlStatementTest, NoConnectionFailsEveryRunner) {
  LogCapture log;
  EXPECT_EQ(Database::execInsertQuery({"INSERT INTO t (v) VALUES (1)", {}}, nullptr), -1);
  EXPECT_FALSE(Database::execUpdateQuery({"UPDATE t SET v = 1", {}}, nullptr));
  EXPECT_TRUE(
      sql_list(nullptr, {"SELECT v FROM t", {}}, [](const SqlStatement&) { return Json(); }).is_null());
  EXPECT_EQ(sql_count(nullptr, "SELECT COUNT(*) FROM t"), 0);
  EXPECT_TRUE(log.contains("Error while creating insert statement. 'unable to open database file'"));
  EXPECT_TRUE(log.contains("Error while creating update statement. 'unable to open database file'"));
  EXPECT_TRUE(log.contains("Error while creating select statement. 'unable to open database file'"));
}

}  // namespace

/*
 * Runs SQL directly on a database file and reports errors as non-fatal test failures, so the test
 * goes on after one. value() and schema() read through rows(), which prepares, steps and finalizes
 * one statement for each call.
 */
#include "tests/support/sqlite_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

SqliteFile::SqliteFile(const std::string& path) {
  EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK) << path;
}

SqliteFile::~SqliteFile() { sqlite3_close(db_); }

void SqliteFile::exec(const std::string& sql) {
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << error;
  sqlite3_free(error);
}

std::vector<std::vector<std::string>> SqliteFile::rows(const std::string& sql) {
  std::vector<std::vector<std::string>> result;
  sqlite3_stmt* statement = nullptr;
  // Only the first statement in the text is compiled; exec() is the one that runs several.
  EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
      << sql << ": " << sqlite3_errmsg(db_);
  // Stays at done when the preparation failed, so that the check after the loop does not report
  // the same error twice.
  int step = SQLITE_DONE;
  while (statement && (step = sqlite3_step(statement)) == SQLITE_ROW) {
    std::vector<std::string>& row = result.emplace_back();
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      // The byte count keeps text with zero bytes inside whole.
      row.push_back(text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                         : std::string("NULL"));
    }
  }
  EXPECT_EQ(step, SQLITE_DONE) << sql << ": " << sqlite3_errmsg(db_);
  sqlite3_finalize(statement);
  return result;
}

std::string SqliteFile::value(const std::string& sql) {
  auto all = rows(sql);
  return all.empty() || all[0].empty() ? std::string() : all[0][0];
}

std::string SqliteFile::schema() {
  std::string text;
  for (const auto& row : rows("SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
    text += row[0] + "\n";
  }
  return text;
}

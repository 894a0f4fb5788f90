#pragma once

#include <string>
#include <vector>

struct sqlite3;

// A direct connection to a database file, for tests that look beneath the store or prepare a file
// the store then meets. Statement errors fail the test.
class SqliteFile {
 public:
  explicit SqliteFile(const std::string& path);
  ~SqliteFile();
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  void exec(const std::string& sql);
  // Every row, each column as text ("NULL" for a null).
  std::vector<std::vector<std::string>> rows(const std::string& sql);
  // The first column of the first row; empty when there is none.
  std::string value(const std::string& sql);
  // The CREATE statements of every table, by name.
  std::string schema();

 private:
  sqlite3* db_ = nullptr;
};

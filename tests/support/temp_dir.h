#pragma once

#include <string>
#include <vector>

// A fresh, empty folder under the test's temporary folder, its name starting with `prefix`. It is
// removed with everything in it when the object goes, also when the test fails. A forked child that
// ends with _exit (a death test, a second writer) leaves it to its parent.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The names in the folder, "." and ".." aside, in ascending order.
std::vector<std::string> test_names_in(const std::string& dir);

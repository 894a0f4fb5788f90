// The file of the settings and cloud stores. Differential: a dictionary the store reads is written
// and read back equal.
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/foundation/json_store_file.h"
#include "tests/fuzz/fuzz_target.h"

FUZZ_TARGET(key_value_store) {
  const std::string folder = fuzz_scratch_folder() + "/store";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/store.json";
  fuzz_write_file(path, data, size);
  JsonStoreFile store(path, "fuzz store");
  std::optional<Json> values = store.read();
  fuzz_require(values.has_value(), "a readable file gives a dictionary");
  if (!values->empty()) {
    fuzz_require(store.write(*values), "the store writes what it read");
    std::optional<Json> again = JsonStoreFile(path, "fuzz store").read();
    fuzz_require(again && *again == *values, "a written store reads back equal");
  }
  std::filesystem::remove_all(folder);
  return 0;
}

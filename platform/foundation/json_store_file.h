#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/json_fwd.h"

// What identifies one version of a file on disk: a replaced or rewritten file changes it.
struct FileSignature {
  bool exists = false;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified_ns = 0;
  bool operator==(const FileSignature&) const = default;
};

FileSignature file_signature(const std::string& path);

// Settings and cloud values are shallow; a file nested deeper than this is damaged.
inline constexpr int kJsonStoreMaxDepth = 32;
// No real store comes near this size (a whole career played leaves about 16 KB of settings); reading
// a file of hundreds of megabytes held up every launch for many seconds.
inline constexpr size_t kJsonStoreMaxBytes = 8u << 20;

// The JSON file that holds one key-value store: a dictionary, written whole, compact and atomically.
// Opening it removes the temporary files that crashed writes of it left behind.
// A file that is not a JSON dictionary (or nests deeper than kJsonStoreMaxDepth, or is larger than
// kJsonStoreMaxBytes, or is no regular file at all: a folder, a device, a pipe) is never overwritten:
// it is renamed aside (with the suffix ".damaged-<unix time>") and reported, and the store starts empty. When
// it cannot even be set aside, or cannot be read, the store refuses to write so the file is not lost, until a
// later read succeeds.
class JsonStoreFile {
 public:
  // `what` names the store in log lines ("settings", "cloud store").
  JsonStoreFile(std::string path, std::string what);

  // The dictionary on disk; an empty one when the file is missing or was damaged and set aside. No
  // value when the file cannot be read or cannot be set aside: the caller keeps what it has.
  std::optional<Json> read();
  // Writes the dictionary; false (and logged) when it cannot, or when its text would be larger than
  // kJsonStoreMaxBytes (the file keeps what it holds).
  bool write(const Json& values);

  const std::string& path() const { return path_; }
  // The signature of the file as last read.
  const FileSignature& lastRead() const { return last_read_; }

  // Renames the damaged file aside, for a damage its reader found (a value of the wrong type) or one
  // read() found; false when it cannot, and writes are then refused as for a file that cannot be read.
  bool setAside(const std::string& reason);
  // Whether a damaged file was set aside since the store was opened: what it held is not in the store.
  bool damagedFileSetAside() const { return damaged_set_aside_; }

 private:
  std::string path_;
  std::string what_;
  bool writable_ = true;
  bool damaged_set_aside_ = false;
  FileSignature last_read_;
};

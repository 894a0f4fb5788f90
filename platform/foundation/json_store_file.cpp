#include "platform/foundation/json_store_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/base/json.h"
#include "platform/base/json_read.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"

FileSignature file_signature(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return FileSignature();
  return FileSignature{true, static_cast<uint64_t>(info.st_ino), static_cast<int64_t>(info.st_size),
                       static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

namespace {

// A temporary file this old is left by a crashed write; a younger one may be another instance of
// the game writing the same store right now.
constexpr double kStaleTemporaryAge = 60.0;

}  // namespace

JsonStoreFile::JsonStoreFile(std::string path, std::string what)
    : path_(std::move(path)), what_(std::move(what)) {
  path_remove_stale_temporaries(path_, kStaleTemporaryAge);
}

std::optional<Json> JsonStoreFile::read() {
  last_read_ = file_signature(path_);
  writable_ = true;
  // Judged by what the file is and by what it holds, never by the size stat gives (none for a device):
  // a file past the cap is not even parsed, which would hold up the game for seconds.
  std::string text;
  const FileRead found = path_read_bounded(path_, kJsonStoreMaxBytes, &text);
  switch (found) {
    case FileRead::kMissing:
      return Json::object();
    case FileRead::kFailed:
      LOG("%s file %s cannot be read (%s); changes will not be saved", what_.c_str(), path_.c_str(),
          std::strerror(errno));
      writable_ = false;
      return std::nullopt;
    case FileRead::kNotRegular:
    case FileRead::kTooLarge:
      if (!setAside(path_read_problem(found, kJsonStoreMaxBytes))) return std::nullopt;
      return Json::object();
    case FileRead::kRead:
      break;
  }
  std::string damage;
  std::optional<Json> values;
  if (text.empty()) {
    damage = "the file is empty";
  } else if (values = json_read(text, &damage, kJsonStoreMaxDepth); values && !values->is_object()) {
    damage = "not a dictionary";
  }
  if (damage.empty()) return values;
  if (!setAside(damage)) return std::nullopt;
  return Json::object();
}

bool JsonStoreFile::setAside(const std::string& reason) {
  const std::optional<std::string> aside = path_set_aside(path_);
  if (!aside) {
    LOG("%s file %s is damaged (%s) and cannot be set aside (%s); changes will not be saved", what_.c_str(),
        path_.c_str(), reason.c_str(), std::strerror(errno));
    writable_ = false;
    return false;
  }
  LOG("%s file %s is damaged (%s); set aside as %s, starting from the defaults", what_.c_str(), path_.c_str(),
      reason.c_str(), aside->c_str());
  damaged_set_aside_ = true;
  last_read_ = FileSignature();
  return true;
}

bool JsonStoreFile::write(const Json& values) {
  if (!writable_) {
    LOG("%s not saved: %s is kept as it is", what_.c_str(), path_.c_str());
    return false;
  }
  size_t slash = path_.rfind('/');
  if (slash != std::string::npos) {
    std::string folder = path_.substr(0, slash);
    bool made = !path_exists(folder);
    if (!path_make_dirs(folder)) return false;
    // The stores hold the player's save and server key: only the owner may reach them. A folder
    // that was already there may be shared, so only one made here is closed.
    if (made && ::chmod(folder.c_str(), 0700) != 0)
      LOG("cannot make %s private (errno %d)", folder.c_str(), errno);
  }
  // Texts from outside may hold broken UTF-8; they are saved with replacement characters
  // instead of failing the whole write. No indentation: its size grows with the square of the depth.
  const std::string text = values.dump(-1, ' ', false, Json::error_handler_t::replace);
  // A store that large would be set aside at its next reading: the file keeps what it holds.
  if (text.size() > kJsonStoreMaxBytes) {
    LOG("%s not saved: %s would be %s", what_.c_str(), path_.c_str(),
        path_read_problem(FileRead::kTooLarge, kJsonStoreMaxBytes).c_str());
    return false;
  }
  // The stores hold the player's save and server key: the file is the owner's alone.
  return path_write_file_atomic(path_, text, 0600);
}

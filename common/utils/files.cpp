/*
 * Finds and reads files in the bundle and builds paths in the cache folder. Relative names pass
 * one check for leaving their folder before they are joined to it. Bundle readers go from name to
 * path to bytes to text and stop the program on failure, while the path lookups return no value
 * for a refused name.
 */
#include "common/utils/files.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/base/json_depth.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"

namespace {

constexpr size_t kMaxResourceName = 255;
constexpr size_t kMaxResourceType = 15;

// True for an absolute path or one with a ".." component: joined to a folder it could leave it.
bool path_leaves_folder(std::string_view relative) {
  if (!relative.empty() && relative.front() == '/') return true;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    // Only a whole component counts: "a/../b" is refused, but "a..b" passes.
    if (relative.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::optional<std::string> utils_bundle_path(const char* name) {
  std::string_view full(name);
  size_t dot = full.rfind('.');
  // The last dot splits the name: "a.b.png" has a name part of 3 characters and a type of 3.
  size_t name_length = dot == std::string_view::npos ? full.size() : dot;
  size_t type_length = dot == std::string_view::npos ? 0 : full.size() - dot - 1;
  if (name_length > kMaxResourceName || type_length > kMaxResourceType) {
    FATAL("bundle resource name too long: %s", name);
  }
  if (path_leaves_folder(full)) {
    LOG("bundle resource name leaves the bundle: %s", name);
    return std::nullopt;
  }
  std::string path = path_join(path_bundle_dir(), full);
  if (!path_exists(path)) return std::nullopt;
  return path;
}

ByteBuffer utils_read_file(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  struct stat info;
  // Opening a folder for reading can succeed on some systems, so the file type is checked too. The
  // size has to fit the buffer's 32-bit length.
  if (!file || fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT32_MAX) {
    FATAL("can't open file %s\n", path.c_str());
  }
  ByteBuffer bytes = byte_buffer_make(static_cast<int32_t>(info.st_size));
  // An empty file has no allocation to read into, so it counts as 0 bytes read and passes the
  // check below.
  size_t read = bytes.capacity > 0 ? std::fread(bytes.data, 1, bytes.capacity, file) : 0;
  std::fclose(file);
  if (read != static_cast<size_t>(bytes.capacity)) FATAL("can't read file %s", path.c_str());
  bytes.length = bytes.capacity;
  return bytes;
}

ByteBuffer utils_read_bundle_file(const char* name) {
  std::optional<std::string> path = utils_bundle_path(name);
  // A name refused by the path check ends here as well, just like a missing file.
  if (!path) FATAL("can't open file %s\n", name);
  return utils_read_file(*path);
}

std::string utils_read_bundle_text(const char* name) {
  ByteBuffer bytes = utils_read_bundle_file(name);
  return std::string(reinterpret_cast<const char*>(bytes.data), bytes.length);
}

void utils_check_bundle_json_depth(const std::string& text, const char* name) {
  if (!json_depth_within_limit(text)) FATAL("%s: %s", name, kJsonTooDeepReason);
}

std::optional<std::string> utils_cache_path(std::string_view component) {
  if (path_leaves_folder(component)) {
    // The view need not end in a 0, so its length is passed to the log explicitly.
    LOG("cache file name leaves the cache folder: %.*s", static_cast<int>(component.size()),
        component.data());
    return std::nullopt;
  }
  return path_join(path_cache_dir(), component);
}

bool utils_cache_file_exists(std::string_view component) {
  std::optional<std::string> path = utils_cache_path(component);
  // A refused name is reported as not existing.
  return path && path_exists(*path);
}

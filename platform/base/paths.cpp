#include "platform/base/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/base/log.h"

#ifndef DUSTREK_BUILD_BUNDLE_DIR
#define DUSTREK_BUILD_BUNDLE_DIR "bundle"
#endif

namespace {

std::string env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : std::string();
}

std::string xdg_dir(const char* variable, const char* home_fallback) {
  std::string base = env_or_empty(variable);
  if (base.empty()) {
    std::string home = env_or_empty("HOME");
    base = path_join(home.empty() ? "/tmp" : home, home_fallback);
  }
  return path_join(base, "dustrek");
}

}  // namespace

std::string path_join(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (name.empty()) return out;
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string path_bundle_dir() {
  std::string dir = env_or_empty("DUSTREK_BUNDLE");
  if (dir.empty()) dir = DUSTREK_BUILD_BUNDLE_DIR;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string path_config_dir() { return xdg_dir("XDG_CONFIG_HOME", ".config"); }
std::string path_cache_dir() { return xdg_dir("XDG_CACHE_HOME", ".cache"); }
std::string path_data_dir() { return xdg_dir("XDG_DATA_HOME", ".local/share"); }

bool path_exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool path_make_dirs(const std::string& dir, unsigned mode) {
  if (dir.empty()) return false;
  std::string partial;
  size_t start = 0;
  while (start <= dir.size()) {
    size_t slash = dir.find('/', start);
    if (slash == std::string::npos) slash = dir.size();
    partial = dir.substr(0, slash);
    if (!partial.empty() && ::mkdir(partial.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
      LOG("cannot create folder %s: errno %d", partial.c_str(), errno);
      return false;
    }
    start = slash + 1;
  }
  struct stat info;
  return ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool path_read_file(const std::string& path, std::string* bytes) {
  // Plain reads: a stream would throw on a read error such as a folder's EISDIR.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string content;
  char chunk[65536];
  bool ok = true;
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    content.append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  if (ok) *bytes = std::move(content);
  return ok;
}

bool path_write_file_atomic(const std::string& path, std::string_view bytes) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = path_join(dir, "." + name + ".XXXXXX");
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    LOG("cannot write %s: no temporary file (errno %d)", path.c_str(), errno);
    return false;
  }
  const char* data = bytes.data();
  size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    LOG("cannot write %s (errno %d)", path.c_str(), errno);
    ::unlink(temp.c_str());
  }
  return ok;
}

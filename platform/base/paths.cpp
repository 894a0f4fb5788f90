/*
 * Works out the program's bundle and per-user folders from environment variables, and reads,
 * replaces and sets aside files. Replacing is the longest path: the target is split into folder
 * and name, a temporary file beside it takes the bytes, and a rename puts it in place. The cleanup
 * at the end rebuilds the same temporary name pattern, so the two must change together. Failures
 * come back as return values, in several cases with errno left for the caller to report.
 */
#include "platform/base/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include "platform/base/log.h"

#ifndef DUSTREK_BUILD_BUNDLE_DIR
#define DUSTREK_BUILD_BUNDLE_DIR "bundle"
#endif

namespace {

// A variable that is set but empty counts as unset, so callers need only test for an empty string.
std::string env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : std::string();
}

// With neither the variable nor HOME set, ".config" ends up as "/tmp/.config/dustrek".
std::string xdg_dir(const char* variable, const char* home_fallback) {
  std::string base = env_or_empty(variable);
  if (base.empty()) {
    std::string home = env_or_empty("HOME");
    base = path_join(home.empty() ? "/tmp" : home, home_fallback);
  }
  return path_join(base, "dustrek");
}

struct FolderAndName {
  std::string folder;
  std::string name;
};

// "a/b/c" gives "a/b" and "c", "/c" gives "/" and "c", and a bare "c" gives "." and "c", so the
// folder is never empty and can be opened as it is.
FolderAndName split_path(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// Temporary files are named ".<name>.<6 letters or digits>" beside the file they replace.
constexpr size_t kTemporarySuffixLength = 6;

// Creates a new temporary file for the target, closed on exec, readable by the owner only; its path
// goes to *temp. -1 with errno set when none can be made.
int open_temporary(const FolderAndName& target, std::string* temp) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
  // The array's size counts its terminating null: 63 bytes hold 62 characters, so the last valid
  // index is 61, which is sizeof minus 2.
  std::uniform_int_distribution<size_t> letter(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix;
    for (size_t i = 0; i < kTemporarySuffixLength; ++i) suffix += kLetters[letter(random)];
    *temp = path_join(target.folder, "." + target.name + "." + suffix);
    int fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // Only a name that is already taken is worth another try; any other error returns at once with
    // its errno intact.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The process's umask, read without changing it (setting it to read it would race other threads).
mode_t current_umask() {
  std::string status;
  if (path_read_file("/proc/self/status", &status)) {
    // The search text is 7 characters long, hence the offset below; strtoul then skips the blank
    // before the number and reads it as octal.
    const size_t at = status.find("\nUmask:");
    if (at != std::string::npos)
      return static_cast<mode_t>(std::strtoul(status.c_str() + at + 7, nullptr, 8));
  }
  return 022;
}

// The mode the written file ends with: the one asked for, the replaced file's, or a new file's.
mode_t final_mode(const std::string& path, std::optional<unsigned> mode) {
  if (mode) return static_cast<mode_t>(*mode);
  struct stat old_file;
  // The mask keeps the permission, set-id and sticky bits and drops the file type bits that
  // st_mode also carries.
  if (::stat(path.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode)) return old_file.st_mode & 07777;
  // A umask of 022 turns 0666 into 0644.
  return 0666 & ~current_umask();
}

bool sync_folder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  // close stands first in the expression so that it runs even when fsync has failed; otherwise the
  // descriptor would leak.
  ok = (::close(fd) == 0) && ok;
  return ok;
}

}  // namespace

std::string path_join(std::string_view dir, std::string_view name) {
  std::string out(dir);
  // An empty name returns the folder unchanged, without a trailing slash; an empty folder returns
  // the name alone.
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

std::optional<std::string> path_set_aside(const std::string& path) {
  const std::string stem = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string aside = stem;
  // A second damaged file within the same second gets "-1", the next "-2", so an earlier copy
  // keeps its name.
  for (int n = 1; path_exists(aside); ++n) aside = stem + "-" + std::to_string(n);
  if (std::rename(path.c_str(), aside.c_str()) != 0) return std::nullopt;
  return aside;
}

bool path_make_dirs(const std::string& dir, unsigned mode) {
  if (dir.empty()) return false;
  std::string partial;
  size_t start = 0;
  // For "/a/b" the rounds see "", "/a" and "/a/b"; the empty one is skipped. The last round sets
  // start to size + 1, which ends the loop.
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
  // EEXIST above also covers a plain file of that name, so only this check proves that the result
  // is a folder.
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
  // The caller's string changes only after a complete read, so a failure leaves its old content.
  if (ok) *bytes = std::move(content);
  return ok;
}

FileRead path_read_bounded(const std::string& path, size_t max_bytes, std::string* bytes) {
  // Non-blocking: opening a pipe would otherwise wait for a writer before it could be judged.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? FileRead::kMissing : FileRead::kFailed;
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    // close may overwrite errno, which path_read_problem turns into text later, so it is saved
    // around the call.
    const int error = errno;
    ::close(fd);
    errno = error;
    return FileRead::kFailed;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return FileRead::kNotRegular;
  }
  std::string content;
  char chunk[65536];
  FileRead result = FileRead::kRead;
  for (;;) {
    // One byte past the cap tells a full file from one too large: with a cap of 10, an 11th byte
    // means kTooLarge, while a 10-byte file next reads 0 bytes and ends as kRead. Room never
    // reaches 0 here, because passing the cap leaves the loop.
    const size_t room = max_bytes + 1 - content.size();
    ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, room));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result = FileRead::kFailed;
      break;
    }
    if (got == 0) break;
    content.append(chunk, static_cast<size_t>(got));
    if (content.size() > max_bytes) {
      result = FileRead::kTooLarge;
      break;
    }
  }
  const int error = errno;
  ::close(fd);
  errno = error;
  if (result == FileRead::kRead) *bytes = std::move(content);
  return result;
}

std::string path_read_problem(FileRead result, size_t max_bytes) {
  switch (result) {
    case FileRead::kRead:
      return "read";
    case FileRead::kMissing:
      return "no such file";
    case FileRead::kNotRegular:
      return "not a regular file";
    case FileRead::kTooLarge:
      // A cap of 8388608 reads as "8 MiB"; anything under 1048576 is given in bytes.
      return max_bytes >= (1u << 20) ? "larger than " + std::to_string(max_bytes >> 20) + " MiB"
                                     : "larger than " + std::to_string(max_bytes) + " bytes";
    case FileRead::kFailed:
      return std::strerror(errno);
  }
  return "unknown";
}

bool path_write_file_atomic(const std::string& path, std::string_view bytes, std::optional<unsigned> mode) {
  const FolderAndName parts = split_path(path);
  std::string temp;
  int fd = open_temporary(parts, &temp);
  if (fd < 0) {
    LOG("cannot write %s: no temporary file (errno %d)", path.c_str(), errno);
    return false;
  }
  const char* data = bytes.data();
  size_t left = bytes.size();
  bool ok = true;
  // write may take fewer bytes than asked, so the loop moves on by what was accepted. Empty input
  // skips it and yields an empty file.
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
  // The data must reach the disk before the rename; otherwise a power cut could leave the new name
  // on a file with missing content.
  ok = ok && ::fsync(fd) == 0;
  // The file opens up, where it should, only once it is whole and just before it takes the name.
  const mode_t wanted = final_mode(path, mode);
  // fchmod ignores the umask, so the file gets exactly the wanted bits. The temporary file was
  // created with 0600, so that mode needs no call.
  if (ok && wanted != 0600) ok = ::fchmod(fd, wanted) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    LOG("cannot write %s (errno %d)", path.c_str(), errno);
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself lives in the folder: until the folder reaches the disk a power cut can undo it.
  if (!sync_folder(parts.folder)) {
    // The temporary name is already gone after the rename, so this failure has nothing to unlink.
    LOG("cannot write %s: its folder cannot be synced (errno %d)", path.c_str(), errno);
    return false;
  }
  return true;
}

void path_remove_stale_temporaries(const std::string& path, double min_age_seconds) {
  const FolderAndName parts = split_path(path);
  DIR* folder = ::opendir(parts.folder.c_str());
  if (!folder) return;
  const std::string prefix = "." + parts.name + ".";
  const time_t now = ::time(nullptr);
  while (dirent* entry = ::readdir(folder)) {
    std::string_view found = entry->d_name;
    // For "a.json" the prefix ".a.json." has 8 characters, so only names of exactly 14 match; the
    // length test keeps out longer names that merely share the prefix.
    if (found.size() != prefix.size() + kTemporarySuffixLength || !found.starts_with(prefix)) continue;
    std::string stale = path_join(parts.folder, found);
    struct stat info;
    // lstat looks at the entry itself, so a symbolic link with a matching name is skipped rather
    // than judged by its target.
    if (::lstat(stale.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // A modification time in the future gives a negative age, so such a file stays for any minimum
    // of zero or more.
    if (::difftime(now, info.st_mtime) < min_age_seconds) continue;
    if (::unlink(stale.c_str()) == 0) LOG("removed %s, left by an interrupted write", stale.c_str());
  }
  ::closedir(folder);
}

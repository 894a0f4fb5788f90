#pragma once

#include <optional>
#include <string>
#include <string_view>

// Where the program finds its bundle and keeps its files.
//   bundle: $DUSTREK_BUNDLE, else the "bundle" folder of the build tree the program was built in.
//   config: $XDG_CONFIG_HOME/dustrek (settings); cache: $XDG_CACHE_HOME/dustrek (what can be made
//   again); data: $XDG_DATA_HOME/dustrek (the player's own data). Each falls back to the XDG default
//   under $HOME. Folders are returned without a trailing slash and are not created here.
std::string path_bundle_dir();
std::string path_config_dir();
std::string path_cache_dir();
std::string path_data_dir();

// Joins two path components with one slash.
std::string path_join(std::string_view dir, std::string_view name);

// Creates the folder and its missing parents with the permission bits `mode`; returns false when it
// cannot.
bool path_make_dirs(const std::string& dir, unsigned mode = 0755);

bool path_exists(const std::string& path);

// Renames a damaged file to a free name beside it, "<path>.damaged-<seconds since 1970>" (with "-1",
// "-2" ... when taken), so a fresh one can take its place and the old bytes stay for a look. The new
// name, or none (errno set) when the rename fails.
std::optional<std::string> path_set_aside(const std::string& path);

// Reads the whole file into *bytes; false when it cannot be opened or read.
bool path_read_file(const std::string& path, std::string* bytes);

// What path_read_bounded found at a path.
enum class FileRead {
  kRead,        // a regular file of at most the cap: its bytes were read
  kMissing,     // nothing there
  kNotRegular,  // a folder, device, pipe or socket (a link counts as what it points to)
  kTooLarge,    // a regular file past the cap
  kFailed,      // there but not readable (errno set)
};

// Reads a file the program keeps or is given by name, judged by what it is when opened rather than
// by what stat said before: only a regular file is read, and never more than max_bytes + 1 bytes, so
// a device, a pipe or a file growing while read cannot hold the program up or fill its memory.
// *bytes is set only for kRead.
FileRead path_read_bounded(const std::string& path, size_t max_bytes, std::string* bytes);
// A short phrase for what was found for the log ("not a regular file", "larger than 8 MiB"; for
// kFailed the text of errno, so it is asked right after the read).
std::string path_read_problem(FileRead result, size_t max_bytes);

// Writes the bytes to a temporary file in the same folder, flushes it to disk, renames it over the
// target and flushes the folder, so a crash or power cut leaves either the old file or the new one.
// The file gets `mode` when one is given; otherwise an existing file keeps its mode and a new one gets
// the mode the umask gives. The temporary file is readable by the owner only while it holds the data,
// so what an interrupted write leaves behind is private. Returns false on any failure: the old file
// is then untouched, except when only the final folder flush failed (the new content is then in place
// but may not survive a power cut).
bool path_write_file_atomic(const std::string& path, std::string_view bytes,
                            std::optional<unsigned> mode = std::nullopt);

// Removes the temporary files that interrupted path_write_file_atomic calls for this path left
// behind, those last changed at least min_age_seconds ago (younger ones may belong to a write another
// process is making now). Logs each removal.
void path_remove_stale_temporaries(const std::string& path, double min_age_seconds);

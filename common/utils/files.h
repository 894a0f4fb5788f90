#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/utils/byte_buffer.h"

// Bundle files are part of the installed program: the readers below stop it with
// "can't open file <path>" when one is missing or unreadable.

// Full path of the bundle resource "name.ext", or no value when the bundle has no such file or the
// name would reach outside the bundle (an absolute path or a ".." component). A name part longer
// than 255 characters or an extension longer than 15 stops the program. A name without "." is
// looked up as it is.
std::optional<std::string> utils_bundle_path(const char* name);

// The whole file (capacity = length = its size); stops the program when it cannot be read.
ByteBuffer utils_read_file(const std::string& path);

// utils_read_file of utils_bundle_path(name); a missing resource stops the program.
ByteBuffer utils_read_bundle_file(const char* name);

// The resource's content as UTF-8 text; a missing resource stops the program.
std::string utils_read_bundle_text(const char* name);

// Stops the program, naming the bundle file, when its JSON text nests deeper than kJsonMaxDepth
// (platform/base/json_depth.h). Every reader of bundle JSON calls it before parsing.
void utils_check_bundle_json_depth(const std::string& text, const char* name);

// The game's cache folder (see path_cache_dir) joined with the component when it is not empty.
// Creates nothing. No value (after a log line) when the component would reach outside the cache
// folder: it may be built from outside data such as a friend's id.
std::optional<std::string> utils_cache_path(std::string_view component);

// Whether utils_cache_path(component) names an existing file or folder.
bool utils_cache_file_exists(std::string_view component);

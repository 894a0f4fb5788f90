/*
 * Tests whether a name fits a fixed-size key and turns a misfit into a log line or a stop.
 */
#include "common/microstl/string_hash_map.h"

#include "platform/base/log.h"

bool microstl_check_name(const char* name, uint32_t key_bytes, MicroNameMisfit misfit) {
  // The scan ends at key_bytes, so a longer name gives exactly key_bytes; null counts as empty.
  size_t length = name ? strnlen(name, key_bytes) : 0;
  if (length > 0 && length < key_bytes) return true;
  int shown = static_cast<int>(key_bytes - 1);
  if (misfit == MicroNameMisfit::kStop) {
    if (length == 0) FATAL("empty name cannot be a key");
    FATAL("name \"%.*s...\" is longer than %d characters", shown, name, shown);
  }
  if (length == 0) {
    LOG("empty name refused as a key");
  } else {
    LOG("name \"%.*s...\" refused: longer than %d characters", shown, name, shown);
  }
  return false;
}

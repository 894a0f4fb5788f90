/*
 * Picks a player name from three sources in turn, taking the first that gives a non-empty text, so
 * the result is never empty.
 */
#include "platform/services/local_player_name.h"

#include <pwd.h>
#include <unistd.h>

#include "platform/foundation/key_value_store.h"

namespace {

constexpr const char* kNameSetting = "kTorvandaLocalPlayerName";
constexpr const char* kFallbackName = "Player";

// The full name of a password entry: its comment up to the first comma.
std::string full_name(const passwd& entry) {
  const std::string comment = entry.pw_gecos ? entry.pw_gecos : "";
  // Without a comma, find gives npos and the whole text stays; "Ann Lee,Room 4" gives "Ann Lee".
  return comment.substr(0, comment.find(','));
}

}  // namespace

std::string local_player_name(const KeyValueStore& settings) {
  if (std::string chosen = settings.stringForKey(kNameSetting); !chosen.empty()) return chosen;
  if (const passwd* entry = getpwuid(getuid())) {
    if (std::string name = full_name(*entry); !name.empty()) return name;
    if (entry->pw_name && *entry->pw_name) return entry->pw_name;
  }
  return kFallbackName;
}

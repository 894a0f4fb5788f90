#pragma once

#include <string>

class Bundle;
class KeyValueStore;

// The two integrity salts: the save checksum's (4 characters) and the progress tags' (9). Saves and
// tags only verify with the salts they were made with, so every installation uses the same values.
struct PlayerSalts {
  std::string save;
  std::string tag;
};

// Settings keys of the salts and the bundle file that ships their values.
inline constexpr const char* kPlayerSaveSaltKey = "kTorvandaSaveSalt";
inline constexpr const char* kPlayerTagSaltKey = "kTorvandaTagSalt";
inline constexpr const char* kPlayerIntegrityResource = "integrity.json";

// The salts from the settings. A salt that is missing there, or does not have its length, is taken
// from the bundle's integrity.json and written into the settings, so it stays fixed from then on.
// Stops the program when the bundle has no valid value.
PlayerSalts player_salts_from_settings(KeyValueStore& settings, const Bundle& bundle);

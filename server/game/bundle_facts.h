#pragma once

#include <optional>
#include <string>

#include "server/game/game_server.h"

// The server's facts read from the game's bundle: the game's name (its information dictionary's
// "CFBundleName") and every career stage's server id. None, logged, when either file does not read.
std::optional<GameServerConfig> game_server_config_from_bundle(const std::string& bundleDir);

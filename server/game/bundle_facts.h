#pragma once

#include <optional>
#include <string>

#include "server/game/game_server.h"

// The server's facts read from the game's bundle: the game's name (its information dictionary's
// "CFBundleName"), every career stage's server id and the server id of every theme the resource
// list names. None, logged, when a file does not read or a theme has no name and server id.
std::optional<GameServerConfig> game_server_config_from_bundle(const std::string& bundleDir);

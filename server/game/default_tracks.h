#pragma once

#include <string>

class GameStore;
struct GameServerConfig;

// Publishes the bundle's default tracks (the default track and the editor's track of each theme) in
// the game's own name as featured tracks without an author's run, once: a store that has them
// already is left as it is, so no list of a new server is empty. False, logged, when a track cannot
// be read or stored (nothing is then published, and the next start tries again).
bool publish_default_tracks(GameStore& store, const std::string& bundleDir, const GameServerConfig& config);

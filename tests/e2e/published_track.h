#pragma once

#include <string>

class TestGameServer;

// Has the test server list the bundle's default forest track (the editor's) among its featured and
// newest tracks as "Pine Valley" by Ann of Oslo, under `trackId`, and serve it for download; false
// when the bundle's track cannot be read.
bool serve_published_track(TestGameServer& server, const std::string& trackId);

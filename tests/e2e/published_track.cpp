/*
 * Builds the test server's replies from the bundled track1.json, one shared entry for both lists
 * and the whole track for the download, and sets them only once the track data has proved to be an
 * object, so a false return leaves the server as it was.
 */
#include "tests/e2e/published_track.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/test_game_server.h"

bool serve_published_track(TestGameServer& server, const std::string& trackId) {
  std::ifstream bundled(DUSTREK_TEST_BUNDLE_DIR "/track1.json");
  const Json document = Json::parse(bundled, nullptr, false).value("track_data", Json());
  if (!document.is_object()) return false;
  // std::stoi throws unless trackId starts with a number. The road goes in as JSON text, the
  // download's track as a nested object.
  const Json listed = {{"id", std::stoi(trackId)},
                       {"title", "Pine Valley"},
                       {"author", "Ann"},
                       {"city", "Oslo"},
                       {"country", "NO"},
                       {"length", 2400},
                       {"theme", 1},
                       {"rating", 3},
                       {"road_data", document["road"].dump()}};
  const Json published = {{"metadata", {{"city", "Oslo"}, {"country", "NO"}, {"length", 2400}}},
                          {"track_data", document}};
  server.setReplyFields("tracks/featured", {{"tracks", {listed}}});
  server.setReplyFields("tracks/newest", {{"tracks", {listed}}});
  server.setReplyFields("track/get", {{"data", published}, {"author_alias", "Ann A."}});
  return true;
}

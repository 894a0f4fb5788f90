/*
 * Puts the bundled tracks into the store on the first start that can read them all. Each table
 * entry is read from the bundle, measured and turned into the same kind of request that a player's
 * publication makes. Only when every entry has been built are they written, in one transaction
 * together with a marker in the store's meta table. Later starts see the marker and do nothing.
 */
#include "server/game/default_tracks.h"

#include <cmath>
#include <optional>
#include <vector>

#include "common/road/road.h"
#include "common/road/road_json.h"
#include "common/track_document/published_track_text.h"
#include "common/track_document/track_document.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "server/game/game_server.h"
#include "server/game/game_store.h"

namespace {

// The meta key that marks the job as done; under a changed key a store that already holds the
// tracks would get them a second time.
constexpr const char* kPublishedKey = "default_tracks_published";

// Where each default track is set, as its author placed it.
struct DefaultTrack {
  const char* file;
  const char* title;
  const char* city;
  const char* country;
  double latitude, longitude;
};

constexpr DefaultTrack kDefaultTracks[] = {
    {"default_track.json", "Dustrek Ring", "Harrowgate", "GB", 54.0, -1.55},
    {"track1.json", "Pine Valley", "Lillehammer", "NO", 61.12, 10.47},
    {"track2.json", "Frost Hollow", "Rovaniemi", "FI", 66.5, 25.73},
    {"track3.json", "Red Dust Run", "Alice Springs", "AU", -23.7, 133.88},
};

std::optional<Json> read_json(const std::string& file) {
  std::string text;
  if (!path_read_file(file, &text)) return std::nullopt;
  // Parsing with exceptions off gives a discarded value for malformed text, so a missing file and
  // a broken one both end as none.
  Json value = Json::parse(text, nullptr, false);
  return value.is_discarded() ? std::nullopt : std::optional<Json>(std::move(value));
}

// The main road's length between its start and finish gates, in metres, as the editor measures it.
std::optional<double> race_length(const Json& document) {
  std::optional<std::vector<const Json*>> roads = track_document_roads(document);
  if (!roads || roads->empty()) return std::nullopt;
  Road road;
  std::optional<double> length;
  if (road_load_main_json(*roads->front(), &road)) {
    // The gates may lie in either order along the road, so the distance is taken without its sign:
    // a start at 830 and a finish at 30 give 800.
    length = std::fabs(road.t2arcval(road.start) - road.t2arcval(road.finish));
  }
  road_destroy(&road);
  return length;
}

// The default track's publication, as the editor's publish would send it but without an author's
// run, which nobody drove; none when it cannot be read.
std::optional<TrackPublicationRequest> publication(const DefaultTrack& entry, const std::string& bundleDir,
                                                   const GameServerConfig& config) {
  std::optional<Json> file = read_json(path_join(bundleDir, entry.file));
  // The document is either wrapped under "track_data" or is the whole file. The pointer refers
  // into `file`, which therefore has to outlive its last use below.
  const Json* document = file && file->contains("track_data") ? &(*file)["track_data"]
                         : file                               ? &*file
                                                              : nullptr;
  std::optional<std::string> theme = document ? track_document_theme(*document) : std::nullopt;
  // end() stands both for a document without a theme and for a theme the server has no id for, so
  // one test below covers both.
  const auto themeId = theme ? config.themeServerIds.find(*theme) : config.themeServerIds.end();
  std::optional<double> length = document ? race_length(*document) : std::nullopt;
  if (themeId == config.themeServerIds.end() || !length) {
    LOG("default track %s cannot be read", entry.file);
    return std::nullopt;
  }
  const std::string& gameName = config.gameName;
  TrackPublicationRequest track;
  track.title = entry.title;
  track.city = entry.city;
  track.country = entry.country;
  track.latitude = entry.latitude;
  track.longitude = entry.longitude;
  track.length = *length;
  track.theme = themeId->second;
  track.authorAlias = gameName;
  track.roadData = document->contains("road") ? (*document)["road"].dump() : "[]";
  PublishedTrackListing listing;
  listing.title = track.title;
  listing.country = track.country;
  listing.city = track.city;
  listing.latitude = track.latitude;
  listing.longitude = track.longitude;
  listing.length = track.length;
  listing.authorAlias = gameName;
  track.data = published_track_text(*document, listing, 0, Json::object(), std::nullopt);
  return track;
}

}  // namespace

bool publish_default_tracks(GameStore& store, const std::string& bundleDir, const GameServerConfig& config) {
  if (store.meta(kPublishedKey)) return true;
  const std::string& gameName = config.gameName;
  std::vector<TrackPublicationRequest> tracks;
  for (const DefaultTrack& entry : kDefaultTracks) {
    std::optional<TrackPublicationRequest> track = publication(entry, bundleDir, config);
    if (!track) return false;
    tracks.push_back(std::move(*track));
  }
  const bool published = store.inTransaction([&] {
    for (const TrackPublicationRequest& track : tracks) {
      // Author id 0 belongs to no player, as the store numbers players from 1. A false here rolls
      // back the tracks stored before it.
      if (!store.publishTrack(track, 0, gameName, true)) return false;
    }
    return store.setMeta(kPublishedKey, "1");
  });
  if (published) LOG("published the %zu default tracks under %s", tracks.size(), gameName.c_str());
  return published;
}

#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/json_fwd.h"

struct ReceivedRequest;

// What a "track/publish" request brings: the listing fields of its parameters, the author's alias
// and run from the published track text ("data"), and that text itself.
struct TrackPublicationRequest {
  std::string title;
  std::string city;
  std::string country;
  double latitude = 0.0;
  double longitude = 0.0;
  int difficulty = 0;
  int type = 0;
  double length = 0.0;  // metres
  int theme = 0;        // the theme's server id
  std::string authorAlias;
  int64_t authorTime = 0;  // hundredths; 0 without a run
  // The author's run as a time entry's ghost ({"time", "checkpoints", "replay", "car_data"}); empty
  // text without a run.
  std::string authorGhost;
  // The track document's roads as JSON text, for the lists' preview drawing.
  std::string roadData;
  // The published track text as sent; empty when it is not a JSON object holding a track document.
  std::string data;
};

// Reads the request's parameters and its published track text ("data"), parsed as `package`; a number
// that does not read is 0.
TrackPublicationRequest track_publication_from_request(const ReceivedRequest& request, const Json& package);

// The track as the lists show it (one entry of "tracks"), under `trackId` with the mean `rating`.
Json track_summary(const TrackPublicationRequest& track, int64_t trackId, double rating);

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/utils/json_fwd.h"

// A track's listing as the published track text carries it.
struct PublishedTrackListing {
  std::string title;
  std::string country;
  std::string city;
  double latitude = 0.0;
  double longitude = 0.0;
  int difficulty = 0;
  int raceType = 0;
  double length = 0.0;  // metres
  std::string authorAlias;
};

// The published track text (the "data" of a publish and of a track's download): the track document,
// the listing as "metadata", the author's record when there is a run (`authorTime` in hundredths above
// 0, and of `ghost` only its "checkpoints", "replay" and "car_data") and, when given, the publishing
// game's build.
std::string published_track_text(const Json& document, const PublishedTrackListing& listing,
                                 int64_t authorTime, const Json& ghost, std::optional<int> buildVersion);

#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "app/player/server_reply.h"
#include "common/track_document/published_track_check.h"
#include "platform/foundation/json_fwd.h"

// The text a published track ({"metadata", "track_data": the track document}) is cached as, only when
// published_track_refusal finds nothing against it with the bundle's loaded themes. Absent (logged
// with the reason) for anything else.
std::optional<std::string> published_track_text(const Json& published);

// The player's own run that a "track/get" reply brings in "record_normal" ({"time" in hundredths,
// "ghost": the replay record, or a ghost dictionary holding it under "replay", each also as its
// JSON text}) as the values Database::setRecordOnTrack stores: {"time", "replay" as text, and the
// ghost's "checkpoints" and "car_data" when it has them}. Absent (logged) unless the time is a whole
// number above 0 within the int range and the replay decodes.
std::optional<Json> server_record_values(const Json& record);

// What a "track/get" reply (read under ServerReplyRule::CodeBelowOne) brings.
struct TrackDownload {
  // False for every reply that must cache nothing: not a JSON object, a refusal, a success without
  // "data" or with a published track published_track_text refuses.
  bool accepted = false;
  // What to tell the player when not accepted: the server's message of a refusal, else our own.
  std::string message;
  // The published track's text for the cache and the reply's "author_alias" (empty when absent).
  std::string data;
  std::string author;
  // The player's record on the track, when the reply has one that passes server_record_values (a
  // bad one is dropped alone); null otherwise.
  std::shared_ptr<const Json> record;
};

TrackDownload track_download_read(const ServerReply& reply);

// The message shown when a track's download brought nothing that can be raced.
inline constexpr const char* kTrackDownloadFailedMessage =
    "This track could not be downloaded. Please try again later.";

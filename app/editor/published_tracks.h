#pragma once

#include "app/player/server_reply.h"
#include "platform/foundation/json_fwd.h"

// What a "tracks/published" reply gives the own-track browser.
struct PublishedTracksAnswer {
  // False when the reply lists nothing to show: not an object, a refusal, or no list.
  bool listed = false;
  // The entries kept (a JSON array).
  std::shared_ptr<const Json> tracks;
};

// Whether a published entry can be shown and opened: a dictionary with an "id" (number or text) whose
// other keys the cards and the detail screen read hold their types ("title", "author", "city",
// "country" texts; "length" a number or text; "road_data" a text, array or dictionary; "theme" a
// number or text; "rating" an integer; "visited" a flag).
bool published_track_entry_valid(const Json& entry);

// The entries of a reply read under the code-below-one rule: "tracks" as an array, each entry kept
// only when valid (the others dropped with a log line).
PublishedTracksAnswer published_tracks_from_reply(const ServerReply& reply);

/*
 * Builds the JSON text of a published track from the document, its listing and, when there are
 * any, the author's run and the build number, leaving absent parts out instead of writing them as
 * null.
 */
#include "common/track_document/published_track_text.h"

#include "platform/base/json.h"

std::string published_track_text(const Json& document, const PublishedTrackListing& listing,
                                 int64_t authorTime, const Json& ghost, std::optional<int> buildVersion) {
  // Starts as an empty object, so a run whose ghost is not an object is still written with
  // "ghost": {}. Keys the ghost lacks are skipped.
  Json authorGhost = Json::object();
  if (ghost.is_object()) {
    for (const char* key : {"checkpoints", "replay", "car_data"}) {
      if (ghost.contains(key)) authorGhost[key] = ghost[key];
    }
  }
  Json text = {{"track_data", document},
               {"metadata",
                {{"title", listing.title},
                 {"country", listing.country},
                 {"city", listing.city},
                 {"latitude", listing.latitude},
                 {"longitude", listing.longitude},
                 {"difficulty", listing.difficulty},
                 {"race_type", listing.raceType},
                 {"length", listing.length},
                 {"author_alias", listing.authorAlias}}}};
  // Without a run there is no author to race: a time of 0 would stand first on every list.
  if (authorTime > 0) text["author_record"] = {{"time", authorTime}, {"ghost", authorGhost}};
  if (buildVersion) text["build_version"] = *buildVersion;
  return text.dump();
}

/*
 * Collects a track from a publish request and turns it into the JSON entry of the lists. Listing
 * fields come from the parameters, while the alias, roads and author's run come from the parsed
 * package. Without a "track_data" object there, the text, roads and run stay empty.
 */
#include "server/protocol/track_publication.h"

#include <cstdlib>

#include "platform/base/json.h"
#include "server/protocol/received_request.h"

namespace {

double number_or_zero(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The whole text must be a number: "12.5" gives 12.5, while "12km" and empty text give 0.
  return end && end != text.c_str() && *end == '\0' ? value : 0.0;
}

// The member of an object, null when the value is no object or lacks it.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// The author's run of the published text as a time entry's ghost, with its time.
std::string author_ghost(const Json& record, int64_t time) {
  const Json* ghost = member(record, "ghost");
  if (time <= 0 || !ghost || !ghost->is_object() || !ghost->contains("replay")) return {};
  // The package is const, so a copy takes the time, replacing one the ghost may already have.
  Json entry = *ghost;
  entry["time"] = time;
  return entry.dump();
}

}  // namespace

TrackPublicationRequest track_publication_from_request(const ReceivedRequest& request, const Json& package) {
  TrackPublicationRequest track;
  track.title = request.value("title");
  track.city = request.value("city");
  track.country = request.value("country");
  track.latitude = number_or_zero(request.value("latitude"));
  track.longitude = number_or_zero(request.value("longitude"));
  // The cast drops the fraction: "2.7" becomes 2.
  track.difficulty = static_cast<int>(number_or_zero(request.value("difficulty")));
  track.type = static_cast<int>(number_or_zero(request.value("type")));
  track.length = number_or_zero(request.value("length"));
  track.theme = static_cast<int>(number_or_zero(request.value("theme")));
  // The parameter "author_record" is the time; the package member of the same name, read below,
  // holds the run.
  track.authorTime = static_cast<int64_t>(number_or_zero(request.value("author_record")));
  const Json* metadata = member(package, "metadata");
  const Json* alias = metadata ? member(*metadata, "author_alias") : nullptr;
  if (alias && alias->is_string()) track.authorAlias = alias->get<std::string>();
  const Json* document = member(package, "track_data");
  // An empty `data` marks this case for the caller; the listing fields and alias are already set.
  if (!document || !document->is_object()) return track;
  track.data = request.value("data");
  const Json* roads = member(*document, "road");
  track.roadData = roads ? roads->dump() : "[]";
  if (const Json* record = member(package, "author_record")) {
    track.authorGhost = author_ghost(*record, track.authorTime);
  }
  return track;
}

Json track_summary(const TrackPublicationRequest& track, int64_t trackId, double rating) {
  // "road_data" is JSON text inside a string, not a nested array, so a track without roads still
  // gives "[]".
  return {{"id", trackId},
          {"title", track.title},
          {"author", track.authorAlias},
          {"city", track.city},
          {"country", track.country},
          {"length", track.length},
          {"theme", track.theme},
          {"difficulty", track.difficulty},
          {"type", track.type},
          {"road_data", track.roadData.empty() ? "[]" : track.roadData},
          {"rating", rating}};
}

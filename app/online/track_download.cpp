/*
 * Turns the server's answer to a track request into a TrackDownload for the cache.
 * track_download_read starts from a failed result and fills it only after the published track has
 * passed published_track_text, so an early return hands back a result that caches nothing. The
 * player's record is read last and apart from the track: server_record_values can drop it while
 * the track stays accepted.
 */
#include "app/online/track_download.h"

#include <cstdint>
#include <limits>

#include "app/player/player_json.h"
#include "common/race/replay.h"
#include "common/resources/theme.h"
#include "common/track_document/published_track_check.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

// A value that may come as itself or as its JSON text.
std::optional<Json> unwrapped(const Json& value) {
  if (!value.is_string()) return std::optional<Json>(value);
  return utils_json_from_string(value.get_ref<const std::string&>());
}

}  // namespace

std::optional<std::string> published_track_text(const Json& published) {
  std::optional<std::string> text = utils_json_to_string(published);
  // The size checked is that of the text written here, the one that goes to the cache. When the
  // writing fails it counts as 0, and the result is absent even if nothing is refused.
  const std::optional<std::string> refusal = published_track_refusal(
      published, text ? text->size() : 0,
      [](const std::string& theme) { return res_find_theme(theme.c_str()) != nullptr; });
  if (refusal) {
    LOG("published track refused: %s", refusal->c_str());
    return std::nullopt;
  }
  return text;
}

std::optional<Json> server_record_values(const Json& record) {
  const Json* time = json_member(record, "time");
  // The time is compared in 64 bits, so 3000000000 is dropped here and cannot wrap when it is
  // later held in 32 bits.
  if (!time || !time->is_number_integer() || time->get<int64_t>() <= 0 ||
      time->get<int64_t>() > std::numeric_limits<int32_t>::max()) {
    LOG("server record dropped: its time is not above 0");
    return std::nullopt;
  }
  const Json* ghostValue = json_member(record, "ghost");
  const std::optional<Json> ghost = ghostValue ? unwrapped(*ghostValue) : std::nullopt;
  Json values = {{"time", time->get<int64_t>()}};
  std::optional<Json> replay;
  if (ghost && ghost->is_array()) {
    replay = *ghost;
  } else if (ghost && ghost->is_object()) {
    // The replay can be wrapped twice: a ghost sent as text is parsed above, and a "replay" text
    // inside it is parsed here.
    if (const Json* inner = json_member(*ghost, "replay")) replay = unwrapped(*inner);
    for (const char* part : {"checkpoints", "car_data"}) {
      if (const Json* value = json_member(*ghost, part)) values[part] = *value;
    }
  }
  const std::optional<std::string> replayText = replay ? utils_json_to_string(*replay) : std::nullopt;
  // Decoding is only a test, and its result is thrown away. A decoded size of 0 counts as a
  // failure, so an empty replay drops the record too.
  if (!replayText || replay_decode(*replayText).size == 0) {
    LOG("server record dropped: its ghost is not a replay");
    return std::nullopt;
  }
  values["replay"] = *replayText;
  return values;
}

TrackDownload track_download_read(const ServerReply& reply) {
  TrackDownload download;
  download.message = kTrackDownloadFailedMessage;
  if (reply.outcome == ServerOutcome::Ignored || !reply.object) {
    LOG("track load failed: the reply is not a JSON object");
    return download;
  }
  if (reply.outcome == ServerOutcome::Refused) {
    LOG("track load refused (%d): %s", reply.code, reply.message.c_str());
    // A refusal without a message keeps the default one set at the top.
    if (!reply.message.empty()) download.message = reply.message;
    return download;
  }
  const Json* published = json_member(*reply.object, "data");
  if (!published) {
    LOG("track load failed: the reply has no \"data\"");
    return download;
  }
  std::optional<std::string> text = published_track_text(*published);
  if (!text) return download;
  download.accepted = true;
  download.message.clear();
  download.data = std::move(*text);
  download.author = json_text(json_member(*reply.object, "author_alias")).value_or("");
  if (const Json* record = json_member(*reply.object, "record_normal")) {
    if (std::optional<Json> values = server_record_values(*record))
      download.record = std::make_shared<const Json>(std::move(*values));
  }
  return download;
}

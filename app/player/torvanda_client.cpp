/*
 * Builds the requests for the game server and the analytics service and sends them through two
 * separate HTTP clients. The static builders turn the player's identity and the call's data into a
 * ServerRequest without sending it; where an optional is empty, a condition for the request was
 * not met and nothing may be sent. The caller hands a game request to call, which reads the answer
 * under a reply rule, and an analytics hit to sendHit, which ignores the answer. Which credentials
 * go along, social or server ones, is decided in each builder.
 */
#include "app/player/torvanda_client.h"

#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"

namespace {

// "time" of the race-times request when the player has no record on the track.
constexpr int64_t kNoRecordTime = 999999;

// The parameters are moved into a shared constant object, so copies of a request share them
// instead of duplicating a long ghost or track text, and they cannot change once the request is
// built.
ServerRequest make_request(HttpMethod method, const std::string& path, Json params) {
  return {method, path, std::make_shared<const Json>(std::move(params))};
}

// "player_fbid" ("unsigned" while signed out) and, while signed in, "fbt".
void add_social(Json& params, const PlayerIdentity& identity) {
  // signedIn() needs both the id and the token, so an id without a token is also sent as
  // "unsigned".
  params["player_fbid"] = identity.signedIn() ? identity.hashedSocialId : "unsigned";
  if (identity.signedIn()) params["fbt"] = identity.socialToken;
}

// The id and the key count only as a pair; with one of them missing the builders treat the player
// as having no server credentials.
bool has_server_credentials(const PlayerIdentity& identity) {
  return !identity.serverID.empty() && !identity.serverAuth.empty();
}

// Counts characters, not bytes, so a code in any script has its true length.
size_t utf8_length(const std::string& text) {
  size_t count = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted. "é" is C3 A9: C3 masks to
  // C0 and adds 1, A9 masks to 80 and adds 0, so the length is 1.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// Lists without a path of their own fall back to "tracks/get", where the "top_type" sent by
// trackList still tells them apart. Types 7 and 10 do not get here, as trackList answers them
// earlier.
const char* top_list_path(int listType) {
  switch (listType) {
    case 1:
      return "tracks/newest";
    case 2:
      return "tracks/popular";
    case 3:
      return "tracks/top_rated";
    case 4:
      return "tracks/nearest";
    case 8:
      return "tracks/featured";
    default:
      return "tracks/get";
  }
}

// Shared start of the three time requests. Each call returns a new object, so a builder can add
// its own fields without affecting the others.
Json time_request_flags() {
  return {{"return_ghosts", 1}, {"return_fbids", 1}, {"return_record_ids", 1}, {"allow_slower", 1}};
}

// The fields every analytics hit carries.
Json hit_base(const AnalyticsContext& context, const char* application, const char* dimension) {
  return {{"v", 1},          {"cid", context.playerID}, {"an", application},        {"t", "event"},
          {"cd", dimension}, {"av", context.version},   {"tid", context.trackingId}};
}

// Common gate of the analytics builders. Consent is tested first, so a player who has not given it
// causes no log line about a missing id either.
bool hit_allowed(const AnalyticsContext& context) {
  if (!context.allowed) return false;
  if (context.playerID.empty()) {
    LOG("player id is nil, cannot register event");
    return false;
  }
  return true;
}

}  // namespace

TorvandaClient& TorvandaClient::sharedClient() {
  // A local static is built once, on the first call, and C++ makes that safe even if several
  // threads arrive together. Settings changed later do not rebuild the client.
  static TorvandaClient client(UserDefaults::standardUserDefaults(), RunLoop::main());
  return client;
}

// The two clients differ in the settings key of their address and share the run loop. The tracking
// id is copied here, so analyticsTid keeps giving the value from construction.
TorvandaClient::TorvandaClient(const KeyValueStore& settings, RunLoop& loop)
    : http_(std::make_unique<HttpClient>(http_client_config_from_settings(settings, "kTorvandaServerAddress"),
                                         loop)),
      analytics_(std::make_unique<HttpClient>(
          http_client_config_from_settings(settings, "kTorvandaAnalyticsAddress"), loop)),
      tracking_id_(settings.stringForKey("kTorvandaAnalyticsTid")) {}

HttpRequestHandle TorvandaClient::call(const ServerRequest& request, ServerReplyRule rule, Answered answered,
                                       HttpFailure failed) {
  // `params` is dereferenced without a test, so the request must come from a builder; a
  // default-constructed ServerRequest holds a null pointer.
  return http_->send(
      request.method, request.path, *request.params,
      [rule, answered = std::move(answered)](const HttpResponse& response) {
        // An empty `answered` is allowed; the body is then not read at all.
        if (answered) answered(server_reply_read(response.body, rule));
      },
      std::move(failed));
}

// Takes the optional as the hit builders return it, so callers can pass the result straight on and
// a refused hit ends here.
void TorvandaClient::sendHit(const std::optional<ServerRequest>& hit) {
  if (!hit) return;
  analytics_->send(hit->method, hit->path, *hit->params, nullptr,
                   [](const HttpError& error) { LOG("analytics hit failed: %s", error.reason.c_str()); });
}

ServerRequest TorvandaClient::addPlayer() {
  return make_request(HttpMethod::Post, "player/add_player", Json::object());
}

// Builds the registration from the form and adds whatever identity exists: the social part always,
// as "unsigned" if need be, the Game Center id and the server credentials only when present.
std::optional<ServerRequest> TorvandaClient::registerPlayer(const PlayerIdentity& identity,
                                                            const RegistrationForm& form) {
  // The country must be a two-character code: "CZ" passes, while an empty text or "CZE" yields no
  // request.
  if (utf8_length(form.country) != 2) return std::nullopt;
  Json params = {{"vendor_id", identity.playerID},
                 {"alias", form.alias},
                 {"country", form.country},
                 {"device_token", form.deviceToken},
                 {"notifications_enabled", form.notificationsEnabled ? "1" : "0"},
                 {"prefered_locale", form.preferredLocale}};
  add_social(params, identity);
  if (!form.gameCenterId.empty()) params["gc_id"] = form.gameCenterId;
  // With known credentials the request names the existing player. The key travels as "auth_key"
  // here but as "server_auth" in checkPlayer, so the names cannot be swapped between the builders.
  if (has_server_credentials(identity)) {
    params["player_id"] = identity.serverID;
    params["auth_key"] = identity.serverAuth;
  }
  return make_request(HttpMethod::Post, "player/register", std::move(params));
}

// Gives a request even for a player with no identity at all; it then carries just the "unsigned"
// marker.
ServerRequest TorvandaClient::checkPlayer(const PlayerIdentity& identity) {
  Json params = Json::object();
  add_social(params, identity);
  if (has_server_credentials(identity)) {
    params["player_id"] = identity.serverID;
    params["server_auth"] = identity.serverAuth;
  }
  return make_request(HttpMethod::Get, "player/check_player", std::move(params));
}

// Tries the social sign-in first, then the server credentials. Someone signed in but without a
// server id fails both tests, since the second also needs that id, and gets no request.
std::optional<ServerRequest> TorvandaClient::checkStatsAndRewards(const PlayerIdentity& identity) {
  Json params;
  if (identity.signedIn() && !identity.serverID.empty()) {
    params = {{"player_fbid", identity.hashedSocialId},
              {"fbt", identity.socialToken},
              {"player_id", identity.serverID}};
  } else if (has_server_credentials(identity)) {
    params = {{"player_id", identity.serverID}, {"auth_key", identity.serverAuth}, {"tv", 1}};
  } else {
    return std::nullopt;
  }
  return make_request(HttpMethod::Get, "player/check_stats_and_rewards", std::move(params));
}

ServerRequest TorvandaClient::friends(const PlayerIdentity& identity) {
  Json params = Json::object();
  add_social(params, identity);
  return make_request(HttpMethod::Get, "player/friends", std::move(params));
}

// Marks a game under the social id, so without a sign-in there is nothing to mark it with and no
// request is made.
std::optional<ServerRequest> TorvandaClient::markGame(const PlayerIdentity& identity,
                                                      const std::string& alias, const std::string& trackId) {
  if (!identity.signedIn()) return std::nullopt;
  return make_request(
      HttpMethod::Post, "player/mark_game",
      {{"player_fbid", identity.hashedSocialId}, {"player_alias", alias}, {"track_id", trackId}});
}

// Types 10 and 7 depend on the social sign-in and have parameters of their own, so they are
// settled first. Other types share one form: type 3 becomes GET "tracks/top_rated" with "top_type"
// 3, type 5 becomes GET "tracks/get" with "top_type" 5.
std::optional<ServerRequest> TorvandaClient::trackList(int listType, const PlayerIdentity& identity,
                                                       const Json& filters,
                                                       const std::vector<std::string>& registeredFriends) {
  if (listType == 10) {
    if (!identity.signedIn()) return std::nullopt;
    Json params = {{"player_fbid", identity.hashedSocialId}, {"fbt", identity.socialToken}};
    if (!identity.serverID.empty()) params["player_id"] = identity.serverID;
    return make_request(HttpMethod::Get, "tracks/published", std::move(params));
  }
  if (listType == 7) {
    // A list for friends makes no sense without friends, so an empty list of them stops the
    // request just as a missing sign-in does.
    if (!identity.signedIn() || registeredFriends.empty()) return std::nullopt;
    Json params = {{"friends_fbids", registeredFriends}, {"list_type", "for_friends"}};
    if (!identity.serverID.empty()) params["player_id"] = identity.serverID;
    return make_request(HttpMethod::Post, "tracks/get", std::move(params));
  }
  Json params = {{"list_type", "top"}, {"top_type", listType}};
  if (!identity.serverID.empty()) params["player_id"] = identity.serverID;
  // Filters come from the settings and may be absent; anything but an object adds nothing.
  if (filters.is_object()) {
    for (const char* key : {"length_min", "length_max", "type", "difficulty", "theme"}) {
      // Only the five named keys are passed on. The contains test is needed because indexing a
      // constant JSON object by a missing key is not allowed.
      if (filters.contains(key)) params[key] = filters[key];
    }
  }
  return make_request(HttpMethod::Get, top_list_path(listType), std::move(params));
}

ServerRequest TorvandaClient::homeFeaturedTracks() {
  return make_request(HttpMethod::Get, "tracks/featured", Json::object());
}

ServerRequest TorvandaClient::trackGet(const PlayerIdentity& identity, const std::string& trackId) {
  Json params = {{"track", trackId}};
  // Unlike the other builders, this one leaves the social fields out altogether while signed out
  // instead of sending "unsigned".
  if (identity.signedIn()) add_social(params, identity);
  return make_request(HttpMethod::Get, "track/get", std::move(params));
}

std::optional<ServerRequest> TorvandaClient::trackPublish(const PlayerIdentity& identity,
                                                          const TrackPublication& track) {
  if (!identity.signedIn()) return std::nullopt;
  Json params = {{"title", track.title},         {"country", track.country},
                 {"city", track.city},           {"latitude", track.latitude},
                 {"longitude", track.longitude}, {"difficulty", track.difficulty},
                 {"type", track.type},           {"author_record", track.authorRecord},
                 {"length", track.length},       {"theme", track.theme},
                 {"data", track.data},           {"player_id", identity.serverID}};
  // After the sign-in test above this always adds the real id and token.
  add_social(params, identity);
  return make_request(HttpMethod::Post, "track/publish", std::move(params));
}

// The stage key wins: when it is given, `trackId` is ignored and the request is flagged as
// official.
ServerRequest TorvandaClient::trackLeaderboard(const std::string& stageKey, const std::string& trackId,
                                               int64_t playerRecord) {
  Json params = {{"reversed", 0}};
  if (!stageKey.empty()) {
    params["stage_key"] = stageKey;
    params["official"] = 1;
  } else {
    params["track_id"] = trackId;
  }
  // A record of 0 or less stands for no record, and the field is then left out.
  if (playerRecord > 0) params["player_record"] = playerRecord;
  return make_request(HttpMethod::Get, "track/leaderboard", std::move(params));
}

ServerRequest TorvandaClient::rating(const PlayerIdentity& identity, const std::string& trackId, int rating) {
  Json params = {{"track_id", trackId}, {"rating", rating}, {"player_id", identity.serverID}};
  // The player is vouched for in one of two ways: by the social id and token while signed in,
  // otherwise by the server key. The server id goes along in both cases.
  if (identity.signedIn()) {
    add_social(params, identity);
  } else {
    params["auth_key"] = identity.serverAuth;
  }
  return make_request(HttpMethod::Post, "rating", std::move(params));
}

// Identifies the player by the server id and key alone; the social sign-in plays no part.
ServerRequest TorvandaClient::problem(const PlayerIdentity& identity, const std::string& trackId,
                                      int problemType) {
  return make_request(HttpMethod::Post, "problem",
                      {{"track_id", trackId},
                       {"problem_type", problemType},
                       {"player_id", identity.serverID},
                       {"server_auth", identity.serverAuth}});
}

// Uploads a run for signed-in players only. The stage key decides between the two kinds of run,
// and unlike trackLeaderboard this request states "official" as 0 for a downloaded track instead
// of omitting it.
std::optional<ServerRequest> TorvandaClient::record(const PlayerIdentity& identity,
                                                    const RecordUpload& upload) {
  if (!identity.signedIn()) return std::nullopt;
  Json params = {{"player_id", identity.serverID}, {"time", upload.time}, {"ghost", upload.ghost},
                 {"direction", upload.direction},  {"car", upload.car},   {"car_rating", upload.carRating}};
  add_social(params, identity);
  if (!upload.stageKey.empty()) {
    params["stage_key"] = upload.stageKey;
    params["official"] = 1;
  } else {
    params["track_id"] = upload.trackId;
    params["official"] = 0;
  }
  return make_request(HttpMethod::Post, "record", std::move(params));
}

// Sends `time` exactly as given; the replacement for a missing record happens only in
// raceLiveTimes, which uses the same path with a limit of 5 instead of 3.
ServerRequest TorvandaClient::liveOpponentTimes(const std::optional<std::string>& trackId, int64_t time,
                                                const std::optional<std::string>& serverId) {
  Json params = time_request_flags();
  params.update({{"limit", 3}, {"time", time}});
  if (trackId) params["track_id"] = *trackId;
  if (serverId) params["server_id"] = *serverId;
  return make_request(HttpMethod::Get, "track/get_live_times", std::move(params));
}

ServerRequest TorvandaClient::raceLiveTimes(const PlayerIdentity& identity, const std::string& trackId,
                                            int64_t time) {
  Json params = time_request_flags();
  params.update({{"track_id", trackId},
                 {"limit", 5},
                 {"time", time > 0 ? time : kNoRecordTime},
                 {"player_fbid", identity.signedIn() ? identity.hashedSocialId : "unsigned"}});
  return make_request(HttpMethod::Get, "track/get_live_times", std::move(params));
}

ServerRequest TorvandaClient::friendsTimes(const std::vector<std::string>& registeredFriends,
                                           const std::string& trackId) {
  Json params = time_request_flags();
  // "track_ids" is a list even for a single track. Json::array says so explicitly, since bare
  // braces around one string could be taken for the string itself.
  params.update({{"friends_fbids", registeredFriends}, {"track_ids", Json::array({trackId})}, {"limit", 5}});
  return make_request(HttpMethod::Post, "track/get_friends_times", std::move(params));
}

std::optional<ServerRequest> TorvandaClient::eventHit(const AnalyticsContext& context,
                                                      const std::string& event) {
  if (!hit_allowed(context)) return std::nullopt;
  Json params = hit_base(context, "DK", "game");
  params["ec"] = event;
  return make_request(HttpMethod::Post, "collect", std::move(params));
}

// Extends the plain event by an action, which is mandatory, and by a label and a value, which are
// sent only when given.
std::optional<ServerRequest> TorvandaClient::eventActionHit(const AnalyticsContext& context,
                                                            const std::string& event,
                                                            const std::string& action,
                                                            const std::string& label, const Json& value) {
  if (!hit_allowed(context)) return std::nullopt;
  if (action.empty()) {
    LOG("event must have action!!!");
    return std::nullopt;
  }
  Json params = hit_base(context, "DK", "game");
  params["ec"] = event;
  params["ea"] = action;
  if (!label.empty()) params["el"] = label;
  // Only null means that there is no value; a 0 is a value and is sent.
  if (!value.is_null()) params["ev"] = value;
  return make_request(HttpMethod::Get, "collect", std::move(params));
}

std::optional<ServerRequest> TorvandaClient::categoryHit(const AnalyticsContext& context,
                                                         const std::string& category,
                                                         const std::string& action, int level,
                                                         int sessionLength, int retention,
                                                         const Json& metrics) {
  if (!hit_allowed(context)) return std::nullopt;
  Json params = hit_base(context, "Dustrek", "Dustrek");
  params.update(
      {{"ec", category}, {"ea", action}, {"cm1", level}, {"cm2", sessionLength}, {"cm3", retention}});
  // Applied last so that the caller's entries win: a metrics object with "cm1" 9 replaces the
  // level set above. The type test keeps out null and other non-objects, which cannot be merged
  // into an object.
  if (metrics.is_object()) params.update(metrics);
  return make_request(HttpMethod::Get, "collect", std::move(params));
}

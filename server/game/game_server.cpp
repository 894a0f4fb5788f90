/*
 * Answers the game's protocol: a request's method and path pick a handler from a table, its
 * credentials are checked, and the handler reads or writes the store and returns a JSON object
 * with a code. One mutex is held from the credential check to the end of the handler, so the
 * several store calls of one request are not interleaved with another's. Passing the check does
 * not yet name a player; handlers find one through actingPlayer, socialPlayer or a plain id.
 * Refusals travel as codes inside the reply, and 404 is kept for paths outside the table.
 */
#include "server/game/game_server.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

#include "common/track_document/published_track_check.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "server/game/game_store.h"
#include "server/protocol/credentials.h"
#include "server/protocol/reply_codes.h"
#include "server/protocol/track_publication.h"

namespace {

// A social id that counts as none at all: it is treated like a missing one and never gets an
// account of its own.
constexpr const char* kUnsignedSocialId = "unsigned";
constexpr size_t kShortestAlias = 3, kLongestAlias = 24;
constexpr size_t kLongestTitle = 40;
constexpr int kLeaderboardLength = 100;
constexpr int kMostTimes = 20;
// Caps the ids taken from one request, and with them the placeholders the store puts into one
// statement. A longer list is cut, not refused.
constexpr size_t kMostListedIds = 500;
// Stands in for the asker's time when a live times request names none, so that every stored time
// below 999999 counts as faster.
constexpr int64_t kNoRecordTime = 999999;
// Every publication the game can read fits the listener's limit, each byte percent-encoded.
static_assert(kLoopbackMaxRequestBytes > 3 * kPublishedTrackMaxBytes + (1u << 20));

std::string hex(const unsigned char* bytes, size_t count) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

// Hashes the token with SHA-256 and writes the 32 bytes as 64 hexadecimal digits. Only this digest
// goes to the store, and the same token gives the same digest on a later request, which is what
// credentialsKnown compares.
std::string token_digest(const std::string& token) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(token.data(), token.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return hex(digest.data(), length);
}

// Compares all bytes instead of stopping at the first difference, so the time taken does not
// depend on where the two differ. CRYPTO_memcmp needs equal lengths, hence the size test first.
bool same_secret(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The whole text read as a decimal integer.
std::optional<int64_t> integer(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // Trailing characters make the text no number: "12" gives 12, "12x" gives none. A value too
  // large for the type comes back from strtoll as the largest one.
  return end && *end == '\0' ? std::optional<int64_t>(value) : std::nullopt;
}

std::optional<double> number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end && *end == '\0' ? std::optional<double>(value) : std::nullopt;
}

std::optional<int64_t> integer_param(const ReceivedRequest& request, const char* key) {
  return integer(request.value(key));
}

bool flag(const ReceivedRequest& request, const char* key) {
  return integer_param(request, key).value_or(0) != 0;
}

Json ok() { return {{"code", kReplyOk}, {"message", "ok"}}; }

Json failure(int code, const std::string& message) { return {{"code", code}, {"message", message}}; }

// Leading and trailing blanks cut off.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A name of `shortest` to `longest` characters of valid UTF-8 without control characters.
bool acceptable_name(const std::string& text, size_t shortest, size_t longest) {
  size_t characters = 0;
  // Steps over whole UTF-8 sequences and counts one for each, so the limits are in characters, not
  // bytes: "é" starts with 0xC3, whose top three bits are 6, and counts once for its 2 bytes. A
  // stray continuation byte such as 0x80 matches no pattern and gets length 0, which is refused.
  for (size_t i = 0; i < text.size(); ++characters) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80         ? 1
                          : (lead >> 5) == 6  ? 2
                          : (lead >> 4) == 14 ? 3
                          : (lead >> 3) == 30 ? 4
                                              : 0;
    if (length == 0 || i + length > text.size() || lead < 0x20 || lead == 0x7F) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return characters >= shortest && characters <= longest;
}

// A social id the request may stand for: the hashed id it names with a token.
std::string claimed_social_id(const ReceivedRequest& request) {
  // Without an "fbt" parameter the id is ignored, so an id sent on its own selects no player here.
  // The result is then empty, which callers read as not signed in.
  const std::string id = request.value("player_fbid");
  return request.has("fbt") && !id.empty() && id != kUnsignedSocialId ? id : std::string();
}

// A time entry as the race screens read one, with what the request asked to get back.
Json time_entry(const StoredTime& time, const ReceivedRequest& request) {
  Json entry = {{"time", time.time}, {"alias", time.alias}, {"country", time.country}};
  if (flag(request, "return_ghosts")) entry["ghost"] = time.ghost;
  if (flag(request, "return_record_ids")) entry["record_id"] = time.recordId;
  if (flag(request, "return_fbids") && !time.socialId.empty()) entry["fb_id"] = time.socialId;
  return entry;
}

// Up to `most` values of a list parameter.
std::vector<std::string> listed(const ReceivedRequest& request, const char* key) {
  std::vector<std::string> values = request.values(key);
  if (values.size() > kMostListedIds) values.resize(kMostListedIds);
  return values;
}

}  // namespace

std::string game_server_random_key() {
  std::array<unsigned char, 16> bytes{};
  // The result is empty when the generator cannot supply bytes, so a key is never built from the
  // zeroed array.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return {};
  return hex(bytes.data(), bytes.size());
}

GameServer::GameServer(GameStore& store, GameServerConfig config)
    : store_(store), config_(std::move(config)) {}

ServerAnswer GameServer::answer(const ReceivedRequest& request) {
  std::optional<Json> replied = reply(request);
  if (!replied) {
    LOG("%s %s: no such request", request.method.c_str(), request.path.c_str());
    return {.status = 404, .body = failure(1, "no such request").dump()};
  }
  LOG("%s %s: code %d", request.method.c_str(), request.path.c_str(), replied->value("code", 0));
  return {.body = replied->dump()};
}

std::optional<Json> GameServer::reply(const ReceivedRequest& request) {
  // Built once, on first use, and shared by all requests. Several paths lead to trackList, which
  // looks at the path again to choose the order, so a path added here for it may need an entry in
  // its table too.
  static const std::map<std::string, Route> kRoutes = {
      {"POST player/add_player", &GameServer::addPlayer},
      {"POST player/register", &GameServer::registerPlayer},
      {"GET player/check_player", &GameServer::checkPlayer},
      {"GET player/check_stats_and_rewards", &GameServer::checkStatsAndRewards},
      {"GET player/friends", &GameServer::friends},
      {"POST player/mark_game", &GameServer::markGame},
      {"GET tracks/newest", &GameServer::trackList},
      {"GET tracks/popular", &GameServer::trackList},
      {"GET tracks/top_rated", &GameServer::trackList},
      {"GET tracks/nearest", &GameServer::trackList},
      {"GET tracks/featured", &GameServer::trackList},
      {"GET tracks/get", &GameServer::trackList},
      {"POST tracks/get", &GameServer::trackList},
      {"GET tracks/published", &GameServer::publishedTracks},
      {"GET track/get", &GameServer::trackGet},
      {"POST track/publish", &GameServer::trackPublish},
      {"GET track/leaderboard", &GameServer::trackLeaderboard},
      {"POST rating", &GameServer::rating},
      {"POST problem", &GameServer::problem},
      {"POST record", &GameServer::record},
      {"GET track/get_live_times", &GameServer::liveTimes},
      {"POST track/get_friends_times", &GameServer::friendsTimes},
  };
  auto route = kRoutes.find(request.method + " " + request.path);
  if (route == kRoutes.end()) return std::nullopt;
  // The lock is taken after the lookup, which reads only the constant table and the request, and
  // before the credential check, which may itself write a new social account.
  std::lock_guard<std::mutex> lock(mutex_);
  if (!credentialsKnown(request)) return failure(kReplyUnknownCredentials, "unknown credentials");
  return (this->*route->second)(request);
}

bool GameServer::credentialsKnown(const ReceivedRequest& request) {
  return request_credentials_known(
      request, {.serverKey =
                    [this](const std::string& id, const std::string& key) {
                      const std::optional<int64_t> number = integer(id);
                      const std::optional<StoredPlayer> player =
                          number ? store_.player(*number) : std::nullopt;
                      return player && !key.empty() && same_secret(player->authKey, key);
                    },
                .socialToken =
                    [this](const std::string& socialId, const std::string& token) {
                      if (socialId.empty() || socialId == kUnsignedSocialId || token.empty()) return false;
                      const std::string digest = token_digest(token);
                      // An account already known must show the token whose digest was stored; a
                      // different token is refused and does not replace it.
                      if (std::optional<std::string> known = store_.socialTokenDigest(socialId)) {
                        return same_secret(*known, digest);
                      }
                      // The first token an account shows is its token from then on.
                      return store_.addSocialAccount(socialId, digest);
                    }});
}

std::optional<StoredPlayer> GameServer::socialPlayer(const ReceivedRequest& request) const {
  const std::string socialId = claimed_social_id(request);
  return socialId.empty() ? std::nullopt : store_.playerWithSocialId(socialId);
}

std::optional<StoredPlayer> GameServer::actingPlayer(const ReceivedRequest& request) const {
  // A token decides alone: when its account has no player the request acts for nobody, even if it
  // also carries a key.
  if (request.has("fbt")) {
    std::optional<StoredPlayer> player = socialPlayer(request);
    const std::optional<int64_t> named = integer_param(request, "player_id");
    // `named` is empty when player_id is present but no integer, and an empty optional differs
    // from every id, so such a request is refused as well. An account tied to player 7 passes with
    // player_id 7 or without one, and fails with 8 or "x".
    if (!player || (request.has("player_id") && named != player->id)) return std::nullopt;
    return player;
  }
  // The key is not compared here. This relies on reply having run credentialsKnown first, so the
  // function must not be used ahead of that check.
  if (request.has("auth_key") || request.has("server_auth")) {
    const std::optional<int64_t> id = integer_param(request, "player_id");
    return id ? store_.player(*id) : std::nullopt;
  }
  return std::nullopt;
}

Json GameServer::addPlayer(const ReceivedRequest&) {
  const std::string key = game_server_random_key();
  std::optional<StoredPlayer> player = key.empty() ? std::nullopt : store_.addPlayer(key);
  if (!player) return failure(1, "the player could not be added");
  Json out = ok();
  out["server_id"] = player->id;
  out["auth_key"] = player->authKey;
  return out;
}

Json GameServer::registerPlayer(const ReceivedRequest& request) {
  const std::string alias = trimmed(request.value("alias"));
  if (!acceptable_name(alias, kShortestAlias, kLongestAlias)) return failure(kReplyInvalid, "invalid alias");
  std::string country = request.value("country");
  if (country.size() != 2 ||
      !std::all_of(country.begin(), country.end(), [](unsigned char c) { return std::isalpha(c) != 0; })) {
    return failure(kReplyInvalid, "invalid country");
  }
  // The nearest list compares countries exactly, case included, so "no" is stored as "NO", the
  // form the default tracks use.
  for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string socialId = claimed_social_id(request);
  const std::optional<StoredPlayer> tied =
      socialId.empty() ? std::nullopt : store_.playerWithSocialId(socialId);
  // Picks the player to register: the one named beside a key, or a new one when the request has no
  // key and its account has no player. With no key but a tied account `player` stays empty, and
  // the test below refuses the request rather than making a second player for the account.
  std::optional<StoredPlayer> player;
  if (request.has("auth_key")) {
    player = store_.player(integer_param(request, "player_id").value_or(0));
  } else if (!tied) {
    player = store_.addPlayer(game_server_random_key());
  }
  // Lets the request through when the account is free or already tied to this same player, so a
  // player can register again to change the alias or country.
  if (tied && (!player || tied->id != player->id)) {
    return failure(kReplyAlreadyRegistered, "this account already has a player");
  }
  if (!player || !store_.registerPlayer(player->id, {.alias = alias,
                                                     .country = country,
                                                     .vendorId = request.value("vendor_id"),
                                                     .gameCenterId = request.value("gc_id"),
                                                     .socialId = socialId})) {
    return failure(1, "the player could not be registered");
  }
  Json out = ok();
  out["server_id"] = player->id;
  return out;
}

Json GameServer::checkPlayer(const ReceivedRequest& request) {
  if (claimed_social_id(request).empty()) return failure(kReplyUnknownCredentials, "not signed in");
  const std::optional<StoredPlayer> player = socialPlayer(request);
  if (!player) return failure(kReplyNotRegistered, "player not registered");
  Json out = ok();
  // Gives back the stored key as well, so a device that has only the social account's token can
  // act with the player's key from here on. The id goes out as text here, whereas addPlayer and
  // registerPlayer send a number.
  out["result"] = {{"fb_id", player->socialId},
                   {"alias", player->alias},
                   {"country", player->country},
                   {"server_id", std::to_string(player->id)},
                   {"auth_key", player->authKey}};
  return out;
}

Json GameServer::checkStatsAndRewards(const ReceivedRequest& request) {
  // Nothing is earned outside the game here: a known player has no rewards waiting.
  return actingPlayer(request) ? ok() : failure(kReplyUnknownCredentials, "unknown player");
}

Json GameServer::friends(const ReceivedRequest& request) {
  if (claimed_social_id(request).empty()) return failure(kReplyUnknownCredentials, "not signed in");
  // No social network stands behind the accounts: nobody has friends who play.
  Json out = ok();
  out["friends"] = Json::object();
  return out;
}

Json GameServer::markGame(const ReceivedRequest& request) {
  const std::optional<int64_t> track = integer_param(request, "track_id");
  if (!track || !store_.track(*track)) return failure(kReplyNotFound, "no such track");
  store_.markGame(*track, request.value("player_fbid"), request.value("player_alias"));
  return ok();
}

Json GameServer::trackList(const ReceivedRequest& request) {
  static const std::map<std::string, TrackListQuery::Order> kOrders = {
      {"tracks/popular", TrackListQuery::Order::Popular},
      {"tracks/top_rated", TrackListQuery::Order::TopRated},
      {"tracks/nearest", TrackListQuery::Order::Nearest},
      {"tracks/featured", TrackListQuery::Order::Featured},
  };
  TrackListQuery query;
  // Paths without an entry, such as tracks/newest and tracks/get, keep the order TrackListQuery
  // starts with.
  if (auto order = kOrders.find(request.path); order != kOrders.end()) query.order = order->second;
  query.lengthMin = number(request.value("length_min"));
  query.lengthMax = number(request.value("length_max"));
  query.type = integer_param(request, "type");
  query.difficulty = integer_param(request, "difficulty");
  query.theme = integer_param(request, "theme");
  if (request.value("list_type") == "for_friends") {
    // The flag is set apart from the list, so that a player without friends gets no tracks instead
    // of everyone's.
    query.onlyBySocialIds = true;
    query.authorSocialIds = listed(request, "friends_fbids[]");
  }
  if (query.order == TrackListQuery::Order::Nearest) {
    // Nearness is a matter of country alone: tracks of the named player's country come first, and
    // the coordinates play no part.
    const std::optional<int64_t> id = integer_param(request, "player_id");
    const std::optional<StoredPlayer> player = id ? store_.player(*id) : std::nullopt;
    query.nearCountry = player ? player->country : "";
  }
  Json tracks = Json::array();
  for (const StoredTrack& track : store_.tracks(query))
    tracks.push_back(track_summary(track.listing, track.id, track.rating));
  Json out = ok();
  out["tracks"] = std::move(tracks);
  return out;
}

Json GameServer::publishedTracks(const ReceivedRequest& request) {
  Json tracks = Json::array();
  // Ids below 1 are turned away, since the tracks of author 0 are the game's own and belong to no
  // player.
  if (const std::optional<int64_t> id = integer_param(request, "player_id"); id && *id > 0) {
    for (const StoredTrack& track : store_.tracks({.authorId = *id})) {
      tracks.push_back(track_summary(track.listing, track.id, track.rating));
    }
  }
  Json out = ok();
  out["tracks"] = std::move(tracks);
  return out;
}

Json GameServer::trackGet(const ReceivedRequest& request) {
  const std::optional<int64_t> id = integer_param(request, "track");
  const std::optional<StoredTrack> track = id ? store_.track(*id) : std::nullopt;
  if (!track) return failure(kReplyNotFound, "This track is no longer available.");
  Json out = ok();
  out["data"] = Json::parse(track->listing.data, nullptr, false);
  out["author_alias"] = track->listing.authorAlias;
  const std::optional<StoredPlayer> player = socialPlayer(request);
  if (const std::optional<StoredTime> own = player ? store_.recordOf(player->id, *id) : std::nullopt) {
    out["record_normal"] = {{"time", own->time}, {"ghost", Json::parse(own->ghost, nullptr, false)}};
  }
  return out;
}

Json GameServer::trackPublish(const ReceivedRequest& request) {
  // Publishing takes a token; a key alone gives no author here, although actingPlayer would accept
  // one.
  const std::optional<StoredPlayer> author = request.has("fbt") ? actingPlayer(request) : std::nullopt;
  if (!author) return failure(kReplyUnknownCredentials, "sign in to publish");
  const std::string text = request.value("data");
  const Json package = Json::parse(text, nullptr, false);
  TrackPublicationRequest track = track_publication_from_request(request, package);
  track.title = trimmed(track.title);
  if (!acceptable_name(track.title, 1, kLongestTitle)) return failure(kReplyInvalid, "invalid title");
  // Only what the game can race is listed for everyone.
  const std::optional<std::string> refusal = published_track_refusal(
      package, text.size(),
      [this](const std::string& theme) { return config_.themeServerIds.count(theme) > 0; });
  if (refusal) {
    LOG("track/publish refused: %s", refusal->c_str());
    return failure(kReplyTrackUnreadable,
                   "The track could not be published: the game cannot read it (" + *refusal + ").");
  }
  // Checked with the trimmed title, as that is the one stored: " Loop " is taken when the author
  // already has "loop".
  if (store_.playerHasTrackTitled(author->id, track.title)) return failure(kReplyTitleTaken, "title taken");
  // The registered alias wins over the one in the request, and the same alias goes into the
  // listing and the store's author column.
  const std::string alias = author->alias.empty() ? track.authorAlias : author->alias;
  track.authorAlias = alias;
  std::optional<int64_t> trackId;
  store_.inTransaction([&] {
    trackId = store_.publishTrack(track, author->id, alias, false);
    // The author's run is the track's first record.
    return trackId && (track.authorGhost.empty() || store_.storeRecord({.playerId = author->id,
                                                                        .track = {*trackId, ""},
                                                                        .time = track.authorTime,
                                                                        .ghost = track.authorGhost,
                                                                        .authorRun = true}));
  });
  if (!trackId) return failure(1, "the track could not be published");
  Json out = ok();
  out["result"] = {{"track_id", *trackId}};
  return out;
}

Json GameServer::trackLeaderboard(const ReceivedRequest& request) {
  TimeTrack track{integer_param(request, "track_id").value_or(0), request.value("stage_key")};
  Json entries = Json::array();
  for (const StoredTime& time : store_.leaderboard(track, kLeaderboardLength)) {
    entries.push_back({{"time", time.time}, {"player_alias", time.alias}, {"player_country", time.country}});
  }
  Json out = ok();
  out["track_leaderboard"] = std::move(entries);
  if (const int64_t own = integer_param(request, "player_record").value_or(0); own > 0) {
    // One more than the number of strictly faster times, so equal times share a place: with 3
    // faster records the position is 4. The time sent need not be stored, and when it is, it does
    // not count against itself.
    out["player_position"] = {{"position", store_.timesBelow(track, own) + 1}, {"time", own}};
  }
  return out;
}

Json GameServer::rating(const ReceivedRequest& request) {
  const std::optional<StoredPlayer> player = actingPlayer(request);
  if (!player) return failure(kReplyUnknownCredentials, "unknown player");
  const std::optional<int64_t> track = integer_param(request, "track_id");
  const int64_t stars = integer_param(request, "rating").value_or(0);
  if (stars < 1 || stars > 5) return failure(kReplyInvalid, "invalid rating");
  if (!track || !store_.track(*track)) return failure(kReplyNotFound, "no such track");
  return store_.rateTrack(*track, player->id, stars) ? ok() : failure(1, "the rating could not be kept");
}

Json GameServer::problem(const ReceivedRequest& request) {
  const std::optional<StoredPlayer> player =
      request.has("server_auth") ? actingPlayer(request) : std::nullopt;
  if (!player) return failure(kReplyUnknownCredentials, "unknown player");
  const std::optional<int64_t> track = integer_param(request, "track_id");
  if (!track || !store_.track(*track)) return failure(kReplyNotFound, "no such track");
  const int64_t kind = integer_param(request, "problem_type").value_or(0);
  return store_.reportProblem(*track, player->id, kind) ? ok() : failure(1, "the report could not be kept");
}

Json GameServer::record(const ReceivedRequest& request) {
  const std::optional<StoredPlayer> player = request.has("fbt") ? actingPlayer(request) : std::nullopt;
  if (!player) return failure(kReplyUnknownCredentials, "sign in to send records");
  // The defaults sort out incomplete input: a missing time becomes 0 and is refused by the range
  // test, while a missing direction becomes 1, the one that leaderboards and live times show.
  const int64_t time = integer_param(request, "time").value_or(0);
  const int64_t direction = integer_param(request, "direction").value_or(1);
  if (time <= 0 || (direction != 1 && direction != 2)) return failure(kReplyInvalid, "invalid record");
  TimeTrack track;
  if (const std::string stage = request.value("stage_key"); !stage.empty()) {
    auto known = config_.stageServerIds.find(stage);
    if (known == config_.stageServerIds.end()) return failure(kReplyNotFound, "no such stage");
    // A stage's record carries both its key and the server id from the config: leaderboards find
    // it by the key, timesAround by the id. A track_id in the request is not looked at.
    track = {known->second, stage};
  } else {
    track.trackId = integer_param(request, "track_id").value_or(0);
    if (!store_.track(track.trackId)) return failure(kReplyNotFound, "no such track");
  }
  // Also true when the time is no improvement: the store then leaves the faster record as it is,
  // and the game still gets ok.
  const bool kept = store_.storeRecord({.playerId = player->id,
                                        .track = track,
                                        .time = time,
                                        .ghost = request.value("ghost"),
                                        .direction = direction,
                                        .car = request.value("car"),
                                        .carRating = number(request.value("car_rating")).value_or(0.0)});
  return kept ? ok() : failure(1, "the record could not be kept");
}

Json GameServer::liveTimes(const ReceivedRequest& request) {
  const int64_t track = integer_param(request, "track_id").value_or(0);
  // Clamped as a 64-bit value before the cast, so a huge limit becomes 20 instead of wrapping, and
  // 0 or less becomes 1.
  const int limit =
      static_cast<int>(std::clamp<int64_t>(integer_param(request, "limit").value_or(5), 1, kMostTimes));
  const int64_t time = integer_param(request, "time").value_or(kNoRecordTime);
  // The asker is left out of the answer. Without a server_id the player is sought by social id,
  // and when that finds none -1 remains; it matches no player, so nobody is left out.
  int64_t asking = integer_param(request, "server_id").value_or(-1);
  if (const std::string socialId = request.value("player_fbid"); asking < 0 && !socialId.empty()) {
    if (std::optional<StoredPlayer> player = store_.playerWithSocialId(socialId)) asking = player->id;
  }
  std::vector<StoredTime> times = store_.timesAround(track, time, asking, true, limit);
  // Slower times only fill up what is missing: with a limit of 5 and 3 faster times found, at most
  // 2 slower ones are asked for.
  if (flag(request, "allow_slower") && static_cast<int>(times.size()) < limit) {
    for (StoredTime& slower :
         store_.timesAround(track, time, asking, false, limit - static_cast<int>(times.size())))
      times.push_back(std::move(slower));
  }
  // The faster times arrive nearest first, that is slowest first, so the joined list has to be put
  // in rising order.
  std::sort(times.begin(), times.end(),
            [](const StoredTime& a, const StoredTime& b) { return a.time < b.time; });
  Json entries = Json::array();
  for (const StoredTime& entry : times) entries.push_back(time_entry(entry, request));
  Json out = ok();
  out["times"] = std::move(entries);
  return out;
}

Json GameServer::friendsTimes(const ReceivedRequest& request) {
  const std::vector<std::string> friends = listed(request, "friends_fbids[]");
  const int limit =
      static_cast<int>(std::clamp<int64_t>(integer_param(request, "limit").value_or(5), 1, kMostTimes));
  Json byTrack = Json::object();
  // The limit holds for each track separately, not for the whole reply. Entries are keyed by the
  // id text as it was sent, and a text that is no integer still gets an empty array, so the game
  // finds an entry for each id taken from its list.
  for (const std::string& track : listed(request, "track_ids[]")) {
    Json entries = Json::array();
    if (const std::optional<int64_t> id = integer(track); id && !friends.empty()) {
      for (const StoredTime& time : store_.timesOfSocialIds(*id, friends, limit))
        entries.push_back(time_entry(time, request));
    }
    byTrack[track] = std::move(entries);
  }
  Json out = ok();
  out["times"] = std::move(byTrack);
  return out;
}

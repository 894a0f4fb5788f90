#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/player/server_reply.h"
#include "platform/foundation/json_fwd.h"
#include "platform/net/http_client.h"

class KeyValueStore;
class RunLoop;

// The values that identify the player to the game server.
struct PlayerIdentity {
  // Hashed social-network id and access token; both empty while not signed in.
  std::string hashedSocialId;
  std::string socialToken;
  // The server's id for the player and the key it handed out with it.
  std::string serverID;
  std::string serverAuth;
  // The device's vendor identifier.
  std::string playerID;

  bool signedIn() const { return !hashedSocialId.empty() && !socialToken.empty(); }
};

// One request to build and send: method, path below the base address, parameters (a JSON object).
struct ServerRequest {
  HttpMethod method = HttpMethod::Get;
  std::string path;
  std::shared_ptr<const Json> params;
};

// What the registration screen collected.
struct RegistrationForm {
  std::string alias;
  std::string country;
  std::string deviceToken;
  bool notificationsEnabled = true;
  std::string preferredLocale;
  // The Game Center player id hashed like the social id; empty when Game Center is not signed in.
  std::string gameCenterId;
};

// A track to publish: its listing fields and the published track text.
struct TrackPublication {
  std::string title;
  std::string country;
  std::string city;
  double latitude = 0.0;
  double longitude = 0.0;
  int difficulty = 0;
  int type = 0;
  int64_t authorRecord = 0;  // best test-race time in hundredths
  double length = 0.0;
  int theme = 0;  // the theme's server id
  std::string data;
};

// A run to upload: on a career stage (`stageKey`) or a downloaded track (`trackId`).
struct RecordUpload {
  std::string stageKey;
  std::string trackId;
  int64_t time = 0;
  std::string ghost;
  int direction = 1;  // 1 forward, 2 reversed
  std::string car;
  double carRating = 0.0;
};

// Where an analytics hit comes from: the player's consent, the player id, the version and the
// tracking id.
struct AnalyticsContext {
  bool allowed = false;
  std::string playerID;
  std::string version;
  std::string trackingId;
};

// The one object through which the program talks to the network: the game server's client and the
// analytics service's client, with a builder for every request the program sends. Builders that
// answer nothing mean the request must not be sent.
class TorvandaClient {
 public:
  // The program's client, made on first use from the standard settings on the main loop.
  static TorvandaClient& sharedClient();

  // The clients' settings: "kTorvandaServerAddress" and "kTorvandaAnalyticsAddress" (no default: with
  // none set every request fails as a transport failure), "kTorvandaAnalyticsTid", and the shared
  // keys of http_client_config_from_settings.
  TorvandaClient(const KeyValueStore& settings, RunLoop& loop);

  HttpClient& http() { return *http_; }
  HttpClient& analytics() { return *analytics_; }
  std::string analyticsTid() const { return tracking_id_; }

  using Answered = std::function<void(const ServerReply& reply)>;
  // Sends a request to the game server; `answered` gets the reply read under `rule`. The handle
  // cancels it through http().
  HttpRequestHandle call(const ServerRequest& request, ServerReplyRule rule, Answered answered,
                         HttpFailure failed);
  // Sends an analytics hit when there is one; its answer is not read, a failure is logged.
  void sendHit(const std::optional<ServerRequest>& hit);

  // Player and identity requests.
  static ServerRequest addPlayer();
  static std::optional<ServerRequest> registerPlayer(const PlayerIdentity& identity,
                                                     const RegistrationForm& form);
  static ServerRequest checkPlayer(const PlayerIdentity& identity);
  static std::optional<ServerRequest> checkStatsAndRewards(const PlayerIdentity& identity);
  static ServerRequest friends(const PlayerIdentity& identity);
  static std::optional<ServerRequest> markGame(const PlayerIdentity& identity, const std::string& alias,
                                               const std::string& trackId);

  // Track requests. `filters` is the settings value "kTorvandaTrackFilterOptions".
  static std::optional<ServerRequest> trackList(int listType, const PlayerIdentity& identity,
                                                const Json& filters,
                                                const std::vector<std::string>& registeredFriends);
  static ServerRequest homeFeaturedTracks();
  static ServerRequest trackGet(const PlayerIdentity& identity, const std::string& trackId);
  static std::optional<ServerRequest> trackPublish(const PlayerIdentity& identity,
                                                   const TrackPublication& track);
  // A career stage's leaderboard when `stageKey` is given, else the downloaded track's.
  static ServerRequest trackLeaderboard(const std::string& stageKey, const std::string& trackId,
                                        int64_t playerRecord);
  static ServerRequest rating(const PlayerIdentity& identity, const std::string& trackId, int rating);
  static ServerRequest problem(const PlayerIdentity& identity, const std::string& trackId, int problemType);

  // Record and time requests.
  static std::optional<ServerRequest> record(const PlayerIdentity& identity, const RecordUpload& upload);
  // A track or server id left out is not sent.
  static ServerRequest liveOpponentTimes(const std::optional<std::string>& trackId, int64_t time,
                                         const std::optional<std::string>& serverId);
  // `time` 0 (no record) asks for everything up to 999999.
  static ServerRequest raceLiveTimes(const PlayerIdentity& identity, const std::string& trackId,
                                     int64_t time);
  static ServerRequest friendsTimes(const std::vector<std::string>& registeredFriends,
                                    const std::string& trackId);

  // Analytics hits. Nothing without consent; without a player id (or, for the action hit, an action)
  // the reason is logged and nothing is sent.
  static std::optional<ServerRequest> eventHit(const AnalyticsContext& context, const std::string& event);
  static std::optional<ServerRequest> eventActionHit(const AnalyticsContext& context,
                                                     const std::string& event, const std::string& action,
                                                     const std::string& label, const Json& value);
  // `metrics` entries replace the keys of the same name.
  static std::optional<ServerRequest> categoryHit(const AnalyticsContext& context,
                                                  const std::string& category, const std::string& action,
                                                  int level, int sessionLength, int retention,
                                                  const Json& metrics);

 private:
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<HttpClient> analytics_;
  std::string tracking_id_;
};

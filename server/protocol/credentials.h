#pragma once

#include <functional>
#include <string>

struct ReceivedRequest;

// How a server knows the credentials a request carries: whether `key` is the key it handed out with
// the server id `playerId`, and whether `token` is the access token of the social account `socialId`.
struct CredentialChecks {
  std::function<bool(const std::string& playerId, const std::string& key)> serverKey;
  std::function<bool(const std::string& socialId, const std::string& token)> socialToken;
};

// Whether every credential the request carries is known: a key ("auth_key", or "server_auth" where
// the request names it so) must belong to its "player_id", a token ("fbt") to its "player_fbid". A
// request without credentials carries nothing to refuse; what it may do without them is the route's
// business.
bool request_credentials_known(const ReceivedRequest& request, const CredentialChecks& checks);

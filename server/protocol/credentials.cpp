/*
 * Asks the CredentialChecks callbacks about the key first and the token second, stopping at the
 * first refusal. A name sent with empty text still counts as carried.
 */
#include "server/protocol/credentials.h"

#include "server/protocol/received_request.h"

bool request_credentials_known(const ReceivedRequest& request, const CredentialChecks& checks) {
  if (request.has("auth_key") || request.has("server_auth")) {
    const std::string key =
        request.has("auth_key") ? request.value("auth_key") : request.value("server_auth");
    if (!checks.serverKey(request.value("player_id"), key)) return false;
  }
  if (request.has("fbt") && !checks.socialToken(request.value("player_fbid"), request.value("fbt")))
    return false;
  return true;
}

// A game-server reply body, read under both rules, its object then handled as the handlers do.
#include "app/player/server_reply.h"

#include <nlohmann/json.hpp>
#include <string>

#include "tests/fuzz/fuzz_target.h"

FUZZ_TARGET(server_reply) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  for (ServerReplyRule rule : {ServerReplyRule::CodeZero, ServerReplyRule::CodeBelowOne}) {
    ServerReply reply = server_reply_read(body, rule);
    fuzz_require((reply.outcome == ServerOutcome::Ignored) == !reply.object, "only an object is answered");
    if (!reply.object) continue;
    // Handlers copy the object, compare and log parts of it: each recurses once per level.
    const Json copy = *reply.object;
    fuzz_require(copy == *reply.object, "a copy equals its original");
    copy.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  return 0;
}

// A game-server reply body, read under both rules.
#include "app/player/server_reply.h"

#include <string>

#include "tests/fuzz/fuzz_target.h"

FUZZ_TARGET(server_reply) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  for (ServerReplyRule rule : {ServerReplyRule::CodeZero, ServerReplyRule::CodeBelowOne}) {
    ServerReply reply = server_reply_read(body, rule);
    fuzz_require((reply.outcome == ServerOutcome::Ignored) == !reply.object, "only an object is answered");
  }
  server_record_stored(body);
  return 0;
}

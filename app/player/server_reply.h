#pragma once

#include <memory>
#include <string>

#include "platform/foundation/json_fwd.h"

// How the answer codes of a request count.
enum class ServerReplyRule {
  CodeZero,      // only code 0 succeeds
  CodeBelowOne,  // any code below 1 succeeds (track lists, "track/get", the leaderboard)
};

enum class ServerOutcome {
  Succeeded,  // a JSON object whose code the rule accepts
  Refused,    // a JSON object with another code (or none)
  Ignored,    // the body is not a JSON object: nothing may happen
};

// A game-server answer read from its text.
struct ServerReply {
  ServerOutcome outcome = ServerOutcome::Ignored;
  int code = 0;
  std::string message;
  // The whole object; null unless the body was a JSON object.
  std::shared_ptr<const Json> object;
};

// Reads `body` under `rule`. "code" must be an int (or the whole decimal text of one); a missing code,
// or one outside the int range, refuses. A body nested deeper than kJsonMaxDepth is not read.
ServerReply server_reply_read(const std::string& body, ServerReplyRule rule);

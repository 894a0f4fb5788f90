#include "app/player/server_reply.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/base/json_depth.h"

namespace {

std::string nested_reply(int depth) {
  return R"({"code":0,"x":)" + std::string(static_cast<size_t>(depth), '[') +
         std::string(static_cast<size_t>(depth), ']') + "}";
}

// How the body reads under each rule: "succeeded", "refused <code>" or "ignored".
std::string outcome(const std::string& body, ServerReplyRule rule) {
  const ServerReply reply = server_reply_read(body, rule);
  EXPECT_EQ(reply.outcome == ServerOutcome::Ignored, !reply.object) << body.substr(0, 80);
  switch (reply.outcome) {
    case ServerOutcome::Succeeded:
      return "succeeded";
    case ServerOutcome::Refused:
      return "refused " + std::to_string(reply.code);
    case ServerOutcome::Ignored:
      break;
  }
  return "ignored";
}

TEST(ServerReply, ACodeOutsideTheIntRangeIsARefusal) {
  struct Case {
    const char* body;
    const char* codeZero;
    const char* belowOne;
  };
  const Case cases[] = {
      // In range, as a number or as the decimal text the server may send.
      {R"({"code":0})", "succeeded", "succeeded"},
      {R"({"code":"0"})", "succeeded", "succeeded"},
      {R"({"code":-1})", "refused -1", "succeeded"},
      {R"({"code":"-2147483648"})", "refused -2147483648", "succeeded"},
      {R"({"code":2147483647})", "refused 2147483647", "refused 2147483647"},
      // Past the int range: never cut down to a code that succeeds.
      {R"({"code":4294967296})", "refused 0", "refused 0"},
      {R"({"code":-4294967296})", "refused 0", "refused 0"},
      {R"({"code":18446744073709551615})", "refused 0", "refused 0"},
      {R"({"code":"4294967296"})", "refused 0", "refused 0"},
      {R"({"code":"-4294967296"})", "refused 0", "refused 0"},
      // Neither an integer nor its whole text.
      {R"({"code":0.0})", "refused 0", "refused 0"},
      {R"({"code":"0x"})", "refused 0", "refused 0"},
      {R"({"code":" 0"})", "refused 0", "refused 0"},
      {R"({"code":true})", "refused 0", "refused 0"},
      {R"({"message":"no code"})", "refused 0", "refused 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(c.body, ServerReplyRule::CodeZero), c.codeZero) << c.body;
    EXPECT_EQ(outcome(c.body, ServerReplyRule::CodeBelowOne), c.belowOne) << c.body;
  }
}

TEST(ServerReply, ADeepBodyIsNotReadAtAll) {
  const std::string at_limit = nested_reply(kJsonMaxDepth - 1);
  EXPECT_EQ(outcome(at_limit, ServerReplyRule::CodeZero), "succeeded");
  // A hundred thousand levels (600 KB) and an 8 MiB run of brackets: both well under the size cap.
  for (const std::string& body : {nested_reply(100000), std::string(8u << 20, '[')}) {
    EXPECT_EQ(outcome(body, ServerReplyRule::CodeZero), "ignored");
    EXPECT_EQ(outcome(body, ServerReplyRule::CodeBelowOne), "ignored");
  }
}

}  // namespace

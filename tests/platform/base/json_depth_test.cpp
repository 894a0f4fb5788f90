/*
 * Checks the nesting limit on JSON texts and the reasons given when a text is refused. One group
 * calls the depth count directly; the others go through json_read and look at both the value and
 * the reason it writes. Most inputs are built by repeating an opening and a closing piece, which
 * makes the exact limit and one past it easy to state.
 */
#include "platform/base/json_depth.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/base/json_read.h"

namespace {

// Puts inner between depth openings and depth closings: nested(2, "[", "1", "]") gives "[[1]]".
// With nothing to close with, the arrays stay open and the text is broken on purpose.
std::string nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// The texts come from outside and hold secrets (a save holds the server's auth key): the reason a
// text does not read says where, never what it read there.
TEST(JsonRead, TheReasonNeverQuotesTheText) {
  // Each text breaks in a different place: inside a string that is cut off, at a bare word, and
  // between two values without a comma. The secret stands near each break, where a parser's own
  // message would be likely to quote it.
  for (const char* text :
       {R"({"signedInPlayerAuth": "auth-SECRET)", R"({"sgs": auth-SECRET})", R"(["auth-SECRET" "x"])"}) {
    std::string reason;
    EXPECT_FALSE(json_read(text, &reason));
    EXPECT_NE(reason.find("parse error at byte "), std::string::npos) << reason;
    EXPECT_EQ(reason.find("SECRET"), std::string::npos) << reason;
  }
}

}  // namespace

TEST(JsonDepth, CountsArraysAndObjectsButNotBracketsInStrings) {
  struct Case {
    const char* what;
    std::string text;
    bool within;
  } cases[] = {
      // At and past the limit.
      {"arrays at the limit", nested(kJsonMaxDepth, "[", "1", "]"), true},
      {"arrays one past", nested(kJsonMaxDepth + 1, "[", "", "]"), false},
      {"objects one past", nested(kJsonMaxDepth + 1, "{\"k\":", "1", "}"), false},
      {"a hundred thousand", nested(100000, "[", "", "]"), false},
      // Closed siblings do not add up.
      {"wide", "[" + nested(1000, "[],", "[]", "") + "]", true},
      {"deep siblings",
       "[" + nested(kJsonMaxDepth - 1, "[", "", "]") + "," + nested(kJsonMaxDepth - 1, "{", "", "}") + "]",
       true},
      {"one sibling too deep", "[[]," + nested(kJsonMaxDepth, "[", "", "]") + "]", false},
      // Strings hide brackets, escaped quotes included.
      {"brackets in a string", "[\"" + std::string(1000, '[') + "\"]", true},
      {"escaped quote", "[\"\\\"" + std::string(1000, '{') + "\"]", true},
      {"escaped backslash ends the string", nested(kJsonMaxDepth, "[", "\"\\\\\",[", "]"), false},
  };
  // The outer brackets of a joined text count as a level too: siblings of kJsonMaxDepth - 1 just
  // fit inside them, while one of kJsonMaxDepth does not. In the last case the escaped backslash
  // closes the string, so the bracket after it is one level too many.
  for (const Case& c : cases) EXPECT_EQ(json_depth_within_limit(c.text), c.within) << c.what;
}

TEST(JsonRead, RefusesDeepTextsBeforeParsingAndSaysWhy) {
  struct Case {
    const char* what;
    std::string text;
    int max_depth;
    const char* reason;  // empty: read
  } cases[] = {
      {"bare value", "7", kJsonMaxDepth, ""},
      {"at the limit", nested(32, "[", "", "]"), 32, ""},
      {"past a store's limit", nested(33, "[", "", "]"), 32, "nested deeper than 32 levels"},
      {"deep and broken", nested(300, "[", "", ""), kJsonMaxDepth, "nested deeper than 256 levels"},
      {"broken", "{\"a\":", kJsonMaxDepth, "parse error"},
  };
  // The deep and broken text leaves its 300 arrays open, yet its expected reason names the depth,
  // which holds only if depth is judged before syntax.
  for (const Case& c : cases) {
    std::string reason;
    std::optional<Json> value = json_read(c.text, &reason, c.max_depth);
    EXPECT_EQ(value.has_value(), *c.reason == '\0') << c.what;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
  }
}

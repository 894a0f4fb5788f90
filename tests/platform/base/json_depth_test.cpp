#include "platform/base/json_depth.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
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
  for (const Case& c : cases) EXPECT_EQ(json_depth_within_limit(c.text), c.within) << c.what;
}

/*
 * Checks the JSON writer and the two readers, one for text and one for bytes, by the value they
 * return and, where they refuse, by the captured log. A refusal is an empty optional plus a log
 * message, so LogCapture has to be in place before the call. The readers differ in what they take
 * at the top level but share one nesting limit, up to which a tree can also be copied and written
 * back.
 */
#include "common/utils/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/base/json_depth.h"
#include "tests/support/log_capture.h"

namespace {

// The span only points into text, so the string has to outlive it; a temporary lasts to the end of
// the full expression, which is enough for the calls below.
std::span<const uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

TEST(JsonWrite, SortsKeysAtEveryLevelAndStaysCompact) {
  // A list of pairs that each start with a string becomes an object, other lists become arrays.
  // Keys sort by byte value, so "B" (66) comes before "a" (97).
  Json value = {{"b", 1}, {"a", {{"d", {1, 2.5, "x/y"}}, {"c", nullptr}}}, {"B", true}};
  EXPECT_EQ(utils_json_to_string(value), R"({"B":true,"a":{"c":null,"d":[1,2.5,"x/y"]},"b":1})");
  EXPECT_EQ(utils_json_to_string(Json(5)), "5");
  EXPECT_EQ(utils_json_to_string(Json("t\"x")), R"("t\"x")");
}

TEST(JsonWrite, RefusesWhatJsonCannotHold) {
  struct Case {
    const char* what;
    Json value;
  } cases[] = {
      {"NaN deep inside", {{"a", {1, {{"b", std::nan("")}}}}}},
      {"infinity", Json(HUGE_VAL)},
      {"text that is not UTF-8", {{"name", "\xff\xfe"}}},
  };
  for (const Case& c : cases) {
    LogCapture log;
    // nlohmann's own dump writes NaN and infinity as null, so these two need a refusal of their
    // own.
    EXPECT_FALSE(utils_json_to_string(c.value)) << c.what;
    EXPECT_TRUE(log.contains("failed to dump json obj -> NSString* (object: ")) << c.what;
  }
}

TEST(JsonRead, StringAcceptsAnyTopLevelValue) {
  EXPECT_EQ(utils_json_from_string("42"), Json(42));
  EXPECT_EQ(utils_json_from_string(R"("text")"), Json("text"));
  std::optional<Json> tree = utils_json_from_string(R"({"road": [1, {"x": 2.5}], "name": "é"})");
  ASSERT_TRUE(tree);
  (*tree)["road"].push_back(3);
  EXPECT_EQ(utils_json_to_string(*tree), R"({"name":"é","road":[1,{"x":2.5},3]})");
}

TEST(JsonRead, BrokenTextLogsAndGivesNothing) {
  const char* cases[] = {R"({"a": 1, "b": [2)", "", "{'a': 1}", "[1,]", "\"\xff\""};
  for (const char* text : cases) {
    LogCapture log;
    EXPECT_FALSE(utils_json_from_string(text)) << text;
    EXPECT_TRUE(
        log.contains(std::string("failed to load json obj from NSString* (string: ") + text + "), error: "))
        << text;
  }
}

TEST(JsonRead, ALongUnreadableTextIsLoggedOnlyByItsBeginningAndItsSize) {
  // A megabyte of road text cut off, as three listed tracks once filled the log with.
  const std::string text = R"({"road_data": ")" + std::string(1 << 20, 'r') + "\xc3\xa9";
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  // "bad" sorts before "road", yet the run of r must still start early enough to show in the
  // shortened log line.
  const Json unwritable = {{"road", std::string(1 << 20, 'r')}, {"bad", std::nan("")}};
  for (int entry = 0; entry < 3; ++entry) {
    SCOPED_TRACE(entry);
    LogCapture log;
    switch (entry) {
      case 0:
        EXPECT_FALSE(utils_json_from_string(text));
        break;
      case 1:
        EXPECT_FALSE(utils_json_from_data(bytes));
        break;
      default:
        EXPECT_FALSE(utils_json_to_string(unwritable));
    }
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    EXPECT_LT(line.size(), 800u);
    EXPECT_NE(line.find("rrrr"), std::string::npos) << "the text's beginning is shown";
    EXPECT_NE(line.find(" bytes"), std::string::npos) << line;
  }
}

TEST(JsonRead, DataNeedsAnArrayOrObject) {
  EXPECT_EQ(utils_json_from_data(bytes_of(R"({"cars": ["T1C2"]})")), Json({{"cars", {"T1C2"}}}));
  EXPECT_EQ(utils_json_from_data(bytes_of("[]")), Json::array());
  // 42 is valid JSON and the text reader takes it; here it is refused for being neither array nor
  // object.
  for (const char* text : {"42", R"({"cars": )"}) {
    LogCapture log;
    EXPECT_FALSE(utils_json_from_data(bytes_of(text))) << text;
    EXPECT_TRUE(log.contains(std::string("failed to load json obj from NSData* (string: ") + text)) << text;
  }
}

// Copying or writing a tree recurses once per level: a deeper document is refused on the way in.
TEST(JsonRead, EveryEntryRefusesDocumentsNestedTooDeep) {
  // nested(3) gives [[[]]], so depth is the number of arrays inside one another.
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  struct Case {
    const char* entry;
    std::function<std::optional<Json>(const std::string&)> read;
    const char* log;
  } cases[] = {
      {"string", [](const std::string& text) { return utils_json_from_string(text); },
       "failed to load json obj from NSString* (string: "},
      {"data", [](const std::string& text) { return utils_json_from_data(bytes_of(text)); },
       "failed to load json obj from NSData* (string: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    std::optional<Json> deepest = c.read(nested(kJsonMaxDepth));
    ASSERT_TRUE(deepest);
    // Written with = because braces could wrap the value in a one-element array.
    Json copy = *deepest;
    EXPECT_EQ(utils_json_to_string(copy), nested(kJsonMaxDepth));
    // 257 levels is the first depth refused; 100000 checks that a far deeper text gets the same
    // answer instead of exhausting the stack.
    for (int depth : {kJsonMaxDepth + 1, 100000}) {
      LogCapture log;
      EXPECT_FALSE(c.read(nested(depth))) << depth;
      EXPECT_TRUE(log.contains(c.log)) << depth;
      EXPECT_TRUE(log.contains("nested deeper than 256 levels")) << depth;
    }
  }
}

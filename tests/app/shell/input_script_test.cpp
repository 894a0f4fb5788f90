#include "app/shell/input_script.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/log_capture.h"

namespace {

TEST(InputScript, EventsAreReadWithTheirTimesPositionsButtonsAndKeys) {
  const Json script = Json::parse(R"([
    {"at": 0.5, "type": "mouse_down", "x": 10, "y": 20},
    {"at": 0.6, "type": "mouse_move", "x": 12.7, "y": 21, "button": "right"},
    {"at": 0.7, "type": "key_down", "key": "Escape"}
  ])");
  const auto events = input_script_parse(script);
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 3u);
  EXPECT_EQ((*events)[0].at, 0.5);
  EXPECT_FALSE((*events)[0].right_button);
  EXPECT_EQ((*events)[1].x, 12);
  EXPECT_TRUE((*events)[1].right_button);
  EXPECT_EQ((*events)[2].key, "Escape");
}

TEST(InputScript, AScriptWithABrokenEventIsRefusedWhole) {
  const char* bad[] = {
      R"({"at": 1, "type": "key_down", "key": "O"})",  // not an array
      R"([{"type": "key_down", "key": "O"}])",         // no time
      R"([{"at": 1, "type": "jump"}])",                // unknown type
      R"([{"at": 1, "type": "mouse_up", "x": 1}])",    // no y
      R"([{"at": 1, "type": "mouse_up", "x": 1, "y": 1, "button": "middle"}])",
      R"([{"at": 1, "type": "key_up", "key": "NoSuchKey"}])",
  };
  for (const char* text : bad) {
    LogCapture log;
    EXPECT_FALSE(input_script_parse(Json::parse(text))) << text;
    EXPECT_FALSE(log.lines().empty()) << text;
  }
}

}  // namespace

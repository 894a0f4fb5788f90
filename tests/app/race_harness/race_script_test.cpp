/*
 * Checks how race scripts are read from JSON: the values given, the defaults for what is left out,
 * and the refusals. The parser returns an empty optional and fills the error string when it
 * refuses a script, which is why the tests assert on the result before they dereference it. Phases
 * are looked up by step, and the latest one that has started is in force.
 */
#include "app/race_harness/race_script.h"

#include <gtest/gtest.h>

#include <string>

TEST(RaceScript, AFullScriptReadsWithItsPhasesInForceFromTheirSteps) {
  std::string error;
  const auto script = race_script_parse(
      R"({"frame": 0.03, "max_frames": 500, "car": "T1C1", "race_type": 2, "steer": "script", "repeat": true,
          "phases": [{"from": 10, "gas": 1, "left": true},
                     {"from": 20, "controller": {"analog": true, "gas": 0.5, "steering": -0.25, "x": 1}}]})",
      error);
  ASSERT_TRUE(script) << error;
  // Compared exactly, so the frame time has to stay a double on its way through the parser; a
  // detour through float would change it.
  EXPECT_EQ(script->frame, 0.03);
  EXPECT_EQ(script->max_frames, 500u);
  EXPECT_EQ(script->car, "T1C1");
  EXPECT_EQ(script->race_type, 2);
  EXPECT_FALSE(script->steer_along_road);
  EXPECT_TRUE(script->repeat);
  // Step 9 lies before the first phase, which starts at 10, so there is no phase to return.
  EXPECT_EQ(race_script_phase_at(*script, 9), nullptr);
  // Step 19 is the last one of the first phase, since the next takes over at 20.
  const RacePhase* first = race_script_phase_at(*script, 19);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->gas && first->left && !first->brake && !first->controller);
  // The last phase has no end, so it still holds at step 1000.
  const RacePhase* second = race_script_phase_at(*script, 1000);
  // Both pointers are checked before the lines below read through them.
  ASSERT_TRUE(second && second->controller);
  EXPECT_TRUE(second->controller->analog && second->controller->button_x);
  EXPECT_FLOAT_EQ(second->controller->steering, -0.25f);
}

TEST(RaceScript, AnEmptyScriptDrivesTheDefaultCarAlongTheRoadWithoutInput) {
  std::string error;
  const auto script = race_script_parse("{}", error);
  ASSERT_TRUE(script) << error;
  // This is 1/60 rounded to float and widened again, so a default written as the double 1.0 / 60
  // would fail here.
  EXPECT_EQ(script->frame, 0.01666666753590107);
  EXPECT_TRUE(script->steer_along_road);
  EXPECT_FALSE(script->repeat);
  EXPECT_EQ(race_script_phase_at(*script, 0), nullptr);
}

TEST(RaceScript, TheReferenceDriverTakesTheWheelFromTheRoadRule) {
  std::string error;
  // Asks for the road rule outright, to show that the reference driver switches it off even then.
  const auto script = race_script_parse(R"({"steer": "road", "driver": "reference"})", error);
  ASSERT_TRUE(script) << error;
  EXPECT_TRUE(script->reference_driver);
  EXPECT_FALSE(script->steer_along_road);
  // Careful by default, on a clear day.
  EXPECT_EQ(script->driver_style.bend_yaw_share, ReferenceDriverStyle{}.bend_yaw_share);
  EXPECT_EQ(script->driver_style.gas_slip, ReferenceDriverStyle{}.gas_slip);
  EXPECT_EQ(script->daytime, 1);
  EXPECT_EQ(script->weather, 1);
  // Values that differ from the defaults checked above, so a key that is ignored cannot pass.
  const auto styled = race_script_parse(
      R"({"driver": "reference", "bend_yaw_share": 0.7, "gas_slip": 0.15, "daytime": 3, "weather": 2})",
      error);
  ASSERT_TRUE(styled) << error;
  EXPECT_FLOAT_EQ(styled->driver_style.bend_yaw_share, 0.7f);
  EXPECT_FLOAT_EQ(styled->driver_style.gas_slip, 0.15f);
  EXPECT_EQ(styled->daytime, 3);
  EXPECT_EQ(styled->weather, 2);
}

TEST(RaceScript, ScriptsOutsideTheirRangesAreRefusedWithTheReason) {
  // Each row breaks one rule and expects the full message. The frame limit is tried just outside
  // both ends, 0 and 1000001. Two phases that both start at step 5 are refused, so ascending means
  // strictly ascending. A phase's own "gas" is a switch, while the controller's is a number, hence
  // the two different reasons for the same key.
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"[1, 2]", "the script must be a JSON object"},
      {"{", "the script is not JSON"},
      {R"({"frame": 0})", "\"frame\" must be seconds in (0, 1]"},
      {R"({"frame": 2})", "\"frame\" must be seconds in (0, 1]"},
      {R"({"max_frames": 0})", "\"max_frames\" must be 1 to 1000000"},
      {R"({"max_frames": 1000001})", "\"max_frames\" must be 1 to 1000000"},
      {R"({"car": ""})", "\"car\" must be a car key"},
      {R"({"steer": "wild"})", "\"steer\" must be \"road\" or \"script\""},
      {R"({"driver": "me"})", "\"driver\" must be \"reference\""},
      {R"({"repeat": "yes"})", "\"repeat\" must be 0, 1, true or false"},
      {R"({"bend_yaw_share": 0})", "\"bend_yaw_share\" must be a number in its range"},
      {R"({"gas_slip": 2})", "\"gas_slip\" must be a number in its range"},
      {R"({"daytime": 4})", "\"daytime\" must be 1, 2 or 3"},
      {R"({"weather": 1.5})", "\"weather\" must be 1, 2 or 3"},
      {R"({"phases": [{"from": 5}, {"from": 5}]})", "phases must start at ascending steps"},
      {R"({"phases": [{"from": -1}]})", "\"from\" must be a step number"},
      {R"({"phases": [{"gas": 2}]})", "\"gas\" must be 0, 1, true or false"},
      {R"({"phases": [{"controller": {"gas": 1.5}}]})", "\"gas\" must be a number in its range"},
      {R"({"phases": [{"controller": 3}]})", "\"controller\" must be an object"},
  };
  for (const auto& row : cases) {
    // Declared anew for each row, so a message from the row before cannot satisfy the comparison.
    std::string error;
    EXPECT_FALSE(race_script_parse(row.text, error)) << row.text;
    EXPECT_EQ(error, row.reason) << row.text;
  }
}

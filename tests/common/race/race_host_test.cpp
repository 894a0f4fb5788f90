/*
 * Tests the reference through which the race calls its screen, which forwards calls while the
 * screen lives and answers with zero values once it is gone, and the name formatter for 48-byte
 * buffers.
 */
#include "common/race/race_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "common/race/race_state.h"
#include "tests/support/fake_race_host.h"

TEST(RaceHost, ALivingScreenAnswersAndIsToldAGoneOneAnswersZero) {
  auto host = std::make_shared<FakeRaceHost>();
  host->race_type = 11;
  host->active_car = {{"model", {{"body", "x"}}}};
  host->car_condition = 0.5f;
  host->speed_challenge = true;
  RaceHostRef ref{host};
  EXPECT_EQ(ref.call(&RaceHost::getRaceType), 11);
  EXPECT_EQ(ref.call(&RaceHost::getActiveCar), host->active_car);
  EXPECT_EQ(ref.call(&RaceHost::getNormalizedCarCondition), 0.5f);
  EXPECT_TRUE(ref.call(&RaceHost::isSpeedChallenge));
  ref.call(&RaceHost::showSplit, 1234, 5, 1, 3);
  ref.call(&RaceHost::racePrepareFailed, std::string("no theme"));
  // Compares the order of the calls and their arguments as well as their number.
  EXPECT_EQ(host->calls, (std::vector<std::string>{"getRaceType", "getActiveCar", "getNormalizedCarCondition",
                                                   "isSpeedChallenge", "showSplit(1234,5,1,3)",
                                                   "racePrepareFailed(no theme)"}));

  // This drops the last owner, since the reference does not keep the screen alive. From here a
  // call returns the empty value of its type: 0, false, null JSON or a null pointer.
  host.reset();
  EXPECT_EQ(ref.call(&RaceHost::getRaceType), 0);
  EXPECT_TRUE(ref.call(&RaceHost::getActiveCar).is_null());
  EXPECT_EQ(ref.call(&RaceHost::getNormalizedCarCondition), 0.0f);
  EXPECT_FALSE(ref.call(&RaceHost::isSpeedChallenge));
  EXPECT_EQ(ref.call(&RaceHost::raceView), nullptr);
  ref.call(&RaceHost::racePrepareCompleted);  // nothing happens
}

TEST(RaceFormatName48, FormatsGateModelNamesAndStopsOnATextThatDoesNotFit) {
  char buffer[48];
  EXPECT_STREQ(race_format_name48(buffer, "start%d.mlz", 12), "start12.mlz");
  // 47 characters and the terminating zero fill the 48 bytes exactly. One character more ends the
  // process instead of being cut off.
  EXPECT_STREQ(race_format_name48(buffer, "%s", std::string(47, 'a').c_str()), std::string(47, 'a').c_str());
  EXPECT_DEATH(race_format_name48(buffer, "%s", std::string(48, 'a').c_str()), "does not fit");
}

/*
 * Checks how a model identifier becomes a screen description and how a launch picks that
 * identifier. Models in the table have fixed sizes and scales; others keep their own identifier
 * but borrow the screen of their family, with a line in the log. At launch the flag comes before
 * the environment value, which comes before the default, and a flag without a model passes the
 * choice on to the next source.
 */
#include "platform/device/device_profile.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/log_capture.h"

namespace {

TEST(DeviceProfile, DefaultIsA16By9LandscapePhoneAtScale2) {
  DeviceProfile profile = device_profile_from_launch(0, nullptr, nullptr);
  EXPECT_EQ(profile.model, kDeviceDefaultModel);
  EXPECT_GT(profile.width, profile.height);
  // The tolerance allows for a screen whose whole-number sides only come close to 16:9.
  EXPECT_NEAR(profile.width / profile.height, 16.0f / 9.0f, 0.01f);
  EXPECT_FLOAT_EQ(profile.scale, 2);
  EXPECT_FLOAT_EQ(profile.native_scale, 2);
}

TEST(DeviceProfile, KnownModelsCarryTheirScreens) {
  struct Case {
    const char* model;
    // The two scales differ where the panel has fewer pixels than the picture drawn for it: 736
    // wide at scale 3 is 2208 pixels, while 736 times 2.608 is about 1920.
    float width, height, scale, native_scale;
  };
  const Case cases[] = {
      {"iPhone4,1", 480, 320, 2, 2},       // 3:2 phone
      {"iPhone7,1", 736, 414, 3, 2.608f},  // downsampled 3x panel
      {"iPhone10,3", 812, 375, 3, 3},      // notched phone
      {"iPad2,5", 1024, 768, 1, 1},        // first tablets
      {"iPad6,3", 1024, 768, 2, 2},       {"iPad7,3", 1112, 834, 2, 2}, {"AppleTV5,3", 1920, 1080, 1, 1},
  };
  for (const Case& c : cases) {
    DeviceProfile profile = device_profile_for_model(c.model);
    EXPECT_EQ(profile.model, c.model);
    EXPECT_FLOAT_EQ(profile.width, c.width) << c.model;
    EXPECT_FLOAT_EQ(profile.height, c.height) << c.model;
    EXPECT_FLOAT_EQ(profile.scale, c.scale) << c.model;
    EXPECT_FLOAT_EQ(profile.native_scale, c.native_scale) << c.model;
  }
}

TEST(DeviceProfile, UnknownModelKeepsItsIdentifierWithItsFamilyScreen) {
  struct Case {
    const char* model;
    float width;
    const char* family;
  };
  // A name that starts like none of the tablets or TVs gets the phone screen, as Pixel7,1 shows.
  const Case cases[] = {
      {"iPad99,1", 1024, "tablet"},
      {"AppleTV9,9", 1920, "TV"},
      {"iPhone99,1", 667, "phone"},
      {"Pixel7,1", 667, "phone"},
  };
  for (const Case& c : cases) {
    // The borrowed screen is reported while the profile is made, so the capture has to exist
    // before the call.
    LogCapture capture;
    DeviceProfile profile = device_profile_for_model(c.model);
    EXPECT_EQ(profile.model, c.model);
    EXPECT_FLOAT_EQ(profile.width, c.width) << c.model;
    EXPECT_TRUE(capture.contains(std::string("using a ") + c.family + " screen")) << c.model;
  }
}

TEST(DeviceProfile, LaunchChoosesFlagOverEnvironmentOverDefault) {
  struct Case {
    std::vector<const char*> args;
    const char* env;
    const char* expected;
    bool complains;
  };
  const Case cases[] = {
      {{"dustrek"}, nullptr, "iPhone8,1", false},
      {{"dustrek"}, "", "iPhone8,1", false},
      {{"dustrek"}, "iPad6,3", "iPad6,3", false},
      {{"dustrek", "--device", "iPad4,4"}, nullptr, "iPad4,4", false},
      {{"dustrek", "--device=iPhone10,3"}, "iPad6,3", "iPhone10,3", false},
      {{"dustrek", "--headless", "--device", "iPad2,1"}, "iPhone4,1", "iPad2,1", false},
      // a flag without a model is reported and the next source decides
      {{"dustrek", "--device"}, "iPad6,3", "iPad6,3", true},
      {{"dustrek", "--device="}, nullptr, "iPhone8,1", true},
      {{"dustrek", "--device", ""}, nullptr, "iPhone8,1", true},
      // not our flag
      {{"dustrek", "--devices", "iPad6,3"}, nullptr, "iPhone8,1", false},
  };
  for (const Case& c : cases) {
    LogCapture capture;
    // The vector has no null pointer after its last element, unlike the argv of main. A trailing
    // "--device" must therefore be recognised by the count, not by reading one element further.
    DeviceProfile profile = device_profile_from_launch(static_cast<int>(c.args.size()), c.args.data(), c.env);
    EXPECT_EQ(profile.model, c.expected) << c.args.back();
    // Compared in both directions: a launch with a proper flag, or with no such flag, must not log
    // the complaint.
    EXPECT_EQ(capture.contains("--device needs a model identifier"), c.complains) << c.args.back();
  }
}

}  // namespace

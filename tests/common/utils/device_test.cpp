/*
 * Checks how a device's model identifier and screen scale are turned into class flags. A test
 * installs a device profile, runs utils_detect_device, which takes no arguments and reads the
 * current profile, and then collects the flags into one value to compare. The profile and the
 * flags are shared by the whole test program, so the fixture restores them after each case.
 */
#include "common/utils/device.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/device/device_profile.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_device.h"

namespace {

// Flag letters in the order of the table columns below.
struct Flags {
  int tv, mini, ipad_late, ipad4, ipad3, ipad_early, phone_late, phone_mid, phone_early, notch, hq, s3x;
};

// The initializer goes by position, so its order must follow the fields of Flags; two swapped
// entries would compile and put values in the wrong column.
Flags read_flags() {
  return {isAppleTV,   isIPadMini, isIPadLate,   isIPad4,  isIPad3,     isIPadEarly,
          isPhoneLate, isPhoneMid, isPhoneEarly, hasNotch, highQuality, screen3x};
}

bool operator==(const Flags& a, const Flags& b) {
  return a.tv == b.tv && a.mini == b.mini && a.ipad_late == b.ipad_late && a.ipad4 == b.ipad4 &&
         a.ipad3 == b.ipad3 && a.ipad_early == b.ipad_early && a.phone_late == b.phone_late &&
         a.phone_mid == b.phone_mid && a.phone_early == b.phone_early && a.notch == b.notch && a.hq == b.hq &&
         a.s3x == b.s3x;
}

// GoogleTest finds this function through the namespace of Flags and uses it to print a failed
// comparison. Without it a mismatch would appear as raw bytes, with no hint which flag differs.
void PrintTo(const Flags& f, std::ostream* os) {
  *os << "tv" << f.tv << " mini" << f.mini << " ipadLate" << f.ipad_late << " ipad4" << f.ipad4 << " ipad3"
      << f.ipad3 << " ipadEarly" << f.ipad_early << " phoneLate" << f.phone_late << " phoneMid" << f.phone_mid
      << " phoneEarly" << f.phone_early << " notch" << f.notch << " hq" << f.hq << " 3x" << f.s3x;
}

class DeviceClassesTest : public testing::Test {
 protected:
  Flags detect(const std::string& model, float scale) {
    DeviceProfile profile{model, 667, 375, scale, scale};
    // The profile must be in place before detection runs, or the flags would describe the previous
    // device.
    device_profile_set_current(profile);
    utils_detect_device();
    return read_flags();
  }

  // The profile and the classes of the run come back after each case.
  ScopedDevice device_{device_profile_current()};
};

TEST_F(DeviceClassesTest, ClassifiesModelIdentifiers) {
  struct Case {
    const char* model;
    float scale;
    Flags expected;
  };
  // Both numbers of an identifier matter. iPad4,2 and iPad4,7 share a generation, but the second
  // is also a mini; iPhone10,3 and iPhone10,6 have the notch and iPhone10,1 does not. The first
  // number can have two digits: iPad11,6 must be read as 11, a late tablet, and not as 1. A model
  // may set several class flags at once, as iPhone10,3 does with late and mid. High quality is off
  // for the oldest models and on for unknown ones.
  const Case cases[] = {
      // tablets: tv mini late 4 3 early | phones: late mid early notch | hq 3x
      {"iPad2,5", 1, {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
      {"iPad2,1", 1, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
      {"iPad3,4", 2, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"iPad4,2", 2, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0}},
      {"iPad4,7", 2, {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0}},
      {"iPad6,3", 2, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
      {"iPad11,6", 2, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
      // phones of each generation
      {"iPhone4,1", 2, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
      {"iPhone6,1", 2, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0}},
      {"iPhone8,1", 2, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}},
      {"iPhone8,1", 3, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1}},
      {"iPhone10,3", 3, {0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 1}},
      // the notch alone gives the 3x screen, whatever the scale
      {"iPhone10,6", 2, {0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 1}},
      {"iPhone10,1", 3, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1}},
      // the mid class reads no scale
      {"iPhone6,1", 3, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0}},
      // music players
      {"iPod7,1", 2, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}},
      {"iPod5,1", 2, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0}},
      {"iPod4,1", 2, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
      // TV
      {"AppleTV5,3", 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
      // unknown kinds: no class flag, high quality, no 3x screen
      {"Pixel7,1", 3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
      {"x86_64", 3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
      {"", 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detect(c.model, c.scale), c.expected) << c.model << " at scale " << c.scale;
  }
}

TEST_F(DeviceClassesTest, DefaultProfileIsALatePhoneInHighQuality) {
  // A launch without arguments leaves the default profile, whose flags match the row of iPhone8,1
  // at scale 2.
  device_profile_set_current(device_profile_from_launch(0, nullptr, nullptr));
  utils_detect_device();
  EXPECT_EQ(read_flags(), (Flags{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}));
}

TEST_F(DeviceClassesTest, DetectionClearsTheFlagsOfAnEarlierModel) {
  // This model sets late, mid, notch, high quality and 3x. iPad3,1 sets none of them, so a flag
  // that detection failed to clear would show up in the comparison.
  detect("iPhone10,3", 3);
  EXPECT_EQ(detect("iPad3,1", 2), (Flags{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(DeviceClassesTest, LogsTheModelAndTheScale) {
  LogCapture capture;
  detect("iPad6,3", 2);
  EXPECT_TRUE(capture.contains(">  iPad6,3"));
  // The scale is logged with six decimals, and the test depends on that exact text.
  EXPECT_TRUE(capture.contains("scale 2.000000"));
}

}  // namespace

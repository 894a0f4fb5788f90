/*
 * Turns the model identifier and screen scale of the device profile into global flags. The
 * identifier's prefix picks one family classifier, which reads the generation from a single
 * character; the quality and screen flags are then derived from the class flags, so they have to
 * come last.
 */
#include "common/utils/device.h"

#include <cstring>
#include <string_view>

#include "platform/base/log.h"
#include "platform/device/device_profile.h"

uint8_t isAppleTV;
uint8_t isIPadMini;
uint8_t isIPadLate;
uint8_t isIPad4;
uint8_t isIPad3;
uint8_t isIPadEarly;
uint8_t isPhoneLate;
uint8_t isPhoneMid;
uint8_t isPhoneEarly;
uint8_t hasNotch;
uint8_t highQuality;
uint8_t screen3x;

namespace {

bool is_ipad_mini(const char* model) {
  static const char* const kMinis[] = {"iPad2,5", "iPad2,6", "iPad2,7", "iPad4,4", "iPad4,5",
                                       "iPad4,6", "iPad4,7", "iPad4,8", "iPad4,9"};
  for (const char* mini : kMinis) {
    if (std::strncmp(model, mini, 7) == 0) return true;
  }
  return false;
}

// The generation is read from the first character after the family prefix; a '1' there is a
// two-digit model number, i.e. a late device.
void classify_ipad(const char* model) {
  // Set besides the generation flag, not instead of it: "iPad4,4" gets both isIPadMini and
  // isIPad4.
  isIPadMini = is_ipad_mini(model);
  char generation = model[4];
  isIPadLate = generation > '4' || generation == '1';
  isIPad4 = generation == '4';
  isIPad3 = generation == '3';
  isIPadEarly = generation < '3' && generation != '1';
}

void classify_iphone(const char* model) {
  char generation = model[6];
  // A leading '1' sets both the late and the mid flag, so "iPhone10,3" counts as both.
  isPhoneLate = generation == '1' || generation == '7' || generation == '8' || generation == '9';
  isPhoneMid = generation == '1' || generation == '5' || generation == '6';
  isPhoneEarly = generation < '5' && generation != '1';
  hasNotch = std::strcmp(model, "iPhone10,3") == 0 || std::strcmp(model, "iPhone10,6") == 0;
}

void classify_ipod(const char* model) {
  char generation = model[4];
  isPhoneLate = generation >= '7';
  isPhoneMid = generation == '5' || generation == '6';
  isPhoneEarly = generation < '5';
}

}  // namespace

void utils_detect_device() {
  const DeviceProfile& profile = device_profile_current();
  const char* model = profile.model.c_str();
  LOG(" %s", model);

  // Clearing first matters because a classifier sets only its own family's flags.
  isAppleTV = isIPadMini = isIPadLate = isIPad4 = isIPad3 = isIPadEarly = 0;
  isPhoneLate = isPhoneMid = isPhoneEarly = hasNotch = screen3x = 0;
  highQuality = 1;

  std::string_view id = profile.model;
  if (id.starts_with("iPad")) {
    classify_ipad(model);
  } else if (id.starts_with("iPhone")) {
    classify_iphone(model);
  } else if (id.starts_with("iPod")) {
    classify_ipod(model);
  } else if (id.starts_with("AppleTV")) {
    isAppleTV = 1;
  }

  if (isIPadEarly || isIPad3 || isPhoneEarly) highQuality = 0;
  // A notch is enough by itself; other late phones need a scale of 3 or more, and an iPad never
  // qualifies.
  screen3x = (isPhoneLate && profile.scale >= 3.0f) || hasNotch;
  LOG("scale %f", profile.scale);
}

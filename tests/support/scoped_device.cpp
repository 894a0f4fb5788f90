/*
 * Swaps the global device profile and device class flags for another device's, and puts the saved
 * ones back on destruction.
 */
#include "tests/support/scoped_device.h"

#include "common/utils/device.h"

namespace {

uint8_t* const kDeviceClasses[] = {&isAppleTV,    &isIPadMini,  &isIPadLate,  &isIPad4,
                                   &isIPad3,      &isIPadEarly, &isPhoneLate, &isPhoneMid,
                                   &isPhoneEarly, &hasNotch,    &highQuality, &screen3x};

}  // namespace

ScopedDevice::ScopedDevice(const DeviceProfile& profile) : saved_(device_profile_current()) {
  // Flags and saved values are matched by index, so a flag added to the table needs a slot in the
  // array too.
  static_assert(std::size(kDeviceClasses) == std::tuple_size_v<decltype(saved_classes_)>);
  // Saved before the detection below overwrites them.
  for (size_t i = 0; i < saved_classes_.size(); ++i) saved_classes_[i] = *kDeviceClasses[i];
  device_profile_set_current(profile);
  utils_detect_device();
}

ScopedDevice::ScopedDevice(std::string_view model) : ScopedDevice(device_profile_for_model(model)) {}

ScopedDevice::~ScopedDevice() {
  device_profile_set_current(saved_);
  for (size_t i = 0; i < saved_classes_.size(); ++i) *kDeviceClasses[i] = saved_classes_[i];
}

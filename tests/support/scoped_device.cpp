#include "tests/support/scoped_device.h"

#include "common/utils/device.h"

ScopedDevice::ScopedDevice(const DeviceProfile& profile) : saved_(device_profile_current()) {
  device_profile_set_current(profile);
  utils_detect_device();
}

ScopedDevice::ScopedDevice(std::string_view model) : ScopedDevice(device_profile_for_model(model)) {}

ScopedDevice::~ScopedDevice() {
  device_profile_set_current(saved_);
  utils_detect_device();
}

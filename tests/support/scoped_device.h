#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/device/device_profile.h"

// Presents the program as another device while it lives: the device profile is set and the device
// classes detected again; the earlier profile and classes (as they were, detected or not) come back
// at the end.
class ScopedDevice {
 public:
  explicit ScopedDevice(const DeviceProfile& profile);
  // The profile of a known model identifier.
  explicit ScopedDevice(std::string_view model);
  ~ScopedDevice();
  ScopedDevice(const ScopedDevice&) = delete;
  ScopedDevice& operator=(const ScopedDevice&) = delete;

 private:
  DeviceProfile saved_;
  std::array<uint8_t, 12> saved_classes_;
};

// A base that sets the test parameter's device model before the bases after it are made (list it
// before a fixture that makes the root controller, so its metrics are the device's).
class DeviceFirst {
 protected:
  DeviceFirst() : device_(testing::WithParamInterface<const char*>::GetParam()) {}

 private:
  ScopedDevice device_;
};

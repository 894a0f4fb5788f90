#pragma once

#include <functional>
#include <memory>

class RunLoop;

// The device's tilt from its accelerometer (SDL's sensor subsystem), read every `interval` seconds
// on the given run loop. A machine without an accelerometer has no device motion. Main thread only.
class DeviceMotion {
 public:
  DeviceMotion();
  ~DeviceMotion();
  DeviceMotion(const DeviceMotion&) = delete;
  DeviceMotion& operator=(const DeviceMotion&) = delete;

  // Whether the machine has an accelerometer to read.
  bool isDeviceMotionAvailable();
  // Hands `update` the attitude's pitch in radians at each reading until stopped.
  void startDeviceMotionUpdates(RunLoop& loop, double interval, std::function<void(float pitch)> update);
  void stopDeviceMotionUpdates();

 private:
  struct Reader;
  std::shared_ptr<Reader> reader_;
};

// The pitch (radians) of a gravity reading in the device's axes (x to the right and y up of the
// portrait screen, z out of it): the angle of the device's y axis above the horizontal plane.
float device_motion_pitch(float x, float y, float z);

// The race's tilt in degrees for a pitch in radians: negated in the landscape orientation with the
// device's top to the left.
float tilt_degrees_for_pitch(float pitch, bool landscapeLeft);

// Whether the display is turned to landscape with the device's top to the left (SDL's flipped
// landscape); false on a display that reports no orientation.
bool device_is_landscape_left();

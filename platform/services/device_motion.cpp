/*
 * Reads the accelerometer through SDL on a run loop timer and passes on the pitch computed from
 * its three axes. Starting makes a reader that owns both the sensor and the timer; stopping drops
 * it.
 */
#include "platform/services/device_motion.h"

#include <SDL.h>

#include <cmath>

#include "platform/base/log.h"
#include "platform/foundation/run_loop.h"

namespace {

constexpr float kDegreesPerRadian = 57.295776f;

// The first accelerometer SDL knows, or -1.
int accelerometer_index() {
  for (int i = 0; i < SDL_NumSensors(); ++i) {
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) return i;
  }
  return -1;
}

}  // namespace

struct DeviceMotion::Reader {
  SDL_Sensor* sensor = nullptr;
  RunLoopHandle timer;
  ~Reader() {
    // The timer goes first, because its callback reads the sensor closed on the next line.
    timer.cancel();
    if (sensor) SDL_SensorClose(sensor);
  }
};

DeviceMotion::DeviceMotion() = default;

DeviceMotion::~DeviceMotion() { stopDeviceMotionUpdates(); }

bool DeviceMotion::isDeviceMotionAvailable() {
  // The sensor subsystem is started on the first question, so this must run before sensors are
  // counted.
  if (!SDL_WasInit(SDL_INIT_SENSOR) && SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) {
    LOG("device motion is not available: %s", SDL_GetError());
    return false;
  }
  return accelerometer_index() >= 0;
}

void DeviceMotion::startDeviceMotionUpdates(RunLoop& loop, double interval,
                                            std::function<void(float pitch)> update) {
  // Ends an earlier run first, so updates do not come twice; it stays stopped if no sensor is
  // found.
  stopDeviceMotionUpdates();
  const int index = isDeviceMotionAvailable() ? accelerometer_index() : -1;
  if (index < 0) return;
  auto reader = std::make_shared<Reader>();
  reader->sensor = SDL_SensorOpen(index);
  if (!reader->sensor) {
    LOG("the accelerometer cannot be opened: %s", SDL_GetError());
    return;
  }
  reader_ = reader;
  SDL_Sensor* sensor = reader->sensor;
  reader->timer = loop.every(interval, reader, [sensor, update = std::move(update)] {
    // Fetches fresh values, without which the read below could repeat old ones.
    SDL_SensorUpdate();
    float values[3] = {};
    if (SDL_SensorGetData(sensor, values, 3) == 0)
      update(device_motion_pitch(values[0], values[1], values[2]));
  });
}

void DeviceMotion::stopDeviceMotionUpdates() { reader_.reset(); }

float device_motion_pitch(float x, float y, float z) {
  // Never negative, so the angle stays within a quarter turn either way: (0, 0, 9.8) gives 0 and
  // (0, 9.8, 0) gives about 1.57.
  const float across = std::sqrt(x * x + z * z);
  if (across == 0 && y == 0) return 0;
  return std::atan2(y, across);
}

float tilt_degrees_for_pitch(float pitch, bool landscapeLeft) {
  const float degrees = pitch * kDegreesPerRadian;
  // A pitch of 0.5 is about 28.6 degrees, or -28.6 with `landscapeLeft`.
  return landscapeLeft ? -degrees : degrees;
}

bool device_is_landscape_left() { return SDL_GetDisplayOrientation(0) == SDL_ORIENTATION_LANDSCAPE_FLIPPED; }

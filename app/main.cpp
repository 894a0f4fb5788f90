#include <malloc.h>

#include <cstdlib>

#include "common/microstl/pool_allocator.h"
#include "common/utils/device.h"
#include "platform/base/log.h"
#include "platform/device/device_profile.h"

int main(int argc, char** argv) {
  // glibc would otherwise hand the software rasteriser's buffers back to the kernel every frame.
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  LOG("Dustrek starting");
  engine_install_scratch_allocator();
  device_profile_set_current(device_profile_from_launch(argc, argv, std::getenv("DUSTREK_DEVICE")));
  utils_detect_device();
  return 0;
}

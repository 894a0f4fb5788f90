#pragma once

#include <string>
#include <string_view>

// The device the game presents itself as: the model identifier the engine classifies, the screen
// size in points (landscape, width above height), the point-to-pixel scale of the interface and the
// native scale of the panel. Stands in for the handheld's hardware and screen queries.
struct DeviceProfile {
  std::string model;
  float width = 0;
  float height = 0;
  float scale = 1;
  float native_scale = 1;
};

// The model used when nothing else is chosen: a 16:9 landscape phone at scale 2 that the engine
// classifies as high quality.
inline constexpr std::string_view kDeviceDefaultModel = "iPhone8,1";

// The profile of a model identifier. A model the table does not know keeps its identifier and gets
// the screen of its family (tablet, TV, else phone); that is logged.
DeviceProfile device_profile_for_model(std::string_view model);

// The profile chosen at launch: the model after "--device MODEL" (or "--device=MODEL") on the
// command line, else env_model (the value of DUSTREK_DEVICE, may be null), else the default.
// A "--device" without a model is logged and ignored.
DeviceProfile device_profile_from_launch(int argc, const char* const* argv, const char* env_model);

// The profile in use for the whole run; the default profile until one is set.
const DeviceProfile& device_profile_current();
void device_profile_set_current(const DeviceProfile& profile);

/*
 * Turns a model identifier into a DeviceProfile and keeps the profile in use. The launch function
 * picks one identifier from the arguments, the environment value or the default and passes it to
 * the table lookup, which copies the matching screen into a new profile. The current profile is
 * separate shared state: choosing one at launch does not store it, so the caller has to hand the
 * result to device_profile_set_current.
 */
#include "platform/device/device_profile.h"

#include "platform/base/log.h"

namespace {

struct Screen {
  float width, height, scale, native_scale;
};

// Landscape screens in points.
constexpr Screen kPhone35{480, 320, 2, 2};
constexpr Screen kPhone40{568, 320, 2, 2};
constexpr Screen kPhone47{667, 375, 2, 2};
// The one screen whose two scales differ: 736 points are 2208 pixels at scale 3 but about 1920 at
// the native 2.608.
constexpr Screen kPhone55{736, 414, 3, 2.608f};
constexpr Screen kPhone58{812, 375, 3, 3};
constexpr Screen kPhone61{896, 414, 2, 2};
constexpr Screen kPhone65{896, 414, 3, 3};
constexpr Screen kTablet1x{1024, 768, 1, 1};
constexpr Screen kTablet{1024, 768, 2, 2};
constexpr Screen kTablet102{1080, 810, 2, 2};
constexpr Screen kTablet105{1112, 834, 2, 2};
constexpr Screen kTablet110{1194, 834, 2, 2};
constexpr Screen kTablet129{1366, 1024, 2, 2};
constexpr Screen kTv{1920, 1080, 1, 1};

struct KnownModel {
  const char* model;
  Screen screen;
};

// Searched from the top by exact identifier, so a model missing here gets its family's screen even
// if close relatives are listed: "iPhone11,4" would get 667 x 375.
constexpr KnownModel kKnownModels[] = {
    {"iPhone3,1", kPhone35},  {"iPhone4,1", kPhone35},  {"iPhone5,1", kPhone40},  {"iPhone5,2", kPhone40},
    {"iPhone5,3", kPhone40},  {"iPhone6,1", kPhone40},  {"iPhone6,2", kPhone40},  {"iPhone7,1", kPhone55},
    {"iPhone7,2", kPhone47},  {"iPhone8,1", kPhone47},  {"iPhone8,2", kPhone55},  {"iPhone8,4", kPhone40},
    {"iPhone9,1", kPhone47},  {"iPhone9,2", kPhone55},  {"iPhone9,3", kPhone47},  {"iPhone9,4", kPhone55},
    {"iPhone10,1", kPhone47}, {"iPhone10,2", kPhone55}, {"iPhone10,3", kPhone58}, {"iPhone10,4", kPhone47},
    {"iPhone10,5", kPhone55}, {"iPhone10,6", kPhone58}, {"iPhone11,2", kPhone58}, {"iPhone11,6", kPhone65},
    {"iPhone11,8", kPhone61}, {"iPhone12,1", kPhone61}, {"iPod4,1", kPhone35},    {"iPod5,1", kPhone40},
    {"iPod7,1", kPhone40},    {"iPod9,1", kPhone40},    {"iPad2,1", kTablet1x},   {"iPad2,5", kTablet1x},
    {"iPad3,1", kTablet},     {"iPad3,4", kTablet},     {"iPad4,1", kTablet},     {"iPad4,2", kTablet},
    {"iPad4,4", kTablet},     {"iPad5,3", kTablet},     {"iPad6,3", kTablet},     {"iPad6,7", kTablet129},
    {"iPad6,11", kTablet},    {"iPad7,3", kTablet105},  {"iPad7,5", kTablet},     {"iPad8,1", kTablet110},
    {"iPad11,6", kTablet102}, {"AppleTV5,3", kTv},
};

DeviceProfile make_profile(std::string_view model, const Screen& screen) {
  return DeviceProfile{std::string(model), screen.width, screen.height, screen.scale, screen.native_scale};
}

DeviceProfile& current_profile() {
  // Built on the first call, so the default is in place even if nothing was ever set.
  static DeviceProfile profile = device_profile_for_model(kDeviceDefaultModel);
  return profile;
}

}  // namespace

DeviceProfile device_profile_for_model(std::string_view model) {
  for (const KnownModel& known : kKnownModels) {
    if (model == known.model) return make_profile(model, known.screen);
  }
  // Phone is the fallback for every other text too, an empty one included.
  const char* family = "phone";
  Screen screen = kPhone47;
  if (model.starts_with("iPad")) {
    family = "tablet";
    screen = kTablet;
  } else if (model.starts_with("AppleTV")) {
    family = "TV";
    screen = kTv;
  }
  // The length goes along because a string_view need not end in a null character.
  LOG("device model \"%.*s\" is not in the device table: using a %s screen", static_cast<int>(model.size()),
      model.data(), family);
  return make_profile(model, screen);
}

DeviceProfile device_profile_from_launch(int argc, const char* const* argv, const char* env_model) {
  // Each usable flag overwrites the one before, so the last wins; an empty one leaves the earlier
  // choice alone. "--device iPad6,3 --device=" still gives iPad6,3.
  const char* chosen = nullptr;
  constexpr std::string_view kFlag = "--device";
  constexpr std::string_view kFlagWithValue = "--device=";
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    const char* value;
    if (arg == kFlag) {
      // Moving i on keeps the model from being examined as an argument itself. A flag in last
      // place yields the empty text that is logged below.
      value = i + 1 < argc ? argv[++i] : "";
    } else if (arg.starts_with(kFlagWithValue)) {
      // Points into argv behind the equals sign, so the value stays null-terminated without a
      // copy.
      value = argv[i] + kFlagWithValue.size();
    } else {
      continue;
    }
    if (value[0] == '\0') {
      LOG("--device needs a model identifier, e.g. --device iPad6,3");
    } else {
      chosen = value;
    }
  }
  if (chosen == nullptr && env_model != nullptr && env_model[0] != '\0') chosen = env_model;
  return device_profile_for_model(chosen != nullptr ? std::string_view(chosen) : kDeviceDefaultModel);
}

const DeviceProfile& device_profile_current() { return current_profile(); }

// Assigns into the same object, so references handed out earlier by device_profile_current show
// the new values.
void device_profile_set_current(const DeviceProfile& profile) { current_profile() = profile; }

/*
 * Passes the control settings straight through to the key-value store and keeps no copy, so
 * separate ControlSettings objects on one store read the same values. Setters store first and
 * announce afterwards, so an observer that reads back finds the new value. resetDefaultLayouts
 * only writes: its caller announces the change with postControlsChanged.
 */
#include "app/options/controls/control_settings.h"

#include <cmath>
#include <iterator>

#include "app/shell/default_control_layouts.h"
#include "app/shell/settings_keys.h"
#include "platform/base/json.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"

namespace {

// A scheme's number is its index in kControlLayoutSettings, so reordering that table would hand
// stored layouts to other schemes.
constexpr int kSchemeCount = static_cast<int>(std::size(kControlLayoutSettings));

bool is_scheme(int type) { return type >= 0 && type < kSchemeCount; }

bool finite_number(const Json& value) { return value.is_number() && std::isfinite(value.get<double>()); }

}  // namespace

ControlSettings::ControlSettings(KeyValueStore& store, NotificationCenter& center)
    : store_(store), center_(center) {}

ControlSettings ControlSettings::standard() {
  return ControlSettings(UserDefaults::standardUserDefaults(), NotificationCenter::defaultCenter());
}

int ControlSettings::controlType() const {
  return static_cast<int>(store_.integerForKey(kControlTypeSetting));
}

void ControlSettings::setControlType(int type) {
  store_.setInteger(type, kControlTypeSetting);
  store_.synchronize();
  postControlsChanged();
}

const char* ControlSettings::layoutKey(int type) {
  // Reading falls back to entry 0, so type 5 shows the classic layout. setLayout refuses such a
  // type, so saving under it cannot overwrite that layout.
  return kControlLayoutSettings[type >= 1 && type < kSchemeCount ? type : 0];
}

Json ControlSettings::layout(int type) const {
  Json stored = store_.dictionaryForKey(layoutKey(type));
  Json clean = Json::object();
  if (!stored.is_object()) return clean;
  for (auto it = stored.begin(); it != stored.end(); ++it) {
    // Only numbers that are not finite are left out. Other types pass through, and
    // control_layout_number reads them as 0.
    if (!it->is_number() || finite_number(*it)) clean[it.key()] = *it;
  }
  return clean;
}

void ControlSettings::setLayout(int type, const Json& layout) {
  if (!is_scheme(type)) return;
  store_.setObject(layout, kControlLayoutSettings[type]);
  postControlsChanged();
}

void ControlSettings::resetDefaultLayouts(int type, const ControlLayoutScreen& screen) {
  auto write = [&](int scheme) {
    store_.setObject(default_control_layout(scheme, screen), kControlLayoutSettings[scheme]);
  };
  if (is_scheme(type)) {
    write(type);
  } else if (type == kAllLayouts) {
    for (int scheme = 0; scheme < kSchemeCount; ++scheme) write(scheme);
  }
  // One write-out at the end covers all the layouts written above.
  store_.synchronize();
}

int ControlSettings::sensitivity() const {
  return static_cast<int>(store_.integerForKey(kControlSensitivitySetting));
}

void ControlSettings::setSensitivity(int sensitivity) {
  store_.setInteger(sensitivity, kControlSensitivitySetting);
  store_.synchronize();
  center_.postNotificationName(kSensitivityChangedNotification);
}

int ControlSettings::nullZone() const {
  return static_cast<int>(store_.integerForKey(kControlNullZoneSetting));
}

int ControlSettings::controllerOrientation() const {
  return static_cast<int>(store_.integerForKey(kControllerOrientationSetting));
}

void ControlSettings::postControlsChanged() { center_.postNotificationName(kControlsChangedNotification); }

float control_layout_number(const Json& layout, const char* key) {
  if (!layout.is_object()) return 0;
  const auto it = layout.find(key);
  return it != layout.end() && finite_number(*it) ? it->get<float>() : 0.0f;
}

// At a phone scale of 2, 50 points are 100 layout units; elsewhere they stay 50.
float control_layout_unit(const ControlLayoutScreen& screen) { return screen.phone ? screen.scale : 1.0f; }

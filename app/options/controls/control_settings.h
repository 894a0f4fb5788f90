#pragma once

#include "platform/foundation/json_fwd.h"

class KeyValueStore;
class NotificationCenter;
struct ControlLayoutScreen;

// The control settings in one place: the chosen scheme, one on-screen layout per scheme, the steering
// sensitivity, the null zone and the controller orientation, as the options screens write them and
// the race reads them. A layout stores each control's top-left corner in layout units: pixels on
// phones, points elsewhere. Every change of the scheme or a layout is announced with
// "kGameControlsChangedNotification". Main thread only.
class ControlSettings {
 public:
  static constexpr int kAllLayouts = 99;

  ControlSettings(KeyValueStore& store, NotificationCenter& center);
  // The program's settings store and the default centre.
  static ControlSettings standard();

  // The stored ControlType; absent reads 0, 5 is "not chosen yet".
  int controlType() const;
  void setControlType(int type);

  // The layout key of a scheme; anything outside 1 to 4 reads the classic layout.
  static const char* layoutKey(int type);
  // The scheme's stored layout with only finite numbers kept (a damaged value reads as absent); an
  // empty dictionary when none is stored.
  Json layout(int type) const;
  // Stores the whole layout of a scheme 0 to 4 and announces it; other types store nothing.
  void setLayout(int type, const Json& layout);
  // The default layout of a scheme 0 to 4, or of all five for kAllLayouts (anything else writes
  // nothing), then the store is written out.
  void resetDefaultLayouts(int type, const ControlLayoutScreen& screen);

  // 3 low, 2 medium, 1 high.
  int sensitivity() const;
  // Stores the steering sensitivity and announces it ("kGameControllerSensitivityChangedNotification").
  void setSensitivity(int sensitivity);
  int nullZone() const;
  int controllerOrientation() const;

  void postControlsChanged();

 private:
  KeyValueStore& store_;
  NotificationCenter& center_;
};

// A coordinate of a layout: absent, not a number or not finite reads 0.
float control_layout_number(const Json& layout, const char* key);

// Layout units per point: the screen's scale on phones, 1 elsewhere.
float control_layout_unit(const ControlLayoutScreen& screen);

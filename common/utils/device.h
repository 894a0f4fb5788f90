#pragma once

#include <cstdint>

// Device classes: global flags, each 0 or 1, that the texture cache, the daytime settings, the
// race and the screens read to scale rendering and layout. Set once at launch by
// utils_detect_device and never changed afterwards.
extern uint8_t isAppleTV;
extern uint8_t isIPadMini;
extern uint8_t isIPadLate;
extern uint8_t isIPad4;
extern uint8_t isIPad3;
extern uint8_t isIPadEarly;
extern uint8_t isPhoneLate;
extern uint8_t isPhoneMid;
extern uint8_t isPhoneEarly;
extern uint8_t hasNotch;
extern uint8_t highQuality;
extern uint8_t screen3x;

// A phone of any class; an iPad of the full-size classes (isIPadMini not counted).
inline bool is_phone() { return isPhoneEarly || isPhoneMid || isPhoneLate; }
inline bool is_ipad() { return isIPadEarly || isIPad3 || isIPad4 || isIPadLate; }

// Classifies the model identifier of the current device profile (platform/device) with its screen
// scale and sets every flag. An identifier of an unknown kind sets no class flag and keeps
// highQuality at 1. Called once at launch, before the renderer starts.
void utils_detect_device();

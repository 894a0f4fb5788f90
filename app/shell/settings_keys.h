#pragma once

// Keys of the settings store that the launch and the root controller read or write. A key's first
// letter hints at its type: b flag, f number, i integer, k anything else.

// The control scheme (ControlType; 5: not chosen yet).
inline constexpr const char* kControlTypeSetting = "iTorvandaControlType";
inline constexpr int kControlTypeNotChosen = 5;
// Spelt so: the stored key has always read this way.
inline constexpr const char* kControlNullZoneSetting = "kTorvandaControlSettigsNullZone";
// 3 low, 2 medium, 1 high.
inline constexpr const char* kControlSensitivitySetting = "kTorvandaControlSettingsSensitivity";
// Nothing writes it; the race reads it when the controls change.
inline constexpr const char* kControllerOrientationSetting = "iTorvandaControllerOrientation";

// Posted by the options after a change of the control scheme or its layout, and of the steering
// sensitivity.
inline constexpr const char* kControlsChangedNotification = "kGameControlsChangedNotification";
inline constexpr const char* kSensitivityChangedNotification =
    "kGameControllerSensitivityChangedNotification";

// The on-screen layout of each scheme, by ControlType 0 to 4.
inline constexpr const char* kControlLayoutSettings[] = {
    "kTorvandaControlSettingsClassic", "kTorvandaControlSettingsOldschool", "kTorvandaControlSettingsTilt",
    "kTorvandaControlSettingsAutogas", "kTorvandaControlSettingsWheel"};

// The build whose defaults were written last, and whether they were.
inline constexpr const char* kVersionSetting = "kTorvandaVersion";
inline constexpr const char* kDidSetDefaultsSetting = "bTorvandaDidSetDefaults";

inline constexpr const char* kSfxVolumeSetting = "fTorvandaOptionsSfxVolume";
inline constexpr const char* kMusicVolumeSetting = "fTorvandaOptionsMenuMusicVolume";

// The age and terms confirmation; analytics only with both.
inline constexpr const char* kTermsAcceptedSetting = "iTermsAccepted";
inline constexpr const char* kTermsAgeMetSetting = "iTermsAgeMet";

// Present once a profile was made on this device.
inline constexpr const char* kPlayerIdSetting = "kGamePlayerId";

// Purchases the player chose to make without the garage's confirmation, upgrades and cars.
inline constexpr const char* kSkipUpgradePurchaseConfirmSetting = "kSkipUpgradePurchaseConfirm";
inline constexpr const char* kSkipPurchaseConfirmSetting = "kSkipPurchaseConfirm";
// The car last chosen in the garage for a single race on a downloaded track.
inline constexpr const char* kLastUsedCarSetting = "kGameLastUsedCarKey";
// The player asked not to be warned again that the cloud copy is off.
inline constexpr const char* kSkipIcloudWarningSetting = "kSkipIcloudWarning";
// This device's identifier, a random UUID made on first use.
inline constexpr const char* kDeviceIdSetting = "kTorvandaDeviceId";

// Whether the 3D screens multisample (4x); without it the renderer decides (see screen_quality.h).
inline constexpr const char* kMultisampleSetting = "bTorvandaMultisample";
// The race scene's pixels per screen pixel (0.25 to 1); without it the renderer decides (see
// screen_quality.h).
inline constexpr const char* kRenderScaleSetting = "fTorvandaRenderScale";

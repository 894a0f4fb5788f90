#pragma once

#include <string>

#include "ui/color.h"

// The opacities of the race's menu overlay over a race of one daytime: in dry weather, in rain or
// snow, and of its dirt picture.
struct RaceOverlayOpacity {
  float dry;
  float rain;
  float dirt;
};

// The palette of a scenery theme (1 forest, 2 winter, 3 outback) for the event, stage, rally and
// track screens, and the race overlay's opacities by daytime (day, dusk, night).
struct ThemeColors {
  const char* bg;  // image name
  Color welcomeTextColor;
  Color rallyBgColor;
  Color rallyTextColor;
  Color titleBgColor;
  Color titleTextColor;
  Color eventUnlockKeyColor;
  Color eventUnlockTitleColor;
  Color eventUnlockBgColor;
  const char* eventUnlockDirt;  // image name
  float eventUnlockDirtAlpha;
  RaceOverlayOpacity raceOverlayOpacity[3];
};

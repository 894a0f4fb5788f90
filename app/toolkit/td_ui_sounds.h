#pragma once

// The one-call UI sounds that the toolkit's buttons play on touch-down.
class TDUiSounds {
 public:
  // The small button sound, when the effects volume is not 0.
  static void smallButtonDown();
  // Starts the event of the sound project with this GUID text ("{…}") whatever the effects volume,
  // reporting each result.
  static void startEventWithGUID(const char* guid);
};

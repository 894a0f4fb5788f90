#pragma once

#include <string>

struct DeviceProfile;
struct GlContext;

// How the game shows its frames: in a window, or headless (no display) for a bounded time.
// From the command line: --headless, --frames N (the run ends after N refreshes of the display),
// --last-frame PNG (the last frame is written to that file when the run ends).
struct GameWindowOptions {
  bool headless = false;
  int frames = 0;          // 0: until the window closes (a headless run then stops after its default)
  std::string last_frame;  // empty: none written
  // Seconds the clock moves on for each frame ("--frame-step"); 0: the steady clock, frames as the
  // display paces them.
  double frame_step = 0;
  // "--frame-times": a stepped run logs each frame it draws with the wall time of its step.
  bool frame_times = false;
  // False for a run that only wants what the game computes (a scripted race's report): no GL driver
  // starts and nothing is drawn.
  bool drawn = true;
};

GameWindowOptions game_window_options_from_launch(int argc, char** argv);

// The window's (and a headless frame's) size in pixels for a device's screen: the largest of the
// screen's shape within 1280 x 768, so a 16:9 phone gets 1280 x 720 and a 4:3 tablet 1024 x 768.
struct GameWindowSize {
  int width = 0;
  int height = 0;
};
GameWindowSize game_window_size(const DeviceProfile& screen);

// Opens the window, the headless context or the context that draws nothing, of the current device
// profile's size; null (with the reason logged) when none can be made.
GlContext* game_window_open(const GameWindowOptions& options);

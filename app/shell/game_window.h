#pragma once

struct GlContext;

// How the game shows its frames: in a window, or headless (no display) for a bounded number of
// frames. From the command line: --headless, --frames N.
struct GameWindowOptions {
  bool headless = false;
  int frames = 0;  // 0: until the window closes (a headless run then stops after its default)
};

GameWindowOptions game_window_options_from_launch(int argc, char** argv);

// Opens the window or the headless context; null (with the reason logged) when neither can be made.
GlContext* game_window_open(const GameWindowOptions& options);

// Shows cleared frames through the engine's state cache until the window closes or the frame
// count is reached.
void game_window_run(GlContext* context, const GameWindowOptions& options);

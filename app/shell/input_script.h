#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/json_fwd.h"

class RunLoop;

// `--input-script FILE`: input events played into the running program's window, as a player's mouse
// and keyboard would give them, for end-to-end runs of the window. The file is a JSON array of
// events, each {"at": seconds after the screen showed itself (the caller starts the clock), "type": one of
// "mouse_down", "mouse_up", "mouse_move", "key_down", "key_up"}, mouse events with "x" and "y" in window
// coordinates and, for the buttons, "button" ("left" or "right"; left without it), key events with "key" (an
// SDL key name: "O", "1", "Escape").
struct InputScriptEvent {
  double at = 0;
  std::string type;
  int x = 0;
  int y = 0;
  bool right_button = false;
  std::string key;
};

// The events of the script text; no value (logged, naming the entry) when it is not such an array.
std::optional<std::vector<InputScriptEvent>> input_script_parse(const Json& script);

// The path after --input-script on the command line, or null.
const char* input_script_argument(int argc, char** argv);

// Reads the script file and pushes each event into SDL's event queue at its time from now on the
// loop. The returned handle keeps the events scheduled: they are dropped when it goes. Null (logged)
// when the file cannot be read or parsed.
std::shared_ptr<void> input_script_play(const char* path, RunLoop& loop);

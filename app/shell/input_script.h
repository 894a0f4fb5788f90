#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/json_fwd.h"

class RunLoop;
union SDL_Event;

// `--input-script FILE`: input events played into the running program, in a window or headless, as a
// player's mouse and keyboard would give them, for end-to-end runs. The file is a JSON array of
// events, each {"at": seconds after the screen showed itself (the caller starts the clock), "type": one of
// "mouse_down", "mouse_up", "mouse_move", "key_down", "key_up"}, mouse events with "x" and "y" in window
// coordinates and, for the buttons, "button" ("left" or "right"; left without it), key events with "key" (an
// SDL key name: "O", "1", "Escape"). Three kinds stand for a few of those: "tap" (a left click at "x",
// "y": down, and up 0.05 s later), "key" (a key pressed and released 0.05 s later) and "drag" (the
// left button down at "x", "y", moved evenly to "to_x", "to_y" in "steps" moves (10 without) over
// "duration" seconds (0.5 without), and released there); "text" types its "text" (up to 31 bytes of
// UTF-8) into the text field being edited. A virtual game controller plays too:
// "pad_attach" plugs it in (a gamepad with triggers and sticks; with "basic": true buttons only),
// "pad_detach" unplugs it, "pad_button" sets "button" (an SDL name: "a", "x", "start", "dpleft") to
// "down" (true or false), "pad_press" presses it for 0.05 s, and "pad_axis" sets "axis" (an SDL name:
// "leftx", "righttrigger") to "value" (-1 to 1, triggers 0 to 1), and "pad_driver" hands the
// controller's triggers and left stick to the reference driver, which drives the race on screen from
// then on (each race or restart afresh), deciding after every step of the race whatever the frame rate.
// "picture" writes the frame shown then to its "file" (a PNG path). "await_replies" holds the events after it
// until every HTTP request of the program has been answered, the clock kept to the wall clock's pace
// meanwhile (a stepped run would outrun a slow server); the next event's time counts from then. Events play
// in the order of their times.
struct InputScriptEvent {
  double at = 0;
  std::string type;
  int x = 0;
  int y = 0;
  bool right_button = false;
  // The key's name; for "text", the text typed; for "picture", its file.
  std::string key;
  // Of the virtual controller: a button or axis name, a pressed button, an axis value, the profile.
  std::string control;
  bool down = false;
  double value = 0;
  bool basic = false;
};

// Whether the event acts on the virtual game controller rather than being an SDL event of its own.
bool input_script_is_pad(const InputScriptEvent& event);

// The events of the script text, the compound ones in their parts, in the order of their times; no
// value (logged, naming the entry) when it is not such an array.
std::optional<std::vector<InputScriptEvent>> input_script_parse(const Json& script);

// The SDL event of a scripted one, for the current window (none headless).
SDL_Event input_script_sdl_event(const InputScriptEvent& event);

// The path after --input-script on the command line, or null.
const char* input_script_argument(int argc, char** argv);

// Reads the script file and hands each event to `deliver` at its time from now on the loop (the frame
// loop puts it into SDL's queue in a window and straight into its input headless); after a virtual
// controller's event, the SDL events it caused; each picture's file to `picture` (none: pictures are
// skipped). The returned handle keeps the events scheduled and the controller plugged in: both go
// with it. Null (logged) when the file cannot be read or parsed.
std::shared_ptr<void> input_script_play(const char* path, RunLoop& loop,
                                        std::function<void(const SDL_Event&)> deliver,
                                        std::function<void(const std::string&)> picture = {});

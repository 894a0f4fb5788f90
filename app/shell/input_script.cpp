#include "app/shell/input_script.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "app/race_harness/reference_driver.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/http_client.h"
#include "platform/services/virtual_gamepad.h"

namespace {

// No script of input comes near this size.
constexpr size_t kInputScriptMaxBytes = 16u << 20;

bool is_mouse(const std::string& type) {
  return type == "mouse_down" || type == "mouse_up" || type == "mouse_move";
}

bool is_key(const std::string& type) { return type == "key_down" || type == "key_up"; }

constexpr double kPressTime = 0.05;
constexpr int kDefaultDragSteps = 10;
constexpr double kDefaultDragTime = 0.5;

bool has_number(const Json& entry, const char* key) { return entry.contains(key) && entry[key].is_number(); }

int whole(const Json& entry, const char* key) { return static_cast<int>(entry[key].get<double>()); }

constexpr float kAxisRange = 32767.0f;

// The pad event's own fields; false (logged) when they are missing or name nothing SDL knows.
bool parse_pad_event(const Json& entry, size_t index, InputScriptEvent& event) {
  if (event.type == "pad_attach") {
    event.basic = entry.value("basic", false);
  } else if (event.type == "pad_button" || event.type == "pad_press") {
    const std::string button = entry.value("button", std::string());
    if (SDL_GameControllerGetButtonFromString(button.c_str()) == SDL_CONTROLLER_BUTTON_INVALID) {
      LOG("input script: pad event %zu needs a \"button\" SDL knows", index);
      return false;
    }
    event.control = button;
    event.down = event.type == "pad_press" || entry.value("down", false);
  } else if (event.type == "pad_axis") {
    const std::string axis = entry.value("axis", std::string());
    if (SDL_GameControllerGetAxisFromString(axis.c_str()) == SDL_CONTROLLER_AXIS_INVALID ||
        !has_number(entry, "value")) {
      LOG("input script: pad event %zu needs an \"axis\" SDL knows and a \"value\"", index);
      return false;
    }
    event.control = axis;
    event.value = std::clamp(entry["value"].get<double>(), -1.0, 1.0);
  }
  return true;
}

// Appends the entry's events (one, or the parts of a compound one); false (logged) when it is broken.
bool parse_event(const Json& entry, size_t index, std::vector<InputScriptEvent>& events) {
  InputScriptEvent event;
  if (!entry.is_object() || !has_number(entry, "at") || !entry.contains("type") ||
      !entry["type"].is_string()) {
    LOG("input script: event %zu needs \"at\" (seconds) and \"type\"", index);
    return false;
  }
  event.at = entry["at"].get<double>();
  event.type = entry["type"].get<std::string>();
  const bool pointer = is_mouse(event.type) || event.type == "tap" || event.type == "drag";
  if (pointer) {
    if (!has_number(entry, "x") || !has_number(entry, "y")) {
      LOG("input script: mouse event %zu needs \"x\" and \"y\"", index);
      return false;
    }
    event.x = whole(entry, "x");
    event.y = whole(entry, "y");
    const std::string button = entry.value("button", std::string("left"));
    if (button != "left" && button != "right") {
      LOG("input script: event %zu: button \"%s\" is neither left nor right", index, button.c_str());
      return false;
    }
    event.right_button = button == "right";
  } else if (is_key(event.type) || event.type == "key") {
    if (!entry.contains("key") || !entry["key"].is_string() ||
        SDL_GetScancodeFromName(entry["key"].get_ref<const std::string&>().c_str()) == SDL_SCANCODE_UNKNOWN) {
      LOG("input script: key event %zu needs a \"key\" SDL knows", index);
      return false;
    }
    event.key = entry["key"].get<std::string>();
  } else if (event.type == "text") {
    // What a keyboard types into the text field being edited, as one SDL text event holds it.
    if (!entry.contains("text") || !entry["text"].is_string() ||
        entry["text"].get_ref<const std::string&>().empty() ||
        entry["text"].get_ref<const std::string&>().size() >= sizeof(SDL_TextInputEvent::text)) {
      LOG("input script: text event %zu needs a \"text\" of 1 to %zu bytes", index,
          sizeof(SDL_TextInputEvent::text) - 1);
      return false;
    }
    event.key = entry["text"].get<std::string>();
  } else if (event.type == "picture") {
    if (!entry.contains("file") || !entry["file"].is_string() ||
        entry["file"].get_ref<const std::string&>().empty()) {
      LOG("input script: picture %zu needs a \"file\"", index);
      return false;
    }
    event.key = entry["file"].get<std::string>();
  } else if (input_script_is_pad(event)) {
    if (!parse_pad_event(entry, index, event)) return false;
  } else if (event.type != "await_replies") {
    LOG("input script: event %zu: unknown type \"%s\"", index, event.type.c_str());
    return false;
  }
  auto part = [&event, &events](const char* type, double after, int x, int y) {
    InputScriptEvent piece = event;
    piece.type = type;
    piece.at = event.at + after;
    piece.x = x;
    piece.y = y;
    events.push_back(piece);
  };
  if (event.type == "tap") {
    part("mouse_down", 0, event.x, event.y);
    part("mouse_up", kPressTime, event.x, event.y);
  } else if (event.type == "key") {
    part("key_down", 0, 0, 0);
    part("key_up", kPressTime, 0, 0);
  } else if (event.type == "pad_press") {
    part("pad_button", 0, 0, 0);
    events.back().down = true;
    part("pad_button", kPressTime, 0, 0);
    events.back().down = false;
  } else if (event.type == "drag") {
    if (!has_number(entry, "to_x") || !has_number(entry, "to_y")) {
      LOG("input script: drag %zu needs \"to_x\" and \"to_y\"", index);
      return false;
    }
    const int steps = entry.contains("steps") && entry["steps"].is_number_integer()
                          ? entry["steps"].get<int>()
                          : kDefaultDragSteps;
    const double duration =
        has_number(entry, "duration") ? entry["duration"].get<double>() : kDefaultDragTime;
    if (steps < 1 || duration < 0) {
      LOG("input script: drag %zu needs at least one step and a duration of 0 or more", index);
      return false;
    }
    const int to_x = whole(entry, "to_x"), to_y = whole(entry, "to_y");
    part("mouse_down", 0, event.x, event.y);
    for (int i = 1; i <= steps; ++i) {
      const double f = static_cast<double>(i) / steps;
      part("mouse_move", duration * f, event.x + static_cast<int>(std::lround((to_x - event.x) * f)),
           event.y + static_cast<int>(std::lround((to_y - event.y) * f)));
    }
    part("mouse_up", duration, to_x, to_y);
  } else {
    events.push_back(event);
  }
  return true;
}

// The key of a scancode on a US layout; SDL knows no layout before its video starts (headless).
SDL_Keycode key_for_scancode(SDL_Scancode scancode) {
  if (const SDL_Keycode key = SDL_GetKeyFromScancode(scancode); key != SDLK_UNKNOWN) return key;
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'a' + (scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
  switch (scancode) {
    case SDL_SCANCODE_0:
      return SDLK_0;
    case SDL_SCANCODE_RETURN:
      return SDLK_RETURN;
    case SDL_SCANCODE_ESCAPE:
      return SDLK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
      return SDLK_BACKSPACE;
    case SDL_SCANCODE_TAB:
      return SDLK_TAB;
    case SDL_SCANCODE_SPACE:
      return SDLK_SPACE;
    default:
      return SDL_SCANCODE_TO_KEYCODE(scancode);
  }
}

}  // namespace

bool input_script_is_pad(const InputScriptEvent& event) {
  return event.type == "pad_attach" || event.type == "pad_detach" || event.type == "pad_button" ||
         event.type == "pad_press" || event.type == "pad_axis" || event.type == "pad_driver";
}

SDL_Event input_script_sdl_event(const InputScriptEvent& e) {
  SDL_Event event{};
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  const Uint32 window_id = window ? SDL_GetWindowID(window) : 0;
  if (is_key(e.type)) {
    event.key.windowID = window_id;
    event.type = e.type == "key_down" ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = e.type == "key_down" ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = SDL_GetScancodeFromName(e.key.c_str());
    event.key.keysym.sym = key_for_scancode(event.key.keysym.scancode);
  } else if (e.type == "text") {
    event.type = SDL_TEXTINPUT;
    event.text.windowID = window_id;
    e.key.copy(event.text.text, sizeof(event.text.text) - 1);
  } else if (e.type == "mouse_move") {
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window_id;
    event.motion.x = e.x;
    event.motion.y = e.y;
  } else {
    event.type = e.type == "mouse_down" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = window_id;
    event.button.button = e.right_button ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
    event.button.state = e.type == "mouse_down" ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = e.x;
    event.button.y = e.y;
  }
  event.common.timestamp = SDL_GetTicks();
  return event;
}

namespace {

bool is_joystick_event(Uint32 type) { return type >= SDL_JOYAXISMOTION && type < SDL_CONTROLLERAXISMOTION; }

// Hands the events over one after the other, each its own time after the one before it fired: a loop
// held up by a long frame delays what follows instead of letting it all arrive at once.
struct ScriptPlayer : std::enable_shared_from_this<ScriptPlayer> {
  ScriptPlayer(RunLoop& loop, std::vector<InputScriptEvent> events,
               std::function<void(const SDL_Event&)> deliver, std::function<void(const std::string&)> picture)
      : loop(loop), events(std::move(events)), deliver(std::move(deliver)), picture(std::move(picture)) {}
  ~ScriptPlayer() {
    if (drivesSteps) race_set_step_observer(nullptr, nullptr);
  }

  void next(size_t index) {
    if (index >= events.size()) return;
    const double previous = index == 0 ? 0.0 : events[index - 1].at;
    std::weak_ptr<ScriptPlayer> weak = weak_from_this();
    loop.after(std::max(0.0, events[index].at - previous), weak_from_this(), [weak, index] {
      auto player = weak.lock();
      if (!player) return;
      const InputScriptEvent& event = player->events[index];
      if (input_script_is_pad(event)) {
        player->play(event);
      } else if (event.type == "picture") {
        if (player->picture) player->picture(event.key);
      } else if (event.type == "await_replies") {
        player->awaitReplies(index + 1);
        return;
      } else {
        player->deliver(input_script_sdl_event(event));
      }
      player->next(index + 1);
    });
  }

  // Holds the events from `index` on until every request of the program has been answered. Meanwhile
  // the loop's clock is kept to the wall clock's pace: a stepped clock would otherwise outrun the
  // server, and the screens' own waits would run out before a slow reply could arrive.
  void awaitReplies(size_t index) {
    const auto wall_start = std::chrono::steady_clock::now();
    const double loop_start = loop.now();
    std::weak_ptr<ScriptPlayer> weak = weak_from_this();
    awaiting = loop.every(loop.refreshPeriod(), weak_from_this(), [weak, index, wall_start, loop_start] {
      auto player = weak.lock();
      if (!player) return;
      std::this_thread::sleep_until(wall_start +
                                    std::chrono::duration<double>(player->loop.now() - loop_start));
      if (HttpClient::pendingInProcess() > 0) return;
      player->awaiting.cancel();
      player->next(index);
    });
  }

  // The virtual controller's change, and the events SDL makes of it.
  void play(const InputScriptEvent& event) {
    if (event.type == "pad_attach") {
      pad = std::make_unique<VirtualGamepad>(!event.basic);
    } else if (event.type == "pad_detach") {
      pad.reset();
    } else if (!pad) {
      LOG("input script: no controller plugged in for %s", event.type.c_str());
      return;
    } else if (event.type == "pad_button") {
      pad->setButton(SDL_GameControllerGetButtonFromString(event.control.c_str()), event.down);
    } else if (event.type == "pad_driver") {
      // The driver decides after every step of the race, and the next step reads its command, at
      // any frame rate; the events its changes make reach the program once a refresh.
      race_set_step_observer([](void* player) { static_cast<ScriptPlayer*>(player)->drive(); }, this);
      drivesSteps = true;
      driving = loop.every(loop.refreshPeriod(), weak_from_this(), [this] { deliverPadEvents(); });
      return;
    } else {
      const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(event.control.c_str());
      pad->setAxis(axis, static_cast<int>(std::lround(event.value * kAxisRange)));
    }
    deliverPadEvents();
  }

  // The reference driver's command for the race on screen, on the controller's triggers and stick.
  // A race that starts again (a new one, or a restart) gets a new driver.
  void drive() {
    if (!pad || !race_state.track_loaded) return;
    if (race_state.state_code == RACE_PREPARED || race_state.race_time < last_race_time) driver.reset();
    last_race_time = race_state.race_time;
    if (!driver) driver = std::make_unique<ReferenceDriver>();
    const RaceControllerInput input = driver_controller_input(driver->drive(race_state));
    pad->setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, static_cast<int>(std::lround(input.gas * kAxisRange)));
    pad->setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, static_cast<int>(std::lround(input.brake * kAxisRange)));
    pad->setAxis(SDL_CONTROLLER_AXIS_LEFTX, static_cast<int>(std::lround(input.steering * kAxisRange)));
    // The controller's readings change now; their events wait in SDL's queue for the next refresh.
    SDL_GameControllerUpdate();
  }

  // Taken from SDL's queue first: in a window the delivery puts each back for the frame loop. The
  // raw joystick events stay out: SDL makes a controller event of each one put into its queue, so a
  // joystick button put back would press the controller's button a second time (and the program
  // reads the controller events only).
  void deliverPadEvents() {
    SDL_GameControllerUpdate();
    std::vector<SDL_Event> caused;
    SDL_Event polled;
    while (SDL_PollEvent(&polled) == 1) {
      if (!is_joystick_event(polled.type)) caused.push_back(polled);
    }
    for (const SDL_Event& one : caused) deliver(one);
  }

  RunLoop& loop;
  std::vector<InputScriptEvent> events;
  std::function<void(const SDL_Event&)> deliver;
  std::function<void(const std::string&)> picture;
  std::unique_ptr<VirtualGamepad> pad;
  RunLoopHandle driving;
  bool drivesSteps = false;
  RunLoopHandle awaiting;
  std::unique_ptr<ReferenceDriver> driver;
  double last_race_time = 0;
};

}  // namespace

std::optional<std::vector<InputScriptEvent>> input_script_parse(const Json& script) {
  if (!script.is_array()) {
    LOG("input script: not an array of events");
    return std::nullopt;
  }
  std::vector<InputScriptEvent> events;
  for (size_t i = 0; i < script.size(); ++i) {
    if (!parse_event(script[i], i, events)) return std::nullopt;
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const InputScriptEvent& a, const InputScriptEvent& b) { return a.at < b.at; });
  return events;
}

const char* input_script_argument(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--input-script") == 0) return argv[i + 1];
  }
  return nullptr;
}

std::shared_ptr<void> input_script_play(const char* path, RunLoop& loop,
                                        std::function<void(const SDL_Event&)> deliver,
                                        std::function<void(const std::string&)> picture) {
  // Read by what the file is: a device or a pipe would hold the game up for ever.
  std::string text;
  const FileRead found = path_read_bounded(path, kInputScriptMaxBytes, &text);
  if (found != FileRead::kRead) {
    LOG("input script %s cannot be read (%s)", path, path_read_problem(found, kInputScriptMaxBytes).c_str());
    return nullptr;
  }
  const std::optional<Json> script = utils_json_from_string(text);
  if (!script) {
    LOG("input script %s cannot be read", path);
    return nullptr;
  }
  const std::optional<std::vector<InputScriptEvent>> events = input_script_parse(*script);
  if (!events) return nullptr;
  auto player =
      std::make_shared<ScriptPlayer>(loop, std::move(*events), std::move(deliver), std::move(picture));
  player->next(0);
  LOG("input script %s: %zu events", path, player->events.size());
  return player;
}

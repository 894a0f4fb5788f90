#include "app/shell/input_script.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/utils/json.h"
#include "platform/base/log.h"
#include "platform/foundation/run_loop.h"

namespace {

bool is_mouse(const std::string& type) {
  return type == "mouse_down" || type == "mouse_up" || type == "mouse_move";
}

bool is_key(const std::string& type) { return type == "key_down" || type == "key_up"; }

std::optional<InputScriptEvent> parse_event(const Json& entry, size_t index) {
  InputScriptEvent event;
  if (!entry.is_object() || !entry.contains("at") || !entry["at"].is_number() || !entry.contains("type") ||
      !entry["type"].is_string()) {
    LOG("input script: event %zu needs \"at\" (seconds) and \"type\"", index);
    return std::nullopt;
  }
  event.at = entry["at"].get<double>();
  event.type = entry["type"].get<std::string>();
  if (is_mouse(event.type)) {
    if (!entry.contains("x") || !entry["x"].is_number() || !entry.contains("y") || !entry["y"].is_number()) {
      LOG("input script: mouse event %zu needs \"x\" and \"y\"", index);
      return std::nullopt;
    }
    event.x = static_cast<int>(entry["x"].get<double>());
    event.y = static_cast<int>(entry["y"].get<double>());
    const std::string button = entry.value("button", std::string("left"));
    if (button != "left" && button != "right") {
      LOG("input script: event %zu: button \"%s\" is neither left nor right", index, button.c_str());
      return std::nullopt;
    }
    event.right_button = button == "right";
  } else if (is_key(event.type)) {
    if (!entry.contains("key") || !entry["key"].is_string() ||
        SDL_GetScancodeFromName(entry["key"].get_ref<const std::string&>().c_str()) == SDL_SCANCODE_UNKNOWN) {
      LOG("input script: key event %zu needs a \"key\" SDL knows", index);
      return std::nullopt;
    }
    event.key = entry["key"].get<std::string>();
  } else {
    LOG("input script: event %zu: unknown type \"%s\"", index, event.type.c_str());
    return std::nullopt;
  }
  return event;
}

SDL_Event sdl_event(const InputScriptEvent& e) {
  SDL_Event event{};
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  const Uint32 window_id = window ? SDL_GetWindowID(window) : 0;
  if (is_key(e.type)) {
    event.key.windowID = window_id;
    event.type = e.type == "key_down" ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = e.type == "key_down" ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = SDL_GetScancodeFromName(e.key.c_str());
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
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

// Pushes the events one after the other, each its own time after the one before it fired: a loop
// held up by a long frame delays what follows instead of letting it all arrive at once.
struct ScriptPlayer : std::enable_shared_from_this<ScriptPlayer> {
  ScriptPlayer(RunLoop& loop, std::vector<InputScriptEvent> events) : loop(loop), events(std::move(events)) {}

  void next(size_t index) {
    if (index >= events.size()) return;
    const double previous = index == 0 ? 0.0 : events[index - 1].at;
    std::weak_ptr<ScriptPlayer> weak = weak_from_this();
    loop.after(std::max(0.0, events[index].at - previous), weak_from_this(), [weak, index] {
      auto player = weak.lock();
      if (!player) return;
      SDL_Event sdl = sdl_event(player->events[index]);
      if (SDL_PushEvent(&sdl) < 0) LOG("input script: cannot push an event: %s", SDL_GetError());
      player->next(index + 1);
    });
  }

  RunLoop& loop;
  std::vector<InputScriptEvent> events;
};

}  // namespace

std::optional<std::vector<InputScriptEvent>> input_script_parse(const Json& script) {
  if (!script.is_array()) {
    LOG("input script: not an array of events");
    return std::nullopt;
  }
  std::vector<InputScriptEvent> events;
  for (size_t i = 0; i < script.size(); ++i) {
    std::optional<InputScriptEvent> event = parse_event(script[i], i);
    if (!event) return std::nullopt;
    events.push_back(std::move(*event));
  }
  return events;
}

const char* input_script_argument(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--input-script") == 0) return argv[i + 1];
  }
  return nullptr;
}

std::shared_ptr<void> input_script_play(const char* path, RunLoop& loop) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::optional<Json> script = in ? utils_json_from_string(text.str()) : std::nullopt;
  if (!script) {
    LOG("input script %s cannot be read", path);
    return nullptr;
  }
  const std::optional<std::vector<InputScriptEvent>> events = input_script_parse(*script);
  if (!events) return nullptr;
  auto player = std::make_shared<ScriptPlayer>(loop, std::move(*events));
  player->next(0);
  LOG("input script %s: %zu events", path, player->events.size());
  return player;
}

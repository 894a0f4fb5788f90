#include "app/race_window/race_view_controller.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "common/gfx/gfx_state.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race_view/race_render.h"
#include "platform/base/paths.h"
#include "ui/gl_view.h"

namespace {

constexpr size_t kMaxTrackBytes = 64u << 20;
constexpr int kFramesPerSecond = 60;

}  // namespace

RaceViewController::RaceViewController(std::shared_ptr<const Json> track) : track_(std::move(track)) {
  // A connected controller without analog sticks, read from the keyboard; no road-following rule.
  script_.steer_along_road = false;
  keys_.controller = RaceControllerInput{};
  host_ = std::make_shared<ScriptedRaceHost>(script_);
  host_->phase = &keys_;
  setPreferredFramesPerSecond(kFramesPerSecond);
}

RaceViewController::~RaceViewController() {
  if (started_) race_shutdown();
}

void RaceViewController::readKeyboard() {
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  RaceControllerInput& input = *keys_.controller;
  input.dpad_left = keys[SDL_SCANCODE_LEFT] != 0;
  input.dpad_right = keys[SDL_SCANCODE_RIGHT] != 0;
  input.button_a = keys[SDL_SCANCODE_UP] != 0;
  input.button_x = keys[SDL_SCANCODE_DOWN] != 0;
}

void RaceViewController::update() {
  if (!prepared_) return;
  readKeyboard();
  // The stand-in screen keeps no history of the calls it answers.
  host_->calls.clear();
  race_step(timeSinceLastUpdate());
  glView()->setNeedsDisplay();
}

void RaceViewController::drawInRect(GLView& view, const Rect& /*rect*/) {
  const float scale = view.contentScaleFactor();
  gfx_set_viewport(static_cast<int>(view.bounds().size.width * scale),
                   static_cast<int>(view.bounds().size.height * scale), scale);
  if (!started_) {
    started_ = true;
    race_prepare(host_, track_);
    prepared_ = race_state.track_loaded;
    if (prepared_) race_start();
  }
  race_render();
}

void RaceViewController::pressesBegan() {
  if (prepared_) race_state.paused = race_state.paused ? 0 : 1;
}

std::shared_ptr<const Json> race_window_track(const char* path) {
  const std::string file = path ? std::string(path) : path_join(path_bundle_dir(), "default_track.json");
  std::ifstream in(file, std::ios::binary);
  std::string text;
  if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) text.clear();
  if (text.empty() || text.size() > kMaxTrackBytes) {
    std::fprintf(stderr, "race: cannot read the track %s\n", file.c_str());
    return nullptr;
  }
  auto track = std::make_shared<const Json>(Json::parse(text, nullptr, false));
  if (track->is_discarded() || !track->is_object()) {
    std::fprintf(stderr, "race: %s is not a track document\n", file.c_str());
    return nullptr;
  }
  return track;
}

bool race_window_arguments(int argc, char** argv, const char** path) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--race") != 0) continue;
    *path = i + 1 < argc && argv[i + 1][0] != '-' ? argv[i + 1] : nullptr;
    return true;
  }
  return false;
}

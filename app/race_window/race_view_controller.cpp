/*
 * Runs a race from the callbacks of a GL view controller and reads the race's track for it. The
 * first draw prepares the race; prepared_ then opens the way for update(), the pause press and the
 * touches, which do nothing before that or when the track didn't load. Each update steps the race
 * and asks for a redraw only if the race wants one. Touches are wrapped once, kept in touches_
 * while they last, and handed to the controls of each race slot through the global race_state.
 */
#include "app/race_window/race_view_controller.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "app/race_window/window_race_host.h"
#include "common/gfx/gfx_state.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race_view/race_render.h"
#include "common/race_view/race_touch_controls.h"
#include "platform/base/paths.h"
#include "ui/gl_view.h"
#include "ui/touch.h"

namespace {

// 64 shifted by 20 bits is 67,108,864 bytes; a longer track text is refused.
constexpr size_t kMaxTrackBytes = 64u << 20;
constexpr int kFramesPerSecond = 60;

// A touch of the view tree as the race's controls take it: where it is now in the race's view.
class ViewTouch : public RaceTouch {
 public:
  // Weak references, so that a finger held by the race's controls doesn't keep the touch or the
  // view alive.
  ViewTouch(std::weak_ptr<Touch> touch, std::weak_ptr<View> view)
      : touch_(std::move(touch)), view_(std::move(view)) {}
  void location(double* x, double* y) const override {
    auto touch = touch_.lock();
    auto view = view_.lock();
    // Worked out afresh at each call, which is why touchesMoved() needs to pass no positions. Once
    // the touch or the view is gone the answer is (-1, -1).
    const Point point = touch && view ? touch->locationInView(view.get()) : Point{-1, -1};
    *x = point.x;
    *y = point.y;
  }

 private:
  std::weak_ptr<Touch> touch_;
  std::weak_ptr<View> view_;
};

}  // namespace

RaceViewController::RaceViewController(std::shared_ptr<const Json> track)
    : track_(std::move(track)), host_(std::make_shared<WindowRaceHost>()) {
  setPreferredFramesPerSecond(kFramesPerSecond);
}

RaceViewController::~RaceViewController() {
  // Goes by started_ and not prepared_: race_prepare() has been called even if the track then
  // failed to load.
  if (started_) race_shutdown();
}

void RaceViewController::update() {
  if (!prepared_) return;
  // The stand-in screen keeps no history of the calls it answers.
  host_->calls.clear();
  race_step(timeSinceLastUpdate());
  if (race_needs_frame()) glView()->setNeedsDisplay();
}

void RaceViewController::drawInRect(GLView& view, const Rect& /*rect*/) {
  const float scale = view.contentScaleFactor();
  // Bounds are in points and the viewport in pixels: 400 points at a scale of 2 give 800.
  gfx_set_viewport(static_cast<int>(view.bounds().size.width * scale),
                   static_cast<int>(view.bounds().size.height * scale), scale);
  if (!started_) {
    // Set before preparing, so a track that fails to load isn't tried again on each later frame.
    started_ = true;
    race_prepare(host_, track_);
    prepared_ = race_state.track_loaded;
    if (prepared_) race_start();
  }
  race_render();
}

void RaceViewController::pressesBegan() {
  // The host's pause() is a toggle, so a second press resumes the race.
  if (prepared_) host_->pause();
}

void RaceViewController::keyDown(int scancode) { host_->keyDown(scancode); }

void RaceViewController::keyUp(int scancode) { host_->keyUp(scancode); }

// Gives the controls the same finger object when a touch begins and when it ends. A touch that
// isn't in the map and isn't beginning, such as one that went down before the race was prepared,
// is left out.
std::vector<std::shared_ptr<RaceTouch>> RaceViewController::raceTouches(const TouchSet& touches, bool began) {
  std::vector<std::shared_ptr<RaceTouch>> found;
  for (const auto& touch : touches) {
    auto it = touches_.find(touch.get());
    if (it == touches_.end() && began)
      it = touches_.emplace(touch.get(), std::make_shared<ViewTouch>(touch, view())).first;
    if (it != touches_.end()) found.push_back(it->second);
  }
  return found;
}

void RaceViewController::forgetTouches(const TouchSet& touches) {
  for (const auto& touch : touches) touches_.erase(touch.get());
}

void RaceViewController::touchesBegan(const TouchSet& touches, const TouchEvent& /*event*/) {
  if (!prepared_) return;
  const auto fingers = raceTouches(touches, true);
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot)
    controls_touches_began(race_state.controls[slot], fingers);
}

void RaceViewController::touchesMoved(const TouchSet& /*touches*/, const TouchEvent& /*event*/) {
  if (!prepared_) return;
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) controls_touches_moved(race_state.controls[slot]);
}

void RaceViewController::endTouches(const TouchSet& touches) {
  if (!prepared_) return;
  // The fingers are looked up before they are forgotten, or the controls would get none; the list
  // keeps them alive through the loop. Forgetting matters because the map's keys are addresses: a
  // later touch at the same address would otherwise pick up the old finger.
  const auto fingers = raceTouches(touches, false);
  forgetTouches(touches);
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot)
    controls_touches_ended(race_state.controls[slot], fingers);
}

void RaceViewController::touchesEnded(const TouchSet& touches, const TouchEvent& /*event*/) {
  endTouches(touches);
}

void RaceViewController::touchesCancelled(const TouchSet& touches, const TouchEvent& /*event*/) {
  endTouches(touches);
}

std::shared_ptr<const Json> race_window_track(const char* path) {
  const std::string file = path ? std::string(path) : path_join(path_bundle_dir(), "default_track.json");
  std::ifstream in(file, std::ios::binary);
  std::string text;
  if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) text.clear();
  // A file that couldn't be opened ends up here as an empty text, with the same message as an
  // empty file.
  if (text.empty() || text.size() > kMaxTrackBytes) {
    std::fprintf(stderr, "race: cannot read the track %s\n", file.c_str());
    return nullptr;
  }
  // The last argument turns exceptions off: malformed JSON comes back as a discarded value, tested
  // below together with documents whose top level isn't an object.
  auto track = std::make_shared<const Json>(Json::parse(text, nullptr, false));
  if (track->is_discarded() || !track->is_object()) {
    std::fprintf(stderr, "race: %s is not a track document\n", file.c_str());
    return nullptr;
  }
  return track;
}

// The first "--race" decides. A following word is the path unless it starts with a dash: "--race
// a.json" gives a.json, "--race --other" gives null. The path points into argv, and is left
// untouched when false is returned.
bool race_window_arguments(int argc, char** argv, const char** path) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--race") != 0) continue;
    *path = i + 1 < argc && argv[i + 1][0] != '-' ? argv[i + 1] : nullptr;
    return true;
  }
  return false;
}

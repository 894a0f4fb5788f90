// The player's input to the race: the keyboard and game controllers are read by the engine through
// the controller getters; the back press pauses and resumes; the mouse and fingers press the race's
// on-screen controls (pause, restart, the buttons of the scheme) in the race view's points.
#include "app/race/race_view_controller.h"
#include "common/race/race_state.h"
#include "common/race_view/race_touch_controls.h"
#include "ui/touch.h"

namespace {

// A touch of the view tree as the race's controls take it: where it is now in the race's view.
class ViewTouch : public RaceTouch {
 public:
  ViewTouch(std::weak_ptr<Touch> touch, std::weak_ptr<View> view)
      : touch_(std::move(touch)), view_(std::move(view)) {}
  void location(double* x, double* y) const override {
    auto touch = touch_.lock();
    auto view = view_.lock();
    const Point point = touch && view ? touch->locationInView(view.get()) : Point{-1, -1};
    *x = point.x;
    *y = point.y;
  }

 private:
  std::weak_ptr<Touch> touch_;
  std::weak_ptr<View> view_;
};

}  // namespace

void RaceViewController::pressesBegan() {
  if (isPreloaded_) pause();
}

void RaceViewController::keyDown(int scancode) { keysAndPads_.keyDown(scancode); }

void RaceViewController::keyUp(int scancode) { keysAndPads_.keyUp(scancode); }

std::vector<std::shared_ptr<RaceTouch>> RaceViewController::raceTouches(const TouchSet& touches, bool began) {
  std::vector<std::shared_ptr<RaceTouch>> found;
  for (const auto& touch : touches) {
    auto it = touches_.find(touch.get());
    if (it == touches_.end() && began) {
      it = touches_.emplace(touch.get(), std::make_shared<ViewTouch>(touch, GLViewController::view())).first;
    }
    if (it != touches_.end()) found.push_back(it->second);
  }
  return found;
}

void RaceViewController::touchesBegan(const TouchSet& touches, const TouchEvent& /*event*/) {
  if (!isPreloaded_) return;
  const auto fingers = raceTouches(touches, true);
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot)
    controls_touches_began(race_state.controls[slot], fingers);
}

void RaceViewController::touchesMoved(const TouchSet& /*touches*/, const TouchEvent& /*event*/) {
  if (!isPreloaded_) return;
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) controls_touches_moved(race_state.controls[slot]);
}

void RaceViewController::endTouches(const TouchSet& touches) {
  const auto fingers = raceTouches(touches, false);
  for (const auto& touch : touches) touches_.erase(touch.get());
  if (!isPreloaded_) return;
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot)
    controls_touches_ended(race_state.controls[slot], fingers);
}

void RaceViewController::touchesEnded(const TouchSet& touches, const TouchEvent& /*event*/) {
  endTouches(touches);
}

void RaceViewController::touchesCancelled(const TouchSet& touches, const TouchEvent& /*event*/) {
  endTouches(touches);
}

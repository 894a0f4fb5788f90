/*
 * Drives a gesture's state machine from the touches handed to deliver(). The subclass's touch
 * handlers call setState(), which asks mayBegin() for leave to start, fails the rivals sharing a
 * touch, takes the touches from the view and then fires the actions. A finished recogniser keeps
 * its touches and final state until resetIfOver() finds them all up. During a delivery that reset
 * is put off, so handlers and rivals still see how the gesture ended.
 */
#include "ui/gesture_recognizer.h"

#include <algorithm>

#include "platform/foundation/run_loop.h"
#include "ui/ui_run_loop.h"
#include "ui/view.h"

namespace {
// Set while a recogniser handles touches: its state may end, but it is reset after the event.
int g_delivering = 0;

bool touch_is_down(const Touch& touch) {
  return touch.phase() != TouchPhase::Ended && touch.phase() != TouchPhase::Cancelled;
}
}  // namespace

bool GestureRecognizerDelegate::gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }

bool GestureRecognizerDelegate::shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&,
                                                                                   GestureRecognizer&) {
  return false;
}

void GestureRecognizer::addTarget(WeakOwner target, Action action) {
  targets_.push_back({std::move(target), std::move(action)});
}

void GestureRecognizer::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  // Set before the state changes, so actions fired by the cancellation already see the recogniser
  // as disabled. A gesture that is already over keeps its state.
  enabled_ = enabled;
  if (enabled) return;
  if (state_ == GestureRecognizerState::Began || state_ == GestureRecognizerState::Changed) {
    setState(GestureRecognizerState::Cancelled);
  } else if (state_ == GestureRecognizerState::Possible) {
    setState(GestureRecognizerState::Failed);
  }
}

// touches_ also holds lifted touches until the reset, because rivals() and mayBegin() still need
// them when a gesture is recognised as the finger lifts.
TouchSet GestureRecognizer::activeTouches() const {
  TouchSet active;
  for (const auto& touch : touches_) {
    if (touch_is_down(*touch)) active.push_back(touch);
  }
  return active;
}

size_t GestureRecognizer::numberOfTouches() const { return activeTouches().size(); }

// The mean of the touches down: (0, 0) and (10, 20) give (5, 10). The early return also prevents a
// division by zero.
Point GestureRecognizer::centroid() const {
  TouchSet active = activeTouches();
  if (active.empty()) return last_location_;
  Point sum;
  for (const auto& touch : active) sum = sum + touch->locationInView(nullptr);
  return sum * (1.0f / static_cast<float>(active.size()));
}

Point GestureRecognizer::locationInView(const View* view) const {
  Point p = centroid();
  return view ? view->convertPointFromView(p, nullptr) : p;
}

// The index counts only touches still down, so it shifts when an earlier one lifts; past the end,
// the centroid stands in.
Point GestureRecognizer::locationOfTouch(size_t index, const View* view) const {
  TouchSet active = activeTouches();
  if (index >= active.size()) return locationInView(view);
  return active[index]->locationInView(view);
}

void GestureRecognizer::touchesBegan(const TouchSet&, const TouchEvent&) {}
void GestureRecognizer::touchesMoved(const TouchSet&, const TouchEvent&) {}
void GestureRecognizer::touchesEnded(const TouchSet&, const TouchEvent&) {}

void GestureRecognizer::touchesCancelled(const TouchSet&, const TouchEvent&) {
  if (state_ == GestureRecognizerState::Began || state_ == GestureRecognizerState::Changed) {
    setState(GestureRecognizerState::Cancelled);
  } else {
    // From Possible this fails without firing actions; after the end of a gesture setState()
    // ignores it.
    setState(GestureRecognizerState::Failed);
  }
}

// Preventing needs a yes from both sides: the one that prevents and the one prevented. Subclasses
// override either to opt out.
bool GestureRecognizer::canPreventGestureRecognizer(const GestureRecognizer&) const { return true; }
bool GestureRecognizer::canBePreventedByGestureRecognizer(const GestureRecognizer&) const { return true; }

bool GestureRecognizer::isTerminal() const {
  return state_ == GestureRecognizerState::Ended || state_ == GestureRecognizerState::Cancelled ||
         state_ == GestureRecognizerState::Failed;
}

// A finished recogniser takes nothing more until its reset, so a new finger cannot join a gesture
// that is over.
bool GestureRecognizer::takesTouches() const { return enabled_ && !isTerminal() && view_ != nullptr; }

// Only Began adds a touch. One whose start was not taken, for example because the recogniser was
// disabled, is ignored in its later phases.
void GestureRecognizer::deliver(Delivery delivery, const TouchSet& touches, const TouchEvent& event) {
  if (!takesTouches()) return;
  // An action may drop the last other reference to this recogniser while its handler is still
  // running.
  auto keep = shared_from_this();
  TouchSet mine;
  for (const auto& touch : touches) {
    bool known = std::find(touches_.begin(), touches_.end(), touch) != touches_.end();
    if (delivery == Delivery::Began && !known) {
      touches_.push_back(touch);
      known = true;
    }
    if (known) mine.push_back(touch);
  }
  if (mine.empty()) return;
  // Saved before the handlers run. Once no touch is down, centroid() returns this same value, so
  // the last position holds.
  last_location_ = centroid();
  ++g_delivering;
  switch (delivery) {
    case Delivery::Began:
      touchesBegan(mine, event);
      break;
    case Delivery::Moved:
      touchesMoved(mine, event);
      break;
    case Delivery::Ended:
      touchesEnded(mine, event);
      break;
    case Delivery::Cancelled:
      touchesCancelled(mine, event);
      break;
  }
  --g_delivering;
}

std::vector<std::shared_ptr<GestureRecognizer>> GestureRecognizer::rivals() const {
  std::vector<std::shared_ptr<GestureRecognizer>> out;
  for (const auto& touch : touches_) {
    for (const auto& other : touch->gestureRecognizers()) {
      if (other.get() == this || !other->view_) continue;
      // Two recognisers sharing two touches would otherwise meet twice.
      if (std::find(out.begin(), out.end(), other) == out.end()) out.push_back(other);
    }
  }
  return out;
}

// One yes from either delegate is enough; each is passed its own recogniser first.
bool GestureRecognizer::recognizesSimultaneouslyWith(GestureRecognizer& other) {
  auto mine = delegate_.lock();
  if (mine && mine->shouldRecognizeSimultaneouslyWithGestureRecognizer(*this, other)) return true;
  auto theirs = other.delegate_.lock();
  return theirs && theirs->shouldRecognizeSimultaneouslyWithGestureRecognizer(other, *this);
}

// Asks the delegate, then the touched views, then the running rivals, and stops at the first
// refusal. It changes no state itself; setState() turns a refusal into Failed.
bool GestureRecognizer::mayBegin() {
  if (auto delegate = delegate_.lock(); delegate && !delegate->gestureRecognizerShouldBegin(*this))
    return false;
  for (const auto& touch : touches_) {
    if (touch->view() && !touch->view()->gestureRecognizerShouldBegin(*this)) return false;
  }
  for (const auto& other : rivals()) {
    bool running =
        other->state_ == GestureRecognizerState::Began || other->state_ == GestureRecognizerState::Changed;
    if (running && other->canPreventGestureRecognizer(*this) && canBePreventedByGestureRecognizer(*other) &&
        !recognizesSimultaneouslyWith(*other)) {
      return false;
    }
  }
  return true;
}

void GestureRecognizer::setState(GestureRecognizerState state) {
  // Every move of a continuous gesture is news, so Changed fires again and again.
  if (isTerminal() || (state == state_ && state != GestureRecognizerState::Changed)) return;
  // Read before state_ changes. Possible to Ended counts as a start too, since a discrete gesture
  // has no Began and must pass the same checks.
  bool starting = state_ == GestureRecognizerState::Possible &&
                  (state == GestureRecognizerState::Began || state == GestureRecognizerState::Ended);
  auto keep = shared_from_this();
  if (starting && !mayBegin()) state = GestureRecognizerState::Failed;
  // Stored before rivals, the view and the actions are involved, so whatever they call reads the
  // new state.
  state_ = state;
  if (starting && state != GestureRecognizerState::Failed) {
    for (const auto& other : rivals()) {
      if (other->state_ == GestureRecognizerState::Possible && canPreventGestureRecognizer(*other) &&
          other->canBePreventedByGestureRecognizer(*this) && !recognizesSimultaneouslyWith(*other)) {
        // Written directly rather than through setState(), which could reset the rival to Possible
        // at once when no delivery is running.
        other->state_ = GestureRecognizerState::Failed;
      }
    }
    if (cancels_touches_in_view_) cancelTouchesInView();
  }
  if (state != GestureRecognizerState::Failed) fireActions();
  // Outside a delivery, as when setEnabled() ends the gesture, the reset is tried here; with
  // touches still down it does nothing yet.
  if (g_delivering == 0) resetIfOver();
}

void GestureRecognizer::cancelTouchesInView() {
  // A copy, because the view's handler may remove this recogniser, and viewRemoved() clears
  // touches_.
  auto touches = touches_;
  for (const auto& touch : touches) {
    if (touch->cancelled_for_view_ || touch->finished_for_view_) continue;
    // Marked even if the view has not received the touch yet; only a touch it did receive gets the
    // touchesCancelled call. The check above keeps a second recogniser from cancelling it again.
    touch->cancelled_for_view_ = true;
    if (touch->delivered_to_view_ && touch->view()) {
      touch->finished_for_view_ = true;
      touch->view()->touchesCancelled({touch}, TouchEvent{ui_run_loop().now(), {touch}});
    }
  }
}

void GestureRecognizer::fireActions() {
  // Actions may add targets, which would upset a loop over targets_ itself; those added now first
  // fire at the next change.
  auto targets = targets_;
  for (const auto& target : targets) {
    std::shared_ptr<const void> keep_owner;
    // The lock holds the owner alive for the length of the call.
    if (weak_owner_lock(target.owner, keep_owner)) target.action(*this);
  }
  // Owners that have died are dropped after the calls; the first test spares targets added with an
  // empty owner.
  std::erase_if(targets_, [](const Target& t) { return weak_owner_is_set(t.owner) && t.owner.expired(); });
}

void GestureRecognizer::resetIfOver() {
  if (!isTerminal() || !activeTouches().empty()) return;
  state_ = GestureRecognizerState::Possible;
  touches_.clear();
  reset();
}

// Unlike resetIfOver(), this neither waits for touches to lift nor needs a finished gesture. A
// running gesture ends without a Cancelled action, and with view_ null no more touches are taken.
void GestureRecognizer::viewRemoved() {
  view_ = nullptr;
  state_ = GestureRecognizerState::Possible;
  touches_.clear();
  reset();
}

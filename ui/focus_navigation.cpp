#include "ui/focus_navigation.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "ui/control.h"

namespace {

// Views whose centres lie this close vertically read as one row.
constexpr float kRowTolerance = 8;
// How much a step sideways counts against a candidate compared with a step the asked way.
constexpr float kSidewaysWeight = 2;

bool shown(const View& view) {
  return !view.isHidden() && view.alpha() >= 0.01f && view.isUserInteractionEnabled();
}

// A shown subview over all of its superview takes every touch meant for those below it (an alert's
// backing, a loader, a screen over another); the focus does not reach them either.
bool covers(const View& sub, const View& superview) {
  if (!shown(sub)) return false;
  const Rect over = focus_frame_in_window(sub);
  const Rect under = focus_frame_in_window(superview);
  return over.minX() <= under.minX() && over.minY() <= under.minY() && over.maxX() >= under.maxX() &&
         over.maxY() >= under.maxY();
}

void collect(View& view, std::vector<std::shared_ptr<Control>>& out) {
  if (!shown(view)) return;
  if (auto control = std::dynamic_pointer_cast<Control>(view.shared_from_this())) {
    if (control->canBecomeFocused()) out.push_back(control);
  }
  const auto& subviews = view.subviews();
  auto first = subviews.begin();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    if (covers(**it, view)) {
      first = std::prev(it.base());
      break;
    }
  }
  for (auto it = first; it != subviews.end(); ++it) collect(**it, out);
}

}  // namespace

Rect focus_frame_in_window(const View& view) {
  Point a = view.convertPointToView({view.bounds().minX(), view.bounds().minY()}, nullptr);
  Point b = view.convertPointToView({view.bounds().maxX(), view.bounds().maxY()}, nullptr);
  return rect_make(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

std::vector<std::shared_ptr<Control>> focus_candidates(View& scope) {
  std::vector<std::shared_ptr<Control>> found;
  collect(scope, found);
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    Rect fa = focus_frame_in_window(*a);
    Rect fb = focus_frame_in_window(*b);
    if (std::abs(fa.midY() - fb.midY()) > kRowTolerance) return fa.midY() < fb.midY();
    return fa.minX() < fb.minX();
  });
  return found;
}

std::shared_ptr<View> focus_front_scope(View& window) {
  const auto& screens = window.subviews();
  for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
    if (!focus_candidates(**it).empty()) return *it;
  }
  return nullptr;
}

std::shared_ptr<Control> focus_next(const Rect& from, FocusDirection direction,
                                    const std::vector<std::shared_ptr<Control>>& candidates) {
  std::shared_ptr<Control> best;
  float best_score = std::numeric_limits<float>::infinity();
  for (const auto& candidate : candidates) {
    Rect to = focus_frame_in_window(*candidate);
    float ahead = 0;
    float sideways = 0;
    switch (direction) {
      case FocusDirection::Up:
        ahead = from.minY() - to.maxY();
        sideways = std::abs(to.midX() - from.midX());
        break;
      case FocusDirection::Down:
        ahead = to.minY() - from.maxY();
        sideways = std::abs(to.midX() - from.midX());
        break;
      case FocusDirection::Left:
        ahead = from.minX() - to.maxX();
        sideways = std::abs(to.midY() - from.midY());
        break;
      case FocusDirection::Right:
        ahead = to.minX() - from.maxX();
        sideways = std::abs(to.midY() - from.midY());
        break;
    }
    // Overlapping frames count as next to each other, never as behind.
    if (ahead < -0.5f) continue;
    float score = std::max(ahead, 0.0f) + kSidewaysWeight * sideways;
    if (score < best_score) {
      best_score = score;
      best = candidate;
    }
  }
  return best;
}

namespace {

// The first focus the view or, topmost first, one of its shown subviews names among the candidates:
// a dialog over a screen names its own.
std::shared_ptr<Control> preferred_candidate(View& view,
                                             const std::vector<std::shared_ptr<Control>>& candidates) {
  if (auto preferred = view.preferredFocusedView()) {
    for (const auto& candidate : candidates) {
      if (candidate == preferred) return candidate;
    }
  }
  const auto& subviews = view.subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    if ((*it)->isHidden()) continue;
    if (auto found = preferred_candidate(**it, candidates)) return found;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<Control> focus_initial(View& scope, const std::vector<std::shared_ptr<Control>>& candidates) {
  if (auto preferred = preferred_candidate(scope, candidates)) return preferred;
  return candidates.empty() ? nullptr : candidates.front();
}

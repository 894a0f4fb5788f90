#include "ui/focus_navigation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>

#include "ui/control.h"

namespace {

// Views whose centres lie this close vertically read as one row.
constexpr float kRowTolerance = 8;
// How much a step out of line counts against a candidate compared with a step the asked way, and a
// step between the centres across the move.
constexpr float kSidewaysWeight = 2;
constexpr float kCentreWeight = 0.1f;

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
  const bool vertical = direction == FocusDirection::Up || direction == FocusDirection::Down;
  const float sign = direction == FocusDirection::Up || direction == FocusDirection::Left ? -1.0f : 1.0f;
  // The frame along the move (its near and far edges and centre) and across it.
  auto along = [&](const Rect& r) {
    return vertical ? std::array<float, 3>{r.minY(), r.maxY(), r.midY()}
                    : std::array<float, 3>{r.minX(), r.maxX(), r.midX()};
  };
  auto across = [&](const Rect& r) {
    return vertical ? std::array<float, 3>{r.minX(), r.maxX(), r.midX()}
                    : std::array<float, 3>{r.minY(), r.maxY(), r.midY()};
  };
  const auto [fromLo, fromHi, fromMid] = along(from);
  const auto [fromSideLo, fromSideHi, fromSideMid] = across(from);
  std::shared_ptr<Control> best;
  float best_score = std::numeric_limits<float>::infinity();
  for (const auto& candidate : candidates) {
    const Rect to = focus_frame_in_window(*candidate);
    const auto [toLo, toHi, toMid] = along(to);
    const auto [toSideLo, toSideHi, toSideMid] = across(to);
    // The gap between the facing edges (negative where the frames overlap), and how far the
    // candidate's centre lies beyond this one's.
    const float ahead = sign > 0 ? toLo - fromHi : fromLo - toHi;
    const float beyond = sign * (toMid - fromMid);
    // Overlapping frames count as next to each other, never as behind, unless the candidate is
    // centred clearly further that way (a button beside a shorter one).
    if (ahead < -0.5f && beyond <= kRowTolerance) continue;
    // Out of line: the gap between the frames across the move (none where they overlap), with the
    // distance of the centres deciding between those equally in line.
    const float offLine = std::max({toSideLo - fromSideHi, fromSideLo - toSideHi, 0.0f});
    const float offCentre = std::abs(toSideMid - fromSideMid);
    const float score = std::max(ahead, 0.0f) + kSidewaysWeight * offLine + kCentreWeight * offCentre;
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

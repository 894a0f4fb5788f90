/*
 * A spinner driven by a repeating timer: each tick moves the lead on by one spoke and asks for a
 * redraw, and drawing derives every spoke's opacity from its distance behind the lead. The timer
 * handle doubles as the animating state. The lead is kept over a stop, so a restart goes on from
 * the same spoke.
 */
#include "ui/activity_indicator_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/graphics_context.h"
#include "ui/ui_run_loop.h"

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : View(style == ActivityIndicatorStyle::WhiteLarge ? rect_make(0, 0, 37, 37) : rect_make(0, 0, 20, 20)),
      color_(style == ActivityIndicatorStyle::Gray ? Color::white(0.5f, 1) : Color::white(1, 1)) {
  setUserInteractionEnabled(false);
  setHidden(true);
}

void ActivityIndicatorView::startAnimating() {
  // Comes before the early return, so a call while already animating still shows a view that was
  // hidden meanwhile.
  setHidden(false);
  if (isAnimating()) return;
  ticks_ = ui_run_loop().every(1.0 / kSpokes, weak_from_this(), [this] {
    lead_ = (lead_ + 1) % kSpokes;
    setNeedsDisplay();
  });
}

void ActivityIndicatorView::stopAnimating() {
  ticks_.cancel();
  if (hides_when_stopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
  hides_when_stopped_ = hides;
  // While animating only the flag changes, and stopAnimating applies it later.
  if (!isAnimating()) setHidden(hides);
}

void ActivityIndicatorView::setColor(const Color& color) {
  color_ = color;
  setNeedsDisplay();
}

void ActivityIndicatorView::drawRect(GraphicsContext& context, const Rect& rect) {
  float radius = std::min(rect.size.width, rect.size.height) / 2;
  context.setLineWidth(std::max(radius * 0.18f, 1.0f));
  context.setLineCap(LineCap::Round);
  for (int spoke = 0; spoke < kSpokes; ++spoke) {
    // Spokes behind the lead fade out; the one after it is the faintest.
    int behind = (lead_ - spoke + kSpokes) % kSpokes;
    // With the lead at 0, spoke 11 is 1 behind and gets about 0.93, while spoke 1 is 11 behind and
    // gets about 0.22.
    float fade = 1 - 0.85f * static_cast<float>(behind) / kSpokes;
    // Spoke 0 points up, the others follow clockwise.
    float angle =
        2 * std::numbers::pi_v<float> * static_cast<float>(spoke) / kSpokes - std::numbers::pi_v<float> / 2;
    Point direction{std::cos(angle), std::sin(angle)};
    context.setStrokeColor({color_.r, color_.g, color_.b, color_.a * fade});
    context.beginPath();
    context.moveTo({rect.midX() + direction.x * radius * 0.5f, rect.midY() + direction.y * radius * 0.5f});
    context.addLineTo({rect.midX() + direction.x * radius * 0.9f, rect.midY() + direction.y * radius * 0.9f});
    context.strokePath();
  }
}

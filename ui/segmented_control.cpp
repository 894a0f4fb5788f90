/*
 * Lays out equal-width segments, follows one finger across them and keeps at most one selected.
 * The touch handlers let Control decide first whether a finger is tracked, then map its position
 * to a segment through the same rectangles that drawRect uses. selected_ and highlighted_ both
 * hold an index or kNoSegment, and segmentState turns them into the state bits by which
 * backgrounds, dividers and title colours are looked up. Only a lifted finger that changes the
 * selection sends value changed.
 */
#include "ui/segmented_control.h"

#include <algorithm>

#include "ui/graphics_context.h"
#include "ui/text_layout.h"
#include "ui/touch.h"

// The white normal colour must be there before drawing, as titleColorForState dereferences what
// the table finds without a null check.
SegmentedControl::SegmentedControl(std::vector<std::string> titles, const Rect& frame)
    : Control(frame), titles_(std::move(titles)) {
  title_colors_.set(kControlStateNormal, Color::white(1, 1));
}

const std::string& SegmentedControl::titleForSegmentAtIndex(int index) const {
  // Static, so that the reference returned for an index out of range stays valid after the call.
  static const std::string none;
  return index >= 0 && index < numberOfSegments() ? titles_[index] : none;
}

void SegmentedControl::setTitleForSegmentAtIndex(const std::string& title, int index) {
  if (index < 0 || index >= numberOfSegments()) return;
  titles_[index] = title;
  setNeedsDisplay();
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, int index) {
  // An index past either end is pulled in: with 3 segments, 9 appends and -4 inserts in front.
  index = std::clamp(index, 0, numberOfSegments());
  titles_.insert(titles_.begin() + index, title);
  // The selection stays with its title, not its position: with segment 1 selected, inserting at 0
  // or 1 makes it 2. kNoSegment is below every clamped index and so stays as it is.
  if (selected_ >= index) ++selected_;
  setNeedsDisplay();
}

void SegmentedControl::removeSegmentAtIndex(int index) {
  if (index < 0 || index >= numberOfSegments()) return;
  titles_.erase(titles_.begin() + index);
  // Removing the selected segment leaves none selected; removing one before it moves the index
  // down by one so that the same title stays selected.
  if (selected_ == index) {
    selected_ = kNoSegment;
  } else if (selected_ > index) {
    --selected_;
  }
  setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
  // An index out of range clears the selection instead of being ignored.
  selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
  setNeedsDisplay();
}

ControlState SegmentedControl::segmentState(int index) const {
  return (index == selected_ ? kControlStateSelected : 0) |
         (index == highlighted_ ? kControlStateHighlighted : 0) | (isEnabled() ? 0 : kControlStateDisabled);
}

Rect SegmentedControl::rectForSegmentAtIndex(int index) const {
  // This check also keeps the division below from dividing by zero, since without segments no
  // index is in range.
  if (index < 0 || index >= numberOfSegments()) return {};
  // A control 300 wide with 3 segments gives 100 each, so segment 1 starts at x 100.
  float width = bounds().size.width / static_cast<float>(numberOfSegments());
  return rect_make(bounds().minX() + width * static_cast<float>(index), bounds().minY(), width,
                   bounds().size.height);
}

int SegmentedControl::segmentIndexAtPoint(Point point) const {
  for (int i = 0; i < numberOfSegments(); ++i) {
    if (rectForSegmentAtIndex(i).contains(point)) return i;
  }
  return kNoSegment;
}

std::shared_ptr<UIImage> SegmentedControl::backgroundImageForState(ControlState state) const {
  const auto* image = backgrounds_.forState(state);
  return image ? *image : nullptr;
}

void SegmentedControl::setDividerImage(std::shared_ptr<UIImage> image, ControlState left,
                                       ControlState right) {
  dividers_[{left, right}] = std::move(image);
  setNeedsDisplay();
}

std::shared_ptr<UIImage> SegmentedControl::dividerImage(ControlState left, ControlState right) const {
  auto found = dividers_.find({left, right});
  // A pair with no entry of its own uses the normal/normal divider. A pair stored with a null
  // image counts as found, so no divider is drawn for it.
  if (found == dividers_.end()) found = dividers_.find({kControlStateNormal, kControlStateNormal});
  return found == dividers_.end() ? nullptr : found->second;
}

Color SegmentedControl::titleColorForState(ControlState state) const {
  return *title_colors_.forState(state);
}

int SegmentedControl::segmentUnder(const TouchSet& touches) const {
  return touches.empty() ? kNoSegment : segmentIndexAtPoint(touches.front()->locationInView(this));
}

void SegmentedControl::touchesBegan(const TouchSet& touches, const TouchEvent& event) {
  bool was_tracking = isTracking();
  Control::touchesBegan(touches, event);
  // Only the touch that starts tracking sets the highlight; a second finger put down later leaves
  // it alone.
  if (!was_tracking && isTracking()) setHighlightedSegment(segmentUnder(touches));
}

void SegmentedControl::touchesMoved(const TouchSet& touches, const TouchEvent& event) {
  Control::touchesMoved(touches, event);
  if (isTracking()) setHighlightedSegment(segmentUnder(touches));
}

void SegmentedControl::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
  // Tracking and the segment are read before the base call, which can end tracking; comparing
  // before and after tells whether the followed finger was lifted.
  bool tracking = isTracking();
  int segment = segmentUnder(touches);
  Control::touchesEnded(touches, event);
  if (!tracking || isTracking()) return;  // not the finger this control follows
  setHighlightedSegment(kNoSegment);
  if (segment == kNoSegment || segment == selected_) return;
  // The selection is stored before the actions go out, so a handler that asks for the index gets
  // the new one.
  setSelectedSegmentIndex(segment);
  sendActionsForControlEvents(kControlEventValueChanged);
}

void SegmentedControl::touchesCancelled(const TouchSet& touches, const TouchEvent& event) {
  Control::touchesCancelled(touches, event);
  if (!isTracking()) setHighlightedSegment(kNoSegment);
}

void SegmentedControl::setHighlightedSegment(int index) {
  // A finger moving within one segment causes no redraw.
  if (index == highlighted_) return;
  highlighted_ = index;
  setNeedsDisplay();
}

void SegmentedControl::drawRect(GraphicsContext& context, const Rect& /*rect*/) {
  Color tint = presentation().tintColor;
  TextStyle style;
  style.font = title_font_;
  style.alignment = TextAlignment::Center;
  // One divider or a normal background is enough to switch off the plain look: neither the tint
  // fill nor the frame is drawn then.
  bool artwork = !dividers_.empty() || backgrounds_.exact(kControlStateNormal);
  for (int i = 0; i < numberOfSegments(); ++i) {
    Rect segment = rectForSegmentAtIndex(i);
    ControlState state = segmentState(i);
    Color title_color = titleColorForState(state);
    if (auto background = backgroundImageForState(state)) {
      context.drawImage(*background, segment, ContentMode::ScaleToFill, tint);
    } else if (!artwork && (state & (kControlStateSelected | kControlStateHighlighted))) {
      // Without artwork the chosen segment is filled with the tint (half strength while pressed).
      context.setFillColor(state & kControlStateSelected ? tint : Color{tint.r, tint.g, tint.b, tint.a / 2});
      context.fillRect(segment);
    }
    text_draw(context.cairo(), titles_[static_cast<size_t>(i)], style, segment, title_color);
  }
  // A second pass, so the dividers lie over the backgrounds on both sides. A divider 4 wide on a
  // border at x 100 covers 98 to 102.
  for (int i = 1; i < numberOfSegments(); ++i) {
    auto divider = dividerImage(segmentState(i - 1), segmentState(i));
    if (!divider) continue;
    Rect segment = rectForSegmentAtIndex(i);
    float width = divider->size().width;
    context.drawImage(*divider,
                      rect_make(segment.minX() - width / 2, segment.minY(), width, segment.size.height),
                      ContentMode::ScaleToFill, tint);
  }
  if (artwork) return;
  context.setStrokeColor(tint);
  context.setLineWidth(1);
  // The half-point inset keeps the 1-wide line inside the bounds: at the left edge it covers 0 to
  // 1.
  context.strokeRect(rect_make(0.5f, 0.5f, bounds().size.width - 1, bounds().size.height - 1));
}

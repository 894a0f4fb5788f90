#include "ui/segmented_control.h"

#include <algorithm>

#include "ui/touch.h"

SegmentedControl::SegmentedControl(std::vector<std::string> titles, const Rect& frame)
    : Control(frame), titles_(std::move(titles)) {
  title_colors_.set(kControlStateNormal, Color::white(1, 1));
}

const std::string& SegmentedControl::titleForSegmentAtIndex(int index) const {
  static const std::string none;
  return index >= 0 && index < numberOfSegments() ? titles_[index] : none;
}

void SegmentedControl::setTitleForSegmentAtIndex(const std::string& title, int index) {
  if (index >= 0 && index < numberOfSegments()) titles_[index] = title;
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, int index) {
  index = std::clamp(index, 0, numberOfSegments());
  titles_.insert(titles_.begin() + index, title);
  if (selected_ >= index) ++selected_;
}

void SegmentedControl::removeSegmentAtIndex(int index) {
  if (index < 0 || index >= numberOfSegments()) return;
  titles_.erase(titles_.begin() + index);
  if (selected_ == index) {
    selected_ = kNoSegment;
  } else if (selected_ > index) {
    --selected_;
  }
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
  selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
}

ControlState SegmentedControl::segmentState(int index) const {
  return (index == selected_ ? kControlStateSelected : 0) |
         (index == highlighted_ ? kControlStateHighlighted : 0) | (isEnabled() ? 0 : kControlStateDisabled);
}

Rect SegmentedControl::rectForSegmentAtIndex(int index) const {
  if (index < 0 || index >= numberOfSegments()) return {};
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
}

std::shared_ptr<UIImage> SegmentedControl::dividerImage(ControlState left, ControlState right) const {
  auto found = dividers_.find({left, right});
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
  if (!was_tracking && isTracking()) highlighted_ = segmentUnder(touches);
}

void SegmentedControl::touchesMoved(const TouchSet& touches, const TouchEvent& event) {
  Control::touchesMoved(touches, event);
  if (isTracking()) highlighted_ = segmentUnder(touches);
}

void SegmentedControl::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
  bool tracking = isTracking();
  int segment = segmentUnder(touches);
  Control::touchesEnded(touches, event);
  if (!tracking || isTracking()) return;  // not the finger this control follows
  highlighted_ = kNoSegment;
  if (segment == kNoSegment || segment == selected_) return;
  selected_ = segment;
  sendActionsForControlEvents(kControlEventValueChanged);
}

void SegmentedControl::touchesCancelled(const TouchSet& touches, const TouchEvent& event) {
  Control::touchesCancelled(touches, event);
  if (!isTracking()) highlighted_ = kNoSegment;
}

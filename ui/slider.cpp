/*
 * Maps a value between a minimum and a maximum to a thumb position along a track, and a finger's
 * position back to a value. trackRect and thumbWidth feed both directions, so drawing and dragging
 * agree. A drag starts in touchesBegan, which remembers the touch, the starting value and the grab
 * offset; follow then updates the value until the touch ends or is cancelled. touch_ is a plain
 * pointer, valid only for that span, and is cleared at its end.
 */
#include "ui/slider.h"

#include <algorithm>

#include "ui/graphics_context.h"
#include "ui/touch.h"
#include "ui/ui_image.h"

namespace {
// A touch this close to the thumb grabs it.
constexpr float kThumbGrabMargin = 10;
}  // namespace

void Slider::setValue(float value) {
  // std::clamp needs its lower bound not above its upper one, which the inner max ensures.
  value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
  setNeedsDisplay();
}

void Slider::setMinimumValue(float minimum) {
  minimum_ = minimum;
  // The other limit is pushed along so the range never turns over: with 0 to 1, a minimum of 5
  // makes both 5, and setValue then moves the value to 5.
  maximum_ = std::max(maximum_, minimum);
  setValue(value_);
}

void Slider::setMaximumValue(float maximum) {
  maximum_ = maximum;
  minimum_ = std::min(minimum_, maximum);
  setValue(value_);
}

std::shared_ptr<UIImage> Slider::current(const ControlStateTable<std::shared_ptr<UIImage>>& table) const {
  const auto* image = table.forState(control_state(*this));
  return image ? *image : nullptr;
}

float Slider::thumbWidth() const {
  auto thumb = currentThumbImage();
  return thumb ? thumb->size().width : kDefaultThumbWidth;
}

Rect Slider::trackRect() const {
  Rect track = bounds();
  if (min_value_image_) {
    float width = min_value_image_->size().width;
    // The images at the ends take their widths out of the track; the left one also shifts its
    // start.
    track.origin.x += width;
    track.size.width -= width;
  }
  if (max_value_image_) track.size.width -= max_value_image_->size().width;
  track.size.width = std::max(track.size.width, 0.0f);
  return track;
}

Rect Slider::thumbRect() const {
  Rect track = trackRect();
  float thumb = thumbWidth();
  // The thumb stays wholly inside the track, so it travels the track's width less its own. With a
  // track of 200, a thumb of 20 and value 5 in 0 to 10, the span is 180, the thumb starts at 90
  // and its centre is at 100.
  float span = std::max(track.size.width - thumb, 0.0f);
  // An empty range puts the thumb at the left end instead of dividing by zero.
  float fraction = maximum_ > minimum_ ? (value_ - minimum_) / (maximum_ - minimum_) : 0;
  float height = bounds().size.height;
  if (auto image = currentThumbImage()) height = image->size().height;
  return rect_make(track.minX() + span * fraction, track.midY() - height / 2, thumb, height);
}

// The inverse of thumbRect: in its example, x 100 gives (100 - 10) / 180 = 0.5, so 5. Positions
// beyond the ends clamp to the limits, and a track with no room for travel gives the minimum.
float Slider::valueForThumbCentre(float x) const {
  Rect track = trackRect();
  float thumb = thumbWidth();
  float span = track.size.width - thumb;
  if (span <= 0) return minimum_;
  float fraction = std::clamp((x - track.minX() - thumb / 2) / span, 0.0f, 1.0f);
  return minimum_ + fraction * (maximum_ - minimum_);
}

bool Slider::owns(const TouchSet& touches) const {
  return touch_ && isTracking() &&
         std::any_of(touches.begin(), touches.end(), [this](const auto& t) { return t.get() == touch_; });
}

void Slider::follow(const Touch& touch) {
  float value = valueForThumbCentre(touch.locationInView(this).x - grab_offset_);
  if (value == value_) return;
  // The value comes from valueForThumbCentre and so is already in range; setValue is not needed.
  value_ = value;
  setNeedsDisplay();
  if (continuous_) sendActionsForControlEvents(kControlEventValueChanged);
}

void Slider::touchesBegan(const TouchSet& touches, const TouchEvent& event) {
  bool was_tracking = isTracking();
  Control::touchesBegan(touches, event);
  // A further finger during a drag must not replace the followed touch.
  if (was_tracking || !isTracking()) return;
  const Touch& touch = *touches.front();
  touch_ = &touch;
  value_at_touch_down_ = value_;
  Rect thumb = thumbRect();
  float x = touch.locationInView(this).x;
  bool on_thumb = x >= thumb.minX() - kThumbGrabMargin && x <= thumb.maxX() + kThumbGrabMargin;
  // Keeps a grabbed thumb from jumping: touched at 104 with its centre at 100, the offset is 4 and
  // the value holds. A touch elsewhere has no offset, so the thumb centres on the finger at once.
  grab_offset_ = on_thumb ? x - thumb.midX() : 0;
  follow(touch);
}

void Slider::touchesMoved(const TouchSet& touches, const TouchEvent& event) {
  Control::touchesMoved(touches, event);
  if (owns(touches)) follow(*touch_);
}

void Slider::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
  // Checked before the base call, because owns needs tracking to be still on.
  if (owns(touches)) {
    // An action handler may drop the last other reference to the slider, and members are still
    // used after the actions are sent.
    auto keep = shared_from_this();
    follow(*touch_);
    touch_ = nullptr;
    // A slider that is not continuous reports once, on release, and only if the drag ended on a
    // different value.
    if (!continuous_ && value_ != value_at_touch_down_)
      sendActionsForControlEvents(kControlEventValueChanged);
  }
  Control::touchesEnded(touches, event);
}

void Slider::touchesCancelled(const TouchSet& touches, const TouchEvent& event) {
  // The value stays where the drag left it; it does not return to the one at touch down.
  if (owns(touches)) touch_ = nullptr;
  Control::touchesCancelled(touches, event);
}

void Slider::drawRect(GraphicsContext& context, const Rect& /*rect*/) {
  Color tint = presentation().tintColor;
  Rect track = trackRect();
  if (min_value_image_) {
    Size size = min_value_image_->size();
    context.drawImage(
        *min_value_image_,
        rect_make(track.minX() - size.width, track.midY() - size.height / 2, size.width, size.height),
        ContentMode::ScaleToFill, tint);
  }
  if (max_value_image_) {
    Size size = max_value_image_->size();
    context.drawImage(*max_value_image_,
                      rect_make(track.maxX(), track.midY() - size.height / 2, size.width, size.height),
                      ContentMode::ScaleToFill, tint);
  }
  Rect thumb = thumbRect();
  // The two track parts meet under the middle of the thumb, which is drawn last and covers the
  // joint.
  float split = thumb.midX();
  // A track part from `from` to `to`, as high as its image (or a thin line without one).
  auto draw_track = [&](const std::shared_ptr<UIImage>& image, float from, float to, const Color& fallback) {
    if (to <= from) return;
    if (image) {
      float height = image->size().height;
      context.drawImage(*image, rect_make(from, track.midY() - height / 2, to - from, height),
                        ContentMode::ScaleToFill, tint);
      return;
    }
    context.setFillColor(fallback);
    context.fillRect(rect_make(from, track.midY() - 1, to - from, 2));
  };
  draw_track(currentMinimumTrackImage(), track.minX(), split, tint);
  draw_track(currentMaximumTrackImage(), split, track.maxX(), Color::white(0.6f, 1));
  if (auto image = currentThumbImage()) {
    context.drawImage(*image, thumb, ContentMode::ScaleToFill, tint);
    return;
  }
  // Without a thumb image a white circle is drawn, 1 point inside the thumb's shorter side at each
  // end.
  float side = std::min(thumb.size.width, thumb.size.height) - 2;
  context.setFillColor(Color::white(1, 1));
  context.fillEllipseInRect(rect_make(thumb.midX() - side / 2, thumb.midY() - side / 2, side, side));
}

#pragma once

#include <memory>

#include "ui/control.h"
#include "ui/control_state.h"

class UIImage;

// A control that picks a value between its minimum and maximum by the position of its thumb on a
// horizontal track. A touch on the thumb drags it from where it was grabbed; a touch elsewhere on
// the track moves the thumb there first. While the finger moves it sends value changed at every
// change (or once at the end when not continuous); lifting sends touch up inside or outside.
class Slider : public Control {
 public:
  // The thumb width used when no thumb image is set.
  static constexpr float kDefaultThumbWidth = 30;

  using Control::Control;

  float value() const { return value_; }
  // Limited to the range; sends nothing.
  void setValue(float value);
  float minimumValue() const { return minimum_; }
  void setMinimumValue(float minimum);
  float maximumValue() const { return maximum_; }
  void setMaximumValue(float maximum);
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool continuous) { continuous_ = continuous; }

  // Artwork, drawn by the view's content: the track left of the thumb (minimum track) and right
  // of it (maximum track), stretched along the track; the thumb; images at the two ends.
  void setThumbImage(std::shared_ptr<UIImage> image, ControlState state) {
    changed(thumb_images_, state, image);
  }
  void setMinimumTrackImage(std::shared_ptr<UIImage> image, ControlState state) {
    changed(min_track_images_, state, image);
  }
  void setMaximumTrackImage(std::shared_ptr<UIImage> image, ControlState state) {
    changed(max_track_images_, state, image);
  }
  std::shared_ptr<UIImage> currentThumbImage() const { return current(thumb_images_); }
  std::shared_ptr<UIImage> currentMinimumTrackImage() const { return current(min_track_images_); }
  std::shared_ptr<UIImage> currentMaximumTrackImage() const { return current(max_track_images_); }
  const std::shared_ptr<UIImage>& minimumValueImage() const { return min_value_image_; }
  void setMinimumValueImage(std::shared_ptr<UIImage> image) {
    min_value_image_ = std::move(image);
    setNeedsDisplay();
  }
  const std::shared_ptr<UIImage>& maximumValueImage() const { return max_value_image_; }
  void setMaximumValueImage(std::shared_ptr<UIImage> image) {
    max_value_image_ = std::move(image);
    setNeedsDisplay();
  }

  // Geometry in the slider's own coordinates: the track is the bounds less the end images; the
  // thumb's centre runs from half a thumb inside one end of the track to the other.
  Rect trackRect() const;
  Rect thumbRect() const;
  // The value a thumb centred at `x` stands for (limited to the range).
  float valueForThumbCentre(float x) const;

  // The end images at the ends, the two tracks meeting under the thumb's centre (each as high as
  // its image, centred on the track) and the thumb. Without artwork: a thin track, the minimum
  // part in the tint colour, and a white round thumb.
  bool drawsContent() const override { return true; }
  void drawRect(GraphicsContext& context, const Rect& rect) override;

  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;

 private:
  std::shared_ptr<UIImage> current(const ControlStateTable<std::shared_ptr<UIImage>>& table) const;
  void changed(ControlStateTable<std::shared_ptr<UIImage>>& table, ControlState state,
               const std::shared_ptr<UIImage>& image) {
    table.set(state, image);
    setNeedsDisplay();
  }
  float thumbWidth() const;
  bool owns(const TouchSet& touches) const;
  // Moves the thumb under the finger; sends value changed when continuous.
  void follow(const Touch& touch);

  float value_ = 0;
  float minimum_ = 0;
  float maximum_ = 1;
  bool continuous_ = true;
  ControlStateTable<std::shared_ptr<UIImage>> thumb_images_;
  ControlStateTable<std::shared_ptr<UIImage>> min_track_images_;
  ControlStateTable<std::shared_ptr<UIImage>> max_track_images_;
  std::shared_ptr<UIImage> min_value_image_;
  std::shared_ptr<UIImage> max_value_image_;

  const Touch* touch_ = nullptr;
  float grab_offset_ = 0;  // finger x minus thumb centre when grabbed
  float value_at_touch_down_ = 0;
};

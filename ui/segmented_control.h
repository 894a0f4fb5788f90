#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/color.h"
#include "ui/control.h"
#include "ui/control_state.h"
#include "ui/ui_font.h"

class UIImage;

// A row of equally wide segments of which one is selected. Lifting a finger over a segment
// selects it and, when that changed the selection, sends value changed; the segment under a
// finger that is down shows highlighted.
class SegmentedControl : public Control {
 public:
  static constexpr int kNoSegment = -1;

  explicit SegmentedControl(std::vector<std::string> titles = {}, const Rect& frame = {});

  int numberOfSegments() const { return static_cast<int>(titles_.size()); }
  const std::string& titleForSegmentAtIndex(int index) const;
  void setTitleForSegmentAtIndex(const std::string& title, int index);
  void insertSegmentWithTitle(const std::string& title, int index);
  void removeSegmentAtIndex(int index);

  // kNoSegment when none is selected; setting it by code sends nothing.
  int selectedSegmentIndex() const { return selected_; }
  void setSelectedSegmentIndex(int index);
  // The segment under the finger while it is down, else kNoSegment.
  int highlightedSegmentIndex() const { return highlighted_; }
  // The state a segment shows (selected and highlighted of its own, disabled of the control).
  ControlState segmentState(int index) const;

  // In the control's own coordinates.
  Rect rectForSegmentAtIndex(int index) const;
  int segmentIndexAtPoint(Point point) const;

  // Artwork and title colours per segment state, drawn by the view's content; the divider is
  // chosen by the states of the segments left and right of it.
  void setBackgroundImage(std::shared_ptr<UIImage> image, ControlState state) {
    backgrounds_.set(state, image);
    setNeedsDisplay();
  }
  std::shared_ptr<UIImage> backgroundImageForState(ControlState state) const;
  void setDividerImage(std::shared_ptr<UIImage> image, ControlState left, ControlState right);
  std::shared_ptr<UIImage> dividerImage(ControlState left, ControlState right) const;
  void setTitleColor(const Color& color, ControlState state) {
    title_colors_.set(state, color);
    setNeedsDisplay();
  }
  const UIFont& titleFont() const { return title_font_; }
  void setTitleFont(const UIFont& font) {
    title_font_ = font;
    setNeedsDisplay();
  }

  // Each segment's background for its state with its title centred over it, the dividers centred
  // on the borders between segments. Without artwork: a frame in the tint colour with the
  // selected segment filled with it.
  bool drawsContent() const override { return numberOfSegments() > 0; }
  void drawRect(GraphicsContext& context, const Rect& rect) override;
  Color titleColorForState(ControlState state) const;

  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;

 private:
  int segmentUnder(const TouchSet& touches) const;
  void setHighlightedSegment(int index);

  std::vector<std::string> titles_;
  int selected_ = kNoSegment;
  int highlighted_ = kNoSegment;
  ControlStateTable<std::shared_ptr<UIImage>> backgrounds_;
  std::map<std::pair<ControlState, ControlState>, std::shared_ptr<UIImage>> dividers_;
  ControlStateTable<Color> title_colors_;
  UIFont title_font_{"EtelkaText-Bold", 13};
};

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/model/mat4.h"
#include "ui/view.h"

// Tells whether a view tree would look different from when it was last looked at: what the
// compositor draws of each view (its place in the tree, presented geometry and colours, content
// version, layer and animated layer values) is kept and compared. Lets the frame loop skip frames
// that would show the same picture.
class ViewTreeChanges {
 public:
  // True when the tree looks different from the last call (always on the first).
  bool update(const View& root);
  // Whether the tree may change on its own: it changed at the last update, or one of its views
  // has an animation (perhaps still waiting for its delay).
  bool animating() const { return animating_; }
  // Whether one of its views had an animation at the last update.
  bool hadAnimations() const { return had_animations_; }
  // Where the tree's picture may differ between the last two updates, in window points (the root's
  // bounds at the top-left corner): what the views that changed, and their subviews, covered before
  // and cover now (empty when nothing changed); a GL view changes with each new frame it shows. None
  // where that cannot be told, and the whole picture must be drawn: on the first update, when views
  // came or went (a hidden view's subviews go), and while a GL view owes a frame.
  const std::optional<Rect>& changedRegion() const { return changed_region_; }
  // Whether a shown GL view owed a frame at the last update: the next picture draws it, perhaps
  // straight into the screen.
  bool owesGLFrame() const { return owes_gl_frame_; }

 private:
  struct Record {
    const View* view = nullptr;
    int depth = 0;
    bool hidden = false;
    bool clips = false;
    uint64_t content_version = 0;
    ViewPresentation presentation;
    ViewLayer layer;
    float stroke_end = 0;
    float glow = 0;
    Rect box;  // what the view draws, in window points

    bool operator==(const Record&) const = default;
  };

  void collect(const View& view, const Mat4& to_window, int depth, bool& animations);
  std::optional<Rect> findChangedRegion() const;

  std::vector<Record> records_;
  std::vector<Record> previous_;
  bool animating_ = false;
  bool had_animations_ = false;
  bool first_ = true;
  bool owes_gl_frame_ = false;
  std::optional<Rect> changed_region_;
};

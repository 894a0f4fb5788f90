#pragma once

#include <cstdint>
#include <vector>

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

    bool operator==(const Record&) const = default;
  };

  void collect(const View& view, int depth, bool& animations);

  std::vector<Record> records_;
  std::vector<Record> previous_;
  bool animating_ = false;
  bool had_animations_ = false;
  bool first_ = true;
};

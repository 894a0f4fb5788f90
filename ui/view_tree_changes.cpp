#include "ui/view_tree_changes.h"

bool ViewTreeChanges::update(const View& root) {
  previous_.swap(records_);
  records_.clear();
  bool animations = false;
  collect(root, 0, animations);
  bool changed = first_ || records_ != previous_;
  first_ = false;
  animating_ = changed || animations;
  had_animations_ = animations;
  return changed;
}

void ViewTreeChanges::collect(const View& view, int depth, bool& animations) {
  Record& record = records_.emplace_back();
  record.view = &view;
  record.depth = depth;
  record.hidden = view.isHidden();
  record.clips = view.clipsToBounds();
  record.content_version = view.contentVersion();
  record.presentation = view.presentation();
  record.layer = view.layer();
  record.stroke_end = view.presentationValue("strokeEnd", -1);
  record.glow = view.presentationValue("glowIntensity", -1);
  animations = animations || view.isAnimating();
  // A hidden view's subtree cannot show.
  if (record.hidden) return;
  for (const auto& subview : view.subviews()) collect(*subview, depth + 1, animations);
}

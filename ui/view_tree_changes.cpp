#include "ui/view_tree_changes.h"

#include "ui/gl_view.h"
#include "ui/view_placement.h"

bool ViewTreeChanges::update(const View& root) {
  previous_.swap(records_);
  records_.clear();
  bool animations = false;
  owes_gl_frame_ = false;
  const ViewPresentation p = root.presentation();
  // The root's own placement does not count: its bounds are the picture.
  collect(root, mat4_from_affine(AffineTransform::translation(-p.bounds.minX(), -p.bounds.minY())), 0,
          animations);
  bool changed = first_ || records_ != previous_;
  changed_region_ = first_ || owes_gl_frame_ ? std::nullopt : findChangedRegion();
  first_ = false;
  animating_ = changed || animations;
  had_animations_ = animations;
  return changed;
}

void ViewTreeChanges::collect(const View& view, const Mat4& to_window, int depth, bool& animations) {
  Record& record = records_.emplace_back();
  record.view = &view;
  record.depth = depth;
  record.hidden = view.isHidden();
  record.clips = view.clipsToBounds();
  const auto* gl_view = dynamic_cast<const GLView*>(&view);
  // A GL view's content is its frames: the one the next picture shows (a frame drawn while the
  // picture is composited is the one it owed).
  record.content_version = gl_view ? gl_view->frameShownNext() : view.contentVersion();
  record.presentation = view.presentation();
  record.layer = view.layer();
  record.stroke_end = view.presentationValue("strokeEnd", -1);
  record.glow = view.presentationValue("glowIntensity", -1);
  // Its content with the shadow and glow around it.
  const Rect& b = record.presentation.bounds;
  const float outset = record.layer.outset();
  record.box = window_box_of(to_window, rect_make(b.minX() - outset, b.minY() - outset,
                                                  b.size.width + 2 * outset, b.size.height + 2 * outset));
  animations = animations || view.isAnimating();
  // A hidden view's subtree cannot show.
  if (record.hidden) return;
  owes_gl_frame_ = owes_gl_frame_ || (gl_view && gl_view->needsDisplay());
  for (const auto& subview : view.subviews()) {
    collect(*subview, subview_to_window(*subview, to_window), depth + 1, animations);
  }
}

std::optional<Rect> ViewTreeChanges::findChangedRegion() const {
  if (records_.size() != previous_.size()) return std::nullopt;
  Rect region = rect_make(0, 0, 0, 0);
  // While inside the subtree of a view that changed: the depth it began at.
  int changed_depth = -1;
  for (size_t i = 0; i < records_.size(); ++i) {
    const Record& now = records_[i];
    const Record& before = previous_[i];
    if (now.view != before.view || now.depth != before.depth) return std::nullopt;
    if (changed_depth >= 0 && now.depth <= changed_depth) changed_depth = -1;
    if (changed_depth < 0 && !(now == before)) changed_depth = now.depth;
    if (changed_depth < 0) continue;
    region = rect_union(rect_union(region, before.box), now.box);
  }
  return region;
}

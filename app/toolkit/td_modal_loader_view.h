#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/view.h"

class ImageView;
class Label;

// The full-screen wait: a dim veil that takes every touch, with a panel holding a caption and a
// spinning wisp. The root controller keeps one and adds it on top for each show. Main thread only.
class TDModalLoaderView : public View {
 public:
  // `frame` is the whole screen; the loader starts invisible (alpha 0).
  explicit TDModalLoaderView(const Rect& frame);

  // Shows the caption in capitals, restarts the spin and fades in over 0.2 s from what is shown now.
  void showWithCaption(const std::string& caption);
  // Fades out over 0.3 s, then stops the spin and leaves its superview, unless it was shown again
  // meanwhile.
  void hide();

  const std::shared_ptr<ImageView>& panel() const { return bg_; }
  const std::shared_ptr<ImageView>& wisp() const { return wisp_; }
  const std::shared_ptr<Label>& captionLabel() const { return captionLabel_; }

 private:
  std::shared_ptr<ImageView> bg_;
  std::shared_ptr<ImageView> wisp_;
  std::shared_ptr<Label> captionLabel_;
  uint64_t shows_ = 0;
};

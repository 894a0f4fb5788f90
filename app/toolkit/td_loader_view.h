#pragma once

#include <cstdint>
#include <memory>

#include "ui/view.h"

class ImageView;

// A small spinning wisp over a ring, 60 x 60 points where its owner puts it (the transition cover,
// the track browsers, the track detail and the leaderboards). A new loader fades in spinning at
// once; hide fades it out and takes it from its superview. Made anew for each use; main thread only.
class TDLoaderView : public View {
 public:
  explicit TDLoaderView(const Rect& frame);

  // 1 the plain wisp, 2 the blue one (the default); other values are stored and keep the picture.
  void setStyle(int32_t style);
  int32_t style() const { return style_; }
  // From alpha 0: spins and fades in over 0.3 s.
  void show();
  // Nothing at alpha 0. Otherwise fades out over 0.3 s, then stops the spin and leaves its
  // superview, unless it was shown again meanwhile.
  void hide();

  const std::shared_ptr<ImageView>& wisp() const { return wisp_; }

 private:
  std::shared_ptr<ImageView> bg_;
  std::shared_ptr<ImageView> wisp_;
  int32_t style_ = 2;
  // Counts the shows, so a fade-out's end knows whether a show came after it began.
  uint64_t shows_ = 0;
};

#pragma once

#include <memory>

#include "ui/view.h"

class Label;

// The small "HOLD TO RESTART" view: while the player holds the race's restart control a bar fills
// under the text, and the view sits tilted in the top right corner of the race. Sizes are in points
// times the root controller's phone scale. Starts hidden. Main thread only.
class RestartProgress : public View {
 public:
  RestartProgress();

  // Slides in from the top edge into the corner, tilted by 15 degrees, with an empty bar.
  void show();
  // The bar filled to the fraction (0..1) of its full width.
  void update(float progress);
  // Slides out to the top edge (after 0.3 s when delayed) and hides; nothing when hidden already.
  void hideDelayed(bool delayed);

  const std::shared_ptr<View>& progressView() const { return progressView_; }
  const Rect& fullFrame() const { return fullFrame_; }

 private:
  std::shared_ptr<Label> label_;
  std::shared_ptr<View> progressView_;
  Rect zeroFrame_;
  Rect fullFrame_;
};

#pragma once

#include "ui/image_view.h"

// One star of the rating dialog: the white star picture, dimmed and a little small at rest, bright
// and a little large when lit; each change animates.
class RatingStar : public ImageView {
 public:
  static constexpr double kAnimationSeconds = 0.3;
  static constexpr float kRestAlpha = 0.4f;
  static constexpr float kRestScale = 0.9f;
  static constexpr float kLitAlpha = 1.0f;
  static constexpr float kLitScale = 1.1f;

  explicit RatingStar(const Rect& frame);

  // Lights the star.
  void show();
  // Dims it back to rest.
  void hide();
  bool isLit() const { return lit_; }

 private:
  void animateTo(float alpha, float scale);

  bool lit_ = false;
};

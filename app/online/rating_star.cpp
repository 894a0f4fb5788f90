/*
 * Draws a tintable star and animates its opacity and scale together between rest and lit; lit_
 * changes at once while the picture follows.
 */
#include "app/online/rating_star.h"

#include "app/shell/td_image.h"

RatingStar::RatingStar(const Rect& frame) : ImageView(frame) {
  std::shared_ptr<UIImage> star = TDImage::imageNamed("icon_star");
  // Template rendering lets the white tint below replace the picture's own colours.
  setImage(star ? star->imageWithRenderingMode(ImageRenderingMode::Template) : nullptr);
  setContentMode(ContentMode::ScaleAspectFit);
  setTintColor(Color::white(1, 1));
  setAlpha(kRestAlpha);
  setTransform(AffineTransform::scale(kRestScale, kRestScale));
}

void RatingStar::show() {
  lit_ = true;
  animateTo(kLitAlpha, kLitScale);
}

void RatingStar::hide() {
  lit_ = false;
  animateTo(kRestAlpha, kRestScale);
}

void RatingStar::animateTo(float alpha, float scale) {
  View::animateWithDuration(kAnimationSeconds, [this, alpha, scale] {
    setAlpha(alpha);
    setTransform(AffineTransform::scale(scale, scale));
  });
}

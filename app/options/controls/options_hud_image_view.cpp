/*
 * Draws one of two pictures over the given rectangle and, when a tint is set, draws it again in
 * that colour. The setters only record state and request a redraw; drawRect then reads that state.
 */
#include "app/options/controls/options_hud_image_view.h"

#include "ui/graphics_context.h"
#include "ui/ui_image.h"

OptionsHudImageView::OptionsHudImageView(const Rect& frame, std::shared_ptr<UIImage> imageUp,
                                         std::shared_ptr<UIImage> imageDown, const Sprite* sprite)
    : View(frame), imageUp_(std::move(imageUp)), imageDown_(std::move(imageDown)), sprite_(sprite) {
  setBackgroundColor(Color::rgba(0, 0, 0, 0));
}

void OptionsHudImageView::setUseImageDown(bool down) {
  if (down == useImageDown_) return;
  useImageDown_ = down;
  setNeedsDisplay();
}

void OptionsHudImageView::setHudTint(std::optional<Color> tint) {
  // The colours are compared only when both optionals hold one, so an empty optional is not
  // dereferenced.
  const bool same = tint.has_value() == tint_.has_value() && (!tint || *tint == *tint_);
  if (same) return;
  tint_ = tint;
  setNeedsDisplay();
}

void OptionsHudImageView::drawRect(GraphicsContext& context, const Rect& rect) {
  const std::shared_ptr<UIImage>& image = useImageDown_ ? imageDown_ : imageUp_;
  // Without a picture there is no mask either, so the tint is skipped too.
  if (!image) return;
  context.drawImage(*image, rect);
  // The tint covers only what the picture covers: the picture again as a mask in the tint.
  if (tint_)
    context.drawImage(*image->imageWithRenderingMode(ImageRenderingMode::Template), rect,
                      ContentMode::ScaleToFill, *tint_);
}

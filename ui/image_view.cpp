/*
 * Holds a shared image and hands it to the context at each draw, asking for a redraw just when the
 * image or content mode really changes.
 */
#include "ui/image_view.h"

#include "ui/graphics_context.h"

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

// The size is read before the pointer is moved into place; a null image gives an empty frame.
ImageView::ImageView(std::shared_ptr<UIImage> image)
    : ImageView(image ? Rect{{0, 0}, image->size()} : Rect{}) {
  image_ = std::move(image);
}

void ImageView::setImage(std::shared_ptr<UIImage> image) {
  if (image == image_) return;
  image_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setContentMode(ContentMode mode) {
  if (mode == content_mode_) return;
  content_mode_ = mode;
  setNeedsDisplay();
}

void ImageView::drawRect(GraphicsContext& context, const Rect& rect) {
  // The tint as shown, so that a tint animation shows in a template image.
  if (image_) context.drawImage(*image_, rect, content_mode_, presentation().tintColor);
}

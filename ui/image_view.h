#pragma once

#include <memory>

#include "ui/ui_image.h"
#include "ui/view.h"

// A view that shows an image as its content mode places it (scale to fill by default); a template
// image takes the view's tint colour. Does not take touches unless told to.
class ImageView : public View {
 public:
  explicit ImageView(const Rect& frame = {});
  // Sized to the image.
  explicit ImageView(std::shared_ptr<UIImage> image);

  const std::shared_ptr<UIImage>& image() const { return image_; }
  void setImage(std::shared_ptr<UIImage> image);
  ContentMode contentMode() const { return content_mode_; }
  void setContentMode(ContentMode mode);

  bool drawsContent() const override { return image_ != nullptr; }
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  std::shared_ptr<UIImage> image_;
  ContentMode content_mode_ = ContentMode::ScaleToFill;
};

#pragma once

#include <memory>
#include <optional>

#include "ui/color.h"
#include "ui/view.h"

class UIImage;
struct Sprite;

// One control in the layout editor: its up picture, or its down picture while it is dragged,
// stretched over the view, and a tint over the picture's covered pixels when it overlaps another.
class OptionsHudImageView : public View {
 public:
  OptionsHudImageView(const Rect& frame, std::shared_ptr<UIImage> imageUp, std::shared_ptr<UIImage> imageDown,
                      const Sprite* sprite);

  bool useImageDown() const { return useImageDown_; }
  // A change asks for a redraw; the same value does nothing.
  void setUseImageDown(bool down);
  const std::optional<Color>& hudTint() const { return tint_; }
  void setHudTint(std::optional<Color> tint);
  // Its entry in the controls atlas (not owned).
  const Sprite* sprite() const { return sprite_; }

  bool drawsContent() const override { return true; }
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  std::shared_ptr<UIImage> imageUp_;
  std::shared_ptr<UIImage> imageDown_;
  const Sprite* sprite_;
  bool useImageDown_ = false;
  std::optional<Color> tint_;
};

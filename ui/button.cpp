#include "ui/button.h"

#include <algorithm>

#include "ui/graphics_context.h"
#include "ui/text_layout.h"

namespace {

template <typename T>
T value_or(const T* value, const T& fallback) {
  return value ? *value : fallback;
}

Rect inset_rect(const Rect& r, const EdgeInsets& e) {
  return rect_make(r.minX() + e.left, r.minY() + e.top, std::max(r.size.width - e.left - e.right, 0.0f),
                   std::max(r.size.height - e.top - e.bottom, 0.0f));
}

float horizontal_shift(ContentHorizontalAlignment alignment, const EdgeInsets& e) {
  switch (alignment) {
    case ContentHorizontalAlignment::Left:
      return e.left;
    case ContentHorizontalAlignment::Right:
      return -e.right;
    case ContentHorizontalAlignment::Center:
      break;
  }
  return (e.left - e.right) / 2;
}

// The top of something `height` high in `area`, moved by its insets.
float vertical_place(ContentVerticalAlignment alignment, const Rect& area, float height,
                     const EdgeInsets& e) {
  switch (alignment) {
    case ContentVerticalAlignment::Top:
      return area.minY() + e.top;
    case ContentVerticalAlignment::Bottom:
      return area.maxY() - height - e.bottom;
    case ContentVerticalAlignment::Center:
      break;
  }
  return area.midY() - height / 2 + (e.top - e.bottom) / 2;
}

}  // namespace

std::string Button::titleForState(ControlState state) const { return value_or(titles_.forState(state), {}); }

Color Button::titleColorForState(ControlState state) const {
  return value_or(title_colors_.forState(state), Color::white(1, 1));
}

Color Button::titleShadowColorForState(ControlState state) const {
  return value_or(shadow_colors_.forState(state), Color::clear());
}

std::shared_ptr<UIImage> Button::imageForState(ControlState state) const {
  return value_or(images_.forState(state), {});
}

std::shared_ptr<UIImage> Button::backgroundImageForState(ControlState state) const {
  return value_or(backgrounds_.forState(state), {});
}

Rect Button::contentRect() const { return inset_rect(bounds(), content_insets_); }

ButtonContentLayout Button::layoutContent(Size image, Size title) const {
  Rect content = contentRect();
  Rect image_area = inset_rect(content, image_insets_);
  Rect title_area = inset_rect(content, title_insets_);
  if (image.width > 0 && image.height > 0) {
    float scale =
        std::min({1.0f, image_area.size.width / image.width, image_area.size.height / image.height});
    image = {image.width * scale, image.height * scale};
  }
  title = {std::clamp(title.width, 0.0f, std::max(title_area.size.width - image.width, 0.0f)),
           std::min(title.height, title_area.size.height)};
  float row = image.width + title.width;
  float x = horizontal_ == ContentHorizontalAlignment::Left    ? content.minX()
            : horizontal_ == ContentHorizontalAlignment::Right ? content.maxX() - row
                                                               : content.midX() - row / 2;
  ButtonContentLayout layout;
  layout.image =
      rect_make(x + horizontal_shift(horizontal_, image_insets_),
                vertical_place(vertical_, content, image.height, image_insets_), image.width, image.height);
  layout.title =
      rect_make(x + image.width + horizontal_shift(horizontal_, title_insets_),
                vertical_place(vertical_, content, title.height, title_insets_), title.width, title.height);
  return layout;
}

bool Button::drawsContent() const {
  ControlState now = state();
  return backgroundImageForState(now) || imageForState(now) || !titleForState(now).empty();
}

void Button::drawRect(GraphicsContext& context, const Rect& rect) {
  ControlState now = state();
  Color tint = presentation().tintColor;
  if (auto background = backgroundImageForState(now))
    context.drawImage(*background, rect, ContentMode::ScaleToFill, tint);
  auto image = imageForState(now);
  std::string title = titleForState(now);
  TextStyle style;
  style.font = title_font_;
  Size title_size = title.empty() ? Size{} : text_size(title, title_font_);
  ButtonContentLayout layout = layoutContent(image ? image->size() : Size{}, title_size);
  if (image) context.drawImage(*image, layout.image, ContentMode::ScaleToFill, tint);
  if (title.empty()) return;
  Color shadow = titleShadowColorForState(now);
  if (shadow.a > 0) {
    Rect shadowed = layout.title;
    shadowed.origin = shadowed.origin + Point{title_shadow_offset_.width, title_shadow_offset_.height};
    text_draw(context.cairo(), title, style, shadowed, shadow);
  }
  text_draw(context.cairo(), title, style, layout.title, titleColorForState(now));
}

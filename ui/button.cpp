/*
 * Shows the title and image of the current control state in two subviews and paints the background
 * image itself. Nearly everything leads to refreshContent: the setters for content, fonts, insets
 * and alignments, state changes and layout passes. It looks up the state's values, applies the
 * default look, and places the subviews with layoutContent. The background is looked up afresh in
 * drawRect, which uses the same defaultLook, so all parts agree on when to darken or fade.
 */
#include "ui/button.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "ui/graphics_context.h"
#include "ui/text_layout.h"

namespace {

// The default looks: pressed keeps this share of the brightness, disabled of the opacity.
constexpr float kPressedShade = 0.6f;
constexpr float kDisabledAlpha = 0.45f;

template <typename T>
T value_or(const T* value, const T& fallback) {
  return value ? *value : fallback;
}

Rect inset_rect(const Rect& r, const EdgeInsets& e) {
  // Insets larger than the rectangle leave a size of 0, never a negative one.
  return rect_make(r.minX() + e.left, r.minY() + e.top, std::max(r.size.width - e.left - e.right, 0.0f),
                   std::max(r.size.height - e.top - e.bottom, 0.0f));
}

float horizontal_shift(ContentHorizontalAlignment alignment, const EdgeInsets& e) {
  // Only the inset on the aligned side counts. Centred content moves by half the difference: left
  // 10 and right 4 shift it 3 to the right.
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
  // In an area from 0 to 40, something 20 high with a top inset of 6 and no bottom inset starts at
  // 20 - 10 + 3 = 13.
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
  // An empty image skips the scaling, which would divide by zero.
  if (image.width > 0 && image.height > 0) {
    // The limit of 1 means an image shrinks but never grows; one scale for both sides keeps its
    // shape.
    float scale =
        std::min({1.0f, image_area.size.width / image.width, image_area.size.height / image.height});
    image = {image.width * scale, image.height * scale};
  }
  // The image takes its width first and the title gets the rest: in an area 100 wide, an image of
  // 30 leaves at most 70.
  title = {std::clamp(title.width, 0.0f, std::max(title_area.size.width - image.width, 0.0f)),
           std::min(title.height, title_area.size.height)};
  // Alignment applies to the pair as one row. In content from 0 to 100, an image of 20 and a title
  // of 50 make a row of 70, so centred it starts at 15 and the title at 35.
  float row = image.width + title.width;
  float x = horizontal_ == ContentHorizontalAlignment::Left    ? content.minX()
            : horizontal_ == ContentHorizontalAlignment::Right ? content.maxX() - row
                                                               : content.midX() - row / 2;
  ButtonContentLayout layout;
  // The inset areas above only limit the sizes. Positions start from the content rectangle, and
  // each part is then moved by its own insets, so shifting one leaves the other in place.
  layout.image =
      rect_make(x + horizontal_shift(horizontal_, image_insets_),
                vertical_place(vertical_, content, image.height, image_insets_), image.width, image.height);
  layout.title =
      rect_make(x + image.width + horizontal_shift(horizontal_, title_insets_),
                vertical_place(vertical_, content, title.height, title_insets_), title.width, title.height);
  return layout;
}

Button::Button(const Rect& frame)
    : Control(frame), image_view_(std::make_shared<ImageView>()), title_label_(std::make_shared<Label>()) {
  title_label_->setTextAlignment(TextAlignment::Center);
  // The image goes in first, so the title lies over it where they overlap.
  addSubview(image_view_);
  addSubview(title_label_);
  refreshContent();
}

void Button::setTitleMinimumScaleFactor(float factor) {
  title_label_->setMinimumScaleFactor(factor);
  // A factor of 1 or more switches the fitting off altogether.
  title_label_->setAdjustsFontSizeToFitWidth(factor < 1);
}

Button::DefaultLook Button::defaultLook() const {
  ControlState now = state();
  // One value set for exactly this state turns the default look off for the whole button: with
  // just a title colour of its own, a pressed button no longer darkens its background either.
  bool own = titles_.exact(now) || title_colors_.exact(now) || shadow_colors_.exact(now) ||
             images_.exact(now) || backgrounds_.exact(now);
  if (own) return DefaultLook::None;
  // Disabled is asked first, so it wins when the button is highlighted too.
  if (!isEnabled()) return DefaultLook::Disabled;
  return isHighlighted() ? DefaultLook::Pressed : DefaultLook::None;
}

void Button::refreshContent() {
  setNeedsDisplay();
  ControlState now = state();
  DefaultLook look = defaultLook();
  auto image = imageForState(now);
  std::string title = titleForState(now);
  Color color = titleColorForState(now);
  Color shadow = titleShadowColorForState(now);
  if (look == DefaultLook::Pressed) {
    // Scaling the parts and keeping alpha darkens the text without making it see-through: white
    // becomes a grey of 0.6.
    color = {color.r * kPressedShade, color.g * kPressedShade, color.b * kPressedShade, color.a};
  } else if (look == DefaultLook::Disabled) {
    color.a *= kDisabledAlpha;
    shadow.a *= kDisabledAlpha;
  }
  image_view_->setImage(image);
  // The image is dimmed through its view's opacity in both looks, so when pressed it turns partly
  // transparent, unlike the title.
  image_view_->setAlpha(look == DefaultLook::Pressed    ? kPressedShade
                        : look == DefaultLook::Disabled ? kDisabledAlpha
                                                        : 1);
  title_label_->setText(title);
  title_label_->setFont(title_font_);
  title_label_->setTextColor(color);
  title_label_->setShadowColor(shadow);
  title_label_->setShadowOffset(title_shadow_offset_);

  // The title is measured at its full font size; layoutContent then cuts the width to the room
  // left, and the label fits the text into that.
  Size title_size = title.empty() ? Size{} : text_size(title, title_font_);
  ButtonContentLayout layout = layoutContent(image ? image->size() : Size{}, title_size);
  image_view_->setFrame(layout.image);
  // Room for the shadow around the centred title, so that it is not cut at the label's edge.
  float dx = std::abs(title_shadow_offset_.width);
  // Both sides grow alike, whatever the offset's sign, so the text's centre stays put: a vertical
  // offset of -1 makes the label 2 higher and starts it 1 further up.
  float dy = std::abs(title_shadow_offset_.height);
  title_label_->setFrame(rect_make(layout.title.minX() - dx, layout.title.minY() - dy,
                                   layout.title.size.width + 2 * dx, layout.title.size.height + 2 * dy));
}

bool Button::drawsContent() const { return backgroundImageForState(state()) != nullptr; }

void Button::drawRect(GraphicsContext& context, const Rect& rect) {
  auto background = backgroundImageForState(state());
  if (!background) return;
  DefaultLook look = defaultLook();
  cairo_t* cr = context.cairo();
  // Drawn into a group of its own, so that the darkening and the fade act on the background alone
  // and not on what is already on the surface.
  cairo_push_group(cr);
  context.drawImage(*background, rect, ContentMode::ScaleToFill, presentation().tintColor);
  if (look == DefaultLook::Pressed) {
    // Darkens only what the background covers.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    // Black at opacity 0.4 leaves 0.6 of the brightness, the same share as the title keeps.
    cairo_set_source_rgba(cr, 0, 0, 0, 1 - kPressedShade);
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.size.width, rect.size.height);
    cairo_fill(cr);
  }
  // Ends the group and also restores the operator that was set inside it, so the paint below
  // blends normally.
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, look == DefaultLook::Disabled ? kDisabledAlpha : 1);
}

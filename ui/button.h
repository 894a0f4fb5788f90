#pragma once

#include <memory>
#include <string>

#include "ui/color.h"
#include "ui/control.h"
#include "ui/control_state.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/ui_font.h"
#include "ui/ui_image.h"

enum class ContentHorizontalAlignment { Center, Left, Right };
enum class ContentVerticalAlignment { Center, Top, Bottom };

// Where a button's image and title go inside it.
struct ButtonContentLayout {
  Rect image;
  Rect title;
};

// A control with a title and an image in a row over a background image, each chosen by the
// button's state (a state without its own value shows the normal one). The title and the image
// are subviews of their own (titleLabel, imageView), so views a subclass adds can go under or
// over them; the background is the button's own content. Pressed or disabled with no look of its
// own for that state, the button shows a default one: pressed darkens it, disabled fades it.
// Subclasses may override setHighlighted, setSelected and setEnabled to change their look; the
// touches of the control call them.
class Button : public Control {
 public:
  explicit Button(const Rect& frame = {});

  const std::shared_ptr<Label>& titleLabel() const { return title_label_; }
  const std::shared_ptr<ImageView>& imageView() const { return image_view_; }
  // A title too wide for its room shrinks down to this share of its font size before its tail is
  // cut (1: it never shrinks).
  float titleMinimumScaleFactor() const { return title_label_->minimumScaleFactor(); }
  void setTitleMinimumScaleFactor(float factor);

  // Each setter asks for the content to be drawn again.
  void setTitle(const std::string& title, ControlState state) { changed(titles_, state, title); }
  void setTitleColor(const Color& color, ControlState state) { changed(title_colors_, state, color); }
  void setTitleShadowColor(const Color& color, ControlState state) { changed(shadow_colors_, state, color); }
  void setImage(std::shared_ptr<UIImage> image, ControlState state) { changed(images_, state, image); }
  void setBackgroundImage(std::shared_ptr<UIImage> image, ControlState state) {
    changed(backgrounds_, state, image);
  }

  std::string titleForState(ControlState state) const;
  Color titleColorForState(ControlState state) const;
  Color titleShadowColorForState(ControlState state) const;
  std::shared_ptr<UIImage> imageForState(ControlState state) const;
  std::shared_ptr<UIImage> backgroundImageForState(ControlState state) const;

  // The values of the state the button is in now.
  ControlState state() const { return control_state(*this); }
  std::string currentTitle() const { return titleForState(state()); }
  Color currentTitleColor() const { return titleColorForState(state()); }
  Color currentTitleShadowColor() const { return titleShadowColorForState(state()); }
  std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }
  std::shared_ptr<UIImage> currentBackgroundImage() const { return backgroundImageForState(state()); }

  const UIFont& titleFont() const { return title_font_; }
  void setTitleFont(const UIFont& font) {
    title_font_ = font;
    refreshContent();
  }
  Size titleShadowOffset() const { return title_shadow_offset_; }
  void setTitleShadowOffset(Size offset) {
    title_shadow_offset_ = offset;
    refreshContent();
  }

  const EdgeInsets& contentEdgeInsets() const { return content_insets_; }
  void setContentEdgeInsets(const EdgeInsets& insets) {
    content_insets_ = insets;
    refreshContent();
  }
  const EdgeInsets& imageEdgeInsets() const { return image_insets_; }
  void setImageEdgeInsets(const EdgeInsets& insets) {
    image_insets_ = insets;
    refreshContent();
  }
  const EdgeInsets& titleEdgeInsets() const { return title_insets_; }
  void setTitleEdgeInsets(const EdgeInsets& insets) {
    title_insets_ = insets;
    refreshContent();
  }
  ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontal_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment alignment) {
    horizontal_ = alignment;
    refreshContent();
  }
  ContentVerticalAlignment contentVerticalAlignment() const { return vertical_; }
  void setContentVerticalAlignment(ContentVerticalAlignment alignment) {
    vertical_ = alignment;
    refreshContent();
  }

  // The bounds less the content insets.
  Rect contentRect() const;
  // Image and title of these sizes side by side, placed by the alignments within the content
  // rectangle, each moved by its own insets; an image larger than its inset area shrinks to fit
  // (keeping its shape), a title is cut to what is left.
  ButtonContentLayout layoutContent(Size image, Size title) const;

  // The current state's background image over the bounds (stretched between its cap insets);
  // template images take the tint colour.
  bool drawsContent() const override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;
  void layoutSubviews() override { refreshContent(); }

 protected:
  void stateDidChange() override { refreshContent(); }

 private:
  enum class DefaultLook { None, Pressed, Disabled };

  template <typename T>
  void changed(ControlStateTable<T>& table, ControlState state, const T& value) {
    table.set(state, value);
    refreshContent();
  }
  // Puts the current state's title and image into the subviews and places them.
  void refreshContent();
  DefaultLook defaultLook() const;

  ControlStateTable<std::string> titles_;
  ControlStateTable<Color> title_colors_;
  ControlStateTable<Color> shadow_colors_;
  ControlStateTable<std::shared_ptr<UIImage>> images_;
  ControlStateTable<std::shared_ptr<UIImage>> backgrounds_;
  UIFont title_font_;
  Size title_shadow_offset_;
  EdgeInsets content_insets_;
  EdgeInsets image_insets_;
  EdgeInsets title_insets_;
  ContentHorizontalAlignment horizontal_ = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment vertical_ = ContentVerticalAlignment::Center;
  std::shared_ptr<ImageView> image_view_;
  std::shared_ptr<Label> title_label_;
};

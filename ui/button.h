#pragma once

#include <memory>
#include <string>

#include "ui/color.h"
#include "ui/control.h"
#include "ui/control_state.h"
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
// button's state (a state without its own value shows the normal one). Subclasses may override
// setHighlighted, setSelected and setEnabled to change their look; the touches of the control
// call them.
class Button : public Control {
 public:
  using Control::Control;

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
    setNeedsDisplay();
  }
  Size titleShadowOffset() const { return title_shadow_offset_; }
  void setTitleShadowOffset(Size offset) {
    title_shadow_offset_ = offset;
    setNeedsDisplay();
  }

  const EdgeInsets& contentEdgeInsets() const { return content_insets_; }
  void setContentEdgeInsets(const EdgeInsets& insets) {
    content_insets_ = insets;
    setNeedsDisplay();
  }
  const EdgeInsets& imageEdgeInsets() const { return image_insets_; }
  void setImageEdgeInsets(const EdgeInsets& insets) {
    image_insets_ = insets;
    setNeedsDisplay();
  }
  const EdgeInsets& titleEdgeInsets() const { return title_insets_; }
  void setTitleEdgeInsets(const EdgeInsets& insets) {
    title_insets_ = insets;
    setNeedsDisplay();
  }
  ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontal_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment alignment) {
    horizontal_ = alignment;
    setNeedsDisplay();
  }
  ContentVerticalAlignment contentVerticalAlignment() const { return vertical_; }
  void setContentVerticalAlignment(ContentVerticalAlignment alignment) {
    vertical_ = alignment;
    setNeedsDisplay();
  }

  // The bounds less the content insets.
  Rect contentRect() const;
  // Image and title of these sizes side by side, placed by the alignments within the content
  // rectangle, each moved by its own insets; an image larger than its inset area shrinks to fit
  // (keeping its shape), a title is cut to what is left.
  ButtonContentLayout layoutContent(Size image, Size title) const;

  // The current state's background image over the bounds (stretched between its cap insets), its
  // image and its title (over the title's shadow) where layoutContent puts them; template images
  // take the tint colour.
  bool drawsContent() const override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  template <typename T>
  void changed(ControlStateTable<T>& table, ControlState state, const T& value) {
    table.set(state, value);
    setNeedsDisplay();
  }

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
};

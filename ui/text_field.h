#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/color.h"
#include "ui/control.h"
#include "ui/ui_font.h"

class TextField;

// Editing events a text field sends besides those of every control.
inline constexpr ControlEvents kControlEventEditingDidBegin = 1u << 16;
inline constexpr ControlEvents kControlEventEditingChanged = 1u << 17;
inline constexpr ControlEvents kControlEventEditingDidEnd = 1u << 18;
inline constexpr ControlEvents kControlEventEditingDidEndOnExit = 1u << 19;

// What the return key does: Default sends the return; Done also ends the editing once the
// delegate accepted the return.
enum class ReturnKeyType { Default, Done };

// When the clear button shows.
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// A range of characters (code points) of a field's text.
struct TextRange {
  int location = 0;
  int length = 0;
};

// Asked and told about editing. Every method is optional.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  // Before `range` of the text is replaced by `replacement` (UTF-8; empty for a deletion), after
  // the field's own character filter and length limit.
  virtual bool textFieldShouldChangeCharacters(TextField&, TextRange /*range*/,
                                               const std::string& /*replacement*/) {
    return true;
  }
  virtual bool textFieldShouldClear(TextField&) { return true; }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
  virtual bool textFieldShouldEndEditing(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
};

// A one-line text input. A tap makes it the first responder: it then takes the platform's text
// input (typed characters, backspace, return) until it resigns or another field takes over. Typed
// text goes at the end; characters the filter refuses and line breaks are dropped, and the text
// never grows beyond the maximum length (in characters).
class TextField : public Control {
 public:
  using CharacterFilter = std::function<bool(char32_t)>;

  using Control::Control;
  ~TextField() override;

  // UTF-8. Setting it by code asks no one and sends nothing.
  std::string text() const;
  void setText(const std::string& text);
  // Characters (code points) in the text.
  int length() const { return static_cast<int>(text_.size()); }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    setNeedsDisplay();
  }
  const Color& textColor() const { return text_color_; }
  void setTextColor(const Color& color) {
    text_color_ = color;
    setNeedsDisplay();
  }
  const UIFont& font() const { return font_; }
  void setFont(const UIFont& font) {
    font_ = font;
    setNeedsDisplay();
  }

  // 0: no limit.
  int maximumLength() const { return maximum_length_; }
  void setMaximumLength(int length) { maximum_length_ = length; }
  // True for the characters the field takes; none set takes every character.
  void setCharacterFilter(CharacterFilter filter) { filter_ = std::move(filter); }
  ReturnKeyType returnKeyType() const { return return_key_type_; }
  void setReturnKeyType(ReturnKeyType type) { return_key_type_ = type; }
  TextFieldViewMode clearButtonMode() const { return clear_button_mode_; }
  void setClearButtonMode(TextFieldViewMode mode) {
    clear_button_mode_ = mode;
    setNeedsDisplay();
  }
  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

  // The clear button: shown by its mode when there is text; a square at the right end.
  bool isClearButtonVisible() const;
  Rect clearButtonRect() const;
  // Where the text shows, clipped: the bounds up to the clear button while it is visible.
  // Subclasses inset it for their frames and icons.
  virtual Rect textRectForBounds(const Rect& bounds) const;

  // Editing. Becoming the first responder (when the delegate lets it) ends the editing of the
  // field that was; false when refused.
  bool isEditing() const;
  bool becomeFirstResponder();
  bool resignFirstResponder();
  // The field that takes text input now, if any.
  static std::shared_ptr<TextField> currentFirstResponder();

  // Text input while editing (the platform's events come here).
  void insertText(const std::string& utf8);
  void deleteBackward();
  void pressReturn();
  // What the clear button does.
  void clear();

  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  // A press of A or Return on the focused field starts editing it.
  void performPrimaryAction() override { becomeFirstResponder(); }

  // The text (or, when empty, the placeholder in a faded text colour) clipped to the text
  // rectangle, from its left edge; while editing, a caret in the tint colour after the text, and
  // a text too long for the rectangle moved left so that its end and the caret show. The clear
  // button as a grey disc with a cross.
  bool drawsContent() const override { return true; }
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  // Replaces the range after asking the delegate; true when it changed.
  bool replace(TextRange range, const std::u32string& replacement);

  std::u32string text_;
  std::string placeholder_;
  Color text_color_ = Color::white(0, 1);
  UIFont font_;
  int maximum_length_ = 0;
  CharacterFilter filter_;
  ReturnKeyType return_key_type_ = ReturnKeyType::Default;
  TextFieldViewMode clear_button_mode_ = TextFieldViewMode::Never;
  std::weak_ptr<TextFieldDelegate> delegate_;
};

// True for characters outside pictographs and emoji (and their joiners and variation
// selectors): a filter for names that must show with the game's fonts.
bool text_field_character_is_not_emoji(char32_t c);

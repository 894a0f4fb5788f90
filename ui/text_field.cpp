/*
 * Edits one line of text held as code points, decoded from UTF-8 on the way in and encoded again
 * on the way out. A weak global names the field being edited; a field that takes over first makes
 * the previous one resign, then switches the platform's text input on. Typing and deleting go
 * through replace(), which asks the delegate, changes the text and sends the changed event.
 * Drawing reads the same state: the clear button narrows the text area, and editing adds the caret
 * and the shift.
 */
#include "ui/text_field.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>

#include "common/font/font.h"
#include "ui/graphics_context.h"
#include "ui/text_layout.h"
#include "ui/touch.h"

namespace {

// Weak, so that editing does not keep a field alive; an expired pointer counts as no field
// editing.
std::weak_ptr<TextField> g_first_responder;

bool g_text_input_on = false;

// The caret and a little air after the text.
constexpr float kCaretRoom = 4;

// The platform's text input runs while a field is being edited (on phones it shows the keyboard).
void switch_text_input(bool on) {
  g_text_input_on = on;
  // Without SDL's video subsystem just the flag changes.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (on) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

std::u32string decode(const std::string& utf8) {
  std::u32string out;
  const char* p = utf8.c_str();
  const char* end = p + utf8.size();
  while (p < end) {
    int32_t code = font_decode_utf8(&p);
    // Negative codes are dropped. The loop ends because the decoder moves p forward.
    if (code >= 0) out.push_back(static_cast<char32_t>(code));
  }
  return out;
}

std::string encode(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // For é (U+00E9): 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

// The weak pointer to this field has expired by the time its destructor runs, so isEditing() can't
// tell any more; the flag together with the expired pointer does.
TextField::~TextField() {
  // The field being edited died while editing.
  if (g_text_input_on && g_first_responder.expired()) switch_text_input(false);
}

std::string TextField::text() const { return encode(text_); }

void TextField::setText(const std::string& text) {
  text_ = decode(text);
  setNeedsDisplay();
}

bool TextField::isClearButtonVisible() const {
  if (text_.empty()) return false;
  switch (clear_button_mode_) {
    case TextFieldViewMode::Never:
      return false;
    case TextFieldViewMode::WhileEditing:
      return isEditing();
    case TextFieldViewMode::UnlessEditing:
      return !isEditing();
    case TextFieldViewMode::Always:
      return true;
  }
  return false;
}

Rect TextField::clearButtonRect() const {
  // Bounds 200 wide and 30 high give a 30 by 30 square from x = 170.
  float side = bounds().size.height;
  return rect_make(bounds().maxX() - side, bounds().minY(), side, side);
}

std::shared_ptr<TextField> TextField::currentFirstResponder() { return g_first_responder.lock(); }

bool TextField::isEditing() const { return g_first_responder.lock().get() == this; }

bool TextField::becomeFirstResponder() {
  if (isEditing()) return true;
  // Holds the field through the delegate calls and actions below, which may drop its other owners.
  // The field must therefore be owned by a shared_ptr.
  auto keep = std::static_pointer_cast<TextField>(shared_from_this());
  auto delegate = delegate_.lock();
  if (delegate && !delegate->textFieldShouldBeginEditing(*this)) return false;
  // A refusal by the old field leaves it editing. Its resigning switches text input off, so
  // switching it on must come afterwards.
  if (auto current = g_first_responder.lock(); current && !current->resignFirstResponder()) return false;
  g_first_responder = keep;
  setNeedsDisplay();
  switch_text_input(true);
  if (delegate) delegate->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(kControlEventEditingDidBegin);
  return true;
}

bool TextField::resignFirstResponder() {
  if (!isEditing()) return true;
  auto keep = shared_from_this();
  auto delegate = delegate_.lock();
  if (delegate && !delegate->textFieldShouldEndEditing(*this)) return false;
  // Cleared before the notifications, so a delegate or action that asks isEditing() already gets
  // false.
  g_first_responder.reset();
  setNeedsDisplay();
  switch_text_input(false);
  if (delegate) delegate->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(kControlEventEditingDidEnd);
  return true;
}

// The location must lie within the text, or the string's replace throws. Callers hold a shared_ptr
// to the field, since the delegate and the actions run in here.
bool TextField::replace(TextRange range, const std::u32string& replacement) {
  if (auto delegate = delegate_.lock();
      delegate && !delegate->textFieldShouldChangeCharacters(*this, range, encode(replacement)))
    return false;
  text_.replace(static_cast<size_t>(range.location), static_cast<size_t>(range.length), replacement);
  setNeedsDisplay();
  sendActionsForControlEvents(kControlEventEditingChanged);
  return true;
}

void TextField::insertText(const std::string& utf8) {
  if (!isEditing()) return;
  std::u32string typed;
  for (char32_t c : decode(utf8)) {
    // Line breaks, tabs and delete go before the filter sees them.
    bool control = c < 0x20 || c == 0x7F;
    if (!control && (!filter_ || filter_(c))) typed.push_back(c);
  }
  if (maximum_length_ > 0) {
    // With a limit of 10 and 8 characters present, 2 of 5 typed ones are kept. setText() applies
    // no limit, so the text may already be longer; the 0 keeps a negative room from becoming a
    // huge size_t.
    size_t room = static_cast<size_t>(std::max(maximum_length_ - length(), 0));
    if (typed.size() > room) typed.resize(room);
  }
  if (typed.empty()) return;
  auto keep = shared_from_this();
  replace({length(), 0}, typed);
}

void TextField::deleteBackward() {
  if (!isEditing() || text_.empty()) return;
  auto keep = shared_from_this();
  // Removes one code point: a letter followed by a separate combining accent loses just the
  // accent.
  replace({length() - 1, 1}, {});
}

void TextField::pressReturn() {
  if (!isEditing()) return;
  auto keep = shared_from_this();
  auto delegate = delegate_.lock();
  if (delegate && !delegate->textFieldShouldReturn(*this)) return;
  sendActionsForControlEvents(kControlEventEditingDidEndOnExit);
  // Resigning asks the delegate once more, so the field may still stay in editing.
  if (return_key_type_ == ReturnKeyType::Done) resignFirstResponder();
}

// Works outside editing too, as the button can show then. The delegate is asked
// textFieldShouldClear here, not the question replace() puts.
void TextField::clear() {
  if (text_.empty()) return;
  auto keep = shared_from_this();
  if (auto delegate = delegate_.lock(); delegate && !delegate->textFieldShouldClear(*this)) return;
  text_.clear();
  setNeedsDisplay();
  sendActionsForControlEvents(kControlEventEditingChanged);
}

void TextField::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
  // All of this is read before the base class handles the touch, since its actions may change the
  // text and with it the button. A tap needs tracking on before that call and off after it.
  bool tracking = isTracking();
  Point location = touches.front()->locationInView(this);
  bool inside = pointInside(location);
  bool on_clear = isClearButtonVisible() && clearButtonRect().contains(location);
  auto keep = shared_from_this();
  Control::touchesEnded(touches, event);
  if (!tracking || isTracking() || !inside) return;  // not a tap of this field
  if (on_clear) {
    clear();
  } else {
    becomeFirstResponder();
  }
}

Rect TextField::textRectForBounds(const Rect& bounds) const {
  Rect area = bounds;
  if (isClearButtonVisible()) area.size.width = std::max(clearButtonRect().minX() - bounds.minX(), 0.0f);
  return area;
}

void TextField::drawRect(GraphicsContext& context, const Rect& rect) {
  Rect area = textRectForBounds(rect);
  cairo_t* cr = context.cairo();
  cairo_save(cr);
  cairo_rectangle(cr, area.minX(), area.minY(), area.size.width, area.size.height);
  // The clip lasts until the restore below, so the clear button is drawn outside it.
  cairo_clip(cr);
  TextStyle style;
  style.font = font_;
  style.lineBreakMode = LineBreakMode::Clip;
  std::string shown = text();
  float width = shown.empty() ? 0 : text_size(shown, font_).width;
  // While typing, the end of a long text stays in sight with the caret after it.
  float shift = isEditing() ? std::max(width + kCaretRoom - area.size.width, 0.0f) : 0;
  // A text 150 wide in an area of 100 shifts by 150 + 4 - 100 = 54 while editing. The line then
  // starts 54 left of the area and is 154 wide, and the caret covers 97 to 99 within the area.
  Rect line = rect_make(area.minX() - shift, area.minY(), std::max(area.size.width, width + kCaretRoom),
                        area.size.height);
  if (shown.empty()) {
    text_draw(cr, placeholder_, style, line,
              {text_color_.r, text_color_.g, text_color_.b, text_color_.a * 0.4f});
  } else {
    text_draw(cr, shown, style, line, text_color_);
  }
  if (isEditing()) {
    context.setFillColor(presentation().tintColor);
    // At font size 20 the caret is 24 high, from 12 above the area's middle.
    context.fillRect(
        rect_make(line.minX() + width + 1, area.midY() - font_.size * 0.6f, 2, font_.size * 1.2f));
  }
  cairo_restore(cr);
  if (!isClearButtonVisible()) return;
  Rect button = clearButtonRect();
  float side = std::min(button.size.width, button.size.height) * 0.5f;
  Rect disc = rect_make(button.midX() - side / 2, button.midY() - side / 2, side, side);
  context.setFillColor(Color::white(0.6f, 1));
  context.fillEllipseInRect(disc);
  float arm = side * 0.2f;
  context.setStrokeColor(Color::white(1, 1));
  context.setLineWidth(std::max(side * 0.1f, 1.0f));
  context.beginPath();
  context.moveTo({disc.midX() - arm, disc.midY() - arm});
  context.addLineTo({disc.midX() + arm, disc.midY() + arm});
  context.moveTo({disc.midX() + arm, disc.midY() - arm});
  context.addLineTo({disc.midX() - arm, disc.midY() + arm});
  context.strokePath();
}

bool text_field_character_is_not_emoji(char32_t c) {
  bool pictograph =
      (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF);
  // Refused as well, so that no invisible remainder of an emoji stays in the text: a heart typed
  // as U+2764 U+FE0F loses both.
  bool joiner = c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0020 && c <= 0xE007F);
  return !pictograph && !joiner;
}

/*
 * Restyles buttons on press, release and enable by handing a small record of changes to one shared
 * animation helper. The setHighlighted overrides do not call the base class, while the setEnabled
 * overrides call it first and then lay their look over the result. No look is remembered: a later
 * call replaces what an earlier one set, so the last call decides what the button shows.
 */
#include "app/editor/editor_buttons.h"

#include <optional>

namespace {

constexpr double kLookSeconds = 0.2;
constexpr uint32_t kChosenBlue = 0x17D2FA;
constexpr float kRoundPressedScale = 1.05f;
constexpr float kSmallPressedScale = 1.03f;

// What one look changes; an unset part stays as it is.
struct ButtonLook {
  Color background;
  std::optional<Color> tint;
  std::optional<Color> title;
  std::optional<float> scale;
};

// The title colour holds for the normal and the disabled state alike, so the button's own fading
// of a disabled title never adds to the look.
void set_title_color(Button& button, const Color& color) {
  button.setTitleColor(color, kControlStateNormal);
  button.setTitleColor(color, kControlStateDisabled);
}

// The title colour changes at once, outside the animation, while background, tint and scale move
// over 0.2 s. The block holds references to both arguments and the callers pass temporary looks,
// so it has to run before animateWithDuration returns.
void show_look(Button& button, const ButtonLook& look) {
  if (look.title) set_title_color(button, *look.title);
  View::animateWithDuration(kLookSeconds, [&button, &look] {
    button.setBackgroundColor(look.background);
    if (look.tint) button.imageView()->setTintColor(*look.tint);
    // The scale replaces the transform instead of multiplying it, so repeated presses do not add
    // up and 1.0 brings back the plain size.
    if (look.scale) button.setTransform(AffineTransform::scale(*look.scale, *look.scale));
  });
}

Color chosen_blue() { return colorWithHex(kChosenBlue); }

}  // namespace

void EditorRoundedRectButton::setHighlighted(bool highlighted) {
  show_look(*this, highlighted ? ButtonLook{Color::white(1, 1), {}, Color::white(0.1f, 1), {}}
                               : ButtonLook{Color::white(0.82f, 0.8f), {}, Color::white(0.2f, 1), {}});
}

void EditorRoundedRectButton::setEnabled(bool enabled) {
  Button::setEnabled(enabled);
  show_look(*this, enabled ? ButtonLook{Color::white(0.82f, 0.8f), {}, Color::white(0.2f, 1), {}}
                           : ButtonLook{Color::white(0.7f, 0.5f), {}, Color::white(0.1f, 1), {}});
}

void EditorRoundButton::setHighlighted(bool highlighted) {
  show_look(*this, highlighted ? ButtonLook{Color::white(1, 1), Color::white(0.1f, 1), {}, kRoundPressedScale}
                               : ButtonLook{Color::white(0.1f, 0.8f), Color::white(1, 0.7f), {}, 1.0f});
}

void EditorSmallRoundButton::setHighlighted(bool highlighted) {
  show_look(*this, highlighted
                       ? ButtonLook{Color::white(0.8f, 0.6f), Color::white(1, 1), Color::white(1, 1),
                                    kSmallPressedScale}
                       : ButtonLook{Color::clear(), Color::white(1, 0.7f), Color::white(1, 0.7f), 1.0f});
}

void EditorRoundSubmenuButton::setHighlighted(bool highlighted) {
  // The enabled check keeps a chosen, disabled button blue when a press on it ends; without it the
  // release would clear the button to its resting look.
  if (highlighted || !isEnabled()) {
    show_look(*this, {chosen_blue(), Color::white(0.1f, 1), Color::white(0.1f, 1), kRoundPressedScale});
  } else {
    show_look(*this, {Color::clear(), Color::white(1, 0.7f), Color::white(1, 0.7f), 1.0f});
  }
}

void EditorRoundSubmenuButton::setEnabled(bool enabled) {
  Button::setEnabled(enabled);
  show_look(*this, enabled ? ButtonLook{Color::clear(), Color::white(1, 0.7f), Color::white(1, 0.7f), 1.0f}
                           : ButtonLook{chosen_blue(), Color::white(0.1f, 1), Color::white(0.1f, 1), 1.0f});
}

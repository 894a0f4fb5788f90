/*
 * Edits the focused text field from SDL events, looking the field up anew each time, so nothing is
 * remembered between calls.
 */
#include "ui/sdl_text_input.h"

#include <SDL.h>

#include "ui/text_field.h"

bool sdl_text_input_handle_event(const SDL_Event& event) {
  auto field = TextField::currentFirstResponder();
  if (!field) return false;
  switch (event.type) {
    case SDL_TEXTINPUT:
      field->insertText(event.text.text);
      return true;
    case SDL_KEYDOWN:
      switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE:
          field->deleteBackward();
          return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
          // Repeats are still consumed, but a held key presses return once.
          if (!event.key.repeat) field->pressReturn();
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

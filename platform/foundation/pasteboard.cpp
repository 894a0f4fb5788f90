/*
 * Passes text to the SDL clipboard when video is up, else to a member string.
 */
#include "platform/foundation/pasteboard.h"

#include <SDL.h>

#include "platform/base/log.h"

namespace {

bool has_desktop() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

Pasteboard& Pasteboard::general() {
  static Pasteboard board;
  return board;
}

bool Pasteboard::setString(const std::string& text) {
  // Kept before the desktop is tried, so a refusal does not lose it.
  kept_ = text;
  if (!has_desktop()) return true;
  if (SDL_SetClipboardText(text.c_str()) == 0) return true;
  LOG("clipboard: the desktop refused the text: %s", SDL_GetError());
  return false;
}

std::string Pasteboard::string() const {
  if (!has_desktop()) return kept_;
  char* text = SDL_GetClipboardText();
  std::string read = text ? text : "";
  // SDL allocated this text, so it is freed once copied.
  SDL_free(text);
  return read;
}

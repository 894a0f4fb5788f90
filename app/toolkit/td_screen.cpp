#include "app/toolkit/td_screen.h"

#include <memory>

#include "app/shell/app_shell.h"

TDScreen::TDScreen(const Rect& frame) : View(frame) {}

void TDScreen::show() {
  shell_answer(&AppShell::setActive_screen, std::static_pointer_cast<TDScreen>(shared_from_this()));
  setHidden(false);
}

void TDScreen::hide() { setHidden(true); }

bool TDScreen::back() { return false; }

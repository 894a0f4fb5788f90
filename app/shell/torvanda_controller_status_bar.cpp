// The menu status bar over the screens. The game has no status bar yet: until it comes, the
// switches' calls find none and change nothing, as the calls to any missing view do.
#include "app/shell/torvanda_controller.h"

void TorvandaController::showStatusBarAnimated(bool /*animated*/) {}

void TorvandaController::hideStatusBar() {}

void TorvandaController::updateStatusBarAnimated() {}

void TorvandaController::setStatusBarBackShown(bool /*shown*/) {}

#include "app/options/options_view.h"

#include <string>

OptionsView::OptionsView(int activeScreen, const Rect& /*frame*/)
    : StandInAlert("OptionsView", "Page " + std::to_string(activeScreen)), activeScreen_(activeScreen) {}

#include "app/career/career_screen.h"

#include <nlohmann/json.hpp>

CareerScreen::CareerScreen(const Rect& frame) : StandInScreen(frame, "CareerScreen") {}

void CareerScreen::show() { showWithEvent(nullptr, false); }

void CareerScreen::showWithEvent(const Json& event, bool showUnlock) {
  showUnlock_ = showUnlock;
  setDetail(stand_in_describe(event));
  StandInScreen::show();
}

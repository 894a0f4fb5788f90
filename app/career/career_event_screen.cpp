#include "app/career/career_event_screen.h"

CareerEventScreen::CareerEventScreen(const Rect& frame, const Json& event)
    : StandInScreen(frame, "CareerEventScreen") {
  setDetail(stand_in_describe(event));
}

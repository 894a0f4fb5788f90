#include "tests/support/race_start.h"

#include "app/race/pre_race_stand_in_view.h"
#include "app/race/race_view_controller.h"
#include "ui/button.h"

std::shared_ptr<PreRaceStandInView> shown_pre_race_view(const RaceViewController& race) {
  return std::dynamic_pointer_cast<PreRaceStandInView>(race.displayedOverlay());
}

bool press_start(const RaceViewController& race) {
  auto view = shown_pre_race_view(race);
  if (!view) return false;
  view->startButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  return true;
}

#pragma once

#include <memory>

class PreRaceStandInView;
class RaceViewController;

// The pre-race view the race shows, or null.
std::shared_ptr<PreRaceStandInView> shown_pre_race_view(const RaceViewController& race);

// Taps START on the race's pre-race view; false when none is shown.
bool press_start(const RaceViewController& race);

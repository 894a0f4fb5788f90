#pragma once

#include <memory>
#include <string>

class Button;
class RaceViewController;
class View;

// The pre-race view the race shows (the hot-seat turn view or one of the others), or null.
std::shared_ptr<View> shown_pre_race_view(const RaceViewController& race);

// What a pre-race view stands for: "HOT SEAT", "RALLY STAGE", "SINGLE RACE", "TEST RACE" or "USER
// TRACK"; empty for any other view.
std::string pre_race_view_kind(const View& view);

// The start button of the race's pre-race view, or null.
std::shared_ptr<Button> pre_race_start_button(const RaceViewController& race);

// Taps START on the race's pre-race view (whether or not its fade-in has ended; the hot-seat turn view
// takes START NOW only once its buttons are in); false when none is shown.
bool press_start(const RaceViewController& race);

#pragma once

#include <memory>
#include <string>

class Button;
class RaceViewController;
class View;

// The pre-race view the race shows (a stand-in or one of the career's), or null.
std::shared_ptr<View> shown_pre_race_view(const RaceViewController& race);

// What a pre-race view stands for: the stand-in's name, "RALLY STAGE" or "SINGLE RACE"; empty for
// any other view.
std::string pre_race_view_kind(const View& view);

// The start button of the race's pre-race view, or null.
std::shared_ptr<Button> pre_race_start_button(const RaceViewController& race);

// Taps START on the race's pre-race view (whether or not its fade-in has ended); false when none is
// shown.
bool press_start(const RaceViewController& race);

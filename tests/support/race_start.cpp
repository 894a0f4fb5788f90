/*
 * Finds the pre-race view over a race by its dynamic type and presses its start button for a test.
 * The lookups build on each other: the displayed overlay is narrowed to a known view, the view
 * gives its button, and a null on the way makes press_start return false.
 */
#include "tests/support/race_start.h"

#include "app/prerace/editor_race_view.h"
#include "app/prerace/rally_pre_race_view.h"
#include "app/prerace/rally_single_race_view.h"
#include "app/prerace/user_track_pre_race_view.h"
#include "app/race/race_view_controller.h"
#include "app/results/race_hot_seat_pre_race_view.h"
#include "app/toolkit/td_zooming_button.h"
#include "ui/button.h"

std::shared_ptr<View> shown_pre_race_view(const RaceViewController& race) {
  const std::shared_ptr<View>& view = race.displayedOverlay();
  // An overlay of another type fails both casts, as does a null one, and the result is null.
  if (std::dynamic_pointer_cast<RaceHotSeatPreRaceView>(view) ||
      std::dynamic_pointer_cast<PreRaceLayout>(view))
    return view;
  return nullptr;
}

std::string pre_race_view_kind(const View& view) {
  // A PreRaceLayout of a type not tested here gives the empty string, although shown_pre_race_view
  // does return it.
  if (dynamic_cast<const RaceHotSeatPreRaceView*>(&view)) return "HOT SEAT";
  if (dynamic_cast<const RaceRallyPreRaceView*>(&view)) return "RALLY STAGE";
  if (dynamic_cast<const RaceRallySingleRaceView*>(&view)) return "SINGLE RACE";
  if (dynamic_cast<const RaceEditorRaceView*>(&view)) return "TEST RACE";
  if (dynamic_cast<const RaceUGCPreRaceView*>(&view)) return "USER TRACK";
  return "";
}

std::shared_ptr<Button> pre_race_start_button(const RaceViewController& race) {
  const std::shared_ptr<View> view = shown_pre_race_view(race);
  if (auto hotSeat = std::dynamic_pointer_cast<RaceHotSeatPreRaceView>(view)) return hotSeat->startButton();
  if (auto layout = std::dynamic_pointer_cast<PreRaceLayout>(view)) return layout->startButton();
  return nullptr;
}

bool press_start(const RaceViewController& race) {
  const std::shared_ptr<Button> button = pre_race_start_button(race);
  if (!button) return false;
  // The action goes straight to the button, not through a touch on the view tree. The true that
  // follows says it was sent, not that the race began.
  button->sendActionsForControlEvents(kControlEventTouchUpInside);
  return true;
}

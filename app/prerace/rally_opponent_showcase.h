#pragma once

#include <memory>

#include "platform/foundation/json_fwd.h"
#include "ui/view.h"

// One card of the starting grid's showcase: the driver's round portrait with the flag, the name, and
// the car's picture and title. It starts transparent. show() slides it in from 30 points right
// (0.4 s), holds it 1.5 s and slides it out 30 points left (0.4 s); then it hides, goes back to its
// place and tells its owner, which is held weakly: once the owner is gone the sequence stops.
// Main thread only.
class RaceRallyPreRaceView;

class RaceRallyOpponentShowcase : public View {
 public:
  RaceRallyOpponentShowcase(const Json& racer, const Json& stage);

  // The owner, told when the card has gone.
  void setParent(std::weak_ptr<RaceRallyPreRaceView> parent) { parent_ = std::move(parent); }

  void show();
  void hide();

 private:
  std::weak_ptr<RaceRallyPreRaceView> parent_;
};

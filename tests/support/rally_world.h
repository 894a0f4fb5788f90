#pragma once

#include <functional>
#include <string>

#include "app/player/td_player.h"
#include "tests/support/fake_game_center.h"
#include "tests/support/fake_social_sign_in.h"
#include "tests/support/player_world.h"
#include "tests/support/rally_career.h"

// A profile over the rally career (nine opponents, the fixture events) in a PlayerWorld on a
// hand-driven clock, signed out of a fake game centre and a fake social service. The career draws its
// opponents and coin flips from an engine of fixed seed. The career and the profile go with the world.
class RallyWorld {
 public:
  // `edit` changes the career source; `root` as for PlayerWorld. Without `useFake` the profile has
  // the program's own game centre stand-in.
  explicit RallyWorld(
      const std::function<void(Json& source)>& edit = [](Json&) {}, const std::string& root = "",
      bool useFake = true);
  RallyWorld(const RallyWorld&) = delete;
  RallyWorld& operator=(const RallyWorld&) = delete;

  // Runs the saves queued so far.
  void settle() { loop.advance(0.0); }
  // Starts the event and drives its stages in the times given by stage key; the rally stays open.
  void drive(const std::string& eventKey, const Json& times);

  ManualClockLoop loop;
  RallyCareerBundle bundle;
  PlayerWorld world;
  FakeGameCenter gameCenter{world.center};
  FakeSocialSignIn social;
  TDPlayer& player;
};

#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/player/td_player.h"
#include "tests/support/fake_game_center.h"
#include "tests/support/player_world.h"

// The bundle's whole career played at gold by a new profile through the profile's own calls, as the
// career, race and results screens make them: the welcome funds of the garage's first visit; each
// rally's stages driven in their gold times (saving the medal and the rally time, and evaluating the
// achievements after every stage), the rally finished in its overall place and its rewards paid; each
// duel won on every stage with its objective met; each season's championship opened once its events
// are done, the events the career unlocks saved, and every completed mission claimed. Between two
// events the clock runs on three hours, so that no perk won by a mission lasts into the next event.
// The catalogues are the bundle's own (career.data and fleet.data as the build made them); the
// profile is signed out of a fake game centre and keeps its achievements in its save.
class CareerPlaythrough {
 public:
  CareerPlaythrough();
  ~CareerPlaythrough();
  CareerPlaythrough(const CareerPlaythrough&) = delete;
  CareerPlaythrough& operator=(const CareerPlaythrough&) = delete;

  // Plays every event of the career in its order, each only once it is unlocked; events that never
  // open are left out of `played`.
  void play();

  // What one event paid, and the profile's cash and coins once it was paid.
  struct EventPay {
    std::string event_key;
    int season = 0;
    int stages = 0;
    int cash = 0, coins = 0;  // paid by the event: the rally's rewards, missions and level-ups
  };
  std::vector<EventPay> played;
  int welcome_funds = 0;

  ManualClockLoop loop;
  PlayerWorld world{loop};
  FakeGameCenter game_center{world.center};
  TDPlayer* player = nullptr;

 private:
  void play_rally(const std::string& event_key);
  void play_duel(const std::string& event_key);
  void claim_missions(const std::string& event_key);
  void open_what_the_career_unlocks();
};

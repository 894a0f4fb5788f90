#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/player/td_player.h"
#include "tests/support/fake_game_center.h"
#include "tests/support/player_world.h"

// The bundle's whole career played by a new profile through the profile's and the garage's own calls,
// as the career, garage, race and results screens make them: the welcome funds of the garage's first
// visit; before each event the car of its class (one owned, else the cheapest the garage sells the
// player: its level reached and its price paid), made active; each rally, duel and championship raced
// stage by stage in the times a driver gives, each time saved as the race screen saves it, the rally
// finished in its overall place and the achievements evaluated as the stage results do, its rewards
// credited as the rally-completed view credits them; then the events the career unlocks and the
// championships whose season qualifies opened as the launch and the career screen open them. Events
// are played in the career's order, each once, until one stays locked or no car of its class can be
// bought. Between two events the clock runs on three hours, so that no perk won by a mission lasts
// into the next event. The catalogues are the bundle's own (career.data and fleet.data as the build
// made them); the profile is signed out of a fake game centre and keeps its achievements in its save.
class CareerPlaythrough {
 public:
  // The time (hundredths) the player drives on a stage, from the stage and its opponents' times.
  using Driver = std::function<int(const Json& stage, const Json& opponentTimes)>;
  // Each stage's gold time.
  static Driver goldTimes();
  // The reference driver's time on each stage, from the runs the medal times were taken from.
  static Driver referenceTimes();
  // A second slower than the slowest opponent.
  static Driver lastPlaces();

  // `medalsAndMissions`: besides, every stage driven keeps the gold medal, each duel's objectives are
  // met and every completed mission is claimed (no screen of the game records these).
  explicit CareerPlaythrough(Driver driver = goldTimes(), bool medalsAndMissions = true);
  ~CareerPlaythrough();
  CareerPlaythrough(const CareerPlaythrough&) = delete;
  CareerPlaythrough& operator=(const CareerPlaythrough&) = delete;

  void play();

  // One event played: its car, the overall place, what the event paid (the rally's rewards, missions
  // and level-ups; a car bought before it is not counted) and the profile after it.
  struct EventPay {
    std::string event_key;
    int season = 0;
    int stages = 0;
    std::string car;  // the car's title
    bool bought = false;
    int place = 0;                                        // overall, from 1
    int cash = 0, coins = 0;                              // paid by the event
    int cash_after = 0, fame_after = 0, level_after = 0;  // level as shown, from 1
  };
  std::vector<EventPay> played;
  int welcome_funds = 0;
  // Where and why the career stopped; empty when every event was played.
  std::string stopped;
  // The played events, one line each: key, title, class, car (bought or owned), place, cash, fame,
  // level; then where the career stopped.
  std::string table() const;

  ManualClockLoop loop;
  PlayerWorld world{loop};
  FakeGameCenter game_center{world.center};
  TDPlayer* player = nullptr;

 private:
  // The car of the event's class the player races, bought when none is owned; false (with `stopped`
  // set) when the garage sells the player none.
  bool takeCarFor(const std::string& event_key, EventPay& pay);
  void playRally(const std::string& event_key, EventPay& pay);
  void meetDuelObjectives(const std::string& event_key);
  void claimMissions(const std::string& event_key);
  void openWhatTheCareerUnlocks();
  // Why the event is still locked.
  std::string whyLocked(const std::string& event_key) const;

  Driver driver_;
  bool medals_and_missions_;
};

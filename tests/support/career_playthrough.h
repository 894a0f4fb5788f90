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
// stage by stage in the times a driver gives, each time saved as the race screen saves it (a new
// record keeps the stage's medal as it was), the rally finished in its overall place (which records a
// duel won on a stage) and the achievements evaluated as the stage results do, its rewards credited as
// the rally-completed view credits them; then the events the career unlocks and the championships
// whose season qualifies opened as the launch and the career screen open them. Nothing else is
// awarded: no screen of the game completes a challenge or a mission objective or claims a mission.
// Events are played in the career's order. An event that leaves the next one locked (a duel not
// beaten on every stage, a championship finished below its place) is driven again, at most
// kMaxReplays times, the driver trying harder each time; the career stops where an event stays locked
// or no car of its class can be bought, and says why. Between two events the clock runs on three
// hours. The catalogues are the bundle's own (career.data and fleet.data as the build made them); the
// profile is signed out of a fake game centre and keeps its achievements in its save.
class CareerPlaythrough {
 public:
  static constexpr int kMaxReplays = 3;

  // The time (hundredths) the player drives on a stage, from the stage, its opponents' times (fastest
  // first) and how many times the event was driven before.
  using Driver = std::function<int(const Json& stage, const Json& opponentTimes, int replay)>;
  // Each stage's gold time.
  static Driver goldTimes();
  // The reference driver's time on each stage, from the runs the medal times were taken from.
  static Driver referenceTimes();
  // Between the opponents around the place (1 to 8) on every stage: in it, one place better for each
  // time the event was driven before.
  static Driver places(int place);
  // A second slower than the slowest opponent, however often.
  static Driver lastPlaces();

  explicit CareerPlaythrough(Driver driver = goldTimes());
  ~CareerPlaythrough();
  CareerPlaythrough(const CareerPlaythrough&) = delete;
  CareerPlaythrough& operator=(const CareerPlaythrough&) = delete;

  void play();

  // One event played: its car, the overall place of its last drive, the medal its card shows (the
  // place medal of its fastest finished rally), the medals its stages' records hold, how often it was
  // driven again, what the event paid over all its drives (the rallies' rewards and level-ups; a car
  // bought before it is not counted) and the profile after it.
  struct EventPay {
    std::string event_key;
    int season = 0;
    int stages = 0;
    std::string car;  // the car's title
    bool bought = false;
    int place = 0;             // overall, from 1
    std::string medal;         // "gold", "silver", "bronze" or "author"
    std::string stage_medals;  // one letter a stage: G, S, B, D a duel won, T a time trial, - none
    int replays = 0;
    int cash = 0, coins = 0;                              // paid by the event
    int cash_after = 0, fame_after = 0, level_after = 0;  // level as shown, from 1
  };
  std::vector<EventPay> played;
  int welcome_funds = 0;
  // Where and why the career stopped; empty when every event was played.
  std::string stopped;
  // The played events, one line each: key, title, class, car (bought or owned), place, medal, stage
  // medals, replays, paid cash, cash, fame, level; then where the career stopped.
  std::string table() const;
  // The replays of each season, by season index.
  std::vector<int> replaysBySeason() const;

  ManualClockLoop loop;
  PlayerWorld world{loop};
  FakeGameCenter game_center{world.center};
  TDPlayer* player = nullptr;

 private:
  // The car of the event's class the player races, bought when none is owned; false (with `stopped`
  // set) when the garage sells the player none.
  bool takeCarFor(const std::string& event_key, EventPay& pay);
  void playRally(const std::string& event_key, int replay, EventPay& pay);
  // As the race screen at a valid finish on a career stage.
  void saveStageRecord(const std::string& stage_key, int time);
  // What the event's card and its stages' records show.
  void readMedals(const std::string& event_key, EventPay& pay) const;
  void openWhatTheCareerUnlocks();
  // Why the event is still locked; empty when it is open.
  std::string whyLocked(const std::string& event_key) const;

  Driver driver_;
};

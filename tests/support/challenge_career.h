#pragma once

#include <cstdint>
#include <vector>

#include "common/utils/json_fwd.h"
#include "tests/support/player_world.h"

class TDCareer;

// A random source that answers its numbers in turn, then zeros.
struct ScriptedRandom {
  std::vector<uint32_t> numbers;
  size_t next = 0;
  uint32_t operator()() { return next < numbers.size() ? numbers[next++] : 0; }
};

// A profile over a PlayerWorld with the scripted random source, and the catalogue career whose
// season 0 is replaced by events "A", "B", "C" and "D" of `stagesPerEvent` stages each ("A1" ...),
// every stage with the challenges "time" 6000, "speed" 120 and "medal" 1 and a server id.
class ChallengeCareer {
 public:
  ChallengeCareer(PlayerWorld& world, int stagesPerEvent);
  TDPlayer& player() { return *player_; }
  TDCareer& career() { return *career_; }
  ScriptedRandom random;

 private:
  TDPlayer* player_ = nullptr;
  TDCareer* career_ = nullptr;
};

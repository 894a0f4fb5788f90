#pragma once

#include <string>
#include <vector>

#include "platform/foundation/json_fwd.h"
#include "tests/support/program_output.h"

// A walk through the game as a player takes it: input events at times on the stepped clock (a frame
// is `step` s however long it takes to draw, so each event meets the same screen on a loaded
// machine) and a picture of each screen reached, written to "game_walk/<route>_<screen>.png"
// next to the test's output. The game runs headless from launch on an empty profile, reporting the
// pictures and texts the bundle lacks.
class GameWalk {
 public:
  GameWalk(std::string route, double step);

  void tap(double at, int x, int y);
  void key(double at, const std::string& key);
  void text(double at, const std::string& text);
  void padPress(double at, const std::string& button);
  // Any other event of the input script.
  void event(const Json& event);
  // The frame shown at `at`, as the picture of the screen.
  void picture(double at, const std::string& screen);

  // Runs the game for `seconds` of the stepped clock with the extra arguments, its settings, data and
  // cache below `home`.
  ProgramOutput run(double seconds, const std::string& arguments, const std::string& home) const;

  // The files of the pictures asked for, in order.
  const std::vector<std::string>& pictures() const { return pictures_; }

 private:
  std::string route_;
  double step_;
  std::vector<std::string> pictures_;
  std::vector<Json> events_;
};

// What went wrong in a walk's log: the pictures and texts the bundle lacked, the alerts of an error
// shown and the lines of the walk's list of error texts; one line each, none when the walk was clean.
std::vector<std::string> game_walk_faults(const std::string& log);

// A picture that is not a plain screen: decoded, and showing some tens of colours; empty when it is,
// else why not.
std::string game_walk_picture_fault(const std::string& file);

// The last `count` bytes of the log, for a failure's message.
std::string game_walk_tail(const std::string& log, size_t count = 6000);

#pragma once

#include <memory>
#include <string>

#include "tests/support/fake_game_center.h"
#include "tests/support/fake_social_sign_in.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_env.h"

class AppDelegate;
class UserDefaults;

// The whole game launched inside the test process as the program launches it headless: the
// application delegate, its root controller and frame loop on the stepped clock, the bundle, the
// settings, profile, database and cache below `home`, and the game server at `serverAddress`; but
// with the test's social and game-centre services, which the test may sign in (the program's own
// never sign in). Input reaches it only as a script of input events, played from its first frame
// as `--input-script` plays them, and its pictures and texts missed and alerts shown are logged as
// `--walk-report` logs them. It makes the program's singletons (the main loop, the standard
// settings, the profile): one launch per test process.
class InProcessGame {
 public:
  InProcessGame(const std::string& serverAddress, const std::string& home);
  ~InProcessGame();
  InProcessGame(const InProcessGame&) = delete;
  InProcessGame& operator=(const InProcessGame&) = delete;

  // The settings store, for what the launch should find set.
  UserDefaults& settings();
  // Launches the game and turns its frames, `step` seconds of the clock each, for `seconds`,
  // playing the input script file `script` from the first frame on; false (logged) when the launch
  // found no GL context or the process launched a game before.
  bool run(const std::string& script, double step, double seconds);
  // The lines logged since the game was made, each ending in a newline.
  std::string log() const;

  FakeSocialSignIn social;
  FakeGameCenter gameCenter;

 private:
  ScopedEnv config_home_;
  ScopedEnv data_home_;
  ScopedEnv cache_home_;
  LogCapture log_;
  std::shared_ptr<AppDelegate> delegate_;
};

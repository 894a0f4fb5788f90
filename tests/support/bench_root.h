#pragma once

#include <memory>

#include "app/shell/app_shell.h"
#include "app/shell/torvanda_controller.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/player_world.h"
#include "tests/support/recording_settings.h"
#include "ui/ui_run_loop.h"

// The root controller over a player world with its profile, on a hand-driven clock that the UI runs
// on, its shell calls going to the world's shell fake: what the screen benchmarks build on.
class BenchRoot {
 public:
  BenchRoot() {
    world.makePlayer();
    controller = TorvandaController::create(world.shellServices(settings));
    AppShell::setSharedInstance(world.shell);
  }
  ~BenchRoot() { controller.reset(); }
  BenchRoot(const BenchRoot&) = delete;
  BenchRoot& operator=(const BenchRoot&) = delete;

  // The screen's frame: the root controller's metrics.
  static Rect screenFrame() {
    return rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                     static_cast<float>(TorvandaController::h()));
  }

  // Installs the loop for the UI first and takes it away last.
  struct LoopInstall {
    explicit LoopInstall(RunLoop& loop) {
      loop.useManualClock(100.0);
      ui_set_run_loop(&loop);
    }
    ~LoopInstall() { ui_set_run_loop(nullptr); }
  };

  RunLoop loop;
  LoopInstall installed{loop};
  PlayerWorld world{loop};
  RecordingSettings settings{loop};
  std::shared_ptr<TorvandaController> controller;
};

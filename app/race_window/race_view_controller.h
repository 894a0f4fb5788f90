#pragma once

#include <memory>

#include "app/race_harness/race_script.h"
#include "app/race_harness/scripted_race_host.h"
#include "common/utils/json_fwd.h"
#include "ui/gl_view_controller.h"

// A developer's race in the game window, until the race screen takes its place: a GL view that
// prepares and starts a race of the track on its first frame and then steps and draws it every
// frame. The keyboard stands in for a game controller without analog sticks: left and right steer,
// up is button A (gas), down is button X (brake). Escape pauses and resumes. Main thread only.
class RaceViewController : public GLViewController {
 public:
  explicit RaceViewController(std::shared_ptr<const Json> track);
  ~RaceViewController() override;

  void update() override;
  void drawInRect(GLView& view, const Rect& rect) override;
  void pressesBegan() override;

  bool prepared() const { return prepared_; }

 private:
  void readKeyboard();

  std::shared_ptr<const Json> track_;
  RaceScript script_;
  RacePhase keys_;
  std::shared_ptr<ScriptedRaceHost> host_;
  bool started_ = false;
  bool prepared_ = false;
};

// The track of `dustrek --race [track]`: the named track document, else the bundle's default track;
// null (with a message on stderr) when it cannot be read.
std::shared_ptr<const Json> race_window_track(const char* path);

// Whether the arguments ask for the developer's race; path is the named track or null.
bool race_window_arguments(int argc, char** argv, const char** path);

#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "common/utils/json_fwd.h"
#include "ui/gl_view_controller.h"

class RaceTouch;
class Touch;
class WindowRaceHost;

// A developer's race in the game window, until the race screen takes its place: a GL view that
// prepares and starts a race of the track on its first frame, then steps it every frame and draws it
// while its picture changes. Its race screen (WindowRaceHost) reads the keyboard, whose presses arrive
// as events, and the active game controller; the mouse and fingers touch the race's on-screen
// controls (pause, restart, the buttons of the scheme). Escape and a controller's B button pause and
// resume. Main thread only.
class RaceViewController : public GLViewController {
 public:
  explicit RaceViewController(std::shared_ptr<const Json> track);
  ~RaceViewController() override;

  void update() override;
  void drawInRect(GLView& view, const Rect& rect) override;
  void pressesBegan() override;
  void keyDown(int scancode) override;
  void keyUp(int scancode) override;
  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;

  bool prepared() const { return prepared_; }

 private:
  // The race's fingers for the touches, made for those that begin and dropped for those that end.
  std::vector<std::shared_ptr<RaceTouch>> raceTouches(const TouchSet& touches, bool began);
  void forgetTouches(const TouchSet& touches);
  void endTouches(const TouchSet& touches);

  std::shared_ptr<const Json> track_;
  std::shared_ptr<WindowRaceHost> host_;
  std::unordered_map<const Touch*, std::shared_ptr<RaceTouch>> touches_;
  bool started_ = false;
  bool prepared_ = false;
};

// The track of `dustrek --race [track]`: the named track document, else the bundle's default track;
// null (with a message on stderr) when it cannot be read.
std::shared_ptr<const Json> race_window_track(const char* path);

// Whether the arguments ask for the developer's race; path is the named track or null.
bool race_window_arguments(int argc, char** argv, const char** path);

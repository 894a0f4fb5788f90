#pragma once

#include <memory>

#include "platform/foundation/display_link.h"
#include "ui/gl_view.h"
#include "ui/view_controller.h"

// The controller of a GL screen (race, editor, garage): its view is a GLView it draws; while the
// view is in the window and the controller is not paused, a display link on the UI run loop calls
// update() at the preferred rate and then draws a frame (drawInRect through the view) when the view
// needs one: update() asks with setNeedsDisplay() while the picture changes, so a still picture costs
// no drawing. A subclass that paces its frames with a display link of its own pauses these. The
// frames pause while the application is not active, unless the controller says otherwise.
class GLViewController : public ViewController, public GLViewDelegate {
 public:
  GLViewController() = default;
  ~GLViewController() override;

  // Frames per second wanted; the display's rate divided by a whole number (30 by default).
  int preferredFramesPerSecond() const { return preferred_fps_; }
  void setPreferredFramesPerSecond(int fps);
  // The rate frames actually come at.
  int framesPerSecond() const;
  bool isPaused() const { return paused_; }
  void setPaused(bool paused);
  // Pausing when the application will resign active, resuming when it becomes active again.
  bool pauseOnWillResignActive() const { return pause_on_resign_; }
  void setPauseOnWillResignActive(bool pause) { pause_on_resign_ = pause; }
  bool resumeOnDidBecomeActive() const { return resume_on_active_; }
  void setResumeOnDidBecomeActive(bool resume) { resume_on_active_ = resume; }
  // Seconds between the last two updates (0 before the second one).
  double timeSinceLastUpdate() const { return time_since_last_update_; }
  // Frames drawn by the display link.
  long framesDisplayed() const { return frames_displayed_; }

  std::shared_ptr<GLView> glView();

  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Called at every tick of the display link, before the frame's drawing.
  virtual void update() {}
  // Whether the window took input (touches, wheel, keys, presses) since the last update(); within
  // update() it tells whether input may have changed the picture.
  bool inputSinceLastUpdate() const { return input_since_update_; }
  // Stops the updates until the window takes input: for a screen whose picture only input changes,
  // which then leaves the frame loop asleep while it is still. Waiting does not count as time
  // between updates.
  void pauseUntilInput();
  bool waitsForInput() const { return display_link_ && display_link_->paused(); }
  void drawInRect(GLView& view, const Rect& rect) override;

 protected:
  void loadView() override;

 private:
  int frameInterval() const;
  void startFrames();
  void observeApplication();
  void frame(DisplayLink& link);

  int preferred_fps_ = 30;
  bool paused_ = false;
  bool appeared_ = false;
  bool pause_on_resign_ = true;
  bool resume_on_active_ = true;
  bool observing_ = false;
  double time_since_last_update_ = 0;
  double last_update_ = -1;
  long frames_displayed_ = 0;
  uint64_t input_count_ = 0;
  bool input_since_update_ = false;
  std::shared_ptr<DisplayLink> display_link_;
};

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gl/gl_context.h"
#include "ui/sdl_touch_input.h"
#include "ui/view_compositor.h"
#include "ui/view_tree_changes.h"

union SDL_Event;
struct GlContext;
class RunLoop;
class ViewController;
class Window;
struct RenderTarget;

// The program's one frame loop, for a window and a headless context alike: SDL events go to the
// game controllers (started with the first frame, which opens and closes them as they come and go)
// and the toolkit's input, the run loop fires its due calls, timers and display links, and when the
// window's view tree looks different (or the window was exposed or resized) it is composited and
// presented.
// Between frames the loop sleeps until the next due call or event; while something animates it
// wakes for every refresh of the display, which a window's vsync paces (the loop's clock where
// the display does not).
class FrameLoop {
 public:
  // Shows a window of the current device profile's size in `context`, on `loop`. For a window
  // context the loop waits in SDL's event queue from now on.
  FrameLoop(GlContext* context, RunLoop& loop);
  ~FrameLoop();
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;

  const std::shared_ptr<Window>& window() const { return window_; }
  // The drawable's pixels per point of the window's views, the scale they are rasterised at.
  float pixelsPerPoint() const;
  void setRootViewController(const std::shared_ptr<ViewController>& controller);

  // Turns the loop until the window closes, stop() is called or, with `refreshes` above 0, that
  // many refreshes of the display have passed after the first frame (or from the start, if that is
  // later). The window is shown (and the application made active) first.
  void run(int refreshes = 0);
  // With a limit of refreshes, they count again from now: a screen that shows itself later than the
  // first frame (behind a switch's cover) gets as many as it would have had.
  void countRefreshesFromNow();
  void stop();
  // A stepped clock (the loop's manual clock): each turn moves it on by `seconds` and draws a frame
  // when one is needed, however long the frame took; a limit of refreshes then counts steps.
  void setFrameStep(double seconds) { frame_step_ = seconds; }
  // In a stepped run, every frame drawn is logged with the wall time of its step (the due calls, a
  // GL screen's update among them, and the frame finished on the GPU): what the benchmarks time.
  void setFrameTimesLogged(bool logged) { frame_times_logged_ = logged; }

  // Composites and presents a frame when the tree changed since the last one (or the window asked
  // for one); true when it did.
  bool drawFrameIfNeeded();

  // Composites the window's tree once more into the drawable without showing it and writes the
  // picture as a PNG file; false (logged) when there is nothing to draw into or the file cannot be
  // written.
  bool writeFrame(const std::string& path);

  // Hands one SDL event to the window and the toolkit's input.
  void handleEvent(const SDL_Event& event);
  // Hands an event from outside (a script of input) to the program as the platform would: into SDL's
  // queue with a window, so that it arrives as the player's own do; straight to handleEvent headless.
  void inject(const SDL_Event& event);

  long framesDrawn() const { return frames_drawn_; }
  const ViewCompositor& compositor() const { return compositor_; }
  // Called once, right after the first frame is presented.
  void setFirstFrameHandler(std::function<void()> handler) { first_frame_handler_ = std::move(handler); }

 private:
  // False when there is nothing to draw into (a window of no size).
  bool drawFrame();
  // The window's tree drawn into the drawable, shown when `present`; false as drawFrame. A shown
  // frame in which no GL view draws a new one draws only what changed since the last (see
  // keptPicture).
  bool compose(bool present);
  // Where the picture of the menus is kept between frames, for drawing only what changed: the
  // headless drawable itself; for a window, whose buffers do not keep their pixels after a swap, a
  // target of its size that each frame is copied from. Null when there is nothing to draw into.
  const GlDrawable* keptPicture(const GlDrawable& drawable);
  void handleWindowEvent(const SDL_Event& event);
  void showWindow();
  // One turn of a stepped run: the clock moved on and, when needed, a frame drawn.
  void step();

  GlContext* context_;
  RunLoop& loop_;
  std::shared_ptr<Window> window_;
  ViewCompositor compositor_;
  ViewTreeChanges changes_;
  SdlTouchInput touch_input_;
  bool running_ = false;
  double frame_step_ = 0;
  bool frame_times_logged_ = false;
  double run_budget_ = 0;
  double run_end_ = 0;
  bool needs_frame_ = true;     // exposed or resized: the next frame is drawn whatever changed
  bool window_changed_ = true;  // exposed or resized since the last frame: drawn whole
  // Whether the kept picture shows the tree as the last update of changes_ found it, but for the
  // region to draw again with the next frame (none: all of it).
  bool picture_kept_ = false;
  std::optional<Rect> redraw_;
  std::unique_ptr<RenderTarget> window_picture_;
  GlDrawable kept_drawable_;     // the window's picture as a drawable
  bool events_handled_ = false;  // in the current turn of the loop
  // A window's swap waits for the display's refresh; where it turns out not to, the clock paces.
  bool swap_paces_ = false;
  double next_frame_ = 0;
  double last_present_ = -1;
  long frames_drawn_ = 0;
  std::function<void()> first_frame_handler_;
};

#pragma once

class RunLoop;

// The run loop whose clock drives the view tree: animations, gesture time-outs, the frames of GL
// views. The main loop unless a test installs its own (with a hand-driven clock); null puts the
// main loop back.
RunLoop& ui_run_loop();
void ui_set_run_loop(RunLoop* loop);

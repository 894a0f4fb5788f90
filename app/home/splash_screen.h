#pragma once

#include "ui/view.h"

// Stands in for the launch splash: its name on black for the splash's 2.5 s (0.3 s in, 1.9 s
// held, 0.3 s out), after which it asks the root controller for home. Main thread only.
class SplashScreen : public View {
 public:
  explicit SplashScreen(const Rect& frame);

  // Starts the splash's time; finish follows when it is over.
  void show();
  // Asks the root controller for home.
  void finish();
};

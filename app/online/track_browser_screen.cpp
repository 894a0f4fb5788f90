#include "app/online/track_browser_screen.h"

TrackBrowserScreen::TrackBrowserScreen(const Rect& frame) : StandInScreen(frame, "TrackBrowserScreen") {}

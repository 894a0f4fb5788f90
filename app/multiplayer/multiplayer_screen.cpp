#include "app/multiplayer/multiplayer_screen.h"

MultiplayerScreen::MultiplayerScreen(const Rect& frame) : StandInScreen(frame, "MultiplayerScreen") {}

#pragma once

#include <memory>

class TDZoomingButton;

// What a list or leaderboard says when the game server did not answer its load (a time-out, an
// error status, a refusal or a reply that is no list), above its TRY AGAIN button.
inline constexpr const char* kServerUnreachableMessage = "The game server could not be reached.";

// The blue TRY AGAIN button a failed load offers, 140 phone points wide at the device scale `s`;
// the caller places it and gives it its action.
std::shared_ptr<TDZoomingButton> make_retry_button(float s);

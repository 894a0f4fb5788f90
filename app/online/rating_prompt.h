#pragma once

// Stands in for the prompt that asks the player to rate the game: made by the root controller's
// initialiser and told when home appears with the network reachable. It never prompts yet.
class RatingPrompt {
 public:
  static RatingPrompt& sharedInstance();

  void didReconnect() { ++reconnects_; }
  int reconnects() const { return reconnects_; }

 private:
  int reconnects_ = 0;
};

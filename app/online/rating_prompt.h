#pragma once

#include <memory>
#include <string>

#include "app/toolkit/td_alert.h"

class KeyValueStore;

// Decides whether and when to ask the player to rate the game: at the unlocking of three career
// events ("E2" short-term, "E6" mid-term, "2E4" long-term) while the player has neither rated nor
// declined; a question due while offline is owed (a setting) until home shows with the network.
// The root controller makes one for the run while it starts. Main thread only.
class RatingPrompt : public TDAlertDelegate, public std::enable_shared_from_this<RatingPrompt> {
 public:
  static constexpr const char* kDidRateSetting = "bTorvandaDidRateGame";
  static constexpr const char* kPromptWhenOnlineSetting = "bTorvandaShouldPromptRatingWhenOnline";
  // Where the rate buttons send the player; no address is built in.
  static constexpr const char* kRateURLSetting = "kTorvandaRateURL";

  // The run's prompt, made on first use.
  static RatingPrompt& sharedInstance();
  // A new prompt for a new run (the root controller's start), reading the settings afresh.
  static void startRun();

  RatingPrompt();

  // An event was unlocked (the unlock alert closed): a trigger key asks, any other does nothing.
  void rallyUnlocked(const std::string& eventKey);
  // Home showed with the network: asks an owed question and forgets it.
  void didReconnect();
  void showRatingAlert();

  // The dialog closed through RATE NOW, or through LATER or NEVER.
  void alertConfirmed(TDAlert& alert) override;
  void alertDismissed(TDAlert& alert) override;
  // NEVER: no further question, in this run either.
  void declineForever();

  std::string rateURL() const;
  void setRateURL(const std::string& address);
  // Where the platform would open its store's rating page: a dialog of ours that names the address
  // as text (thanks alone when none is set); nothing is launched.
  void openRateURL();

  bool master() const { return master_; }
  const std::string& trigger() const { return trigger_; }
  const std::string& shortTermEventUnlockedKey() const { return shortTermEventUnlockedKey_; }
  const std::string& midTermEventUnlockedKey() const { return midTermEventUnlockedKey_; }
  const std::string& longTermEventUnlockedKey() const { return longTermEventUnlockedKey_; }

 private:
  bool master_;
  std::string shortTermEventUnlockedKey_ = "E2";
  std::string midTermEventUnlockedKey_ = "E6";
  std::string longTermEventUnlockedKey_ = "2E4";
  std::string trigger_ = "Short";
};

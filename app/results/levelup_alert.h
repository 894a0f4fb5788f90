#pragma once

#include <memory>

#include "app/toolkit/td_alert.h"

class DashedCircle;
class Label;
class TDZoomingButton;

// The round badge of a new level: the old number slides up out of the ring while the new one slides
// in from below and pulses. Both numbers are drawn at 70 points (scaled) from level 10 on, else at 80.
class LevelupNumber : public View {
 public:
  LevelupNumber(int before, int after, const Rect& frame);

  // The swap (0.3 s), then the new number grows by 30 % (0.3 s) and shrinks back (0.3 s).
  void animateLevelChange();

  const std::shared_ptr<Label>& levelBefore() const { return levelBefore_; }
  const std::shared_ptr<Label>& levelAfter() const { return levelAfter_; }
  const std::shared_ptr<View>& container() const { return container_; }
  const std::shared_ptr<DashedCircle>& circle() const { return circle_; }

 private:
  std::shared_ptr<Label> levelBefore_;
  std::shared_ptr<Label> levelAfter_;
  std::shared_ptr<View> container_;
  std::shared_ptr<DashedCircle> circle_;
  int before_;
  int after_;
};

// The celebration of a new level over the whole screen: "LEVEL UP!", the badge going from the old to
// the new level (levels as shown to the player), a note when the active car has new upgrade groups,
// and "SUPER!", which closes it. Opening it lowers the music for 4 s; it fades in (0.3 s), plays the
// level-up sound, brings in the badge (0.3 s), then the swap, the note and "SUPER!". Back counts
// only once it has faded in. Main thread only.
class LevelupAlert : public TDAlert {
 public:
  // Escape and B press SUPER!, once it shows.
  std::shared_ptr<Control> escapeButton() const override;
  static constexpr double kStepSeconds = 0.3;
  static constexpr const char* kLevelUpSound = "{0a25298c-1a6f-4581-b011-6b76e8fc0705}";

  LevelupAlert(int levelBefore, int levelAfter, int upgrades);

  void show() override;
  // "SUPER!".
  void close();
  void showLevel();
  void showUpgrades();

  int before() const { return before_; }
  int after() const { return after_; }
  int upgrades() const { return upgrades_; }
  const std::shared_ptr<LevelupNumber>& number() const { return number_; }
  const std::shared_ptr<TDZoomingButton>& closeButton() const { return closeButton_; }
  // Null until shown, and when the active car has no new upgrade group.
  const std::shared_ptr<Label>& upgradesNote() const { return upgradesNote_; }

 private:
  int before_;
  int after_;
  int upgrades_;
  std::shared_ptr<LevelupNumber> number_;
  std::shared_ptr<TDZoomingButton> closeButton_;
  std::shared_ptr<Label> upgradesNote_;
};

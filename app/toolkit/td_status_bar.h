#pragma once

#include <cstdint>
#include <memory>

#include "ui/view.h"

class Button;
class ColoredQuad;
class Label;
class NotificationCenter;
class TDCircleProgressView;
struct Notification;

// The strip along the top of the menu screens: the player's cash counter, the level in a ring that
// fills towards the next level and the settings button at the top right, the back button at the top
// left, each on a slanted dark backing. Cash and level count up in equal steps to new values; a
// spend floats away under the counter. The root controller keeps one for the run and slides it in
// and out; screens show and hide its back button. Main thread only.
class TDStatusBar : public View {
 public:
  // Steps of a count-up and the seconds between two of them.
  static constexpr int32_t max_animation_steps = 20;
  static constexpr float animation_delay = 0.03f;

  // Builds the bar showing the player's figures at once and observes the profile's cash and
  // save notifications on `center` (the profile's centre), where it also posts "navbarBackTap".
  static std::shared_ptr<TDStatusBar> create(NotificationCenter& center);
  explicit TDStatusBar(NotificationCenter& center);

  // Slides the bar down into view (at once, or over 0.3 s after the delay, from where it shows).
  void show();
  void showAnimated(bool animated);
  void showAnimated(bool animated, float delay);
  // Slides it up out of view.
  void hide();
  void hideAnimated(bool animated);
  // Whether the last slide was into view (a new bar is in view).
  bool isShown() const { return shown_; }

  // Reads the player's cash, level and progress; animated, the counters count from what they show to
  // them (with the coin sound when the cash changed; figures unchanged stay as they are), else they
  // show them at once.
  void update();
  void updateAnimated(bool animated);
  // Whether the bar's cash, level and progress are the player's own now.
  bool showsPlayerFigures() const;
  void animateChangeStep();
  // A negative "amount" floats away from the cash counter as "$-250"; others show nothing.
  void updateCashWithNotification(const Notification& notification);

  void settingsDown();
  void settingsUp();
  void showSettings();
  void backDown();
  void backUp();
  // The back button's action: during the track-building tutorial it ends the tutorial at its last
  // step and otherwise only asks whether to quit it; then "navbarBackTap" and the root controller's
  // back.
  void back();
  void hideBack();
  // Also slides the bar into view.
  void showBack();

  const std::shared_ptr<ColoredQuad>& cashBg() const { return cashBg_; }
  const std::shared_ptr<ColoredQuad>& levelBg() const { return levelBg_; }
  const std::shared_ptr<ColoredQuad>& settingsBg() const { return settingsBg_; }
  const std::shared_ptr<ColoredQuad>& backBg() const { return backBg_; }
  const std::shared_ptr<Label>& levelCaption() const { return levelCaption_; }
  const std::shared_ptr<Label>& levelLabel() const { return levelLabel_; }
  const std::shared_ptr<TDCircleProgressView>& levelProgress() const { return levelProgress_; }
  const std::shared_ptr<Label>& cashLabel() const { return cashLabel_; }
  const std::shared_ptr<Button>& backButton() const { return backButton_; }
  const std::shared_ptr<Button>& settingsButton() const { return settingsButton_; }
  int32_t lastCash() const { return lastCash_; }
  int32_t lastLevel() const { return lastLevel_; }

 private:
  void addButtonActions(Button& button, void (TDStatusBar::*down)(), void (TDStatusBar::*up)(),
                        void (TDStatusBar::*action)());

  NotificationCenter& center_;
  std::shared_ptr<ColoredQuad> cashBg_;
  std::shared_ptr<ColoredQuad> levelBg_;
  std::shared_ptr<ColoredQuad> settingsBg_;
  std::shared_ptr<ColoredQuad> backBg_;
  std::shared_ptr<Label> levelCaption_;
  std::shared_ptr<Label> levelLabel_;
  std::shared_ptr<TDCircleProgressView> levelProgress_;
  std::shared_ptr<Label> cashLabel_;
  // What the counters count to, show now and showed when the count began; levels count from 1.
  int32_t targetCash_ = 0;
  int32_t lastCash_ = 0;
  int32_t startCash_ = 0;
  int32_t targetLevel_ = 1;
  int32_t lastLevel_ = 1;
  int32_t startLevel_ = 1;
  double incrementCash_ = 0;
  double incrementLevel_ = 0;
  int32_t animationStep_ = 0;
  std::shared_ptr<Button> backButton_;
  std::shared_ptr<Button> settingsButton_;
  float ips_ = 1;
  bool shown_ = true;
};

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/career/game_stats.h"
#include "app/toolkit/td_screen.h"
#include "platform/foundation/json_fwd.h"
#include "platform/services/game_center.h"
#include "ui/list_view.h"

class ColoredQuad;
class DashedCircle;
class ImageView;
class Label;
class NotificationCenter;
class TDBlurredButton;

// One achievement of the list: its ring with the picture once completed, title, description and
// the completed mark.
class AchievementCell : public ListCell {
 public:
  static constexpr const char* kReuseIdentifier = "achCell";

  AchievementCell();
  // Shows the description with the player's progress on it.
  void setAchievementDescription(const AchievementDescription& description);

  const std::shared_ptr<View>& panel() const { return panel_; }
  const std::shared_ptr<ImageView>& picture() const { return picture_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<Label>& descriptionLabel() const { return descriptionLabel_; }
  const std::shared_ptr<ImageView>& mark() const { return mark_; }

 private:
  std::shared_ptr<View> panel_;
  std::shared_ptr<DashedCircle> ring_;
  std::shared_ptr<ImageView> picture_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> descriptionLabel_;
  std::shared_ptr<ImageView> mark_;
};

// One line of the statistics: caption on the left, value on the right.
class StatsCell : public ListCell {
 public:
  static constexpr const char* kReuseIdentifier = "statsCell";

  StatsCell();
  void setCaption(const std::string& caption, const std::string& value);

  const std::shared_ptr<Label>& captionLabel() const { return captionLabel_; }
  const std::shared_ptr<Label>& valueLabel() const { return valueLabel_; }

 private:
  std::shared_ptr<Label> captionLabel_;
  std::shared_ptr<Label> valueLabel_;
};

// The player's record in two lists switched by two buttons: the game centre achievements with a
// "COMPLETED n / m" counter (or a notice while signed out or without descriptions), and the game
// statistics, overall and per car. A sign-in change or newly loaded achievements switch back to the
// achievements. Made anew on every visit; main thread only.
class AchievementsScreen : public TDScreen, private ListViewDataSource, private ListViewDelegate {
 public:
  static constexpr int kScreenId = 19;
  // The table's fade out and in.
  static constexpr double kFadeSeconds = 0.3;
  // A notice's fade in.
  static constexpr double kNoticeSeconds = 0.4;

  // Observes the current profile's centre.
  explicit AchievementsScreen(const Rect& frame);
  ~AchievementsScreen() override;

  void show() override;
  void showAchievements();
  void showStats();
  void updateCaption();

  bool showingAchievements() const { return showingAchievements_; }
  bool showingStats() const { return showingStats_; }
  const std::shared_ptr<ListView>& table() const { return table_; }
  const std::shared_ptr<Label>& caption() const { return caption_; }
  const std::shared_ptr<ColoredQuad>& captionBg() const { return captionBg_; }
  const std::shared_ptr<Label>& completedLabel() const { return completedLabel_; }
  const std::shared_ptr<TDBlurredButton>& achievementsButton() const { return achievementsButton_; }
  const std::shared_ptr<TDBlurredButton>& statsButton() const { return statsButton_; }
  // The sign-in and the empty notice, null until first needed.
  const std::shared_ptr<View>& signView() const { return signView_; }
  const std::shared_ptr<View>& emptyView() const { return emptyView_; }
  // The descriptions listed, in the achievement table's order.
  const std::vector<AchievementDescription>& descriptions() const { return descriptions_; }
  // The statistics sections shown (valid while the statistics are shown).
  const std::vector<StatsSection>& sections() const { return sections_; }

 private:
  int numberOfSections(ListView& list) override;
  int numberOfItemsInSection(ListView& list, int section) override;
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) override;
  std::string titleForHeaderInSection(ListView& list, int section) override;
  float heightForRowAtIndexPath(ListView& list, IndexPath path) override;
  float heightForHeaderInSection(ListView& list, int section) override;
  std::shared_ptr<View> viewForHeaderInSection(ListView& list, int section) override;
  bool shouldHighlightItemAtIndexPath(ListView&, IndexPath) override { return false; }

  // A notice panel over the table's top with its title and body, at alpha 0.
  std::shared_ptr<View> makeNotice(const std::string& title, const std::string& body, float cornerRadius);
  void fadeIn(const std::shared_ptr<View>& notice);
  void hideNotices();
  std::shared_ptr<TDBlurredButton> makeButton(const std::string& title, float y,
                                              void (AchievementsScreen::*action)());
  bool isPhone() const { return phone_; }

  NotificationCenter& center_;
  bool phone_ = true;
  float ips_ = 1;
  bool showingAchievements_ = false;
  bool showingStats_ = false;
  std::vector<AchievementDescription> descriptions_;
  std::unique_ptr<Json> overallStats_;
  std::unique_ptr<Json> carStats_;
  std::vector<StatsSection> sections_;
  std::shared_ptr<ListView> table_;
  std::shared_ptr<Label> caption_;
  std::shared_ptr<ColoredQuad> captionBg_;
  std::shared_ptr<Label> completedLabel_;
  std::shared_ptr<TDBlurredButton> achievementsButton_;
  std::shared_ptr<TDBlurredButton> statsButton_;
  std::shared_ptr<View> signView_;
  std::shared_ptr<View> emptyView_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

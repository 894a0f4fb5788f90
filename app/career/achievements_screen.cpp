/*
 * Shows the player's achievements or game statistics in one table, switched by two buttons and by
 * notifications. Each switch replaces the data and the two mode flags, then calls updateCaption,
 * which fades the table out, reloads it while invisible and fades it back in. The list callbacks
 * answer from those flags, so flags, descriptions_ and sections_ must agree by the time the reload
 * runs. Signed-out players and an empty set of descriptions get a notice over the table, built on
 * first need and then reused. The token alive_ ties late callbacks to the screen's lifetime.
 */
#include "app/career/achievements_screen.h"

#include <algorithm>

#include "app/player/achievements.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/colored_quad.h"
#include "app/toolkit/dashed_circle.h"
#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_blurred_button.h"
#include "common/gfx/gfx_state.h"
#include "common/texture/image_file.h"
#include "common/utils/byte_buffer.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/notification_center.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"
#include "ui/ui_image.h"
#include "ui/view_snapshot.h"

namespace {

constexpr uint32_t kCaptionPlate = 0xE4E352;

float cell_scale() { return TorvandaController::iphone_scale(); }

// The part after the last dot: the achievement table's key of a game-centre identifier.
std::string achievement_key(const std::string& identifier) {
  // The search runs from the end, so "a.b.first_win" gives "first_win". An identifier without a
  // dot is its own key, and one ending in a dot gives an empty key.
  const size_t dot = identifier.rfind('.');
  return dot == std::string::npos ? identifier : identifier.substr(dot + 1);
}

// The descriptions in the achievement table's order; any the table lacks follow by identifier.
std::vector<AchievementDescription> in_table_order(const std::map<std::string, AchievementDescription>& all) {
  const std::vector<AchievementEntry>& table = achievement_table();
  // The rank is the index of the first matching entry. A key that is not found leaves the iterator
  // at the end, so its rank is table.size(), above each real index: with 20 entries the known ones
  // rank 0 to 19 and an unknown one 20.
  auto rank = [&](const AchievementDescription& description) {
    const std::string key = achievement_key(description.identifier);
    auto it =
        std::find_if(table.begin(), table.end(), [&](const AchievementEntry& e) { return key == e.key; });
    return static_cast<size_t>(it - table.begin());
  };
  std::vector<AchievementDescription> ordered;
  for (const auto& [identifier, description] : all) ordered.push_back(description);
  // Unknown descriptions tie at the same rank. The map hands them over sorted by identifier and
  // the stable sort keeps that order among them, which std::sort would not promise.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
  return ordered;
}

// The game centre's encoded picture, else the game's own picture of the achievement.
std::shared_ptr<UIImage> achievement_picture(const std::string& identifier) {
  auto& images = TDPlayer::currentPlayer().achievement_images();
  if (auto it = images.find(identifier); it != images.end()) {
    const ByteBuffer bytes =
        byte_buffer_from_bytes(it->second.data(), static_cast<int32_t>(it->second.size()));
    // Bytes that do not decode are not treated as an error: control falls through to the named
    // picture below, just as when no bytes are held.
    if (std::optional<Image> image = image_decode(bytes, identifier.c_str())) {
      return UIImage::imageWithRGBA(image->pixels.data, image->width, image->height, 1);
    }
  }
  return TDImage::imageNamed("achievement_" + achievement_key(identifier));
}

std::string localized(const std::string& key) {
  return Bundle::mainBundle().localizedStringForKey(key, "", "");
}

}  // namespace

AchievementCell::AchievementCell() {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const bool phone = alert_layout_is_phone();
  const float s = cell_scale();
  const float width = phone ? 290 * s : 600;
  const float height = phone ? 40 * s : 60;
  const float ring = phone ? 30 * s : 50;
  const float textX = phone ? 40 * s : 70;
  setBackgroundColor(Color::clear());
  panel_ = std::make_shared<View>(rect_make(0, 0, width, height));
  panel_->setBackgroundColor(Color::rgba(0, 0, 0, 0.5f));
  panel_->layer().cornerRadius = 4 * s;
  addSubview(panel_);

  // Half the text's left edge centres the ring in the column before the text. On a phone that is
  // 20 * s in a row 40 * s high, so the 30 * s ring keeps 5 * s free on the left, above and below.
  const Point ringCentre = {textX / 2, height / 2};
  ring_ = std::make_shared<DashedCircle>(rect_make(0, 0, ring, ring));
  ring_->setDashCount(0);
  ring_->setLineWidth(2);
  ring_->setLineColor(Color::white(0.9f, 1));
  ring_->setAlpha(0.5f);
  ring_->setCenter(ringCentre);
  panel_->addSubview(ring_);
  picture_ = std::make_shared<ImageView>(rect_make(0, 0, ring, ring));
  picture_->setContentMode(ContentMode::ScaleAspectFill);
  picture_->layer().cornerRadius = ring / 2;
  picture_->setClipsToBounds(true);
  picture_->setCenter(ringCentre);
  panel_->addSubview(picture_);

  const float titleSize = phone ? 15 * s : 20;
  const float lineSize = phone ? 11 * s : 15;
  // The space taken off on the right is the mark's column. On a tablet 600 - 70 - 80 leaves 450
  // for the text, and the 30 wide mark, centred 40 from the edge, stays inside the last 80.
  const float textWidth = width - textX - (phone ? 40 * s : 80);
  titleLabel_ = gui.labelWithFrame(rect_make(textX, height * 0.08f, textWidth, height * 0.5f), 3,
                                   static_cast<int>(titleSize), Color::white(0.9f, 1), 0);
  descriptionLabel_ = gui.labelWithFrame(rect_make(textX, height * 0.5f, textWidth, height * 0.42f), 1,
                                         static_cast<int>(lineSize), Color::white(0.9f, 1), 0);
  panel_->addSubview(titleLabel_);
  panel_->addSubview(descriptionLabel_);

  const float markSize = phone ? 16 * s : 30;
  mark_ = std::make_shared<ImageView>(rect_make(0, 0, markSize, markSize));
  std::shared_ptr<UIImage> tag = TDImage::imageNamed("tag");
  // Template mode lets the tint below colour the mark. The image is checked first because the
  // rendering mode is asked of the image itself.
  mark_->setImage(tag ? tag->imageWithRenderingMode(ImageRenderingMode::Template) : nullptr);
  mark_->setTintColor(Color::white(0.9f, 1));
  mark_->setCenter({width - (phone ? 20 * s : 40), height / 2});
  panel_->addSubview(mark_);
}

// Cells are reused, so each property is set for both outcomes; skipping one for an open
// achievement would leave the previous row's picture or mark on show.
void AchievementCell::setAchievementDescription(const AchievementDescription& description) {
  const bool completed =
      TDPlayer::currentPlayer().getAchievementForIdentifier(description.identifier).completed();
  titleLabel_->setText(description.title);
  descriptionLabel_->setText(completed ? description.achievedDescription : description.unachievedDescription);
  mark_->setHidden(!completed);
  picture_->setHidden(!completed);
  // The picture is looked up, and decoded where bytes are held, each time a completed row is
  // bound. An open achievement drops the old image instead.
  picture_->setImage(completed ? achievement_picture(description.identifier) : nullptr);
}

// The panel is split at its middle, with the inset kept at the outer edges: on a tablet the
// caption runs from 15 to 300 and the value from 300 to 585, aligned right.
StatsCell::StatsCell() {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const bool phone = alert_layout_is_phone();
  const float s = cell_scale();
  const float width = phone ? 290 * s : 600;
  const float height = phone ? 30 * s : 40;
  const int size = static_cast<int>(phone ? 12 * s : 16);
  setBackgroundColor(Color::clear());
  auto panel = std::make_shared<View>(rect_make(0, 0, width, height));
  panel->setBackgroundColor(Color::rgba(0, 0, 0, 0.5f));
  panel->layer().cornerRadius = 4 * s;
  addSubview(panel);
  const float inset = phone ? 10 * s : 15;
  captionLabel_ =
      gui.labelWithFrame(rect_make(inset, 0, width / 2 - inset, height), 1, size, Color::white(1, 1), 0);
  valueLabel_ =
      gui.labelWithFrame(rect_make(width / 2, 0, width / 2 - inset, height), 2, size, Color::white(1, 1), 0);
  valueLabel_->setTextAlignment(TextAlignment::Right);
  panel->addSubview(captionLabel_);
  panel->addSubview(valueLabel_);
}

void StatsCell::setCaption(const std::string& caption, const std::string& value) {
  captionLabel_->setText(caption);
  valueLabel_->setText(value);
}

AchievementsScreen::AchievementsScreen(const Rect& frame)
    : TDScreen(frame),
      center_(TDPlayer::currentPlayer().notificationCenter()),
      phone_(alert_layout_is_phone()),
      ips_(TorvandaController::iphone_scale()) {
  setScreenId(kScreenId);
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float w = frame.size.width;
  const float h = frame.size.height;
  const float s = ips_;

  auto background = std::make_shared<ImageView>(rect_make(0, 0, w, h));
  background->setContentMode(ContentMode::ScaleAspectFill);
  std::shared_ptr<UIImage> home = TDImage::imageNamed("home_bg_outback", "jpg");
  // The blur runs on the GPU and needs a graphics context; without one the sharp picture is used.
  if (home && gfx_state.context) home = image_blur_gpu(*home, 10 * s);
  background->setImage(home);
  addSubview(background);
  auto tint = std::make_shared<View>(rect_make(0, 0, w, h));
  tint->setBackgroundColor(Color::rgba(0, 0, 0, 0.2f));
  addSubview(tint);
  const Size carSize = {327.6f * s, 228.9f * s};
  auto car = std::make_shared<ImageView>(
      rect_make(w - carSize.width, h - carSize.height, carSize.width, carSize.height));
  car->setImage(TDImage::imageNamed("achievements_car"));
  car->setContentMode(ContentMode::ScaleAspectFit);
  addSubview(car);
  auto dirt = std::make_shared<ImageView>(rect_make(0, 0, w, h));
  std::shared_ptr<UIImage> dirtImage = TDImage::imageNamed("alert_dirt_bg", "jpg");
  dirt->setImage(dirtImage ? dirtImage->imageMirrored() : nullptr);
  dirt->setContentMode(ContentMode::ScaleToFill);
  dirt->setAlpha(0.5f);
  addSubview(dirt);

  captionBg_ = std::make_shared<ColoredQuad>(phone_ ? rect_make(15 * s, 40 * s, 240 * s, 30 * s)
                                                    : rect_make(40, 80, 600, 80));
  captionBg_->setColor(colorWithHex(kCaptionPlate));
  addSubview(captionBg_);
  const Rect plate = captionBg_->bounds();
  caption_ = gui.labelWithFrame(rect_make(10 * s, 0, plate.size.width, plate.size.height), 3,
                                static_cast<int>(phone_ ? 20 * s : 40), Color::white(0.1f, 1), 0);
  captionBg_->addSubview(caption_);
  completedLabel_ =
      gui.labelWithFrame(phone_ ? rect_make(15 * s, 70 * s, 240 * s, 25 * s) : rect_make(40, 160, 600, 36), 3,
                         static_cast<int>(phone_ ? 13 * s : 20), Color::white(1, 1), 0);
  addSubview(completedLabel_);

  // The table reaches down to the screen's bottom edge, and the bottom inset set below lets the
  // last row scroll clear of that edge.
  const Rect tableFrame =
      phone_ ? rect_make(15 * s, 100 * s, 290 * s, h - 100 * s) : rect_make(40, 200, 600, h - 200);
  table_ = std::make_shared<ListView>(tableFrame, ListLayout::Table);
  table_->setBackgroundColor(Color::clear());
  table_->setSeparatorColor(Color::clear());
  table_->setShowsVerticalScrollIndicator(false);
  table_->setContentInset({0, 0, 20 * s, 0});
  // Starts invisible, so the first updateCaption brings the table in with the same fade as a later
  // switch.
  table_->setAlpha(0);
  table_->registerCellClass<AchievementCell>(AchievementCell::kReuseIdentifier);
  table_->registerCellClass<StatsCell>(StatsCell::kReuseIdentifier);
  // This shared_ptr points at the screen but shares the count of alive_, so passing it on adds no
  // owner of the screen and makes no ownership cycle with the table.
  table_->setDataSource(std::shared_ptr<ListViewDataSource>(alive_, static_cast<ListViewDataSource*>(this)));
  table_->setDelegate(std::shared_ptr<ListViewDelegate>(alive_, static_cast<ListViewDelegate*>(this)));
  addSubview(table_);

  // makeButton reads the table's frame to place a button beside it, so the table must exist by
  // now. The buttons are 44 * s high and start 50 * s apart, which leaves a gap of 6 * s.
  achievementsButton_ = makeButton("ACHIEVEMENTS", tableFrame.minY(), &AchievementsScreen::showAchievements);
  statsButton_ = makeButton("GAME STATS", tableFrame.minY() + 50 * s, &AchievementsScreen::showStats);

  for (const char* name :
       {kGameLoadedAchievementsMetadata, kGameLoadedPlayerAchievements, kGameCenterAuthenticationDidChange}) {
    // The callback holds a bare pointer to the screen. It is registered under alive_, the key by
    // which the destructor removes it.
    center_.addObserver(alive_, name, nullptr, [this](const Notification&) { showAchievements(); });
  }
}

// Must stay paired with the constructor's registrations: a notification delivered after
// destruction would call into a dead screen.
AchievementsScreen::~AchievementsScreen() { center_.removeObserver(alive_); }

std::shared_ptr<TDBlurredButton> AchievementsScreen::makeButton(const std::string& title, float y,
                                                                void (AchievementsScreen::*action)()) {
  const float s = ips_;
  auto button =
      TDBlurredButton::titledButton(rect_make(table_->frame().maxX() + 15 * s, y, 150 * s, 44 * s), title,
                                    UIFont::fontWithName("EtelkaText-Bold", phone_ ? 13 * s : 18), 5 * s,
                                    false, [this, action] { (this->*action)(); });
  addSubview(button);
  return button;
}

// The list and its caption are set going before the transition is told to hide, so the screen is
// not uncovered without content.
void AchievementsScreen::show() {
  TDScreen::show();
  showAchievements();
  shell_answer(&AppShell::hideTransition);
  shell_answer(&AppShell::showStatusBarAnimated, true);
}

// The panel takes the table's left, top and width but a height of its own, 150 * s. It is added
// after the table and therefore lies over it; the caller keeps the result and fades it in.
std::shared_ptr<View> AchievementsScreen::makeNotice(const std::string& title, const std::string& body,
                                                     float cornerRadius) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = ips_;
  const Rect table = table_->frame();
  auto notice = std::make_shared<View>(rect_make(table.minX(), table.minY(), table.size.width, 150 * s));
  notice->setBackgroundColor(Color::rgba(0, 0, 0, 0.5f));
  notice->layer().cornerRadius = cornerRadius;
  notice->setAlpha(0);
  notice->setUserInteractionEnabled(false);
  auto titleLabel = gui.labelWithFrame(rect_make(15 * s, 15 * s, table.size.width - 30 * s, 20 * s), 3,
                                       static_cast<int>(16 * s), Color::white(0.9f, 1), 0);
  titleLabel->setText(title);
  notice->addSubview(titleLabel);
  auto bodyLabel = gui.labelWithFrame(rect_make(15 * s, 40 * s, table.size.width - 30 * s, 95 * s), 1,
                                      static_cast<int>(13 * s), Color::white(0.9f, 1), 0);
  bodyLabel->setNumberOfLines(0);
  // The text has to be in place before sizeToFit, which measures it.
  bodyLabel->setText(body);
  bodyLabel->sizeToFit();
  notice->addSubview(bodyLabel);
  addSubview(notice);
  return notice;
}

// The block holds its own reference to the notice, so the view outlives the animation whatever
// happens to the member.
void AchievementsScreen::fadeIn(const std::shared_ptr<View>& notice) {
  View::animateWithDuration(kNoticeSeconds, [notice] { notice->setAlpha(1); });
}

// Sets the alpha directly, without a fade, and skips a notice that has not been built yet.
void AchievementsScreen::hideNotices() {
  for (const auto& notice : {signView_, emptyView_}) {
    if (notice) notice->setAlpha(0);
  }
}

// Ends in one of three states: signed out, signed in without descriptions, or the counter.
// Clearing both notices first keeps a change from one state to another from leaving the old notice
// under the new one.
void AchievementsScreen::showAchievements() {
  hideNotices();
  showingStats_ = false;
  showingAchievements_ = true;
  TDPlayer& player = TDPlayer::currentPlayer();
  descriptions_ = in_table_order(player.achievement_descriptions());
  const float s = ips_;
  // descriptions_ may be filled even here; numberOfItemsInSection reports no rows while signed
  // out, so the table stays empty under the notice.
  if (!player.getLocalPlayer().isAuthenticated()) {
    completedLabel_->setHidden(true);
    if (!signView_) {
      signView_ = makeNotice("Please sign in to the game centre",
                             "Sign in to the game centre to activate achievements.", 5 * s);
    }
    fadeIn(signView_);
  } else if (descriptions_.empty()) {
    completedLabel_->setHidden(true);
    if (!emptyView_) {
      emptyView_ = makeNotice("Achievements not available",
                              "Please check your internet connection or try signing out of the game centre "
                              "and back in.",
                              4 * s);
    }
    fadeIn(emptyView_);
  } else {
    // Counts over the listed descriptions, including those the achievement table lacks, so both
    // numbers refer to the same set: 3 completed of 12 listed reads "COMPLETED 3 / 12".
    int completed = 0;
    for (const AchievementDescription& description : descriptions_) {
      if (player.getAchievementForIdentifier(description.identifier).completed()) ++completed;
    }
    completedLabel_->setHidden(false);
    completedLabel_->setText("COMPLETED " + std::to_string(completed) + " / " +
                             std::to_string(descriptions_.size()));
    LOG("achievements shown: %s", completedLabel_->text().c_str());
  }
  updateCaption();
}

void AchievementsScreen::showStats() {
  TDPlayer& player = TDPlayer::currentPlayer();
  if (!overallStats_) overallStats_ = std::make_unique<Json>(stats_overall(player.getStatsForAllCars()));
  carStats_ = std::make_unique<Json>(player.getStatsForAllCars());
  // The sections are made from both Json values and their stats are dereferenced later, when cells
  // are built. They are therefore rebuilt straight after carStats_ is replaced, and the two values
  // stay members.
  sections_ = stats_sections(*carStats_, *overallStats_, TDFleet::fleet().sortedCars());
  hideNotices();
  completedLabel_->setHidden(true);
  showingStats_ = true;
  showingAchievements_ = false;
  updateCaption();
}

// The caption and its plate change at once, while the table's content changes only after the
// fade-out.
void AchievementsScreen::updateCaption() {
  std::weak_ptr<int> alive = alive_;
  View::animateWithDuration(
      kFadeSeconds, [table = table_] { table->setAlpha(0); },
      [this, alive](bool) {
        if (alive.expired()) return;
        table_->reloadData();
        // An empty table has no row to scroll to, so its offset is left alone.
        if (table_->numberOfSections() > 0 && table_->numberOfItemsInSection(0) > 0) {
          // The top of the content: the first row shows under its section's header, not behind it.
          table_->setContentOffset({0, -table_->contentInset().top}, true);
        }
        View::animateWithDuration(kFadeSeconds, [table = table_] { table->setAlpha(1); });
      });
  caption_->setText(text_uppercase(showingAchievements_ ? "Achievements" : "Game stats"));
  const float s = ips_;
  const float textWidth = caption_->sizeThatFits({0, 0}).width;
  const float plateHeight = captionBg_->bounds().size.height;
  // The plate is cut to the text with a slanted right edge. With a scale of 1, text 120 wide and a
  // plate 30 high, the top edge ends at 160 and the bottom at 140; the label starts at 10, so its
  // text ends at 130, clear of the slant.
  captionBg_->setPoints(
      {{0, 0}, {textWidth + 40 * s, 0}, {textWidth + 20 * s, plateHeight}, {0, plateHeight}});
}

int AchievementsScreen::numberOfSections(ListView&) {
  return showingStats_ ? static_cast<int>(sections_.size()) : 1;
}

int AchievementsScreen::numberOfItemsInSection(ListView&, int) {
  // The number of rows is taken from an empty statistics object and used for each section, so
  // stats_rows must give as many rows for real data as for none; otherwise the index in
  // cellForItemAtIndexPath would not fit.
  if (showingStats_) return static_cast<int>(stats_rows(Json::object(), Bundle::mainBundle()).size());
  return TDPlayer::currentPlayer().getLocalPlayer().isAuthenticated() ? static_cast<int>(descriptions_.size())
                                                                      : 0;
}

std::shared_ptr<ListCell> AchievementsScreen::cellForItemAtIndexPath(ListView& list, IndexPath path) {
  if (showingStats_) {
    auto cell = list.dequeueReusableCell<StatsCell>(StatsCell::kReuseIdentifier);
    // All rows of the section are built to pick one. Neither index is checked here: both must lie
    // within the counts reported above.
    const StatsRow row = stats_rows(*sections_[static_cast<size_t>(path.section)].stats,
                                    Bundle::mainBundle())[static_cast<size_t>(path.item)];
    cell->setCaption(localized(row.captionKey), row.value);
    return cell;
  }
  auto cell = list.dequeueReusableCell<AchievementCell>(AchievementCell::kReuseIdentifier);
  cell->setAchievementDescription(descriptions_[static_cast<size_t>(path.item)]);
  return cell;
}

std::string AchievementsScreen::titleForHeaderInSection(ListView&, int section) {
  return showingStats_ ? sections_[static_cast<size_t>(section)].title : std::string();
}

// Each row is 2 higher than the panel its cell draws, 32 against 30 or 62 against 60 for example,
// which makes the gap between panels. Change these together with the sizes in the cell
// constructors.
float AchievementsScreen::heightForRowAtIndexPath(ListView&, IndexPath) {
  if (showingStats_) return phone_ ? 32 * ips_ : 42;
  return phone_ ? 42 * ips_ : 62;
}

// Zero height goes with the null view below: the achievements have one section and no header.
float AchievementsScreen::heightForHeaderInSection(ListView&, int) { return showingStats_ ? 30 * ips_ : 0; }

std::shared_ptr<View> AchievementsScreen::viewForHeaderInSection(ListView& list, int section) {
  if (!showingStats_) return nullptr;
  const float s = ips_;
  auto header = std::make_shared<View>(rect_make(0, 0, list.bounds().size.width, 30 * s));
  header->setBackgroundColor(Color::rgba(0, 0, 0, 0.9f));
  auto title =
      TDGUIHelper::sharedInstance().labelWithFrame(rect_make(10, 0, list.bounds().size.width - 20, 30 * s), 3,
                                                   static_cast<int>(15 * s), Color::white(0.9f, 1), 0);
  title->setText(sections_[static_cast<size_t>(section)].title);
  header->addSubview(title);
  return header;
}

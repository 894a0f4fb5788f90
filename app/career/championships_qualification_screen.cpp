/*
 * Shows how far the player is toward a season's championship, in rallies finished and points
 * collected, and unlocks that event when the player has earned it. The constructor builds the
 * views around a snapshot of the standings; show then starts a timed chain of fade-in, fillRings,
 * a pause and checkUnlock. Each link checks showGeneration_, so another show ends the older chain.
 * The details button swaps the rings for the standings table under a counter of its own,
 * detailsGeneration_. What checkUnlock leaves in unlockedEvent_ decides where close leads.
 */
#include "app/career/championships_qualification_screen.h"

#include "app/career/championships_alert_cell.h"
#include "app/player/catalogue_values.h"
#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/control_action.h"
#include "app/toolkit/td_circle_progress_view.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/utils/device.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"
#include "platform/foundation/notification_center.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"
#include "ui/ui_run_loop.h"

namespace {

constexpr const char* kLastVisitedEventKey = "kGameLastVisitedEventKey";
constexpr int kShadowAbove = 1;
constexpr int kShadowBelow = 3;
constexpr int kGreyStyle = 3;
constexpr uint32_t kRingColour = 0xD9E950;
constexpr uint32_t kTextColour = 0x40C5F4;
constexpr float kNumberKerning = 0.5f;
// Phone points: the panel's width, its button bar's height and the columns' distance from its middle.
constexpr float kContainerWidth = 386;
// Used only on a tablet whose scale is above 1; other devices take the narrower width.
constexpr float kTabletContainerWidth = 450;
constexpr float kBarHeight = 70;
// The centres end up 130 points apart, which leaves 5 points between the two captions of 125.
constexpr float kColumnOffset = 65;
// Used as the height of the ring's centre, not of its upper edge: the 95 point backdrop reaches
// from 127.5 to 222.5.
constexpr float kRingTop = 175;

bool is_tablet() { return isIPadEarly || isIPad3 || isIPad4 || isIPadLate; }

Rect full_screen() {
  return rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                   static_cast<float>(TorvandaController::h()));
}

// Text and kerning come as a pair from one call and must be set together. 3 of 5 reads "3/5".
void set_progress_text(Label& label, int done, int target) {
  const KernedString kerned =
      utils_make_kerned_string(utils_format_string("%d/%d", done, target), kNumberKerning);
  label.setText(kerned.text);
  label.setKerning(kerned.kerning);
}

}  // namespace

// A target of 0 or less counts as met and gives a full ring, which also avoids dividing by zero.
// The result is not capped: 3 of 5 gives 0.6, but 7 of 5 gives 1.4.
float ChampionshipsQualificationScreen::ringFraction(int done, int target) {
  if (target <= 0) return 1;
  return static_cast<float>(done) / static_cast<float>(target);
}

// The standings are fetched once, here, and only patched below, so the table shows the state at
// construction however often it is reloaded. No weak pointer to the screen can be made yet; work
// that needs one starts in show.
ChampionshipsQualificationScreen::ChampionshipsQualificationScreen(int season, const Json& completedEvent,
                                                                   const Json& unlockedEvent,
                                                                   KeyValueStore& settings,
                                                                   NotificationCenter& center)
    : TDScreen(full_screen()),
      settings_(settings),
      center_(center),
      season_(season),
      completedEvent_(std::make_unique<Json>()),
      unlockedEvent_(std::make_unique<Json>(unlockedEvent)),
      seasonRallies_(std::make_unique<Json>(TDPlayer::currentPlayer().getRalliesStandingsForSeason(season))),
      ips_(TorvandaController::iphone_scale()) {
  setScreenId(kScreenId);
  // The completed event is passed as its key. The full dictionary is copied from the career, and
  // the member stays null if the career has no such event.
  if (const Json* event = TDCareer::career().event(catalogue_text(completedEvent))) *completedEvent_ = *event;
  // The career opens its first event without a saved unlock: its row reads as open too.
  for (Json& row : *seasonRallies_) {
    const Json* event = TDCareer::career().event(catalogue_text(row, "event_key"));
    if (event && catalogue_int(*event, "unlocked")) row["unlocked"] = true;
  }
  const float w = static_cast<float>(TorvandaController::w());
  const float h = static_cast<float>(TorvandaController::h());
  const float s = ips_;
  // Invisible until the animation in show brings it to 1.
  setAlpha(0);

  addHomeBackground(5, 0.3f);
  auto dirt = std::make_shared<ImageView>(full_screen());
  dirt->setImage(TDImage::imageNamed("alert_dirt_bg", "jpg"));
  dirt->setAlpha(0.5f);
  addSubview(dirt);

  // The panel is fixed to the right edge of the screen, so its left edge follows from its width: a
  // screen 568 wide with a scale of 1 puts it at 182.
  const float containerX = is_tablet() && TorvandaController::ipad_scale() > 1 ? w - kTabletContainerWidth * s
                                                                               : w - kContainerWidth * s;
  const float containerWidth = w - containerX;
  // Added before the panel, because the figure reaches in behind its left edge.
  addFigure(containerX, h);
  container_ = std::make_shared<View>(rect_make(containerX, 0, containerWidth, h));
  container_->setBackgroundColor(Color::rgba(0, 0, 0, 0.3f));
  TDGUIHelper::sharedInstance().addDropShadowToView(*container_, 5, 0.3f);
  addSubview(container_);

  // Holds what gives way to the details: the two columns and the message. The titles and the
  // button bar go straight into container_ and stay in place.
  baseView_ = std::make_shared<View>(rect_make(0, 0, containerWidth, h - kBarHeight * s));
  container_->addSubview(baseView_);
  addButtons(containerWidth, h);
  addTitle(containerWidth);
  const float middle = containerWidth / 2;
  // The last three arguments are members that addColumn fills in; the message below needs
  // pointsProgress_ to exist for its position.
  addColumn(middle - kColumnOffset * s, 90 * s, ralliesCaption_, ralliesProgress_, ralliesLabel_);
  addColumn(middle + kColumnOffset * s, 100 * s, pointsCaption_, pointsProgress_, pointsLabel_);

  nqLabel_ = TDGUIHelper::sharedInstance().labelWithFrame(rect_make(0, 0, 300 * s, 22 * s), kRegularFont,
                                                          static_cast<int>(10 * s), colorWithHex(kTextColour),
                                                          kNoShadow);
  nqLabel_->setNumberOfLines(0);
  nqLabel_->setAdjustsFontSizeToFitWidth(true);
  nqLabel_->setMinimumScaleFactor(0.5f);
  nqLabel_->setTextAlignment(TextAlignment::Center);
  nqLabel_->setCenter({middle, pointsProgress_->center().y + 60 * s});
  // Stays hidden until fillRings fades it in, after the rings have been given their values.
  nqLabel_->setAlpha(0);
  baseView_->addSubview(nqLabel_);

  addTable(containerWidth, h);
}

ChampionshipsQualificationScreen::~ChampionshipsQualificationScreen() { LOG("championships screen dealloc"); }

// shared_from_this needs an owning shared_ptr, so this must not be called from the constructor.
// The timed callbacks hold this weak pointer and so do not keep a closed screen alive.
std::weak_ptr<ChampionshipsQualificationScreen> ChampionshipsQualificationScreen::weakSelf() {
  return std::static_pointer_cast<ChampionshipsQualificationScreen>(shared_from_this());
}

// The centre lies 50 points left of the panel on a phone and half the width is 94, so about 44
// points of the figure sit behind the panel. Its lower edge meets the bottom of the screen.
void ChampionshipsQualificationScreen::addFigure(float containerX, float height) {
  const float s = ips_;
  const bool tablet = is_tablet();
  const Size size = tablet ? Size{313.5f * s, 505 * s} : Size{188.1f * s, 303 * s};
  figure_ = std::make_shared<ImageView>(rect_make(0, 0, size.width, size.height));
  figure_->setImage(TDImage::imageNamed("alert_figure_agent"));
  figure_->setCenter({containerX - (tablet ? 100 : 50) * s, height - size.height / 2});
  addSubview(figure_);
}

void ChampionshipsQualificationScreen::addButtons(float width, float height) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = ips_;
  auto bar = std::make_shared<View>(rect_make(0, height - kBarHeight * s, width, kBarHeight * s));
  bar->setBackgroundColor(Color::white(1, 0.3f));
  container_->addSubview(bar);
  const float middle = width / 2;
  const float centreY = kBarHeight * s / 2;

  detailsButton_ = gui.buttonWithStyle(kGreyStyle, 0.6f * s, 150 * s);
  detailsButton_->setTitle("DETAILS", kControlStateNormal);
  // The width is read back from the finished button rather than assumed to be 150, so that the two
  // buttons keep a gap of 10 points around the middle whatever size the style gives them.
  const float detailsWidth = detailsButton_->frame().size.width;
  detailsButton_->setCenter({middle - 5 * s - detailsWidth / 2, centreY});
  control_add_action(*detailsButton_, this, &ChampionshipsQualificationScreen::switchDetails);
  bar->addSubview(detailsButton_);

  continueButton_ = gui.buttonWithStyle(kBlueStyle, 0.6f * s, 150 * s);
  continueButton_->setTitle("CONTINUE", kControlStateNormal);
  const float continueWidth = continueButton_->frame().size.width;
  continueButton_->setCenter({middle + 5 * s + continueWidth / 2, centreY});
  control_add_action(*continueButton_, this, &ChampionshipsQualificationScreen::close);
  bar->addSubview(continueButton_);
}

void ChampionshipsQualificationScreen::addTitle(float width) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = ips_;
  caption_ = gui.labelWithFrame(rect_make(0, 0, 260 * s, 60 * s), kBoldFont, static_cast<int>(25 * s),
                                Color::white(1, 1), kShadowBelow);
  caption_->setNumberOfLines(2);
  caption_->setTextAlignment(TextAlignment::Center);
  caption_->setText(text_uppercase("Championships\nQualification"));
  caption_->setCenter({width / 2, 65 * s});
  container_->addSubview(caption_);

  seasonCaption_ = gui.labelWithFrame(rect_make(0, 0, 80 * s, 18 * s), kBoldFont, static_cast<int>(12 * s),
                                      Color::white(0.2f, 1), kNoShadow);
  seasonCaption_->setBackgroundColor(Color::white(1, 0.6f));
  // The season index starts at 0, so season 0 reads "SEASON 1".
  seasonCaption_->setText(utils_format_string("SEASON %d", season_ + 1));
  gui.updateLabelFrame(*seasonCaption_, 10, static_cast<int>(80 * s));
  // Centring comes after updateLabelFrame, as that call works on the frame this position depends
  // on.
  seasonCaption_->setCenter({width / 2, 25 * s});
  container_->addSubview(seasonCaption_);
}

// Creates one column and hands its caption, ring and number back through the reference parameters.
// The order of adding matters: backdrop, then ring, then number, all on one centre, so that each
// is drawn over the one before.
void ChampionshipsQualificationScreen::addColumn(float centreX, float numberWidth,
                                                 std::shared_ptr<Label>& caption,
                                                 std::shared_ptr<TDCircleProgressView>& ring,
                                                 std::shared_ptr<Label>& number) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = ips_;
  const Color ringColour = colorWithHex(kRingColour);
  caption = gui.labelWithFrame(rect_make(0, 0, 125 * s, 16 * s), kBoldFont, static_cast<int>(10 * s),
                               Color::white(0.1f, 0.8f), kNoShadow);
  caption->setBackgroundColor(ringColour);
  caption->setTextAlignment(TextAlignment::Center);
  caption->setCenter({centreX, 110 * s});
  baseView_->addSubview(caption);

  const Point centre = {centreX, kRingTop * s};
  auto backdrop = std::make_shared<ImageView>(rect_make(0, 0, 95 * s, 95 * s));
  backdrop->setImage(TDImage::imageNamed("circle_progress_bg"));
  backdrop->setCenter(centre);
  baseView_->addSubview(backdrop);
  ring = std::make_shared<TDCircleProgressView>(rect_make(0, 0, 85 * s, 85 * s));
  ring->setLineWidth(6 * s);
  ring->setColor(ringColour);
  ring->setRenderBackground(true);
  ring->setRenderFullInversed(false);
  ring->setAnimationDuration(static_cast<float>(kRingSeconds));
  ring->setCenter(centre);
  baseView_->addSubview(ring);

  number = gui.labelWithFrame(rect_make(0, 0, numberWidth, 30 * s), kBoldFont, static_cast<int>(18 * s),
                              ringColour, kShadowAbove);
  number->setTextAlignment(TextAlignment::Center);
  number->setCenter(centre);
  baseView_->addSubview(number);
}

void ChampionshipsQualificationScreen::addTable(float width, float height) {
  const float s = ips_;
  // On a phone the table is 155 points high for rows of 28, about five and a half, so longer
  // seasons scroll.
  const Size size = is_tablet() ? Size{280 * s, 300 * s} : Size{280 * s, 155 * s};
  table_ = std::make_shared<ListView>(
      rect_make(width - size.width, height - kBarHeight * s - size.height, size.width, size.height),
      ListLayout::Table);
  table_->setBackgroundColor(Color::clear());
  table_->setSeparatorColor(Color::clear());
  table_->setRowHeight(ChampionshipsAlertCell::rowHeight());
  table_->registerCellClass<ChampionshipsAlertCell>(ChampionshipsAlertCell::kReuseIdentifier);
  // These pointers share ownership of alive_ but point at the screen. The table, which the screen
  // owns, therefore never keeps the screen itself alive, and no ownership cycle arises.
  table_->setDataSource(std::shared_ptr<ListViewDataSource>(alive_, static_cast<ListViewDataSource*>(this)));
  table_->setDelegate(std::shared_ptr<ListViewDelegate>(alive_, static_cast<ListViewDelegate*>(this)));
  // Hidden until slideDetails brings it in, which also moves it from the right edge to the middle
  // of the panel.
  table_->setHidden(true);
  container_->addSubview(table_);
}

// Fills in the requirements at once but leaves the rings to fillRings, so they start to move only
// when the screen has faded in. Without a championship in the season the target is 0 points and
// the message is the one for the requirements.
void ChampionshipsQualificationScreen::show() {
  TDScreen::show();
  shell_answer(&AppShell::hideTransition);
  TDPlayer& player = TDPlayer::currentPlayer();
  const Json* championship = TDCareer::career().championshipsEventInSeason(season_);
  const int required = player.requiredRalliesInSeason(season_);
  const int target = championship ? catalogue_int(*championship, "points_to_qualify") : 0;
  const bool qualified = championship && player.isEventUnlocked(catalogue_text(*championship, "event_key"));
  ralliesCaption_->setText(utils_format_string("COMPLETE %d EVENTS", required));
  pointsCaption_->setText(utils_format_string("COLLECT %d POINTS", target));
  nqLabel_->setText(qualified ? kQualifiedText : kRequirementsText);

  // A new number for each showing; callbacks from an earlier one find a different value and stop.
  const uint64_t generation = ++showGeneration_;
  const std::weak_ptr<ChampionshipsQualificationScreen> weak = weakSelf();
  View::animateWithDuration(
      kFadeInSeconds, [this] { setAlpha(1); },
      [weak, generation](bool) {
        if (auto screen = weak.lock()) screen->fillRings(generation);
      });
}

// Asks the player and the career again instead of keeping the values from show, so the rings have
// the state at the end of the fade.
void ChampionshipsQualificationScreen::fillRings(uint64_t generation) {
  if (generation != showGeneration_) return;
  TDPlayer& player = TDPlayer::currentPlayer();
  const Json* championship = TDCareer::career().championshipsEventInSeason(season_);
  const int completed = player.completedRalliesInSeason(season_);
  const int required = player.requiredRalliesInSeason(season_);
  const int points = player.pointsAwardedInSeason(season_);
  const int target = championship ? catalogue_int(*championship, "points_to_qualify") : 0;
  ralliesProgress_->setProgress(ringFraction(completed, required));
  pointsProgress_->setProgress(ringFraction(points, target));
  set_progress_text(*ralliesLabel_, completed, required);
  set_progress_text(*pointsLabel_, points, target);

  const std::weak_ptr<ChampionshipsQualificationScreen> weak = weakSelf();
  View::animateWithDuration(
      kTextFadeSeconds, [this] { nqLabel_->setAlpha(1); },
      [weak, generation](bool) {
        auto screen = weak.lock();
        // The screen may have gone or been shown again during the fade. The same test is repeated
        // after the pause, as either can happen there too.
        if (!screen || screen->showGeneration_ != generation) return;
        ui_run_loop().after(kPauseSeconds, weak, [weak, generation] {
          auto paused = weak.lock();
          if (paused && paused->showGeneration_ == generation) paused->checkUnlock();
        });
      });
}

// Leaves everything untouched unless the player has earned the championship and the season has
// one. Otherwise it records the unlock, brings the career up to date and only then tells the rest
// of the app.
void ChampionshipsQualificationScreen::checkUnlock() {
  TDPlayer& player = TDPlayer::currentPlayer();
  if (!player.shouldUnlockChampionshipInSeason(season_)) return;
  TDCareer& career = TDCareer::career();
  const Json* championship = career.championshipsEventInSeason(season_);
  if (!championship) return;
  // Copied before the refreshes, as the key is needed in several calls after them.
  const std::string key = catalogue_text(*championship, "event_key");
  // The unlock has to be saved before the career recomputes its unlocked events and the completion
  // of its seasons. The championship pointer is read once more after that, so the refreshes must
  // leave the event where it is; the copy then reflects its refreshed state.
  player.saveEventUnlock(key);
  career.refreshEventsUnlock();
  career.refreshSeasonsCompletion();
  *unlockedEvent_ = *championship;
  // Posted after the refreshes, so that observers who look at the career find the event already
  // open.
  center_.postNotificationName(kGameEventUnlockedNotification);
  // The value comes first and the name it is stored under second: the championship becomes the
  // last visited event.
  settings_.setString(key, kLastVisitedEventKey);
  shell_answer(&AppShell::showEventUnlockedAlert, key);
  nqLabel_->setText(kQualifiedText);
  player.evaluateAchievementsAfterEventUnlock(key);
  shell_answer(&AppShell::registerEventCategory, std::string("gameplay"), std::string("rally_unlocked"),
               Json{{"cd2", player.getActiveCar()}, {"cm10", 1}, {"cd4", key}});
}

// Without an unlocked event this leads to the plain career screen, otherwise to the career with
// that event. The flag is false for type "CH" and true for any other type, such as an event handed
// to the constructor that no championship has replaced.
void ChampionshipsQualificationScreen::close() {
  std::shared_ptr<AppShell> shell = AppShell::sharedInstance();
  if (!shell) return;
  if (unlockedEvent_->is_null()) {
    shell->showCareer();
    return;
  }
  shell->showCareerWithEvent(*unlockedEvent_, catalogue_text(*unlockedEvent_, "type") != "CH");
}

// Goes back one level: with details displayed it returns to the rings and gives true, otherwise it
// closes the screen and gives false.
bool ChampionshipsQualificationScreen::back() {
  if (!detailDisplayed_) {
    close();
    return false;
  }
  LOG("back....");
  // Cleared before the slide ends, so a second back during the animation closes the screen instead
  // of hiding the details again.
  detailDisplayed_ = false;
  hideDetails();
  return true;
}

void ChampionshipsQualificationScreen::switchDetails() {
  // The flag flips at the press, not at the end of the slide, so a press in mid-slide turns the
  // movement round.
  detailDisplayed_ = !detailDisplayed_;
  if (detailDisplayed_) {
    showDetails();
  } else {
    hideDetails();
  }
}

void ChampionshipsQualificationScreen::showDetails() {
  detailsButton_->setTitle("HIDE DETAILS", kControlStateNormal);
  // The table must start out transparent, because slideDetails unhides it first and then fades it
  // in. The rings need no such step on their return: leaving has already taken them to 0.
  table_->setAlpha(0);
  table_->reloadData();
  slideDetails(baseView_, table_, true);
}

void ChampionshipsQualificationScreen::hideDetails() {
  detailsButton_->setTitle("DETAILS", kControlStateNormal);
  slideDetails(table_, baseView_, false);
}

// Runs in two steps: one view moves to the right and fades out, then the other comes in from
// there. In a panel 386 wide the centre goes from 193 to 386 and the newcomer's from 386 back to
// 193; heights stay as they are.
void ChampionshipsQualificationScreen::slideDetails(const std::shared_ptr<View>& leaving,
                                                    const std::shared_ptr<View>& coming, bool detailsShown) {
  // Starting another slide makes the completion of this one stale, so only the latest request
  // decides which view ends up visible.
  const uint64_t generation = ++detailsGeneration_;
  const float edge = container_->bounds().size.width;
  const std::weak_ptr<ChampionshipsQualificationScreen> weak = weakSelf();
  View::animateWithDuration(
      kDetailsSeconds,
      [&leaving, edge] {
        leaving->setCenter({edge, leaving->center().y});
        leaving->setAlpha(0);
      },
      [weak, generation, leaving, coming, detailsShown, edge](bool) {
        auto screen = weak.lock();
        if (!screen || screen->detailsGeneration_ != generation) return;
        leaving->setHidden(true);
        // Set again on completion, so that the flag agrees with the view now coming in.
        screen->detailDisplayed_ = detailsShown;
        coming->setCenter({edge, coming->center().y});
        coming->setHidden(false);
        View::animateWithDuration(kDetailsSeconds, [&coming, edge] {
          coming->setCenter({edge / 2, coming->center().y});
          coming->setAlpha(1);
        });
      });
}

// Counts the snapshot taken in the constructor, the same array the cells read, so indexes and rows
// agree.
int ChampionshipsQualificationScreen::numberOfItemsInSection(ListView& /*list*/, int /*section*/) {
  return static_cast<int>(seasonRallies_->size());
}

std::shared_ptr<ListCell> ChampionshipsQualificationScreen::cellForItemAtIndexPath(ListView& list,
                                                                                   IndexPath path) {
  auto cell = list.dequeueReusableCell<ChampionshipsAlertCell>(ChampionshipsAlertCell::kReuseIdentifier);
  if (const Json* row = json_element(*seasonRallies_, static_cast<size_t>(path.item))) cell->setRowData(*row);
  return cell;
}

// The same value the cell's constructor used to centre its labels; a different one would put them
// off centre.
float ChampionshipsQualificationScreen::heightForRowAtIndexPath(ListView& /*list*/, IndexPath /*path*/) {
  return ChampionshipsAlertCell::rowHeight();
}

// The rows are for reading only, so a touch must not highlight them.
bool ChampionshipsQualificationScreen::shouldHighlightItemAtIndexPath(ListView& /*list*/,
                                                                      IndexPath /*path*/) {
  return false;
}

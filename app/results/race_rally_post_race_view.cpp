/*
 * Runs the results of one rally stage in timed phases: showWithPosition() gathers the stage,
 * event, standings and pending rewards and shows the tilted banner, showPhase1() replaces it with
 * the board, and showPhase2() switches the table and brings the buttons and the side panel.
 * update() redraws the board from standings_ and isOverall_. nextTap() leads to the next stage or,
 * through finishRally(), to RaceRallyCompletedView; a confirmed restart and back() leave through
 * close(), whose closed_ flag stops the steps still pending. If rewards are pending at the show,
 * the phases are skipped and finishRally() runs at once.
 */
#include "app/results/race_rally_post_race_view.h"

#include <algorithm>
#include <cmath>

#include "app/player/player_json.h"
#include "app/player/socializer.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/prerace/rally_opponent_item.h"
#include "app/results/place_ordinal.h"
#include "app/results/race_rally_completed_view.h"
#include "app/results/race_results_host.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/theme_colors.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/control_action.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/sound/sound.h"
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

constexpr const char* kBackNotification = "navbarBackTap";
constexpr const char* kSkipRestartConfirmSetting = "kSkipRestartConfirm";
constexpr int kRaceRallyStage = 8;
constexpr int kRestartAction = 1;
constexpr int kDropShadow = 3;
constexpr int kDarkGreyStyle = 2;
constexpr int kFlatStyle = 5;
constexpr int kResultsCue = 4;
constexpr int kResultsMusicParameter = 1;
constexpr int kConfirmRestart = 2;
// In radians, 15 degrees.
constexpr float kBannerTilt = -0.2618f;
constexpr float kQuoteSlide = 50;
// The quote's 9-point lines.
constexpr float kQuoteLineHeight = 11;
constexpr double kQuoteSlideSeconds = 0.25;
constexpr double kQuoteStagger = 0.15;
constexpr double kCaptionTurn = 0.25;
constexpr double kCloseFadeOut = 0.3;

bool any_ipad() { return isIPadEarly || isIPad3 || isIPad4 || isIPadLate || isIPadMini; }

std::string text_of(const Json& dictionary, const char* key) {
  return json_id_text(json_member(dictionary, key)).value_or("");
}

// Observers are added and removed through this one helper, so that both reach the same centre. The
// default centre stands in while there is no root controller.
NotificationCenter& back_center() {
  TorvandaController* root = TorvandaController::sharedInstance();
  return root ? root->notificationCenter() : NotificationCenter::defaultCenter();
}

// Centres are placed on whole points.
void place(View& view, float x, float y) { view.setCenter({std::trunc(x), std::trunc(y)}); }

// The whole-number division comes first, so 375 gives 187 and not 187.5.
float half(int length) { return static_cast<float>(length / 2); }

void start_effect(SoundEffect effect) { sound_start_effect(effect); }

// The manager of the theme, frowning after a failed championship stage.
std::string manager_figure(const std::string& theme, bool success) {
  // Any theme other than theme2 and theme3, an empty one included, gets the forest manager. theme2
  // without success gives "post_race_manager_winter_frown".
  std::string name = theme == "theme2"   ? "post_race_manager_winter"
                     : theme == "theme3" ? "post_race_manager_outback"
                                         : "post_race_manager_forest";
  return success ? name : name + "_frown";
}

// The player's index in the overall standings; the number of rows when the player is not there.
int player_index(const Json& standings) {
  const Json* rows = json_member(standings, "overall_standings");
  if (!rows || !rows->is_array()) return 0;
  // The row number serves as the zero-based place: a player listed after two others gets 2.
  for (size_t k = 0; k < rows->size(); ++k) {
    if (text_of((*rows)[k], "id") == "player") return static_cast<int>(k);
  }
  return static_cast<int>(rows->size());
}

// Without a root controller the answer is false, so restart() asks first.
bool skip_restart_confirm() {
  TorvandaController* root = TorvandaController::sharedInstance();
  return root && root->settings().boolForKey(kSkipRestartConfirmSetting);
}

}  // namespace

// Builds the card transparent and without a place on the panel: addQuotes() positions it and
// show() reveals it. A quote whose actor the career does not know still gives a card, because the
// opponent falls back to an empty object and its texts stay empty.
SocialQuoteView::SocialQuoteView(const Json& quote, int /*index*/) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float s = TorvandaController::iphone_scale();
  const Rect card = isPhoneEarly ? rect_make(0, 0, 200 * s, 65 * s) : rect_make(0, 0, 260 * s, 55 * s);
  setFrame(card);
  setBackgroundColor(Color{0, 0, 0, 0.4f});
  layer().cornerRadius = 5;
  setAlpha(0);

  const Json* actor = json_member(quote, "actor");
  const Json* found = TDCareer::career().opponentForKey(actor ? text_of(*actor, "id") : "");
  const Json opponent = found ? *found : Json::object();

  auto frame = std::make_shared<View>(rect_make(5, 5, 40 * s, 40 * s));
  gui.addGradientBackgroundToView(*frame, Color::white(0.3f, 1), Color::white(0.5f, 1));
  // Clipping and a radius of half the 40-point side cut the portrait to a circle. The portrait is
  // 60 wide and centred at 20, so with s = 1 it loses 10 points on the left and 10 on the right.
  frame->setClipsToBounds(true);
  frame->layer().cornerRadius = 20 * s;
  gui.addStrokeToView(*frame, 1, Color::white(0.7f, 1));
  addSubview(frame);
  auto portrait = std::make_shared<ImageView>(rect_make(0, 0, 60 * s, 45 * s));
  portrait->setContentMode(ContentMode::ScaleAspectFit);
  portrait->setImage(gui.scaledOpponentImage(text_of(opponent, "picture"), 2));
  portrait->setCenter({20 * s, 20 * s});
  frame->addSubview(portrait);

  const Color blue = colorWithHex(0x32D1FF);
  auto handle = gui.labelWithFrame(rect_make(50 * s, 7 * s, 150 * s, 12 * s), kMediumFont,
                                   static_cast<int>(11 * s), blue, kNoShadow);
  // The career's drivers need not have a handle: then the line stays empty rather than a bare "~".
  const std::string social = text_of(opponent, "social");
  handle->setText(social.empty() ? "" : "~" + social);
  addSubview(handle);
  auto name = gui.labelWithFrame(rect_make(50 * s, 18 * s, 150 * s, 10 * s), kMediumFont,
                                 static_cast<int>(9 * s), Color{blue.r, blue.g, blue.b, 0.7f}, kNoShadow);
  name->setText(text_of(opponent, "name"));
  addSubview(name);
  auto text =
      gui.labelWithFrame(rect_make(50 * s, 26 * s, card.size.width - 55 * s, card.size.height - 28 * s),
                         kRegularFont, static_cast<int>(9 * s), Color::white(1, 1), kNoShadow);
  // As many lines as the card holds (one on a screen not measured yet); a longer quote is cut at the
  // last of them.
  const float line_height = kQuoteLineHeight * s;
  // With s = 1 the usual card leaves 55 - 28 = 27 points, which hold 2 lines of 11; the taller
  // card of an early phone leaves 65 - 28 = 37, which hold 3. The test on line_height prevents a
  // division by zero while the scale is still 0.
  text->setNumberOfLines(
      line_height > 0 ? std::max(1, static_cast<int>(text->frame().size.height / line_height)) : 1);
  text->setLineBreakMode(LineBreakMode::TruncateTail);
  text->setText(text_of(quote, "quote"));
  addSubview(text);
}

// Must be called once the card has been positioned, because the current centre is taken as its
// resting place. The card jumps kQuoteSlide points to the right and slides back while it fades in.
// The delay holds back the animation alone; the sound starts at once.
void SocialQuoteView::show(double delay) {
  const Point centre = center();
  setCenter({centre.x + kQuoteSlide, centre.y});
  start_effect(SOUND_UI_SMALL_BUTTON_UP);
  View::animateWithDuration(kQuoteSlideSeconds, delay, kAnimationCurveEaseOut, [this, centre] {
    setCenter(centre);
    setAlpha(1);
  });
}

// Builds the screen as two layers: preContainer_ is the banner with place and time, container_
// holds the captions, the table and the side panel with the buttons. Both start at alpha 0;
// showWithPosition() brings in the first and showPhase1() swaps it for the second. Texts that
// depend on the result are set later.
RaceRallyPostRaceView::RaceRallyPostRaceView(const Rect& frame)
    : View(frame),
      event_(std::make_unique<Json>()),
      stage_(std::make_unique<Json>()),
      standings_(std::make_unique<Json>()),
      rewards_(std::make_unique<Json>()) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const bool phone = is_phone();
  const float s = phone ? TorvandaController::iphone_scale() : TorvandaController::ipad_scale();
  const float W = frame.size.width;
  const float H = frame.size.height;
  const Color white = Color::white(1, 1);

  preContainer_ =
      std::make_shared<View>(phone ? rect_make(0, 0, 750 * s, 200 * s) : rect_make(0, 0, 1200 * s, 350 * s));
  place(*preContainer_, W / 2, H / 2 + (phone ? 30 : 30 * s));
  preContainer_->setBackgroundColor(Color{0, 0, 0, 0.5f});
  preContainer_->setAlpha(0);
  preContainer_->setTransform(AffineTransform::rotation(kBannerTilt));
  addSubview(preContainer_);
  const Size banner = preContainer_->bounds().size;
  // This label and the time below are children of the banner, so its tilt, slide and fade carry
  // them along, and their centres are in the banner's coordinates.
  positionLabel_ =
      gui.labelWithFrame(phone ? rect_make(0, 0, 500 * s, 50 * s) : rect_make(0, 0, 800 * s, 100 * s),
                         kBoldFont, static_cast<int>((phone ? 45 : 80) * s), white, kDropShadow);
  positionLabel_->setTextAlignment(TextAlignment::Center);
  place(*positionLabel_, banner.width / 2, banner.height / 2);
  preContainer_->addSubview(positionLabel_);
  timeLabel_ = gui.labelWithFrame(phone ? rect_make(0, 0, 500 * s, 30 * s) : rect_make(0, 0, 800 * s, 60 * s),
                                  kBoldFont, static_cast<int>((phone ? 25 : 40) * s), white, kNoShadow);
  timeLabel_->setTextAlignment(TextAlignment::Center);
  place(*timeLabel_, banner.width / 2, positionLabel_->center().y + (phone ? 50 : 60) * s);
  preContainer_->addSubview(timeLabel_);

  container_ = std::make_shared<View>(bounds());
  container_->setAlpha(0);
  addSubview(container_);

  eventCaption_ = gui.labelWithFrame(
      phone ? rect_make(15 * s, 35 * s, 150 * s, 17 * s) : rect_make(30 * s, 80 * s, 200 * s, 35 * s),
      kBoldFont, static_cast<int>((phone ? 11 : 15) * s), white, kNoShadow);
  eventCaption_->setTextAlignment(TextAlignment::Center);
  container_->addSubview(eventCaption_);
  stageNumber_ = gui.labelWithFrame(
      phone ? rect_make(15 * s, 52 * s, 180 * s, 22 * s) : rect_make(30 * s, 115 * s, 320 * s, 45 * s),
      kBoldFont, static_cast<int>((phone ? 15 : 22) * s), white, kNoShadow);
  stageNumber_->setTextAlignment(TextAlignment::Center);
  container_->addSubview(stageNumber_);
  stageCaption_ = gui.labelWithFrame(
      phone ? rect_make(15 * s, 75 * s, 380 * s, 40 * s) : rect_make(30 * s, 165 * s, 700 * s, 100 * s),
      kBoldFont, phone ? 30 : static_cast<int>(70 * s), white, kDropShadow);
  stageCaption_->setAdjustsFontSizeToFitWidth(true);
  stageCaption_->setMinimumScaleFactor(0.6f);
  container_->addSubview(stageCaption_);

  // The table's share of the width; the panel beside it starts one point further right. With W =
  // 600 on a later phone the table covers 0 to 300 and the panel begins at 301. An early phone
  // gives the table 57 percent.
  const float share = phone && isPhoneEarly ? 0.57f : 0.5f;
  tableContainer_ = std::make_shared<View>(phone ? rect_make(0, 120 * s, share * W, H - 90 * s)
                                                 : rect_make(0, 300 * s, 0.5f * W, 340 * s));
  tableContainer_->setBackgroundColor(Color{0, 0, 0, 0.55f});
  container_->addSubview(tableContainer_);
  const float tableHeight = tableContainer_->frame().size.height;
  buttonsContainer_ =
      std::make_shared<View>(phone ? rect_make(share * W + 1, 120 * s, (1 - share) * W, tableHeight)
                                   : rect_make(0.5f * W + 1, 300 * s, 0.5f * W, tableHeight));
  buttonsContainer_->setBackgroundColor(Color{0, 0, 0, 0.55f});
  container_->addSubview(buttonsContainer_);

  const Size panel = buttonsContainer_->bounds().size;
  // The figure's top is the panel's height minus its own, so it stands on the panel's lower edge;
  // on an early phone it starts 60 points above the panel instead. showPhase2() lifts it by 20
  // points while it fades in.
  figureView_ = std::make_shared<ImageView>(
      !phone         ? rect_make(150 * s, panel.height - 523.2f * s, 336 * s, 523.2f * s)
      : isPhoneEarly ? rect_make(panel.width - 140 * s, -60, 123.2f * s, 191.84f * s)
                     : rect_make(panel.width - 140 * s, panel.height - 218 * s, 140 * s, 218 * s));
  figureView_->setAlpha(0);
  buttonsContainer_->addSubview(figureView_);
  figureLabel_ = gui.labelWithFrame(
      phone ? rect_make(25 * s, 5 * s, 120 * s, 150 * s) : rect_make(50 * s, 200 * s, 400 * s, 100 * s),
      kMediumFont, static_cast<int>((phone ? 12 : 22) * s), white, kNoShadow);
  figureLabel_->setNumberOfLines(phone ? 6 : 0);
  if (!phone) figureLabel_->setTextAlignment(TextAlignment::Center);
  figureLabel_->setAlpha(0);
  buttonsContainer_->addSubview(figureLabel_);

  tableCaption_ =
      gui.labelWithFrame(phone ? rect_make(15 * s, 10, 200, 20) : rect_make(40 * s, 20 * s, 400 * s, 30 * s),
                         kBoldFont, static_cast<int>((phone ? 14 : 24) * s), white, kNoShadow);
  tableContainer_->addSubview(tableCaption_);

  switchButton_ = gui.buttonWithStyle(kFlatStyle, phone ? 0.6f : 1.0f, (phone ? 220 : 300) * s);
  const Size switchSize = switchButton_->frame().size;
  // On a phone the button is measured from the bottom of the screen and so belongs to container_.
  // Otherwise it is measured from the table's height and belongs to tableContainer_. Parent and
  // coordinates have to change together.
  if (phone) {
    place(*switchButton_, switchSize.width / 2 + 5, H - 3 * s - switchSize.height / 2);
    container_->addSubview(switchButton_);
  } else {
    place(*switchButton_, switchSize.width / 2 + 20 * s, tableHeight - 5 * s - switchSize.height / 2);
    tableContainer_->addSubview(switchButton_);
  }
  switchButton_->setAlpha(0);
  control_add_action(*switchButton_, this, &RaceRallyPostRaceView::switchOverall);

  const float margin = phone ? 10 * s : 15 * s;
  const float bottom = phone ? 5 * s : 15 * s;
  const float gap = phone ? 5 * s : 15 * s;
  nextButton_ = gui.buttonWithStyle(kBlueStyle, phone ? 0.6f * s : 1.0f, (phone ? 120 : 220) * s);
  nextButton_->setTitle("NEXT STAGE", kControlStateNormal);
  const Size nextSize = nextButton_->frame().size;
  // Measured from the right edge: on a phone with s = 1, W = 600 and a button 120 wide the centre
  // is at 600 - 10 - 60 = 530.
  place(*nextButton_, W - margin - nextSize.width / 2, H - bottom - nextSize.height / 2);
  nextButton_->setAlpha(0);
  control_add_action(*nextButton_, this, &RaceRallyPostRaceView::nextTap);
  container_->addSubview(nextButton_);

  // An early phone gets an icon on a button half as wide, 60 instead of 120, in place of the
  // title.
  const bool iconOnly = phone && isPhoneEarly;
  restartButton_ = gui.buttonWithStyle(kDarkGreyStyle, phone ? 0.6f * s : 1.0f,
                                       (iconOnly ? 60
                                        : phone  ? 120
                                                 : 220) *
                                           s);
  if (iconOnly) {
    restartButton_->setImage(TDImage::imageNamed("race_icon_restart"), kControlStateNormal);
  } else {
    restartButton_->setTitle("RESTART", kControlStateNormal);
  }
  const Size restartSize = restartButton_->frame().size;
  // Half of both widths plus the gap keeps the buttons apart whatever their sizes. With NEXT
  // centred at 530, both 120 wide and a gap of 5, the centre is 530 - 5 - 120 = 405: RESTART ends
  // at 465 and NEXT begins at 470.
  place(*restartButton_, nextButton_->center().x - gap - (restartSize.width + nextSize.width) / 2,
        nextButton_->center().y);
  restartButton_->setAlpha(0);
  control_add_action(*restartButton_, this, &RaceRallyPostRaceView::restart);
  container_->addSubview(restartButton_);
}

RaceRallyPostRaceView::~RaceRallyPostRaceView() {
  for (RunLoopHandle& timer : timers_) timer.cancel();
}

// Schedules the next phase with two guards: the weak pointer covers a view already destroyed,
// closed_ a view that is still alive but has been left, for instance while it fades out before a
// restart. The handles collect in timers_ so that close() and the destructor can cancel them.
void RaceRallyPostRaceView::runAfter(double delay, void (RaceRallyPostRaceView::*step)()) {
  std::weak_ptr<View> weak = weak_from_this();
  timers_.push_back(ui_run_loop().after(delay, weak, [weak, step] {
    auto view = std::static_pointer_cast<RaceRallyPostRaceView>(weak.lock());
    if (view && !view->closed_) ((*view).*step)();
  }));
}

// Ends the timed sequence. Cancelling the timers is not enough, because completions of running
// animations are no timers; they test closed_ themselves and stop there. The flag is not cleared
// again, so a closed view cannot play its phases a second time.
void RaceRallyPostRaceView::close() {
  closed_ = true;
  for (RunLoopHandle& timer : timers_) timer.cancel();
  timers_.clear();
  back_center().removeObserver(weak_from_this());
}

// The position is the zero-based place on this stage, not in the rally. The order of the steps
// matters: the stage gives the event key, the event gives the theme, and standings_ and rewards_
// must be filled before finishRally(), showChampionship() or addQuotes() read them.
void RaceRallyPostRaceView::showWithPosition(int position, int time) {
  LOG("show rally post race: %s", place_text(position).c_str());
  *standings_ = nullptr;
  race_position_ = position;
  std::shared_ptr<RaceResultsHost> race = rc_.lock();
  *stage_ = race ? race->getCareerStage() : Json();
  TDCareer& career = TDCareer::career();
  const std::string eventKey = text_of(*stage_, "event_key");
  // The event is copied out of the career. An unknown key leaves an empty object, in which the
  // later lookups simply find nothing.
  const Json* event = career.event(eventKey);
  *event_ = event ? *event : Json::object();
  theme_ = text_of(*event_, "theme");
  const ThemeColors& colors = TDGUIHelper::sharedInstance().colorsForThemeKey(theme_);

  TDPlayer& player = TDPlayer::currentPlayer();
  *standings_ = player.getRallyStandings(player.loadRallyTimes(eventKey), false);
  *rewards_ = player.rewardsForFinishedRally(eventKey);
  // Unclaimed rewards for this event come before the stage's own results: no banner and no phases,
  // straight to the completed view. finishRally() looks at rewards_ again to tell this case from a
  // rally ended by nextTap().
  if (!rewards_->is_null()) {
    finishRally();
    return;
  }

  tableCaption_->setTextColor(colors.titleBgColor);
  figureLabel_->setTextColor(colors.titleBgColor);
  figureLabel_->setAlpha(0);
  // The side panel shows one of two things: showChampionship() fills the figure and its text,
  // addQuotes() adds the cards. What is not filled stays empty, so showPhase2() can reveal both
  // without asking which it was.
  if (text_of(*event_, "type") == "CH") {
    showChampionship();
  } else {
    addQuotes(position);
  }

  positionLabel_->setTextColor(colors.titleBgColor);
  container_->setAlpha(0);
  preContainer_->setAlpha(0);
  positionLabel_->setText(place_text(position));
  timeLabel_->setText(utils_make_time_string(time));
  // The place is zero based, so the first three are cheered.
  if (position <= 2) start_effect(SOUND_CHEER);

  // The banner rises in two moves. With a screen height of 375 the middle is 187: it starts at
  // 277, comes up to 197 while it fades in, and drifts the last 10 points.
  const float middle = half(TorvandaController::h());
  const Point centre = preContainer_->center();
  place(*preContainer_, centre.x, middle + 90);
  start_effect(SOUND_UI_SLIDE_BIG);
  start_effect(SOUND_UI_CHALLENGE_ALERT);
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kBannerIn,
      [this, centre, middle] {
        preContainer_->setAlpha(1);
        place(*preContainer_, centre.x, middle + 10);
      },
      [weak, centre, middle](bool) {
        auto view = std::static_pointer_cast<RaceRallyPostRaceView>(weak.lock());
        if (!view || view->closed_) return;
        View::animateWithDuration(kBannerDrift,
                                  [view, centre, middle] { place(*view->preContainer_, centre.x, middle); });
        // The wait is as long as the drift, so phase 1 begins when the banner has come to rest.
        view->runAfter(kBannerDrift, &RaceRallyPostRaceView::showPhase1);
      });
}

// Chooses the manager's text and picture from the player's overall place. Both stay transparent
// until showPhase2().
void RaceRallyPostRaceView::showChampionship() {
  figureView_->setAlpha(0);
  const int overall = json_int32(json_member(*standings_, "player_overall"));
  TDCareer& career = TDCareer::career();
  // The rally counts as completed when this stage has a time of at least 1 and no stage follows
  // it. updateNext() uses the same two tests to offer END RALLY.
  const bool completed =
      TDPlayer::currentPlayer().getPlayerTimeOnStageInProgress(text_of(*stage_, "stage_key")) >= 1 &&
      !career.nextStageForStage(*stage_);
  figureLabel_->setText(career.textForChampionshipMission(*event_, true, overall, completed));
  const bool success = TDCareer::championshipSuccessStatus(*event_, overall);
  figureView_->setImage(TDImage::imageNamed(manager_figure(theme_, success)));
}

// Adds at most 3 cards on a tablet and 2 elsewhere. Fewer quotes give fewer cards, and a result
// that is not an array gives none.
void RaceRallyPostRaceView::addQuotes(int position) {
  const Json quotes = Socializer::sharedInstance().getQuotesForStage(*stage_, *standings_, position);
  quoteItems_.clear();
  const size_t cards = any_ipad() ? 3 : 2;
  const float ips = TorvandaController::iphone_scale();
  const float pds = TorvandaController::ipad_scale();
  const float width = buttonsContainer_->bounds().size.width;
  for (size_t i = 0; quotes.is_array() && i < quotes.size() && i < cards; ++i) {
    auto card = std::make_shared<SocialQuoteView>(quotes[i], static_cast<int>(i));
    const float k = static_cast<float>(i);
    // With scales of 1 the cards are centred at 40 and 110 on a phone, and at 60, 145 and 230 on a
    // tablet.
    if (is_phone()) {
      place(*card, width / 2, (70 * k + 40) * ips);
    } else {
      place(*card, width / 2 + 20 * ips, (85 * k + 60) * pds);
    }
    buttonsContainer_->addSubview(card);
    quoteItems_.push_back(card);
  }
}

void RaceRallyPostRaceView::showPhase1() {
  // The board is still transparent here, so the table is filled before anyone sees it.
  update();
  // The stop must come before the begin below, since the results cue is itself one of the music
  // prompts. A bank without that cue plays none.
  sound_stop_music_prompts();
  if (sound_bank.music_system) {
    sound_check_result(
        sound_bank.music_system.setParameterValue(kResultsMusicParameter, race_position_ <= 3 ? 1.0f : 0.0f));
  }
  if (const MusicPrompt& prompt = sound_bank.music_prompts[kResultsCue]) sound_check_result(prompt.begin());
  start_effect(SOUND_UI_SLIDE_TINY);

  std::weak_ptr<View> weak = weak_from_this();
  const Point banner = preContainer_->center();
  // The banner leaves, the board fades in, and after kPhase2Pause phase 2 follows. Both
  // completions ask closed_ again, because the view can be left between the two animations.
  View::animateWithDuration(
      kBannerOut,
      [this, banner] {
        preContainer_->setAlpha(0);
        preContainer_->setCenter({banner.x, banner.y - 150});
      },
      [weak](bool) {
        auto view = std::static_pointer_cast<RaceRallyPostRaceView>(weak.lock());
        if (!view || view->closed_) return;
        View::animateWithDuration(
            kBoardIn, [view] { view->container_->setAlpha(1); },
            [weak](bool) {
              auto shown = std::static_pointer_cast<RaceRallyPostRaceView>(weak.lock());
              if (shown && !shown->closed_) shown->runAfter(kPhase2Pause, &RaceRallyPostRaceView::showPhase2);
            });
      });
}

// Goes through switchOverall() to change the table: with isOverall_ still false, the stage results
// of phase 1 give way to the overall standings. The same call gives the switch button its title
// before the button fades in.
void RaceRallyPostRaceView::showPhase2() {
  switchOverall();
  shell_answer(&AppShell::updateStatusBarAnimated);
  shell_answer(&AppShell::showStatusBarAnimated, true);
  start_effect(SOUND_UI_SLIDE_BIG);
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kButtonsIn,
      [this] {
        // nextButton_ is faded in even if updateNext() has hidden it; the hidden flag still keeps
        // it off the screen.
        for (const auto& faded : std::initializer_list<std::shared_ptr<View>>{
                 restartButton_, nextButton_, switchButton_, figureView_, figureLabel_})
          faded->setAlpha(1);
        const Point figure = figureView_->center();
        figureView_->setCenter({figure.x, figure.y - 20});
      },
      [weak](bool) {
        auto view = std::static_pointer_cast<RaceRallyPostRaceView>(weak.lock());
        if (!view || view->closed_) return;
        start_effect(SOUND_UI_PASSES);
        // The cards follow one another: the first starts at once, the second after 0.15 and the
        // third after 0.3 seconds.
        for (size_t k = 0; k < view->quoteItems_.size(); ++k)
          view->quoteItems_[k]->show(kQuoteStagger * static_cast<double>(k));
        // Removing first leaves one observer even if this runs again; with two, a single tap would
        // call back() twice. Taps on back are heard from here on, not during the earlier phases.
        back_center().removeObserver(weak);
        back_center().addObserver(weak, kBackNotification, nullptr, [weak](const Notification&) {
          if (auto shown = std::static_pointer_cast<RaceRallyPostRaceView>(weak.lock())) shown->back();
        });
        // Stands last because it can return early: without the race screen the report is dropped,
        // while the quotes and the back observer are already in place.
        std::shared_ptr<RaceResultsHost> race = view->rc_.lock();
        if (!race) return;
        const Json metrics = {
            {"cd1", race->getControlSchemeString()},
            {"cd2", text_of(race->getActiveCar(), "car_key")},
            {"cd3", race->getGameplayModeString()},
            {"cd4", text_of(*view->stage_, "event_key")},
            {"cd5", text_of(*view->stage_, "stage_key")},
            {"cd6", view->race_position_},
            {"cm10", race->getPlayersCount()},
            {"cm11", race->getRestartCount()},
        };
        shell_answer(&AppShell::registerEventCategory, std::string("gameplay"), std::string("race_finished"),
                     metrics);
      });
}

// Redraws the captions, the table and the next button from event_, stage_, standings_ and
// isOverall_. It runs in phase 1 and again whenever the table is switched, so whatever it starts
// must bear repetition; evaluateAchievements() has its own flag for that.
void RaceRallyPostRaceView::update() {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const ThemeColors& colors = gui.colorsForThemeKey(theme_);
  eventCaption_->setText(text_uppercase(text_of(*event_, "title")));
  eventCaption_->setBackgroundColor(colors.rallyBgColor);
  eventCaption_->setTextColor(colors.rallyTextColor);
  stageCaption_->setText(text_of(*stage_, "title"));
  // The stages may be an object or an array; both are counted by size, and anything else gives 0.
  // The stage's index is zero based, so index 2 of 6 stages reads "SPECIAL STAGE 3 / 6".
  const Json* stages = json_member(*event_, "stages");
  const int count =
      stages && (stages->is_object() || stages->is_array()) ? static_cast<int>(stages->size()) : 0;
  stageNumber_->setText(
      utils_format_string("SPECIAL STAGE %d / %d", json_int32(json_member(*stage_, "index")) + 1, count));
  stageNumber_->setTextColor(colors.titleTextColor);
  stageNumber_->setBackgroundColor(colors.titleBgColor);

  const bool phone = is_phone();
  const float ips = TorvandaController::iphone_scale();
  const float pds = TorvandaController::ipad_scale();
  const float left = phone ? 15 * ips : 30 * pds;
  // Sets the left edge after updateLabelFrame(), so both captions line up on the margin whatever
  // that call did to x.
  const auto fit = [&](Label& label, int padding, int minWidth) {
    gui.updateLabelFrame(label, padding, minWidth);
    Rect frame = label.frame();
    frame.origin.x = left;
    label.setFrame(frame);
  };
  if (phone) {
    fit(*eventCaption_, 10, 50);
    fit(*stageNumber_, 10, 50);
  } else {
    fit(*eventCaption_, static_cast<int>(20 * pds), static_cast<int>(90 * pds));
    fit(*stageNumber_, static_cast<int>(20 * pds), static_cast<int>(150 * pds));
  }
  updateTableCaption();

  // Points into standings_, which must not be replaced before the loop below has ended. If the
  // table is missing it stays null, and the loop adds nothing.
  const Json* rows = nullptr;
  if (isOverall_) {
    rows = json_member(*standings_, "overall_standings");
  } else if (const Json* byStage = json_member(*standings_, "stage_standings")) {
    rows = json_member(*byStage, text_of(*stage_, "stage_key"));
  }
  // The old rows must leave the screen first: clearing the list alone would leave them as subviews
  // under the new ones.
  for (const auto& item : tableItems_) item->removeFromSuperview();
  tableItems_.clear();
  const bool championship = text_of(*event_, "type") == "CH";
  const int objective = TDCareer::championshipObjectivePosition(*event_);
  std::optional<int> leader;
  for (size_t i = 0; rows && rows->is_array() && i < rows->size(); ++i) {
    const Json& row = (*rows)[i];
    const int k = static_cast<int>(i);
    const int time = json_int32(json_member(row, "time"));
    // The first row with a time other than 0 sets the leader's time, and the rows are given their
    // distance to it: times of 61000 and 61500 give 0 and 500.
    if (!leader && time != 0) leader = time;
    const bool marked = championship && isOverall_;
    // With a scale of 1 the third row, k = 2, lies at 17 * 2 + 40 = 74 on a phone and at 24 * 2 +
    // 80 = 128 on a tablet.
    const Rect frame =
        phone ? rect_make(10 * ips, 17 * ips * static_cast<float>(k) + 40, 260 * ips, 17 * ips)
              : rect_make(40 * pds, (24 * static_cast<float>(k) + 80) * pds, 420 * pds, 24 * pds);
    // The line marks the place a championship asks for, and just in the overall table. With an
    // objective of 3 it is drawn on top of the fourth row, and rows 0 to 2 are passed as being
    // within the objective. It joins tableItems_ so that the next update() removes it as well.
    if (marked && k == objective) {
      auto line = std::make_shared<View>(rect_make(frame.origin.x, frame.origin.y, frame.size.width, 1));
      line->setBackgroundColor(colors.titleBgColor);
      tableContainer_->addSubview(line);
      tableItems_.push_back(line);
    }
    auto item = std::make_shared<RaceRallyOpponentItem>(
        frame, row, k, *stage_, true, time - leader.value_or(0), false, marked && k < objective);
    tableContainer_->addSubview(item);
    item->slideIn();
    tableItems_.push_back(item);
  }
  updateNext();
}

// Turns the caption over in two halves of kCaptionTurn: the old text sinks 10 points and fades,
// then the new text is set while invisible, 10 points above, and sinks into place. The text is
// captured now, so the second half shows the table that was chosen at the time of this call.
void RaceRallyPostRaceView::updateTableCaption() {
  const Point centre = tableCaption_->center();
  const std::string text = isOverall_ ? "OVERALL STANDINGS" : "STAGE RESULTS";
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kCaptionTurn,
      [this, centre] {
        tableCaption_->setAlpha(0);
        tableCaption_->setCenter({centre.x, centre.y + 10});
      },
      [weak, centre, text](bool) {
        auto view = std::static_pointer_cast<RaceRallyPostRaceView>(weak.lock());
        if (!view || view->closed_) return;
        view->tableCaption_->setCenter({centre.x, centre.y - 10});
        view->tableCaption_->setText(text);
        View::animateWithDuration(kCaptionTurn, [view, centre] {
          view->tableCaption_->setCenter(centre);
          view->tableCaption_->setAlpha(1);
        });
      });
}

// The flag must change before update(), which picks the rows by it. The button names the table a
// tap leads to, not the one on screen: with the overall standings shown it reads "SHOW STAGE
// RESULTS".
void RaceRallyPostRaceView::switchOverall() {
  isOverall_ = !isOverall_;
  update();
  switchButton_->setTitle(isOverall_ ? "SHOW STAGE RESULTS" : "SHOW OVERALL STANDINGS", kControlStateNormal);
}

// Without a time of at least 1 on this stage there is no way on, and the button is hidden. With a
// following stage it keeps NEXT STAGE and the stage's achievements are evaluated. On the last
// stage it becomes END RALLY, and the evaluation waits for finishRally().
void RaceRallyPostRaceView::updateNext() {
  TDPlayer& player = TDPlayer::currentPlayer();
  if (player.getPlayerTimeOnStageInProgress(text_of(*stage_, "stage_key")) < 1) {
    nextButton_->setHidden(true);
    return;
  }
  nextButton_->setHidden(false);
  if (TDCareer::career().nextStageForStage(*stage_)) {
    evaluateAchievements(false);
  } else {
    nextButton_->setTitle("END RALLY", kControlStateNormal);
  }
}

// The evaluation of a stage runs once per view, although update() asks for it again at each switch
// of the table. The one for a completed rally passes by that flag and does not set it.
void RaceRallyPostRaceView::evaluateAchievements(bool rallyCompleted) {
  if (!rallyCompleted) {
    if (didCheckAchievements_) return;
    didCheckAchievements_ = true;
  }
  // If the race screen has gone, the evaluation still runs, with 0 restarts and not as a first
  // ride.
  std::shared_ptr<RaceResultsHost> race = rc_.lock();
  TDPlayer::currentPlayer().evaluateAchievementsAfterRace(
      *stage_, kRaceRallyStage, race_position_, rally_position_, rallyCompleted,
      race ? race->getRestartCount() : 0, race && race->firstRideOnStage());
}

// The flag is set before anything else, so a second tap does nothing. Without it finishRally()
// could record the rally twice and add two completed views.
void RaceRallyPostRaceView::nextTap() {
  if (nextTapped_) return;
  nextTapped_ = true;
  nextButton_->setUserInteractionEnabled(false);
  const Json* next = TDCareer::career().nextStageForStage(*stage_);
  if (!next) {
    finishRally();
    return;
  }
  // The next stage starts as a new race with the whole stage passed along as career_stage, which
  // is what showWithPosition() later gets back from the race screen. A missing file or server_id
  // is passed as an empty string.
  const Json options = {{"data_file", text_of(*next, "file")},
                        {"career_stage", *next},
                        {"track_id", text_of(*next, "server_id")},
                        {"race_type", kRaceRallyStage},
                        {"track_type", 1},
                        {"race_direction", 1}};
  shell_answer(&AppShell::showRaceWithOptions, options);
}

// Reached from nextTap() after the last stage and from showWithPosition() when rewards are
// pending. rewards_ tells the two apart: it was read at the show, before the rally is recorded
// below, and is null on the way through nextTap().
void RaceRallyPostRaceView::finishRally() {
  TDPlayer& player = TDPlayer::currentPlayer();
  // Rewards pending at the show belong to a rally recorded before (a game killed before their credit):
  // its place is the recorded one, the standings of a rally started since know nothing of it, and no
  // stage was driven here to evaluate.
  const bool recordedBefore = !rewards_->is_null();
  if (recordedBefore) {
    rally_position_ =
        json_int32(json_member(player.unclaimedRallyResult(text_of(*event_, "event_key")), "position"));
  } else {
    rally_position_ = player_index(*standings_);
    // The rally has to be recorded before the completed view is shown, because that view's
    // update() asks the player for the rewards of the finished rally.
    player.finishRallyInProgressPosition(rally_position_, true);
  }
  // The new view lies over this one at full screen size, but its container stays transparent until
  // its own showWithPosition(), so the old board can be seen fading out beneath it.
  rrc_ = std::make_shared<RaceRallyCompletedView>(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                                                            static_cast<float>(TorvandaController::h())));
  rrc_->setRc(rc_);
  addSubview(rrc_);
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kCloseFadeOut, [this] { container_->setAlpha(0); },
      [weak, recordedBefore](bool) {
        auto view = std::static_pointer_cast<RaceRallyPostRaceView>(weak.lock());
        // If the view is closed during the fade, the completed view is not shown. The result
        // recorded above stands, and its rewards have not been claimed yet.
        if (!view || view->closed_) return;
        for (const auto& gone : std::initializer_list<std::shared_ptr<View>>{
                 view->container_, view->nextButton_, view->restartButton_, view->switchButton_})
          gone->removeFromSuperview();
        view->rrc_->showWithPosition(view->rally_position_, *view->event_);
        if (!recordedBefore) view->evaluateAchievements(true);
      });
}

void RaceRallyPostRaceView::restart() {
  if (skip_restart_confirm()) {
    restartConfirmed();
    return;
  }
  // The weak pointer tells whether the alert of an earlier tap still exists, the superview whether
  // it is still on screen. While it is, another tap opens no second alert.
  std::shared_ptr<TDAlert> shown = restartAlert_.lock();
  if (shown && shown->superview()) return;
  auto alert =
      std::make_shared<TDAlert>(TDAlert::Content{.message = "You will lose all progress on this stage.",
                                                 .caption = "Restart stage?",
                                                 .cancelLabel = "Cancel",
                                                 .confirmLabel = "Restart",
                                                 .figure = 0,
                                                 .confirmType = kConfirmRestart});
  restartAlert_ = alert;
  // The delegate is this view, handed over weakly so that an open alert does not keep it alive.
  // shared_from_this() throws unless a shared_ptr already owns the view.
  std::weak_ptr<TDAlertDelegate> delegate =
      std::static_pointer_cast<RaceRallyPostRaceView>(shared_from_this());
  shell_answer(&AppShell::showAlertViewWithDelegate, alert, delegate);
}

// Both answers tell the shell that the alert has gone; this one then goes on to the restart.
void RaceRallyPostRaceView::alertConfirmed(TDAlert& /*alert*/) {
  shell_answer(&AppShell::alertHidden);
  restartConfirmed();
}

void RaceRallyPostRaceView::alertDismissed(TDAlert& /*alert*/) { shell_answer(&AppShell::alertHidden); }

// close() comes first, so that no phase starts and no tap on back is heard during the fade. For
// the same reason the completion must not test closed_ as the others do: the flag is set by now
// and would stop the restart.
void RaceRallyPostRaceView::restartConfirmed() {
  close();
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kCloseFadeOut, [this] { setAlpha(0); },
      [weak](bool) {
        auto view = std::static_pointer_cast<RaceRallyPostRaceView>(weak.lock());
        if (!view) return;
        // The local view pointer keeps the object alive through removeFromSuperview(), even if
        // that drops its last other owner. The race is asked to restart once the results have left
        // the screen; if it has gone, nothing more happens.
        std::shared_ptr<RaceResultsHost> race = view->rc_.lock();
        view->removeFromSuperview();
        if (race) race->postRaceAction(kRestartAction);
      });
}

// A tap during a running screen transition is ignored and leaves the view open. Otherwise close()
// removes the observer before the race is closed, so a second tap does not arrive here again.
void RaceRallyPostRaceView::back() {
  if (shell_answer(&AppShell::transitionActive)) return;
  close();
  shell_answer(&AppShell::closeRace);
}

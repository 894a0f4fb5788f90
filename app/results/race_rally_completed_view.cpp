/*
 * Plays the end of a rally as a chain in which one step starts the next: showWithPosition() stores
 * the event and the place, update() fills the labels, the slide-in ends in showMedal(), and the
 * medal's drop ends in showRewards(), which sets the timer for getRewards(). The steps share
 * event_, position_ and rewards_, the last read from the player before the claim so that later
 * steps still know what was earned. getRewards() claims the rewards, may raise the level-up and
 * season alerts and reveals CONTINUE, whose action hide() chooses the next screen from the same
 * fields.
 */
#include "app/results/race_rally_completed_view.h"

#include <cmath>

#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/results/place_ordinal.h"
#include "app/results/race_results_host.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/theme_colors.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/control_action.h"
#include "app/toolkit/post_race_button.h"
#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_ui_sounds.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"
#include "ui/ui_image.h"
#include "ui/ui_run_loop.h"

namespace {

constexpr const char* kMedalSound = "{3ab75179-3bac-46c3-b09d-2851b03bff5c}";
constexpr const char* kLastVisitedEventSetting = "kGameLastVisitedEventKey";
constexpr int kDropShadow = 3;
constexpr int kChampionFigure = 9;
// In radians, 12 degrees: the constructor tilts the flare by this much and showMedal() turns it
// upright.
constexpr float kFlareTilt = -0.2094f;
constexpr float kMusicMute = 2.5f;
constexpr double kButtonsIn = 0.3;

bool any_ipad() { return isIPadEarly || isIPad3 || isIPad4 || isIPadLate || isIPadMini; }

// A missing key, or a value json_id_text() gives no text for, becomes an empty string, so callers
// can compare and look up without a null check.
std::string text_of(const Json& dictionary, const char* key) {
  return json_id_text(json_member(dictionary, key)).value_or("");
}

// Rounds to the nearest whole number, so 12.5 becomes 13; a missing or non-numeric entry counts as
// 0.
int reward_of(const Json& rewards, const char* key) {
  const Json* value = json_member(rewards, key);
  return value && value->is_number() ? static_cast<int>(std::lround(value->get<double>())) : 0;
}

// Only a JSON true counts: a missing key, the number 1 and the string "true" all give false.
bool flag_of(const Json& dictionary, const char* key) {
  const Json* value = json_member(dictionary, key);
  return value && value->is_boolean() && value->get<bool>();
}

// Cuts the centre to whole points, so 100.7 becomes 100. The edges can still fall between points:
// a view 45 wide centred at 100 starts at 77.5.
void place(View& view, float x, float y) { view.setCenter({std::trunc(x), std::trunc(y)}); }

// A reward figure over the band: bold, shadowed, in the lighter colour of its pair.
std::shared_ptr<Label> reward_label(const Rect& frame, float F, uint32_t colour, bool shrinks) {
  // The font size is cut to a whole number: with F = 1.8 the 18-point figure is 32.4 and becomes
  // 32.
  auto label = TDGUIHelper::sharedInstance().labelWithFrame(frame, kBoldFont, static_cast<int>(18 * F),
                                                            colorWithHex(colour), kNoShadow);
  label->setShadowColor(Color{0, 0, 0, 0.75f});
  label->setShadowOffset({0, 1});
  label->setAdjustsFontSizeToFitWidth(shrinks);
  return label;
}

// Comes back at the origin; the caller sets its centre and adds it to the band.
std::shared_ptr<ImageView> reward_icon(const char* name, float F) {
  auto icon = std::make_shared<ImageView>(rect_make(0, 0, 40 * F, 40 * F));
  icon->setImage(TDImage::imageNamed(name));
  return icon;
}

}  // namespace

// Creates and places the parts, but the container, medal, flare and CONTINUE start at alpha 0, and
// the place and event texts are still missing until update(). event_ and rewards_ start as null
// Json values, so both pointers can be dereferenced before the first show.
RaceRallyCompletedView::RaceRallyCompletedView(const Rect& frame)
    : View(frame), event_(std::make_unique<Json>()), rewards_(std::make_unique<Json>()) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const bool tablet = any_ipad();
  const bool phone = is_phone();
  const float ips = TorvandaController::iphone_scale();
  const float pds = TorvandaController::ipad_scale();
  // The layout's unit. On a tablet with a scale of 1 a design length of 100 becomes 170 points;
  // elsewhere it is 100 times the phone scale.
  const float c = tablet ? 1.7f * pds : ips;
  const float w = static_cast<float>(TorvandaController::w());
  const float h = static_cast<float>(TorvandaController::h());
  const Size V = frame.size;

  // The container starts below its resting place, by 100 scaled points on a phone and 200
  // otherwise, and showWithPosition() slides it to the middle. Off the phone it is also 200
  // shorter than the view, so at rest 100 stay free above it and 100 below.
  if (phone) {
    container_ = std::make_shared<View>(bounds());
    place(*container_, V.width / 2, V.height / 2 + 100 * pds);
  } else {
    container_ = std::make_shared<View>(rect_make(0, 0, V.width, V.height - 200 * pds));
    place(*container_, V.width / 2, V.height / 2 + 200 * pds);
  }
  container_->setAlpha(0);
  addSubview(container_);
  const float width = container_->bounds().size.width;

  // The two bands meet without a gap: this one runs from 110 c to 210 c, where the rewards band
  // begins and goes on to 255 c.
  bg1_ = std::make_shared<View>(rect_make(0, 110 * c, width, 100 * c));
  bg1_->setBackgroundColor(Color::white(0.05f, 0.65f));
  rewardsView_ = std::make_shared<View>(rect_make(0, 210 * c, width, 45 * c));
  rewardsView_->setBackgroundColor(Color::white(0.05f, 0.4f));
  resultLabel_ = gui.labelWithFrame(rect_make(30, 140 * c, 340 * c, 50 * c), kBoldFont,
                                    static_cast<int>(45 * c), Color::white(1, 1), kDropShadow);
  completedCaption_ = gui.labelWithFrame(rect_make(0, 70 * c, 120 * c, 25 * c), kBoldFont,
                                         static_cast<int>(16 * c), Color::white(1, 1), kNoShadow);
  completedCaption_->setTextAlignment(TextAlignment::Center);
  completedCaption_->setText("RALLY COMPLETED");
  eventCaption_ = gui.labelWithFrame(
      isPhoneEarly ? rect_make(0, 95 * c, 280 * c, 35 * c) : rect_make(0, 95 * c, 330 * c, 35 * c), kBoldFont,
      static_cast<int>((isPhoneEarly ? 25 : 30) * c), colorWithHex(0x3C3C3C), kNoShadow);
  eventCaption_->setTextAlignment(TextAlignment::Center);
  eventCaption_->setBackgroundColor(Color::white(0.8f, 1));
  eventCaption_->setAdjustsFontSizeToFitWidth(true);
  eventCaption_->setMinimumScaleFactor(0.5f);

  medalBg_ = std::make_shared<ImageView>(rect_make(w - 180 * c, 0, 159.9f * c, 80.7f * c));
  medalBg_->setImage(TDImage::imageNamed("race_rally_completed_medal_bg"));
  bg1_->addSubview(medalBg_);
  medal_ = std::make_shared<ImageView>(rect_make(0, 0, 237 * c, 237 * c));
  // medal_ and flare_ are children of the container, medalBg_ is a child of bg1_. The x can be
  // carried over unchanged because bg1_ starts at x 0; if bg1_ is moved sideways, the medal no
  // longer sits over its background.
  place(*medal_, medalBg_->center().x, 110 * c);
  medal_->setAlpha(0);
  flare_ = std::make_shared<ImageView>(rect_make(0, 0, 158.1f * c, 158.1f * c));
  flare_->setImage(TDImage::imageNamed("race_medal_flare"));
  place(*flare_, medal_->center().x - 45 * c, medal_->center().y - 60 * c);
  flare_->setAlpha(0);
  flare_->setTransform(AffineTransform::rotation(kFlareTilt));

  if (phone) {
    continueButton_ = gui.buttonWithStyle(kBlueStyle, 0.7f * c, 180 * c);
    const Size size = continueButton_->frame().size;
    place(*continueButton_, w - 10 - size.width / 2, h - 5 * c - size.height / 2);
  } else {
    // The phone's button is measured from the screen's height, this one from the container's,
    // which is shorter than the screen here.
    continueButton_ = gui.buttonWithStyle(kBlueStyle, 1, 250 * pds);
    const Size size = continueButton_->frame().size;
    place(*continueButton_, w - 15 * pds - size.width / 2,
          container_->bounds().size.height - 15 * pds - size.height / 2);
  }
  continueButton_->setTitle("CONTINUE", kControlStateNormal);
  continueButton_->setAlpha(0);
  control_add_action(*continueButton_, this, &RaceRallyCompletedView::hide);

  // The order is also the stacking order: the bands lie at the back, the flare over the medal, and
  // CONTINUE on top.
  for (const auto& part :
       std::initializer_list<std::shared_ptr<View>>{bg1_, rewardsView_, resultLabel_, completedCaption_,
                                                    eventCaption_, medal_, flare_, continueButton_})
    container_->addSubview(part);
}

// The callback holds the view weakly as well, so this merely takes the pending call off the run
// loop. A view destroyed before the timer fires has claimed nothing.
RaceRallyCompletedView::~RaceRallyCompletedView() { creditCall_.cancel(); }

// event_ and position_ must be stored before update(), which reads both. A shared_ptr must already
// own the view: otherwise weak_from_this() is empty, the completion finds no view, and neither the
// medal nor the rewards follow.
void RaceRallyCompletedView::showWithPosition(int position, const Json& event) {
  shell_answer(&AppShell::hideStatusBarBack);
  *event_ = event;
  position_ = position;
  update();
  LOG("rally completed: %s, %s", place_text(position).c_str(), place_medal_image(position));
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kSlideIn,
      [this] {
        container_->setAlpha(1);
        place(*container_, container_->center().x, bounds().size.height / 2);
      },
      [weak](bool) {
        if (auto view = std::static_pointer_cast<RaceRallyCompletedView>(weak.lock())) view->showMedal();
      });
}

void RaceRallyCompletedView::update() {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  resultLabel_->setText(place_text(position_));
  medal_->setImage(TDImage::imageNamed(place_medal_image(position_)));
  const ThemeColors& colors = gui.colorsForThemeKey(text_of(*event_, "theme"));
  eventCaption_->setText(text_uppercase(text_of(*event_, "title")));
  completedCaption_->setBackgroundColor(colors.titleBgColor);
  completedCaption_->setTextColor(colors.titleTextColor);
  resultLabel_->setTextColor(colors.titleBgColor);

  const float left = 15 * TorvandaController::iphone_scale();
  // The constructor left both captions at x 0, so the common left margin is set here, after
  // updateLabelFrame() has changed the frame. An early phone also passes 280 scaled points, the
  // width the constructor gave the event caption there.
  for (Label* label : {completedCaption_.get(), eventCaption_.get()}) {
    if (isPhoneEarly && label == eventCaption_.get()) {
      gui.updateLabelFrame(*label, 10, 80, static_cast<int>(280 * TorvandaController::iphone_scale()));
    } else {
      gui.updateLabelFrame(*label, 10, 80);
    }
    Rect frame = label->frame();
    frame.origin.x = left;
    label->setFrame(frame);
  }

  // This copy is taken before getRewards() claims the rewards. showRewards(), showSeasonAlert()
  // and hide() read the copy and not the player, so the amounts and the unlocked_event flag are
  // still there after the claim.
  const std::string eventKey = text_of(*event_, "event_key");
  *rewards_ = TDPlayer::currentPlayer().rewardsForFinishedRally(eventKey);
  // The null test keeps a second update() from stacking another button on the first. The new
  // button takes CONTINUE's height and stays transparent until getRewards() fades both in.
  if (json_member(TDPlayer::currentPlayer().leaderboard_setup(), eventKey) && !leaderboardButton_) {
    const float ips = TorvandaController::iphone_scale();
    leaderboardButton_ = std::make_shared<PostRaceButton>(rect_make(0, 0, 40 * ips, 40 * ips));
    leaderboardButton_->setImageEdgeInsets({5 * ips, 5 * ips, 5 * ips, 5 * ips});
    std::shared_ptr<UIImage> icon = TDImage::imageNamed("racen_icon_leaderboard");
    leaderboardButton_->setImage(icon ? icon->imageWithRenderingMode(ImageRenderingMode::Template) : nullptr,
                                 kControlStateNormal);
    place(*leaderboardButton_, 40 * ips, continueButton_->center().y);
    leaderboardButton_->setHighlighted(false);
    leaderboardButton_->setAlpha(0);
    // Half of the 40-point side, which turns the square button into a circle.
    leaderboardButton_->layer().cornerRadius = 20 * ips;
    control_add_action(*leaderboardButton_, this, &RaceRallyCompletedView::showLeaderboard);
    container_->addSubview(leaderboardButton_);
  }
}

// The medal starts transparent at twice its size and lands at its own size after kMedalDrop. The
// music is muted before the medal's sound starts.
void RaceRallyCompletedView::showMedal() {
  shell_answer(&AppShell::muteMusicForTime, kMusicMute);
  TDUiSounds::startEventWithGUID(kMedalSound);
  medal_->setTransform(AffineTransform::scale(2, 2));
  std::weak_ptr<View> weak = weak_from_this();
  View::animateWithDuration(
      kMedalDrop,
      [this] {
        medal_->setAlpha(1);
        medal_->setTransform(AffineTransform::identity());
      },
      [weak](bool) {
        auto view = std::static_pointer_cast<RaceRallyCompletedView>(weak.lock());
        if (!view) return;
        const float ips = TorvandaController::iphone_scale();
        // The rewards do not wait for the flare to finish: both start when the medal lands. The
        // credit timer starts now too, so the claim comes about 0.3 + 0.25 + 1.5 = 2.05 seconds
        // after the show, just as the flare's 1.5 seconds end.
        View::animateWithDuration(kFlare, [view, ips] {
          const Point medal = view->medal_->center();
          view->flare_->setAlpha(1);
          view->flare_->setTransform(AffineTransform::identity());
          place(*view->flare_, medal.x - 30 * ips, medal.y - 60 * ips);
        });
        view->showRewards();
      });
}

// Lays the band out from left to right, placing a part by the frame of the one before it. With F =
// 1 the cash icon ends at 140, the cash label runs from 150 to 220, the xp icon from 230 to 270,
// its label from 280 to 350 and the points from 370 to 520. A changed width therefore shifts what
// follows it.
void RaceRallyCompletedView::showRewards() {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  const float F = any_ipad() ? 1.8f : TorvandaController::iphone_scale();
  const float band = rewardsView_->bounds().size.height;
  auto caption = gui.labelWithFrame(rect_make(30, 16 * F, 80 * F, 15 * F), kBoldFont,
                                    static_cast<int>(12 * F), Color::white(0.7f, 1), kNoShadow);
  caption->setText("REWARDS");
  rewardsView_->addSubview(caption);

  auto cashIcon = reward_icon("button_icon_silver", F);
  place(*cashIcon, 120 * F, band / 2);
  rewardsView_->addSubview(cashIcon);
  cashLabel_ =
      reward_label(rect_make(cashIcon->frame().maxX() + 10, 14 * F, 70 * F, 20 * F), F, 0xFFFFFF, true);
  cashLabel_->setText(std::to_string(reward_of(*rewards_, "cash")));
  rewardsView_->addSubview(cashLabel_);

  auto xpIcon = reward_icon("button_icon_xp", F);
  const Rect cash = cashLabel_->frame();
  // The middle of the cash label plus the gap plus half of both widths: with F = 1 that is 185 +
  // 10 + (40 + 70) / 2 = 250, which leaves 10 points between label and icon.
  place(*xpIcon, cash.midX() + 10 * F + (xpIcon->frame().size.width + cash.size.width) / 2, band / 2);
  rewardsView_->addSubview(xpIcon);
  xpLabel_ = reward_label(rect_make(xpIcon->frame().maxX() + 10 * F, cash.origin.y, 70 * F, 20 * F), F,
                          0xA7E9FF, false);
  xpLabel_->setText(std::to_string(reward_of(*rewards_, "xp")));
  rewardsView_->addSubview(xpLabel_);

  const int points = reward_of(*rewards_, "points");
  pointsLabel_ = reward_label(rect_make(xpLabel_->frame().maxX() + 20 * F, cash.origin.y, 150 * F, 20 * F), F,
                              0xA7E9FF, false);
  // 1 gives "1 POINT", while 0 and 2 give "0 POINTS" and "2 POINTS".
  pointsLabel_->setText(std::to_string(points) + (points == 1 ? " POINT" : " POINTS"));
  rewardsView_->addSubview(pointsLabel_);

  // The report needs the race screen; if that has gone it is skipped and the credit timer below
  // still starts. The place is sent zero based, and cm12 is the number of entries in the rally
  // history, 0 when there is no array.
  if (std::shared_ptr<RaceResultsHost> race = rc_.lock()) {
    const std::string eventKey = text_of(race->getCareerStage(), "event_key");
    const Json history = TDPlayer::currentPlayer().getRallyHistory(eventKey);
    const Json metrics = {
        {"cd1", race->getControlSchemeString()},
        {"cd2", text_of(race->getActiveCar(), "car_key")},
        {"cd3", race->getGameplayModeString()},
        {"cd4", eventKey},
        {"cd6", position_},
        {"cm10", race->getPlayersCount()},
        {"cm11", race->getRestartCount()},
        {"cm12", history.is_array() ? history.size() : 0},
    };
    shell_answer(&AppShell::registerEventCategory, std::string("gameplay"), std::string("rally_finished"),
                 metrics);
  }
  std::weak_ptr<View> weak = weak_from_this();
  creditCall_ = ui_run_loop().after(kCreditDelay, weak, [weak] {
    if (auto view = std::static_pointer_cast<RaceRallyCompletedView>(weak.lock())) view->getRewards();
  });
}

void RaceRallyCompletedView::getRewards() {
  shell_answer(&AppShell::showStatusBarAnimated, true);
  TDPlayer& player = TDPlayer::currentPlayer();
  Json levelup;
  const std::string eventKey = text_of(*event_, "event_key");
  // Only what the profile still holds unclaimed is credited, so a second run credits nothing.
  const Json claim = player.claimRewardsForFinishedRally(eventKey);
  // With a null claim levelup stays null and didImproveResult_ keeps its value, false unless an
  // earlier claim set it, so hide() does not take its improved-result path.
  if (!claim.is_null()) {
    levelup = claim.value("levelup", Json());
    didImproveResult_ = claim.value("improved", false);
  }
  const int before = json_int32(json_member(levelup, "levelBefore"));
  const int after = json_int32(json_member(levelup, "levelAfter"));
  // From level 4 to 5 the alert appears, from 5 to 5 it does not. The upgrades are marked first
  // because the alert shows their count.
  if (before < after) {
    const int upgrades = player.markNewUpgradesForAllCarsWithLevel(after);
    const Json* gifts = json_member(levelup, "rewards");
    // This has to be a named object: given refers to it when the level-up carries no rewards, and
    // the reference must hold until the alert call.
    const Json none = Json::object();
    const Json& given = gifts ? *gifts : none;
    shell_answer(&AppShell::showLevelupAlertWithTokens, json_int32(json_member(given, "tokens")),
                 json_int32(json_member(given, "coins")), json_int32(json_member(given, "energy")), before,
                 after, upgrades);
  }
  // CONTINUE becomes visible after the claim, when didImproveResult_, which hide() reads, already
  // has its final value.
  View::animateWithDuration(kButtonsIn, [this] {
    continueButton_->setAlpha(1);
    if (leaderboardButton_) leaderboardButton_->setAlpha(1);
  });
  shell_answer(&AppShell::updateStatusBarAnimated);
  // Must follow the claim, because showSeasonAlert() asks the player whether the next event is
  // unlocked by now.
  if (text_of(*event_, "type") == "CH") showSeasonAlert();
}

void RaceRallyCompletedView::showSeasonAlert() {
  TDCareer& career = TDCareer::career();
  const int seasons = static_cast<int>(career.seasons().size());
  const std::string theme = text_of(*event_, "theme");
  const std::string next = text_of(*event_, "next_event");
  // season_index is zero based: with 3 seasons the last one has index 2.
  const bool lastSeason = json_int32(json_member(*event_, "season_index")) == seasons - 1;
  TDAlert::Content content;
  if (lastSeason) {
    content = position_ == 0
                  ? TDAlert::Content{.message =
                                         "You've won Expert Championship and became the World Champion. We "
                                         "hope you enjoyed the adventure!\nThrottle on!",
                                     .caption = "CONGRATULATIONS, CHAMP!",
                                     .cancelLabel = "Continue"}
                  : TDAlert::Content{.message =
                                         "You completed the Expert Championship, now try to win to become "
                                         "the ultimate Dustrek champion!",
                                     .caption = "CONGRATULATIONS!",
                                     .cancelLabel = "Continue"};
    content.figure = kChampionFigure;
  } else if (TDPlayer::currentPlayer().isEventUnlocked(next)) {
    // The next event is open, but this rally did not open it, so there is no news and no alert.
    if (!flag_of(*rewards_, "unlocked_event")) return;
    content = {.message = "Congratulations, you have just qualified for the next season. I am so proud!",
               .caption = "New season unlocked!",
               .cancelLabel = "Hooray!",
               .figure = theme == "theme2"   ? 2
                         : theme == "theme3" ? 3
                                             : 1};
  } else {
    // For the same theme the figure is five above that of the unlocked case: 1, 2 and 3 there, 6,
    // 7 and 8 here.
    content = {
        .message =
            "We can't move to next season with results like this one. You have to do better next time.",
        .caption = "Season not unlocked",
        .cancelLabel = "OK",
        .figure = theme == "theme2"   ? 7
                  : theme == "theme3" ? 8
                                      : 6};
  }
  shell_answer(&AppShell::showAlertView, std::make_shared<TDAlert>(content), 0);
  // Any finish of the last season is cheered, not just the first place.
  if (lastSeason) sound_start_effect(SOUND_CHEER);
}

// Asks the shell for the next screen and does not remove the view itself. The first match wins: an
// event unlocked by this rally, then an improved result while the season's championship is still
// locked, then the plain career.
void RaceRallyCompletedView::hide() {
  TDCareer& career = TDCareer::career();
  const std::string eventKey = text_of(*event_, "event_key");
  const int season = career.seasonIndexOfEvent(eventKey);
  if (flag_of(*rewards_, "unlocked_event")) {
    Json unlocked;
    const Json* next = career.event(text_of(*event_, "next_event"));
    // If the career does not know the next event, unlocked stays null and is passed on as null.
    if (next) {
      unlocked = *next;
      TorvandaController* root = TorvandaController::sharedInstance();
      // A championship is not remembered as the last visited event. setString() takes the value
      // first and the key second.
      if (text_of(unlocked, "type") != "CH" && root)
        root->settings().setString(text_of(unlocked, "event_key"), kLastVisitedEventSetting);
    }
    if (text_of(*event_, "type") == "CH") {
      shell_answer(&AppShell::showCareerWithUnlockedEvent, unlocked);
    } else {
      shell_answer(&AppShell::showChampionshipsScreen, season, Json(eventKey), unlocked);
    }
    return;
  }
  const Json* championship = career.championshipsEventInSeason(season);
  // championship is null when the season has none, so it must be tested before the last condition
  // dereferences it.
  if (didImproveResult_ && championship &&
      !TDPlayer::currentPlayer().isEventUnlocked(text_of(*championship, "event_key"))) {
    shell_answer(&AppShell::showChampionshipsScreen, season, Json(eventKey), Json());
    return;
  }
  shell_answer(&AppShell::showCareer);
}

// Looks the board up again instead of keeping a pointer from update(), and does nothing if the
// setup no longer holds the event.
void RaceRallyCompletedView::showLeaderboard() {
  const Json* board =
      json_member(TDPlayer::currentPlayer().leaderboard_setup(), text_of(*event_, "event_key"));
  if (board) shell_answer(&AppShell::showLeaderboard, *board, *event_);
}

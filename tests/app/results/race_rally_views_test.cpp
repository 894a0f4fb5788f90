// The rally stage results and the rally completed view over the rally career, on the hand-driven
// clock with the shell fake recording switches and analytics: the show's timeline, the place texts,
// the sounds, the stage and overall tables, quotes and the manager, NEXT STAGE, END RALLY, RESTART,
// pending rewards, the achievements' evaluation; the medals, reward texts, crediting once, the season
// alerts, CONTINUE's routes, the level-up and the leaderboard button.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/player/socializer.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/results/place_ordinal.h"
#include "app/results/race_rally_completed_view.h"
#include "app/results/race_rally_post_race_view.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/post_race_button.h"
#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/sound/sound.h"
#include "tests/support/rally_results_world.h"
#include "tests/support/scoped_device.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {
namespace rally_views {

constexpr const char* kPhone = "iPhone8,1";
// The model decides how many quote cards the stage results lay out: the phone tests expect two
// cards 70 units apart, the tablet test three cards 85 units apart.
constexpr const char* kTablet = "iPad7,5";
// The banner is in at 0.25 s and drifts until 1.55 s; phase 2 comes 1.9 s after that.
constexpr double kPhase1 = 1.55;
// The buttons are not yet in at this moment, because they fade in after phase 2. The first stage
// test finds them fully in at 3.81 s, so tests that tap a button add about 0.5 s to this value.
constexpr double kPhase2 = 3.45;
// From the completed view's show: the rewards are credited at about 2.05 s.
constexpr double kCredited = 2.1;

// The four stages of E1 by their index: E1S1, E1S3, E1S4, E1S2.
const std::vector<int> kFast = {100, 100, 100, 100};
// Times are in hundredths of a second: 6000 is shown as 01:00.00, so 100 is one second and 900000
// is two and a half hours. The gap is wide enough that the standings do not hang on the opponents'
// exact times.
const std::vector<int> kSlow = {900000, 900000, 900000, 900000};

// Only direct children are looked at, in subview order, so a label nested deeper is not found. The
// quote card test relies on that order when it reads the handle at index 0.
std::vector<std::string> texts_of(const View& view) {
  std::vector<std::string> texts;
  for (const auto& child : view.subviews()) {
    if (auto label = std::dynamic_pointer_cast<Label>(child)) texts.push_back(label->text());
  }
  return texts;
}

// The whole text has to match, so looking for "Q" does not hit a longer text that merely contains
// the letter.
bool has_text(const View& view, const std::string& text) {
  for (const std::string& shown : texts_of(view))
    if (shown == text) return true;
  return false;
}

// E5 ends the first season and opens E6 of the second; E9 becomes the last season's championship.
void championship_seasons(Json& source) {
  // The edit is handed to the results world when the fixture is built, so each test starts from a
  // career that already has these links between the seasons.
  source["events"]["E5"]["next_event"] = "E6";
  source["events"]["E5"]["theme"] = "theme1";
  for (auto& [key, driver] : source["opponents"].items()) driver["social"] = "rally_" + key;
  // This is a copy by value, so turning it into E9 leaves E7 as it was.
  Json last = source["events"]["E7"];
  last["event_key"] = "E9";
  last["title"] = "Event E9";
  last["unlocked"] = true;
  last.erase("unlocked_from");
  last["missions"] = source["events"]["E5"]["missions"];
  // The stage is copied out before the next line replaces the whole "stages" object. Read
  // afterwards, E7S1 would no longer be there. E9 ends up with a single stage, so one driven time
  // is enough to complete it.
  Json stage = last["stages"]["E7S1"];
  last["stages"] = {{"E9S1", stage}};
  source["events"]["E9"] = last;
}

// Shared base of the phone and tablet tests. It is not a gtest fixture itself: the test classes
// derive from it beside testing::Test and pass the device model to its constructor, so every test
// gets a fresh device, world and sound bank.
class RallyViewsFixture {
 protected:
  explicit RallyViewsFixture(const char* model, const std::function<void(Json&)>& edit = championship_seasons)
      : device(model), results(edit) {
    sound_init();
    sound_set_sfx_volume(1);
  }
  // The destructor body runs before the members are destroyed, so the sound goes down while the
  // results world and the device still exist.
  ~RallyViewsFixture() { sound_destroy(); }

  TDPlayer& player() { return results.rally.player; }
  FakeAppShell& shell() { return results.shell(); }
  void advance(double seconds) { results.advance(seconds); }
  static bool playing(SoundEffect effect) {
    // Starts false, so a query that writes nothing counts as not playing.
    bool on = false;
    sound_bank.effects[effect].isPlaying(&on);
    return on;
  }
  static float musicParameter() {
    // The tests expect 0 or 1, so a read that fails leaves -1 and cannot pass for either value.
    float value = -1;
    sound_bank.music_system.getParameterValue(1, &value);
    return value;
  }
  // The last stage driven, its view shown and END RALLY tapped: the completed view on its way.
  std::shared_ptr<RaceRallyPostRaceView> endRally(const std::string& eventKey, const std::string& lastStage,
                                                  const std::vector<int>& times) {
    // The times must not be empty, since the last one is passed on as the time of the stage shown.
    // The key in lastStage has to be the last stage by index, which for E1 is E1S2. On return the
    // tap has been sent but the clock has not moved since, so callers advance it to see the
    // completed view settle.
    results.driveAll(eventKey, times);
    auto view = results.showStage(eventKey, lastStage, 0, times.back());
    advance(kPhase2 + 0.5);
    view->nextButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
    return view;
  }
  // The rally recorded at the place given and its completed view shown on its own.
  std::shared_ptr<RaceRallyCompletedView> completed(const std::string& eventKey, int position) {
    // The place is recorded as given, whatever times were driven, so a test can drive fast times
    // and still finish sixth. Recording and settling come before the view is shown, because the
    // view pays out the rewards that the recorded rally left pending.
    player().finishRallyInProgressPosition(position, true);
    results.rally.settle();
    const Json& stages = TDCareer::career().events()[eventKey]["stages"];
    // The first stage stands in for the one last driven. An event without stages gets a null
    // stage, because begin() of an empty object has no value to read.
    results.race->careerStage = stages.empty() ? Json() : stages.begin().value();
    auto view = std::make_shared<RaceRallyCompletedView>(results.root->view()->bounds());
    view->setRc(results.race);
    results.root->view()->addSubview(view);
    view->showWithPosition(position, TDCareer::career().events()[eventKey]);
    return view;
  }

  // Declared before the results world, so the device model is already in place when the world is
  // built and is still there when the world is torn down.
  ScopedDevice device;
  RallyResultsWorld results;
};

class RallyStageResultsTest : public RallyViewsFixture, public testing::Test {
 protected:
  RallyStageResultsTest() : RallyViewsFixture(kPhone) {}
};

class RallyStageResultsTabletTest : public RallyViewsFixture, public testing::Test {
 protected:
  RallyStageResultsTabletTest() : RallyViewsFixture(kTablet) {}
};

TEST(PlaceOrdinal, EnglishSuffixesInCapitalsAlsoPastTheTeens) {
  // 11, 12 and 13 take TH although they end in 1, 2 and 3, and so do 111 and 112. Hence the last
  // two digits have to be looked at before the last one, which alone decides for 21 or 101.
  const struct {
    int place;
    const char* text;
  } cases[] = {{1, "1ST"},     {2, "2ND"},     {3, "3RD"},    {4, "4TH"},   {11, "11TH"},
               {12, "12TH"},   {13, "13TH"},   {21, "21ST"},  {22, "22ND"}, {23, "23RD"},
               {101, "101ST"}, {111, "111TH"}, {112, "112TH"}};
  for (const auto& c : cases) EXPECT_EQ(place_ordinal(c.place), c.text);
  // place_ordinal takes the place itself, while place_text takes an index counted from 0, so index
  // 20 reads as the 21st place.
  EXPECT_EQ(place_text(20), "21ST PLACE");
  EXPECT_EQ(place_text(21), "22ND PLACE");
  EXPECT_EQ(place_text(22), "23RD PLACE");
}

TEST_F(RallyStageResultsTest, TheBannerSettlesThenTheStageTableThenTheOverallStandingsAndTheButtons) {
  // One time drives only the first of the four stages, so the rally stays in progress and the view
  // has a next stage to offer.
  results.driveAll("E1", {6000});
  auto view = results.showStage("E1", "E1S1", 1, 6000);
  const float middle = static_cast<float>(TorvandaController::h() / 2);
  EXPECT_EQ(view->positionLabel()->text(), "2ND PLACE");
  EXPECT_EQ(view->timeLabel()->text(), "01:00.00");
  EXPECT_EQ(view->preContainer()->presentation().alpha, 0);
  EXPECT_FLOAT_EQ(view->preContainer()->presentation().center.y, middle + 90);

  advance(0.25);
  EXPECT_FLOAT_EQ(view->preContainer()->presentation().alpha, 1);
  EXPECT_NEAR(view->preContainer()->presentation().center.y, middle + 10, 0.5f);
  // This brings the clock to 1.51 s, just short of phase 1 at 1.55 s. The 0.05 s step below takes
  // it to 1.56 s, so the two checks bracket the moment the table is filled.
  advance(1.26);
  EXPECT_NEAR(view->preContainer()->presentation().center.y, middle, 0.5f);
  EXPECT_EQ(view->tableItems().size(), 0u) << "phase 1 not yet";
  advance(0.05);
  ASSERT_EQ(view->tableItems().size(), 8u) << "the stage's eight drivers";
  EXPECT_FALSE(view->isOverall());
  EXPECT_EQ(view->eventCaption()->text(), "EVENT E1");
  EXPECT_EQ(view->stageNumber()->text(), "SPECIAL STAGE 1 / 4");
  EXPECT_EQ(view->stageCaption()->text(), "Stage 1");
  advance(0.6);
  EXPECT_FLOAT_EQ(view->container()->presentation().alpha, 1);
  EXPECT_FLOAT_EQ(view->preContainer()->presentation().alpha, 0);
  EXPECT_EQ(view->tableCaption()->text(), "STAGE RESULTS");
  EXPECT_EQ(view->nextButton()->presentation().alpha, 0);

  // The clock stands at 2.16 s and this adds 1.2 s, giving 3.36 s. The next 0.1 s leads to 3.46 s,
  // just past phase 2, so the switch to the overall standings is caught between the two checks.
  advance(kPhase2 - 2.2 - 0.05);
  EXPECT_FALSE(view->isOverall()) << "phase 2 comes at about 3.45 s";
  advance(0.1);
  EXPECT_TRUE(view->isOverall());
  EXPECT_EQ(view->switchButton()->titleForState(kControlStateNormal), "SHOW STAGE RESULTS");
  EXPECT_EQ(shell().count("registerEventCategory"), 0) << "the analytics wait for the buttons";
  advance(0.35);
  EXPECT_FLOAT_EQ(view->nextButton()->presentation().alpha, 1);
  EXPECT_EQ(view->tableCaption()->text(), "OVERALL STANDINGS");
  ASSERT_EQ(shell().count("registerEventCategory"), 1);
  const Json event = shell().lastArgument("registerEventCategory");
  EXPECT_EQ(event[1], "race_finished");
  EXPECT_EQ(event[2]["cd4"], "E1");
  EXPECT_EQ(event[2]["cd5"], "E1S1");
  // The place is sent as the index given to showStage, counted from 0, so second place is 1.
  EXPECT_EQ(event[2]["cd6"], 1);
  EXPECT_EQ(event[2]["cd3"], "rally");

  view->switchButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_FALSE(view->isOverall());
  EXPECT_EQ(view->switchButton()->titleForState(kControlStateNormal), "SHOW OVERALL STANDINGS");
  EXPECT_EQ(view->tableItems().size(), 8u) << "the old rows went";
}

// The cases sit on both sides of each limit: the cheer ends between index 2 and 3, the music
// parameter changes between index 3 and 4. The last two show that places beyond the twentieth
// still get the right ending.
TEST_F(RallyStageResultsTest, PlacesCheerAndMusicByTheIndex) {
  const struct {
    int index;
    const char* text;
    bool cheer;
    float music;
  } cases[] = {{0, "1ST PLACE", true, 1},  {2, "3RD PLACE", true, 1},    {3, "4TH PLACE", false, 1},
               {4, "5TH PLACE", false, 0}, {20, "21ST PLACE", false, 0}, {21, "22ND PLACE", false, 0}};
  results.driveAll("E1", {6000});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // A cheer started by an earlier case could still be playing and would be taken for this one's.
    sound_bank.effects[SOUND_CHEER].stop(true);
    auto view = results.showStage("E1", "E1S1", c.index, 6000);
    EXPECT_EQ(view->positionLabel()->text(), c.text);
    EXPECT_EQ(playing(SOUND_CHEER), c.cheer);
    // The cheer is checked as soon as the view is shown, but the music parameter only once phase 1
    // has run.
    advance(kPhase1 + 0.01);
    EXPECT_FLOAT_EQ(musicParameter(), c.music);
    view->removeFromSuperview();
  }
}

TEST_F(RallyStageResultsTest, AChampionshipMarksTheQualifiedRowsOnlyInTheOverallStandings) {
  results.driveAll("E5", {6000});
  auto view = results.showStage("E5", "E5S1", 0, 6000);
  advance(kPhase1 + 0.01);
  // The filter on the height leaves out the 1-point line, which is kept among the table items too.
  // What remains is one mark for each of the eight drivers.
  const auto qualified = [&] {
    std::vector<bool> marks;
    for (const auto& item : view->tableItems())
      if (item->frame().size.height > 1) marks.push_back(has_text(*item, "Q"));
    return marks;
  };
  const std::vector<bool> none(8, false);
  EXPECT_EQ(qualified(), none) << "the stage results";
  advance(kPhase2 - kPhase1);
  ASSERT_TRUE(view->isOverall());
  EXPECT_EQ(qualified(), std::vector<bool>({true, true, true, false, false, false, false, false}));
  // The 1-point line in the theme's title colour on the first row that is not qualified.
  std::shared_ptr<View> line;
  size_t lineIndex = 0;
  for (size_t i = 0; i < view->tableItems().size(); ++i)
    if (view->tableItems()[i]->frame().size.height == 1) {
      line = view->tableItems()[i];
      lineIndex = i;
    }
  ASSERT_TRUE(line);
  // The next check reads the item after the line, so the line must not be the last one. With the
  // line at index 3, items 0 to 2 are the qualified rows and item 4 is the first row below it.
  ASSERT_LT(lineIndex + 1, view->tableItems().size());
  EXPECT_EQ(line->frame().origin.y, view->tableItems()[lineIndex + 1]->frame().origin.y);
  EXPECT_EQ(lineIndex, 3u) << "three rows above it";
  EXPECT_TRUE(view->quoteItems().empty()) << "a championship shows the manager";
}

TEST_F(RallyStageResultsTest, TheManagerFrownsOnAFailedChampionship) {
  const struct {
    int time;
    const char* figure;
  } cases[] = {{100, "post_race_manager_forest"}, {900000, "post_race_manager_forest_frown"}};
  // The index passed to showStage is 0 in both cases, so the frown comes from the time driven and
  // not from the place shown on the banner.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.figure);
    results.driveAll("E5", {c.time});
    auto view = results.showStage("E5", "E5S1", 0, c.time);
    EXPECT_EQ(view->figureView()->image(), TDImage::imageNamed(c.figure));
    EXPECT_FALSE(view->figureLabel()->text().empty()) << "the mission";
    advance(kPhase2 + 0.4);
    EXPECT_FLOAT_EQ(view->figureView()->alpha(), 1);
    EXPECT_FLOAT_EQ(view->figureLabel()->alpha(), 1);
    view->removeFromSuperview();
    // Ends the rally just driven, so that the second case does not build on the first one's time.
    player().quitRallyInProgress();
  }
}

TEST_F(RallyStageResultsTest, TwoQuoteCardsOnAPhoneSlideInAfterTheButtons) {
  results.driveAll("E1", {6000});
  auto view = results.showStage("E1", "E1S1", 3, 6000);
  const auto& cards = view->quoteItems();
  ASSERT_EQ(cards.size(), 2u);
  const float ips = TorvandaController::iphone_scale();
  const float x = view->buttonsContainer()->bounds().size.width / 2;
  for (size_t i = 0; i < cards.size(); ++i) {
    EXPECT_NEAR(cards[i]->center().x, x, 1);
    // Before scaling, the centres are at 40 for the first card and 110 for the second.
    EXPECT_NEAR(cards[i]->center().y, (70 * static_cast<float>(i) + 40) * ips, 1);
    EXPECT_EQ(cards[i]->superview(), view->buttonsContainer().get());
    EXPECT_EQ(cards[i]->presentation().alpha, 0);
    EXPECT_EQ(texts_of(*cards[i]).size(), 3u) << "handle, name and quote";
    // rfind with position 0 can only match at the start of the text, so this checks the prefix and
    // leaves the rest of the handle open.
    EXPECT_EQ(texts_of(*cards[i])[0].rfind("~rally_drv", 0), 0u) << "the driver's handle";
  }
  // A driver without a handle shows no bare "~".
  const SocialQuoteView plain(Json{{"actor", {{"id", "nobody"}}}, {"quote", "Hi."}}, 0);
  EXPECT_EQ(texts_of(plain)[0], "");
  // The clock is now at 4.01 s: the first card has finished fading in, while the second, which
  // starts 0.15 s later, is still on its way. The 0.2 s further down is more than that delay, so
  // the second is in at 4.21 s.
  advance(kPhase2 + 0.3 + 0.26);
  EXPECT_FLOAT_EQ(cards[0]->presentation().alpha, 1);
  EXPECT_LT(cards[1]->presentation().alpha, 1) << "0.15 s later";
  advance(0.2);
  EXPECT_FLOAT_EQ(cards[1]->presentation().alpha, 1);
}

TEST_F(RallyStageResultsTest, FewerQuotesThanCardsGiveFewerCards) {
  // Every mood offers the same single remark, so the cards cannot be filled with different texts.
  // A repeated quote is dropped instead of shown twice, and the phone's two cards shrink to one.
  // The replacement is installed before the view is shown, because the view picks its quotes by
  // then.
  SocializerServices services = SocializerServices::standard();
  services.quoteList = [] {
    Json moods = Json::object();
    for (const char* mood : {"happy", "ecstatic", "disappointed", "neutral", "player_praise", "player_mock"})
      moods[mood] = {{"main", Json::array({"One and the same remark."})}, {"hashtags", Json::array()}};
    return moods;
  };
  Socializer::installSharedInstanceForTesting(std::move(services));
  results.driveAll("E1", {6000});
  auto view = results.showStage("E1", "E1S1", 3, 6000);
  EXPECT_EQ(view->quoteItems().size(), 1u) << "one text for every mood: one quote";
}

TEST_F(RallyStageResultsTabletTest, ThreeQuoteCardsOnATablet) {
  results.driveAll("E1", {6000});
  auto view = results.showStage("E1", "E1S1", 3, 6000);
  // Asserted, not just expected, because the loop below indexes three cards. Their centres are at
  // 60, 145 and 230 before scaling.
  ASSERT_EQ(view->quoteItems().size(), 3u);
  const float pds = TorvandaController::ipad_scale();
  for (size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(view->quoteItems()[i]->center().y, (85 * static_cast<float>(i) + 60) * pds, 1);
}

TEST_F(RallyStageResultsTest, NextStageIsHiddenWithoutATimeAndStartsTheNextStageOnce) {
  results.driveAll("E1", {});
  // The stage is started but no time is saved for it, which is the state after leaving a race
  // without finishing. With nothing recorded for E1S1, the player may not go on to the next stage.
  player().startRallyStage("E1S1");
  auto untimed = results.showStage("E1", "E1S1", 7, 0);
  advance(kPhase2 + 0.5);
  EXPECT_TRUE(untimed->nextButton()->isHidden());
  untimed->removeFromSuperview();

  // Saving a time for the same stage is the only change to the rally between the two views, and it
  // is what brings the button back.
  player().savePlayerTimeOnStageInProgress("E1S1", 6000);
  auto view = results.showStage("E1", "E1S1", 2, 6000);
  advance(kPhase2 + 0.5);
  ASSERT_FALSE(view->nextButton()->isHidden());
  EXPECT_EQ(view->nextButton()->titleForState(kControlStateNormal), "NEXT STAGE");
  for (int tap = 0; tap < 3; ++tap)
    view->nextButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // Three taps, one race: the later taps arrive while the switch to the next stage is already on
  // its way and must not start it again.
  ASSERT_EQ(shell().count("showRaceWithOptions"), 1);
  const Json options = shell().lastArgument("showRaceWithOptions");
  EXPECT_EQ(options["race_type"], 8);
  EXPECT_EQ(options["track_type"], 1);
  EXPECT_EQ(options["race_direction"], 1);
  EXPECT_EQ(options["track_id"], "1003");
  EXPECT_EQ(options["data_file"], "track1.json");
  // The stage after E1S1 is E1S3, because the stages follow their index and not the order of their
  // keys.
  EXPECT_EQ(options["career_stage"]["stage_key"], "E1S3");
}

TEST_F(RallyStageResultsTest, TheStagesAchievementsAreEvaluatedOncePerView) {
  results.driveAll("E1", {6000});
  auto view = results.showStage("E1", "E1S1", 0, 6000);
  advance(kPhase2 + 0.5);
  // Every switch rebuilds the table, and phase 2 has already switched once by itself. The count
  // below therefore shows that the evaluation is not tied to building the table.
  for (int tap = 0; tap < 5; ++tap) view->switchOverall();
  EXPECT_EQ(results.race->firstRideAsked, 1);
  view->removeFromSuperview();
  results.showStage("E1", "E1S1", 0, 6000);
  advance(kPhase2 + 0.5);
  EXPECT_EQ(results.race->firstRideAsked, 2) << "a new view evaluates again";
}

TEST_F(RallyStageResultsTest, EndRallyRecordsTheRallyOnceAndOpensTheCompletedView) {
  auto view = endRally("E1", "E1S2", kFast);
  EXPECT_EQ(view->nextButton()->titleForState(kControlStateNormal), "END RALLY");
  ASSERT_TRUE(view->completedView());
  EXPECT_EQ(player().getRallyHistory("E1").size(), 1u);
  EXPECT_FALSE(player().getRallyEventInProgress());
  // The button is tapped a second time after the rally has been recorded. Without a guard this
  // would add a second result to the history.
  view->nextButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  advance(0.4);
  EXPECT_EQ(player().getRallyHistory("E1").size(), 1u) << "recorded once";
  EXPECT_FALSE(view->container()->superview()) << "the board made room";
  EXPECT_EQ(view->completedView()->resultLabel()->text(), "1ST PLACE");
  EXPECT_EQ(results.race->firstRideAsked, 1) << "the completed rally's (the last stage has no next)";
}

TEST_F(RallyStageResultsTest, PendingRewardsOpenTheCompletedViewAtOnceWithoutRecordingAgain) {
  results.driveAll("E1", kFast);
  player().finishRallyInProgressPosition(0, true);
  results.rally.settle();
  // Read after the rally is recorded and settled, so any rise seen later can only come from the
  // completed view's credit.
  const int cash = player().getCash();
  auto view = results.showStage("E1", "E1S2", 0, 100);
  ASSERT_TRUE(view->completedView()) << "no banner, no table";
  EXPECT_TRUE(view->tableItems().empty());
  EXPECT_EQ(player().getRallyHistory("E1").size(), 1u);
  // The first 0.31 s are for the opening of the completed view; its own timeline up to the credit
  // follows.
  advance(0.31 + kCredited);
  EXPECT_GT(player().getCash(), cash);
  EXPECT_TRUE(player().rewardsForFinishedRally("E1").is_null());
  EXPECT_EQ(player().getRallyHistory("E1").size(), 1u);
}

TEST_F(RallyStageResultsTest, RewardsLeftByAKilledGameShowTheirOwnPlaceAndWinNoStageAchievement) {
  results.driveAll("E1", kFast);
  player().finishRallyInProgressPosition(2, true);
  results.rally.settle();
  // The game was killed before the credit; START RALLY of the event draws new opponents and times, and
  // the first stage's race, finding the rewards pending, shows its results with no time driven.
  player().startRallyEvent("E1");
  player().startRallyStage("E1S1");
  results.rally.settle();
  // The place and the time given here are both 0, yet the view has to show the third place. The
  // label must therefore come from the recorded rally, finished at index 2, and not from the
  // arguments.
  auto view = results.showStage("E1", "E1S1", 0, 0);
  advance(0.31 + kCredited);
  ASSERT_TRUE(view->completedView());
  EXPECT_EQ(view->completedView()->resultLabel()->text(), "3RD PLACE")
      << "the place the rally was recorded in";
  EXPECT_TRUE(player().rewardsForFinishedRally("E1").is_null()) << "credited";
  EXPECT_EQ(results.race->firstRideAsked, 0) << "no stage was driven: nothing to evaluate";
  advance(1);
  // Kept in a named variable because items() only refers to the object it is called on, and a
  // temporary would be gone before the loop runs. With no achievements saved the loop checks
  // nothing, which is a pass as well.
  const Json achievements = player().getSavedAchievements();
  for (const auto& [identifier, percent] : achievements.items())
    EXPECT_EQ(identifier.find("StageWinner"), std::string::npos) << identifier;
}

TEST_F(RallyStageResultsTest, RestartAsksUnlessTheSettingSaysNot) {
  results.driveAll("E1", {6000});
  auto view = results.showStage("E1", "E1S1", 0, 6000);
  advance(kPhase2 + 0.5);
  view->restartButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  ASSERT_EQ(shell().alertViews.size(), 1u);
  EXPECT_EQ(shell().count("showAlertView"), 1);
  std::shared_ptr<TDAlert> alert = shell().alertViews[0];
  // Dismissing the alert has to leave the race alone. Only the confirmation below restarts it, and
  // the view needs 0.31 s to go before the action is called.
  view->alertDismissed(*alert);
  EXPECT_TRUE(results.race->calls.empty());
  view->alertConfirmed(*alert);
  advance(0.31);
  EXPECT_EQ(results.race->calls, std::vector<std::string>({"postRaceAction(1)"}));
  EXPECT_FALSE(view->superview());

  // The recorder is emptied so that the comparison at the end sees only the second restart. The
  // alerts are not cleared, so their count staying at 1 proves that no second question came.
  results.race->calls.clear();
  results.settings.setBool(true, "kSkipRestartConfirm");
  auto again = results.showStage("E1", "E1S1", 0, 6000);
  advance(kPhase2 + 0.5);
  again->restartButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  advance(0.31);
  EXPECT_EQ(shell().alertViews.size(), 1u) << "no new question";
  EXPECT_EQ(results.race->calls, std::vector<std::string>({"postRaceAction(1)"}));
}

TEST_F(RallyStageResultsTest, BackDuringTheBannerLeavesNothingToRun) {
  results.driveAll("E1", {6000});
  auto view = results.showStage("E1", "E1S1", 0, 6000);
  advance(0.1);
  view->back();
  EXPECT_EQ(shell().count("closeRace"), 1);
  // The race screen goes with its views.
  view->removeFromSuperview();
  // The weak pointer shows who still holds the view. Once the superview and the local pointer have
  // let go it must expire, so no scheduled step of the show may own it.
  std::weak_ptr<RaceRallyPostRaceView> gone = view;
  view.reset();
  EXPECT_TRUE(gone.expired());
  advance(10);
  EXPECT_EQ(shell().count("registerEventCategory"), 0);
  EXPECT_EQ(results.race->firstRideAsked, 0);

  // Back while the view stays: nothing of the show runs on either.
  auto kept = results.showStage("E1", "E1S1", 0, 6000);
  // At 1.0 s the banner is still drifting and phase 1 has not come. The table is filled in phase
  // 1, so if it is still empty 10 s later, that step was cancelled.
  advance(1.0);
  kept->back();
  advance(10);
  EXPECT_TRUE(kept->tableItems().empty());
  EXPECT_EQ(shell().count("registerEventCategory"), 0);
}

TEST_F(RallyStageResultsTest, TheBackButtonClosesTheRaceOnceTheButtonsAreIn) {
  results.driveAll("E1", {6000});
  auto view = results.showStage("E1", "E1S1", 0, 6000);
  advance(kPhase2 + 0.5);
  // The tap on the navigation bar reaches the view as a notification, not as a direct call, so
  // this also checks that the view is listening.
  results.root->notificationCenter().postNotificationName("navbarBackTap");
  EXPECT_EQ(shell().count("closeRace"), 1);
  shell().transitionUnderWay = true;
  auto other = results.showStage("E1", "E1S1", 0, 6000);
  advance(kPhase2 + 0.5);
  other->back();
  EXPECT_EQ(shell().count("closeRace"), 1) << "not during a switch";
}

class RallyCompletedTest : public RallyViewsFixture, public testing::Test {
 protected:
  RallyCompletedTest() : RallyViewsFixture(kPhone) {}
};

TEST_F(RallyCompletedTest, MedalsAndPlacesByTheIndex) {
  const char* medals[] = {"race_medal_gold_big", "race_medal_silver_big", "race_medal_bronze_big",
                          "race_medal_author_big"};
  const char* places[] = {"1ST PLACE", "2ND PLACE", "3RD PLACE", "4TH PLACE"};
  for (int p = 0; p < 4; ++p) {
    SCOPED_TRACE(p);
    // The rally is driven anew for each place, since completed() records the one in progress and
    // closes it.
    results.driveAll("E4", {6000});
    auto view = completed("E4", p);
    EXPECT_EQ(view->resultLabel()->text(), places[p]);
    EXPECT_EQ(view->medal()->image(), TDImage::imageNamed(medals[p]));
    EXPECT_EQ(view->completedCaption()->text(), "RALLY COMPLETED");
    EXPECT_EQ(view->eventCaption()->text(), "EVENT E4");
    // Runs past the credit at about 2.05 s, so that no pass leaves pending rewards behind for the
    // next one.
    advance(kCredited + 0.5);
    view->removeFromSuperview();
  }
}

TEST_F(RallyCompletedTest, TheTimelineCreditsOnceAndShowsTheRewards) {
  results.driveAll("E1", kFast);
  const int coins = player().getCoins();
  const int cash = player().getCash();
  const int fame = player().getFame();
  auto view = completed("E1", 0);
  // Copied before the view's timeline moves on, because the claim turns the pending rewards to
  // null and the amounts are needed for the comparison afterwards.
  const Json rewards = player().rewardsForFinishedRally("E1");
  ASSERT_FALSE(rewards.is_null());
  EXPECT_EQ(shell().count("hideStatusBarBack"), 1);
  advance(0.31);
  EXPECT_EQ(shell().count("muteMusicForTime"), 1);
  advance(0.25);
  EXPECT_FLOAT_EQ(view->medal()->presentation().alpha, 1);
  ASSERT_TRUE(view->cashLabel());
  EXPECT_EQ(view->cashLabel()->text(), std::to_string(rewards["cash"].get<int>()));
  EXPECT_EQ(view->pointsLabel()->text(), "10 POINTS");
  EXPECT_EQ(player().getCash(), cash) << "credited at about 2.05 s";
  // The steps add up to 2.06 s, just past the credit; the check before was made at 0.56 s, when
  // the amounts were already shown but not yet paid.
  advance(1.5);
  EXPECT_EQ(player().getCash(), cash + rewards["cash"].get<int>());
  EXPECT_GE(player().getCoins() - coins, rewards["coins"].get<int>()) << "and a level-up's";
  EXPECT_GT(player().getFame(), fame);
  EXPECT_TRUE(player().rewardsForFinishedRally("E1").is_null()) << "claimed";
  EXPECT_FLOAT_EQ(view->flare()->presentation().alpha, 1);
  advance(0.35);
  EXPECT_FLOAT_EQ(view->continueButton()->presentation().alpha, 1);
  EXPECT_EQ(shell().count("updateStatusBarAnimated"), 1);
  const int afterCash = player().getCash();
  // Asks for the rewards once more by hand. They were claimed above, so the cash has to stay the
  // same.
  view->getRewards();
  EXPECT_EQ(player().getCash(), afterCash) << "nothing pending is credited again";
  const Json event = shell().lastArgument("registerEventCategory");
  EXPECT_EQ(event[1], "rally_finished");
  EXPECT_EQ(event[2]["cm12"], 1);
}

TEST_F(RallyCompletedTest, PointTextsAndNoRewardsCreditNothingAndLeadToTheCareer) {
  const struct {
    int position;
    const char* points;
  } cases[] = {{4, "1 POINT"}, {5, "0 POINTS"}};
  for (const auto& c : cases) {
    results.driveAll("E6", {6000});
    auto view = completed("E6", c.position);
    advance(kCredited + 0.5);
    EXPECT_EQ(view->pointsLabel()->text(), c.points);
    view->removeFromSuperview();
  }
  // Neither place above gives 2 points, so the stored result is edited to have them. Setting its
  // claimed mark back to false makes the rewards pending again, and loading the profile brings the
  // edited record into the player.
  Json record = results.rally.world.storedRecord(*results.rally.world.settings);
  record["kGameStateCareer"]["events"]["E6"]["completed"][0]["rewards"]["points"] = 2;
  record["kGameStateCareer"]["events"]["E6"]["completed"][0]["rewards_claimed"] = false;
  results.rally.world.storeRecord(*results.rally.world.settings, record);
  player().loadPlayerData();
  auto two = std::make_shared<RaceRallyCompletedView>(results.root->view()->bounds());
  results.root->view()->addSubview(two);
  two->showWithPosition(0, TDCareer::career().events()["E6"]);
  advance(kCredited);
  EXPECT_EQ(two->pointsLabel()->text(), "2 POINTS");

  // The view before this one has already collected the edited rewards, so nothing is pending for
  // the next view and the cash may not move.
  const int cash = player().getCash();
  auto none = std::make_shared<RaceRallyCompletedView>(results.root->view()->bounds());
  none->setRc(results.race);
  results.root->view()->addSubview(none);
  none->showWithPosition(3, TDCareer::career().events()["E6"]);
  advance(kCredited + 0.5);
  EXPECT_EQ(none->cashLabel()->text(), "0");
  EXPECT_EQ(none->xpLabel()->text(), "0");
  EXPECT_EQ(player().getCash(), cash);
  EXPECT_FALSE(none->didImproveResult());
  none->continueButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(shell().count("showCareer"), 1);
}

TEST_F(RallyCompletedTest, SeasonAlertsOfAChampionship) {
  const struct {
    const char* what;
    const char* eventKey;
    int position;
    const char* caption;
    int figure;
    bool cheer;
  } cases[] = {
      {"last season won", "E9", 0, "CONGRATULATIONS, CHAMP!", 9, true},
      {"last season not won", "E9", 2, "CONGRATULATIONS!", 9, true},
      {"not unlocked", "E5", 5, "Season not unlocked", 6, false},
      {"next season unlocked now", "E5", 1, "New season unlocked!", 1, false},
      {"unlocked before", "E5", 0, nullptr, 0, false},
  };
  // The order of the cases matters because they share one player. E5 finished sixth leaves the
  // next season closed, second place opens it, and the first place after that finds it open and
  // raises no alert.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shell().alertViews.clear();
    sound_bank.effects[SOUND_CHEER].stop(true);
    results.driveAll(c.eventKey, {6000});
    auto view = completed(c.eventKey, c.position);
    advance(kCredited);
    // No caption in the table means that no alert is expected at all.
    if (!c.caption) {
      EXPECT_TRUE(shell().alertViews.empty());
    } else {
      ASSERT_EQ(shell().alertViews.size(), 1u);
      const Json shown = shell().lastArgument("showAlertView");
      EXPECT_NE(shown.dump().find(c.caption), std::string::npos) << shown.dump();
      EXPECT_EQ(shell().alertViews[0]->figure(), c.figure);
    }
    EXPECT_EQ(playing(SOUND_CHEER), c.cheer);
    view->removeFromSuperview();
  }
}

TEST_F(RallyCompletedTest, ContinueRoutes) {
  // A rally that unlocks the next event: the season's championships with it, which the career opens
  // at next time.
  results.driveAll("E1", kFast);
  // Sixth place is enough to open E2, and it also sets the result that the next rallies are
  // measured against.
  auto first = completed("E1", 5);
  advance(kCredited);
  first->continueButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  Json shown = shell().lastArgument("showChampionshipsScreen");
  EXPECT_EQ(shown["completed"], "E1");
  EXPECT_EQ(shown["unlocked"]["event_key"], "E2");
  EXPECT_EQ(results.settings.stringForKey("kGameLastVisitedEventKey"), "E2");

  // Again, better than before (E2 open already): the championships without an unlocked event.
  results.driveAll("E1", kFast);
  auto better = completed("E1", 2);
  advance(kCredited);
  ASSERT_TRUE(better->didImproveResult());
  better->continueButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  shown = shell().lastArgument("showChampionshipsScreen");
  EXPECT_EQ(shown["completed"], "E1");
  EXPECT_TRUE(shown["unlocked"].is_null());
  // The count shows that the screen was opened a second time. The last argument alone could still
  // be the one from the first rally.
  EXPECT_EQ(shell().count("showChampionshipsScreen"), 2);

  // Worse than before: the career.
  results.driveAll("E1", kSlow);
  // Eighth is worse than the third place reached before and unlocks nothing, so there is nothing
  // to show on the championships screen.
  auto worse = completed("E1", 7);
  advance(kCredited);
  worse->continueButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(shell().count("showCareer"), 1);

  // A championship that opens the next season: the career with that event.
  results.driveAll("E5", {100});
  auto championship = completed("E5", 0);
  advance(kCredited);
  championship->continueButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(shell().lastArgument("showCareerWithUnlockedEvent")["event_key"], "E6");
  EXPECT_EQ(results.settings.stringForKey("kGameLastVisitedEventKey"), "E6");
}

TEST_F(RallyCompletedTest, ALevelUpRaisesTheAlertAfterTheClaim) {
  // Just under the first level.
  player().adjustFame(TDPlayer::requiredXpForLevel(1) - 1, false);
  // The fame stands one point below the threshold, so any experience the rally pays crosses it.
  results.driveAll("E1", kFast);
  auto view = completed("E1", 0);
  advance(kCredited);
  ASSERT_EQ(shell().count("showLevelupAlertWithTokens"), 1);
  EXPECT_TRUE(player().rewardsForFinishedRally("E1").is_null()) << "claimed before the alert";

  // The next rally's experience does not reach a new level.
  player().adjustFame(-player().getFame() + TDPlayer::requiredXpForLevel(20) + 1, false);
  // Taking away the current fame and adding the threshold plus one sets it to exactly one point
  // above level 20's, whatever it was before. The small reward of an eighth place then stays
  // within the level.
  results.driveAll("E4", {900000});
  auto quiet = completed("E4", 7);
  advance(kCredited);
  EXPECT_EQ(shell().count("showLevelupAlertWithTokens"), 1);
}

TEST_F(RallyCompletedTest, TheLeaderboardButtonOnlyForAnEventWithALeaderboard) {
  results.driveAll("E1", kFast);
  auto without = completed("E1", 0);
  EXPECT_FALSE(without->leaderboardButton());
  advance(kCredited);

  // The leaderboards have to be loaded before the view is made, because the button either exists
  // as soon as the view is shown or not at all.
  results.rally.gameCenter.leaderboards = {"com.dustrek.E4"};
  player().loadLeaderboards();
  results.driveAll("E4", {6000});
  auto with = completed("E4", 0);
  ASSERT_TRUE(with->leaderboardButton());
  EXPECT_EQ(with->leaderboardButton()->presentation().alpha, 0);
  advance(kCredited + 0.35);
  EXPECT_FLOAT_EQ(with->leaderboardButton()->presentation().alpha, 1);
  EXPECT_FLOAT_EQ(with->leaderboardButton()->center().y, with->continueButton()->center().y);
  with->leaderboardButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  const Json shown = shell().lastArgument("showLeaderboard");
  EXPECT_EQ(shown["leaderboard"], "com.dustrek.E4");
  EXPECT_EQ(shown["event"]["event_key"], "E4");
}

}  // namespace rally_views
}  // namespace

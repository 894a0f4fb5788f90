// The career event screen against the bundle's career and saves made through the profile's own
// rally operations: the rally button in each rally state, the question about another rally, the
// result badge, the header and location, the leaderboard button, and the race options each start
// hands to the garage.
#include "app/career/career_event_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "app/career/career_card_focus.h"
#include "app/career/career_detail_button.h"
#include "app/career/career_event_screen_cell.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_image.h"
#include "app/toolkit/colored_circle.h"
#include "app/toolkit/colored_quad.h"
#include "app/toolkit/dashed_circle.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/career_screen_save.h"
#include "tests/support/scoped_device.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/ui_image.h"

namespace {
namespace career_event_screen {

// Puts a career event screen into the root controller's window on a phone and checks what it shows
// and what it asks of the shell. Events come from the bundled career and the state from the
// player's own rally calls. `makeScreen` builds a new screen for each case, so the save, the
// career and the leaderboard map have to be prepared before it. Taps then lead to requests that
// the shell fake records, and `garageOptions` and `garageStage` read the last garage request back.
struct Phone {
  // Held in a base class listed ahead of `RootControllerTest`. Bases are built in the order
  // listed, so the phone is set before the fixture is constructed and lasts until after it is
  // destroyed.
  ScopedDevice device{"iPhone8,1"};
};

// Returns a copy, so a test may edit the event without touching the career. The key must exist,
// since the result of the lookup is dereferenced unchecked.
Json event_of(const char* key) { return *TDCareer::career().event(key); }

// A stage's length in kilometres as the career data gives it.
float stage_km(const char* event, const char* stage) {
  // A misspelt key gives a null value, on which `get<float>` throws, so the test fails instead of
  // going on with a length of zero.
  return event_of(event)["stages"][stage]["length"].get<float>();
}

// One decimal, as the screen writes it: 3.26 becomes "3.3 KM". Expected texts are made from the
// career data with this, so a changed stage length needs no change here.
std::string km_text(float km) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f KM", static_cast<double>(km));
  return text;
}

// The event screen in the root controller's window at home, its requests going to the world's
// shell fake.
class CareerEventScreenTest : private Phone, public RootControllerTest {
 protected:
  // Home is reached first, and then the fake becomes the shared shell that the screens under test
  // send their requests to.
  void SetUp() override {
    reachHome();
    AppShell::setSharedInstance(world.shell);
  }
  void TearDown() override {
    // Resetting the pointer alone would leave the screen behind as a subview of the controller's
    // view.
    if (screen) screen->removeFromSuperview();
    screen.reset();
  }

  // Takes the previous screen out first, so that taps by position can only meet the new one. The
  // returned reference holds until the next call.
  CareerEventScreen& makeScreen(const Json& event) {
    if (screen) screen->removeFromSuperview();
    screen = std::make_shared<CareerEventScreen>(controller->screen_view()->bounds(), event);
    controller->screen_view()->addSubview(screen);
    screen->show();
    return *screen;
  }
  FakeAppShell& shell() { return *world.shell; }
  TDPlayer& player() { return TDPlayer::currentPlayer(); }

  // Lays the list out first, as cells are made by layout. Null means that the item has no cell at
  // present.
  std::shared_ptr<CareerEventScreenCell> cellAt(int item) {
    screen->colView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<CareerEventScreenCell>(
        screen->colView()->cellForItemAtIndexPath({0, item}));
  }
  void tapItem(int item) {
    // The tap goes to a position in the window, so the panel has to be scrolled into view, without
    // animation, before its middle is taken.
    screen->colView()->scrollToItemAtIndexPath({0, item}, ListScrollPosition::Center, false);
    auto cell = cellAt(item);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(cell) << "item " << item << " has no cell";
    tap(middleOf(*cell));
  }
  void tapRallyButton() { tap(middleOf(*screen->rallyButton())); }
  // The race options of the last request for the garage; null when there was none.
  Json garageOptions() const {
    const Json asked = world.shell->lastArgument("showGarageWithOptions");
    return asked.is_object() && asked.contains("race_options") ? asked["race_options"] : Json();
  }
  // An empty string stands for "nothing was sent to the garage", which lets the tables below use
  // "" for that case.
  std::string garageStage() const {
    const Json options = garageOptions();
    return options.is_object() ? options["career_stage"].value("stage_key", "") : "";
  }

  std::shared_ptr<CareerEventScreen> screen;
};

// The rally button.

TEST_F(CareerEventScreenTest, TheRallyButtonStartsOrContinuesOrAsksByTheRallyInProgress) {
  // In the first row the garage is asked for E1S1 while no rally ends up in progress: the button's
  // request alone does not start the rally in the save. The same holds after YES, where E3 is gone
  // and E1 not yet begun.
  const struct {
    const char* name;
    const char* inProgress;  // the rally in progress ("": none)
    const char* stageInProgress;
    const char* title;
    bool asks;
    bool answerYes;
    const char* started;  // the stage sent to the garage ("": none)
    const char* leftInProgress;
  } rows[] = {
      {"none in progress: the lowest index", "", "", "START RALLY", false, false, "E1S1", ""},
      {"this rally: its stage in progress", "E1", "E1S2", "CONTINUE", false, false, "E1S2", "E1"},
      {"another rally, NO: both stay", "E3", "E3S2", "START RALLY", true, false, "", "E3"},
      {"another rally, YES: quit it, the first stage", "E3", "E3S2", "START RALLY", true, true, "E1S1", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The player lives through all rows, so a rally left by the row before, such as E3 after NO,
    // must be quit first.
    if (player().getRallyEventInProgress()) player().quitRallyInProgress();
    if (*row.inProgress) {
      player().startRallyEvent(row.inProgress);
      player().startRallyStage(row.stageInProgress);
    }
    // Counts and last arguments then belong to this row alone. The list of alerts is not cleared,
    // which is why the newest one is taken below.
    shell().calls.clear();
    makeScreen(event_of("E1"));
    EXPECT_EQ(screen->rallyButton()->titleForState(kControlStateNormal), row.title);
    tapRallyButton();
    EXPECT_EQ(shell().count("showAlertView"), row.asks ? 1 : 0);
    if (row.asks) {
      const Json shown = shell().lastArgument("showAlertView");
      // The fake records "delegate" when the alert was given one to answer to; a plain message has
      // 0 in this place.
      EXPECT_EQ(shown[0], "delegate");
      EXPECT_EQ(shown[1]["caption"], "ANOTHER RALLY IN PROGRESS");
      EXPECT_EQ(shown[1]["message"], "Do you wish to quit " +
                                         event_of(row.inProgress)["title"].get<std::string>() +
                                         " in progress and start this rally instead?");
      ASSERT_FALSE(shell().alertViews.empty());
      std::shared_ptr<TDAlert> question = shell().alertViews.back();
      ASSERT_TRUE(question->delegate());
      if (row.answerYes) {
        // The answer goes straight to the delegate, in place of a tap on the alert's buttons. Both
        // answers must report the alert as hidden.
        question->delegate()->alertConfirmed(*question);
      } else {
        question->delegate()->alertDismissed(*question);
      }
      EXPECT_EQ(shell().count("alertHidden"), 1);
    }
    EXPECT_EQ(garageStage(), row.started);
    EXPECT_EQ(player().getRallyEventInProgress().value_or(""), row.leftInProgress);
    if (*row.leftInProgress) {
      EXPECT_EQ(player().getRallyStageInProgress().value_or(""), row.stageInProgress);
    }
  }
}

// The result badge.

TEST_F(CareerEventScreenTest, TheBadgeShowsTheBestResultsMedalAndPlaceOrANewEvent) {
  // Each row on an event of its own, finished once in that place.
  const struct {
    const char* event;
    // Places count from zero: 0 is "1ST PLACE" and 2 is "3RD PLACE". Position 10 must give 11TH,
    // not 11ST. From 3 on the author medal is used.
    int position;  // -1: no best run
    const char* medal;
    const char* place;
  } rows[] = {
      {"E4", -1, "", ""},
      {"E1", 0, "race_medal_gold_big", "1ST PLACE"},
      {"E3", 2, "race_medal_bronze_big", "3RD PLACE"},
      {"E6", 3, "race_medal_author_big", "4TH PLACE"},
      {"E8", 10, "race_medal_author_big", "11TH PLACE"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.event);
    // Results stay in the save and the best one counts, so two rows on the same event would
    // disturb each other.
    if (row.position >= 0) career_screen_finish_rally(player(), row.event, row.position);
    makeScreen(event_of(row.event));
    const bool done = row.position >= 0;
    EXPECT_EQ(screen->dashedCircle()->isHidden(), done);
    EXPECT_EQ(screen->coloredCircle()->isHidden(), !done);
    for (const auto& part : std::initializer_list<std::shared_ptr<View>>{
             screen->medal(), screen->medalFlare(), screen->resultCaption(), screen->resultLabel()})
      EXPECT_EQ(part->isHidden(), !done);
    if (!done) {
      EXPECT_EQ(screen->completedLabel()->text(), "NEW EVENT");
      EXPECT_EQ(screen->smudge1()->image(), nullptr);
      continue;
    }
    EXPECT_EQ(screen->completedLabel()->text(), "COMPLETED");
    EXPECT_EQ(screen->resultCaption()->text(), "BEST RESULT");
    EXPECT_EQ(screen->medal()->image(), TDImage::imageNamed(row.medal));
    EXPECT_EQ(screen->resultLabel()->text(), row.place);
    EXPECT_NE(screen->smudge1()->image(), nullptr);
    // The tab ends where it ended for any text, under the circle.
    EXPECT_LT(screen->completedBg()->frame().maxX(), screen->coloredCircle()->frame().midX());
    // With the check above, the tab's right end lies between the circle's left edge and its
    // middle.
    EXPECT_GT(screen->completedBg()->frame().maxX(), screen->coloredCircle()->frame().minX());
  }
}

TEST_F(CareerEventScreenTest, OnlyTheBestOfSeveralResultsCounts) {
  // Sixth place first, then second. The lower position is the better one and must be shown.
  career_screen_finish_rally(player(), "E1", 5);
  player().startRallyEvent("E1");
  // The times are saved on the rally in progress, so this has to come after `startRallyEvent` and
  // before the rally is finished, as a finished rally is no longer in progress.
  for (const char* stage : {"E1S1", "E1S2", "E1S3"}) player().savePlayerTimeOnStageInProgress(stage, 5000);
  player().finishRallyInProgressPosition(1, false);
  makeScreen(event_of("E1"));
  EXPECT_EQ(screen->resultLabel()->text(), "2ND PLACE");
}

// Header, location and leaderboard.

TEST_F(CareerEventScreenTest, TheHeaderCountsStagesKilometresAndTheCarTier) {
  makeScreen(event_of("E1"));
  EXPECT_EQ(screen->titleLabel()->text(), "Pinewood Sprint");
  // The stages' lengths as the career data gives them, added up.
  const float km = stage_km("E1", "E1S1") + stage_km("E1", "E1S2") + stage_km("E1", "E1S3");
  EXPECT_EQ(screen->subtitleLabel()->text(), "3 STAGES / " + km_text(km) + " / CAR TIER A");
  ASSERT_EQ(screen->stages().size(), 3u);
  screen->colView()->layoutIfNeeded();
  EXPECT_EQ(screen->colView()->numberOfItemsInSection(0), 3);
}

TEST_F(CareerEventScreenTest, TheLocationNamesATableCountryWithItsFlagAndShowsAnythingElseAsItIs) {
  // Codes match in either case, as "is" shows. "QQ" looks like a code but is not in the table, and
  // "../gb" merely ends in one, so both appear as written and without a flag.
  const struct {
    const char* country;
    const char* text;
    bool flag;
  } rows[] = {
      {"GB", "Harrowgate, United Kingdom", true},  {"is", "Harrowgate, Iceland", true},
      {"Atlantis", "Harrowgate, Atlantis", false}, {"QQ", "Harrowgate, QQ", false},
      {"../gb", "Harrowgate, ../gb", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.country);
    Json event = event_of("E1");
    event["country"] = row.country;
    makeScreen(event);
    EXPECT_EQ(screen->locationLabel()->text(), row.text);
    EXPECT_EQ(screen->flag()->image() != nullptr, row.flag);
  }
}

TEST_F(CareerEventScreenTest, TheLeaderboardButtonExistsOnlyForAnEventInTheMapAndOpensIt) {
  makeScreen(event_of("E1"));
  EXPECT_EQ(screen->leaderboardButton(), nullptr);
  // The map decides when the screen is built whether there is a button at all, so the screen is
  // made again after the entry is added.
  player().leaderboard_setup()["E1"] = "dustrek.career.E1";
  makeScreen(event_of("E1"));
  ASSERT_TRUE(screen->leaderboardButton());
  EXPECT_FALSE(screen->leaderboardButton()->isHidden());
  EXPECT_LT(screen->leaderboardButton()->frame().maxX(), screen->rallyButton()->frame().minX());
  screen->leaderboardButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  const Json asked = shell().lastArgument("showLeaderboard");
  EXPECT_EQ(asked["leaderboard"], "dustrek.career.E1");
  EXPECT_EQ(asked["event"]["event_key"], "E1");
  EXPECT_EQ(shell().count("showGarageWithOptions"), 0);
}

// Race options.

TEST_F(CareerEventScreenTest, EachStartHandsTheGarageTheStagesRaceOptions) {
  // Only this copy loses its server id; the other rows use copies of the full event.
  Json withoutId = event_of("E1");
  withoutId["stages"]["E1S1"].erase("server_id");
  const struct {
    const char* name;
    Json event;
    bool single;  // a stage tapped alone after the rally, else the rally button
    int raceType;
    const char* trackId;  // "": left out
  } rows[] = {
      {"rally stage", event_of("E1"), false, 8, "7100101"},
      {"rally stage without a server id", withoutId, false, 8, ""},
      {"single race", event_of("E1"), true, 2, "7100101"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Unlocking the one stage is enough for its single race; the rally need not be finished.
    if (row.single) player().saveStageUnlock("E1S1");
    // Gives the career the same event as the screen. The table's copies were made before any row
    // ran and the last one is unedited, so E1 has its server id again after the loop.
    TDCareer::career().events()["E1"] = row.event;
    makeScreen(row.event);
    if (row.single) {
      tapItem(0);
    } else {
      tapRallyButton();
    }
    const Json options = garageOptions();
    ASSERT_TRUE(options.is_object());
    EXPECT_EQ(options["data_file"], "stage_e1s1.json");
    EXPECT_EQ(options["career_stage"], row.event["stages"]["E1S1"]);
    EXPECT_EQ(options["race_type"], row.raceType);
    EXPECT_EQ(options["track_type"], 1);
    EXPECT_EQ(options["race_direction"], 1);
    // The stage's server id travels as `track_id`. Without one the key must be missing altogether,
    // not present and empty.
    if (*row.trackId) {
      EXPECT_EQ(options["track_id"], row.trackId);
    } else {
      EXPECT_FALSE(options.contains("track_id"));
    }
  }
  TDCareer::career().events()["E1"] = event_of("E1");
}

TEST_F(CareerEventScreenTest, AStageBeforeTheRallyIsCompletedOnlySaysWhenItsSingleRaceOpens) {
  makeScreen(event_of("E1"));
  auto cell = cellAt(1);
  ASSERT_TRUE(cell);
  EXPECT_FALSE(cell->lockedLabel()->isHidden());
  EXPECT_EQ(cell->lockedLabel()->text(), "Complete the rally to enable single race");
  // Before the rally is completed a tap may only bring up the message. The 0 checked below means
  // that the alert has no delegate, as there is nothing to answer.
  tapItem(1);
  EXPECT_EQ(shell().count("showGarageWithOptions"), 0);
  const Json shown = shell().lastArgument("showAlertView");
  EXPECT_EQ(shown[0], 0);
  EXPECT_EQ(shown[1]["caption"], "Single race not available");
  EXPECT_EQ(shown[1]["message"], "Single race option be enabled once you complete this rally.");

  career_screen_finish_rally(player(), "E1", 0);
  // A new screen is needed to see the finished rally; its panels then lose the locked line and
  // start a race of type 2.
  makeScreen(event_of("E1"));
  EXPECT_TRUE(cellAt(1)->lockedLabel()->isHidden());
  tapItem(1);
  EXPECT_EQ(garageStage(), "E1S2");
  EXPECT_EQ(garageOptions()["race_type"], 2);
}

TEST_F(CareerEventScreenTest, AFocusedStagePressedWithTheControllerStartsLikeATap) {
  career_screen_finish_rally(player(), "E1", 0);
  makeScreen(event_of("E1"));
  auto cell = cellAt(2);
  ASSERT_TRUE(cell);
  // The controller's press goes through the cell's focus object and not through a touch, yet must
  // end in the same garage request.
  cell->focus()->performPrimaryAction();
  EXPECT_EQ(garageStage(), "E1S3");
  EXPECT_EQ(screen->preferredFocusedView(), screen->rallyButton());
}

// Stage panels.

TEST_F(CareerEventScreenTest, APanelShowsNumberTitleLengthAndTheRoadsOutline) {
  makeScreen(event_of("E1"));
  const struct {
    int item;
    const char* number;
    const char* title;
    const char* key;
  } rows[] = {{0, "1", "MILL LANE", "E1S1"}, {1, "2", "FERNSIDE", "E1S2"}, {2, "3", "OLD QUARRY", "E1S3"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.item);
    auto cell = cellAt(row.item);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->numberLabel()->text(), row.number);
    EXPECT_EQ(cell->titleLabel()->text(), row.title);
    // `rfind` from position 0 can match only at the very start, so this checks that the text
    // begins with the length. Road shares may follow it.
    EXPECT_EQ(cell->infoLabel()->text().rfind(km_text(stage_km("E1", row.key)), 0), 0u)
        << cell->infoLabel()->text();
    EXPECT_FALSE(cell->previewView()->roadData().empty());
  }
}

TEST_F(CareerEventScreenTest, ThePreviewsSharesFollowTheLengthAndAStageWithoutRoadsShowsNoOldOutline) {
  makeScreen(event_of("E1"));
  auto cell = cellAt(0);
  ASSERT_TRUE(cell);
  // The shares are handed in directly, as the preview would do, and must be joined after the
  // length with " / ".
  cell->previewViewAddMaterials({"62% GRAVEL", "38% ASPHALT"});
  EXPECT_EQ(cell->infoLabel()->text(), km_text(stage_km("E1", "E1S1")) + " / 62% GRAVEL / 38% ASPHALT");
  Json stage = event_of("E1")["stages"]["E1S2"];
  stage["road_data"] = "not json";
  // The same cell takes another stage whose road data cannot be parsed. Both the shares and the
  // outline of the first stage have to disappear.
  cell->setStage(stage);
  EXPECT_EQ(cell->infoLabel()->text(), km_text(stage_km("E1", "E1S2")));
  EXPECT_TRUE(cell->previewView()->roadData().empty());
}

TEST_F(CareerEventScreenTest, ADetailButtonDarkensAndEnlargesItsContentWhilePressed) {
  auto button = std::make_shared<CareerDetailButton>(rect_make(0, 0, 80, 40));
  auto content = std::make_shared<View>(rect_make(10, 10, 20, 20));
  button->addSubview(content);
  button->setHighlighted(true);
  // The content's size is set at once, while the background is read only after 0.25 seconds, when
  // its fade has ended. Releasing the button undoes both in the same way.
  EXPECT_FLOAT_EQ(content->transform().a, 1.2f);
  loop.advance(0.25);
  EXPECT_FLOAT_EQ(button->backgroundColor().a, 0.3f);
  button->setHighlighted(false);
  EXPECT_FLOAT_EQ(content->transform().a, 1);
  loop.advance(0.25);
  EXPECT_FLOAT_EQ(button->backgroundColor().a, 0);
}

}  // namespace career_event_screen
}  // namespace

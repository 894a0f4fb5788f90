// The two stage dialogs over the root controller on the hand-driven clock: the list of unlocked
// events and its detail animation, the roulette's draws and slides, what RACE NOW hands over, and
// the empty list.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "app/career/career_card_focus.h"
#include "app/multiplayer/hot_seat_stages.h"
#include "app/multiplayer/random_stage_alert.h"
#include "app/multiplayer/stage_picker_alert.h"
#include "app/player/td_career.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/app/multiplayer/hot_seat_lobby_fixture.h"
#include "ui/label.h"

namespace {
namespace stage_pickers {

// Drives both stage dialogs through a real controller and checks what reaches a delegate that only
// records. The fixture opens a dialog, the tests move the clock by hand, and `started` collects
// the stage JSON from either dialog, so its size tells how many races were asked for. Random draws
// come from a scripted source, which makes each roulette result computable by remainder. Checks on
// `presentation()` read the value on screen in mid-animation, while plain getters read the value
// already set. The last test covers the uniform draw by itself, without the fixture.
struct RecordingPickerDelegate : StagePickerAlertDelegate, RandomStageAlertDelegate {
  void stagePickerAlertStartStage(const Json& stage) override { started.push_back(stage); }
  void randomStageAlertStartStage(const Json& stage) override { started.push_back(stage); }
  std::vector<Json> started;
};

// Gives the values in turn, then the last one again.
std::function<uint32_t()> scripted(std::vector<uint32_t> values) {
  // The position lives behind a shared pointer, so copies of the returned function go on from the
  // same place, and the lambda can advance it although its own captures are const. `values` must
  // hold at least one entry, because the index is capped at size minus one.
  auto next = std::make_shared<size_t>(0);
  return [values, next] {
    const uint32_t value = values[std::min(*next, values.size() - 1)];
    ++*next;
    return value;
  };
}

// Needs a JSON object: `value()` gives an empty string for a missing key but throws on null, so
// the empty-list test checks `is_null()` instead.
std::string key_of(const Json& stage) { return stage.value("stage_key", std::string()); }

class StagePickersTest : public HotSeatLobbyTest {
 protected:
  // One test writes into the career's own stage record, so the career is reset after each test,
  // once the base fixture has been torn down.
  void TearDown() override {
    HotSeatLobbyTest::TearDown();
    TDCareer::resetCareerForTesting();
  }
  // Returns with the dialog settled, so tests start from its resting state. `openRandom` leaves
  // out that step because its tests watch the first slide-in.
  std::shared_ptr<StagePickerAlert> openList() {
    auto dialog = std::make_shared<StagePickerAlert>(Rect{});
    dialog->setSpdelegate(delegate);
    controller->showAlert(dialog, 0);
    settle();
    return dialog;
  }
  std::shared_ptr<RandomStageAlert> openRandom(std::shared_ptr<const Json> stages,
                                               std::function<uint32_t()> random) {
    auto dialog = std::make_shared<RandomStageAlert>(std::move(stages), std::move(random));
    dialog->setRsdelegate(delegate);
    controller->showAlert(dialog, 0);
    return dialog;
  }
  // Goes through a real tap, so the row is first scrolled into view without animation and laid
  // out; otherwise there may be no cell to hit. The ASSERT leaves only this helper, and the
  // calling test runs on.
  void chooseRow(StagePickerAlert& dialog, IndexPath path) {
    dialog.table()->scrollToItemAtIndexPath(path, ListScrollPosition::Center, false);
    dialog.table()->layoutIfNeeded();
    std::shared_ptr<ListCell> cell = dialog.table()->cellForItemAtIndexPath(path);
    ASSERT_TRUE(cell);
    tap(middleOf(*cell));
  }
  // Parentheses, not braces, around the vector: braces could wrap the list in a further array. An
  // empty vector becomes an empty array, which is different from passing a null list.
  static std::shared_ptr<const Json> listOf(std::vector<Json> stages) {
    return std::make_shared<const Json>(Json(std::move(stages)));
  }

  // The fixture holds the delegate for the whole test and hands the same one to either dialog.
  std::shared_ptr<RecordingPickerDelegate> delegate = std::make_shared<RecordingPickerDelegate>();
};

TEST_F(StagePickersTest, TheListHasOneSectionPerUnlockedEventInCareerOrderWithItsStages) {
  std::shared_ptr<StagePickerAlert> dialog = openList();
  TDCareer& career = TDCareer::career();
  std::vector<std::string> expected;
  // The expected sections are worked out from the career and the player, apart from the dialog. An
  // event counts if the save unlocked it or its own record says `unlocked`.
  for (const std::string& key : career.sorted_event_keys()) {
    if (TDPlayer::currentPlayer().isEventUnlocked(key) || career.event(key)->value("unlocked", false))
      expected.push_back(key);
  }
  // The first event, open on every launch, and the two the save unlocked.
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_EQ(expected[0], "E1");
  EXPECT_EQ(expected[1], "E2");
  // With three entries and E1 and E2 in front, E6 can only be the third; E3 stands for the locked
  // events.
  EXPECT_NE(std::find(expected.begin(), expected.end(), "E6"), expected.end());
  EXPECT_EQ(std::find(expected.begin(), expected.end(), "E3"), expected.end());
  ListView& table = *dialog->table();
  table.layoutIfNeeded();
  ASSERT_EQ(table.numberOfSections(), static_cast<int>(expected.size()));
  for (size_t section = 0; section < expected.size(); ++section) {
    SCOPED_TRACE(expected[section]);
    const Json& event = dialog->events()[section];
    EXPECT_EQ(event.at("event_key"), expected[section]);
    const std::vector<const Json*> stages = career.sortedStagesForEventKey(expected[section]);
    ASSERT_EQ(table.numberOfItemsInSection(static_cast<int>(section)), static_cast<int>(stages.size()));
    // Compares whole records in order, so a stage that is missing, changed or out of place fails
    // here.
    for (size_t row = 0; row < stages.size(); ++row) EXPECT_EQ(event.at("sorted_stages")[row], *stages[row]);
  }
  // Rows show the stage names.
  auto cell = std::dynamic_pointer_cast<StagePickerAlertCell>(table.cellForItemAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->label()->text(), dialog->events()[0]["sorted_stages"][0]["title"]);
  // The random draw without a list draws from the same stages.
  std::set<std::string> listed;
  for (const Json& event : dialog->events())
    for (const Json& stage : event.at("sorted_stages")) listed.insert(key_of(stage));
  const Json all = hot_seat_unlocked_stages();
  std::set<std::string> drawn;
  const auto count = static_cast<uint32_t>(all.size());
  // Walks through every index once: the scripted value leaves remainder i, as 5000002 does for
  // count 5 and i = 2. The product fits 32 bits up to 4294 stages; beyond that it would wrap and
  // the remainders would no longer match.
  for (uint32_t i = 0; i < count; ++i) {
    // Far above the few low values the draw skips.
    auto roulette = std::make_shared<RandomStageAlert>(nullptr, scripted({1000000 * count + i}));
    // The stage can be read without showing the dialog, so no clock is needed here.
    drawn.insert(key_of(roulette->stage()));
  }
  EXPECT_EQ(drawn, listed);
}

TEST_F(StagePickersTest, RaceNowFadesInOnceAfterTheFirstChoiceAndASecondRowCrossFadesTheDetails) {
  // The career hands out const pointers, so the cast is needed to give this stage a known length.
  // It must come before the dialog opens, for the "1.2 KM" below to be read from it.
  Json& stage = *const_cast<Json*>(TDCareer::career().sortedStagesForEventKey("E2")[0]);
  stage["length"] = 1.2;
  std::shared_ptr<StagePickerAlert> dialog = openList();
  // The search has no end check and relies on E2 being among the listed events, which the test
  // above asserts.
  int e2 = 0;
  while (dialog->events()[e2]["event_key"] != "E2") ++e2;
  const std::string tier = dialog->events()[e2].value("car_class_allowed", "");
  EXPECT_EQ(dialog->raceButton()->alpha(), 0);
  // Invisible, RACE NOW takes no tap.
  tap(middleOf(*dialog->raceButton()));
  EXPECT_TRUE(delegate->started.empty());

  chooseRow(*dialog, {e2, 0});
  // The steps below add up to 0.1, 0.21, 0.42, 0.52 and 0.63 seconds after the choice: details
  // fading out, new text in place, details fully back, RACE NOW on its way, RACE NOW fully
  // visible.
  loop.advance(0.1);
  EXPECT_LT(dialog->detailsLabel()->presentation().alpha, 1);
  loop.advance(0.11);
  EXPECT_EQ(dialog->captionLabel()->text(), stage["title"]);
  EXPECT_EQ(dialog->detailsLabel()->text(), "1.2 KM / CAR TIER " + tier);
  // Still zero while the details change, since the button's fade waits for theirs to end.
  EXPECT_EQ(dialog->raceButton()->presentation().alpha, 0);
  loop.advance(0.21);
  EXPECT_EQ(dialog->detailsLabel()->presentation().alpha, 1);
  loop.advance(0.1);
  EXPECT_GT(dialog->raceButton()->presentation().alpha, 0);
  loop.advance(0.11);
  EXPECT_EQ(dialog->raceButton()->presentation().alpha, 1);

  // The second row fades the details out and in; RACE NOW stays.
  chooseRow(*dialog, {e2, 1});
  // Eight steps of 0.05 cover 0.4 seconds, the time of the fade out and in, so even a short dip of
  // the button would be seen. Step 1 ends at 0.1 seconds, in the middle of the fade-out.
  for (int step = 0; step < 8; ++step) {
    loop.advance(0.05);
    EXPECT_EQ(dialog->raceButton()->presentation().alpha, 1) << step;
    if (step == 1) {
      EXPECT_LT(dialog->captionLabel()->presentation().alpha, 1);
    }
  }
  const Json second = dialog->events()[e2]["sorted_stages"][1];
  EXPECT_EQ(dialog->captionLabel()->text(), second["title"]);
  EXPECT_EQ(dialog->stage(), second);

  tap(middleOf(*dialog->raceButton()));
  ASSERT_EQ(delegate->started.size(), 1u);
  EXPECT_EQ(delegate->started[0], second);
  // Closing: a second tap starts nothing more.
  dialog->race();
  settle();
  EXPECT_EQ(delegate->started.size(), 1u);
  EXPECT_EQ(dialog->superview(), nullptr);
}

TEST_F(StagePickersTest, AFocusedStageRowIsChosenByItsPress) {
  std::shared_ptr<StagePickerAlert> dialog = openList();
  dialog->table()->layoutIfNeeded();
  auto row = std::dynamic_pointer_cast<StagePickerAlertCell>(dialog->table()->cellForItemAtIndexPath({0, 1}));
  ASSERT_TRUE(row);
  // Focus alone already gives the row the colour of a chosen one; the press then has to set both
  // the dialog's stage and the table's selection.
  row->focus()->setFocused(true);
  EXPECT_EQ(row->box()->backgroundColor(), colorWithHex(0x01D8FF));
  row->focus()->performPrimaryAction();
  EXPECT_EQ(dialog->stage(), dialog->events()[0]["sorted_stages"][1]);
  EXPECT_EQ(dialog->table()->indexPathForSelectedItem(), (IndexPath{0, 1}));
  // Leaving it, the chosen row keeps its colour.
  row->focus()->setFocused(false);
  EXPECT_EQ(row->box()->backgroundColor(), colorWithHex(0x01D8FF));
}

TEST_F(StagePickersTest, TheDetailsAreRebuiltOnEveryDrawingPassFromTheLengthTierAndThatPassesShares) {
  std::shared_ptr<StagePickerAlert> dialog = openList();
  chooseRow(*dialog, {0, 0});
  loop.advance(0.5);
  // Read from the label, not spelled out, because this stage's length and tier come from the
  // career data.
  const std::string fixed = dialog->detailsLabel()->text();
  // Two equal passes must leave the shares in the text once; appending to the current text would
  // double them.
  dialog->previewViewAddMaterials({"62% GRAVEL", "38% ASPHALT"});
  dialog->previewViewAddMaterials({"62% GRAVEL", "38% ASPHALT"});
  EXPECT_EQ(dialog->detailsLabel()->text(), fixed + " / 62% GRAVEL / 38% ASPHALT");
  dialog->previewViewAddMaterials({});
  EXPECT_EQ(dialog->detailsLabel()->text(), fixed);

  auto roulette = openRandom(listOf({{{"stage_key", "s1"},
                                      {"title", "Red Gully"},
                                      {"length", 3.26},
                                      {"car_class_allowed", "B"},
                                      {"event_key", "E1"}}}),
                             scripted({0}));
  // The roulette puts the tier before the length, the other way round from the list, and rounds
  // 3.26 to one decimal.
  EXPECT_EQ(roulette->detailsLabel()->text(), "CAR TIER B / 3.3 KM");
  roulette->previewViewAddMaterials({"100% SAND"});
  roulette->previewViewAddMaterials({"100% SAND"});
  EXPECT_EQ(roulette->detailsLabel()->text(), "CAR TIER B / 3.3 KM / 100% SAND");
}

TEST_F(StagePickersTest, AOneStageListAlwaysGivesItsStageAndStillSlides) {
  const Json only = {{"stage_key", "only"}, {"title", "Lone Track"}, {"length", 2.0}, {"event_key", "E1"}};
  auto roulette = openRandom(listOf({only}), scripted({7, 12345, 99}));
  // The resting centre is cut to a whole number, so a width of 667 would give 333, and the
  // comparison below can be exact.
  const float middle = std::trunc(TorvandaController::w() / 2.0f);
  for (int draw = 0; draw < 3; ++draw) {
    SCOPED_TRACE(draw);
    if (draw > 0) roulette->nextButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_EQ(roulette->stage(), only);
    // The opening draw only slides in, while later ones first slide the old texts out, so they
    // need that time added. At 0.1 seconds into the slide-in the caption is still left of the
    // middle.
    loop.advance(draw > 0 ? RandomStageAlert::kSlideOutSeconds + 0.1 : 0.1);
    EXPECT_LT(roulette->captionLabel()->presentation().center.x, middle - 1);
    loop.advance(RandomStageAlert::kSlideInSeconds);
    EXPECT_EQ(roulette->captionLabel()->presentation().center.x, middle);
    EXPECT_EQ(roulette->captionLabel()->text(), "Lone Track");
  }
  EXPECT_NE(roulette->eventLabel()->text().find(" SEASON / "), std::string::npos);
}

TEST_F(StagePickersTest, RaceNowAndBackWaitForTheFirstSlideInThenNextDrawsAgainAndRaceTakesTheNewest) {
  std::vector<Json> stages;
  for (const char* key : {"a", "b", "c"})
    stages.push_back({{"stage_key", key}, {"title", key}, {"event_key", "E1"}});
  // 2^32 mod 3 = 1: the draw would skip a 0.
  auto roulette = openRandom(listOf(stages), scripted({3, 5, 4}));
  // The remainders by 3 pick the stage: 3 gives index 0, "a"; then 5 gives 2, "c"; and 4 gives 1,
  // "b".
  EXPECT_EQ(key_of(roulette->stage()), "a");
  EXPECT_FALSE(roulette->raceButton()->isEnabled());
  EXPECT_FALSE(roulette->nextButton()->isEnabled());
  loop.advance(RandomStageAlert::kSlideInSeconds - 0.05);
  // The base show has ended, the slide has not.
  roulette->race();
  roulette->back();
  tap(middleOf(*roulette->raceButton()));
  EXPECT_TRUE(delegate->started.empty());
  EXPECT_TRUE(roulette->superview());
  loop.advance(0.1);
  EXPECT_TRUE(roulette->raceButton()->isEnabled());
  EXPECT_TRUE(roulette->isReady());

  // NEXT RANDOM, and again during that slide: the newest draw wins.
  tap(middleOf(*roulette->nextButton()));
  EXPECT_EQ(key_of(roulette->stage()), "c");
  // Its slide-in is under way (the pressed button has zoomed back).
  loop.advance(RandomStageAlert::kSlideOutSeconds + 0.1);
  // Guards the next tap: if the caption already stood at its final place, the test would no longer
  // cover a draw during a slide.
  ASSERT_NE(roulette->captionLabel()->presentation().center, roulette->captionLabel()->center());
  tap(middleOf(*roulette->nextButton()));
  EXPECT_EQ(key_of(roulette->stage()), "b");
  // Only the first slide-in holds the button back; later slides leave it enabled, and `stage()`
  // already names the new draw.
  EXPECT_TRUE(roulette->raceButton()->isEnabled());
  loop.advance(0.05);
  tap(middleOf(*roulette->raceButton()));
  ASSERT_EQ(delegate->started.size(), 1u);
  EXPECT_EQ(key_of(delegate->started[0]), "b");
  settle();
  EXPECT_EQ(roulette->superview(), nullptr);
}

TEST_F(StagePickersTest, AnEmptyListDrawsNothingAndSaysSo) {
  // An empty array, not null: a null list would make the roulette fall back to the unlocked
  // stages.
  auto roulette = openRandom(listOf({}), scripted({0}));
  loop.advance(1);
  EXPECT_TRUE(roulette->stage().is_null());
  EXPECT_FALSE(roulette->nextButton()->isEnabled());
  EXPECT_FALSE(roulette->raceButton()->isEnabled());
  EXPECT_EQ(roulette->captionLabel()->text(), "NO STAGE IS UNLOCKED YET");
  roulette->showRandomStage();
  roulette->race();
  EXPECT_TRUE(roulette->stage().is_null());
  EXPECT_TRUE(delegate->started.empty());
  // Back still closes it.
  roulette->back();
  settle();
  EXPECT_EQ(roulette->superview(), nullptr);
}

// Values below 2^32 mod count are drawn again, and the first accepted one is reduced modulo count.
// For 3 that drops only the 0 and leaves 4294967295 values, which divide evenly. In the {0, 4}
// case, accepting the 0 would give 0 instead of 1. The largest value, 4294967295, gives 5 for
// count 10.
TEST(RandomUniformBelowTest, SkipsTheValuesThatWouldFavourLowResults) {
  const struct {
    std::vector<uint32_t> values;
    uint32_t count;
    uint32_t expected;
  } cases[] = {
      {{5}, 1, 0},
      {{7}, 3, 1},
      // 2^32 mod 3 = 1: the value 0 is skipped.
      {{0, 4}, 3, 1},
      {{0xFFFFFFFFu}, 10, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(random_uniform_below(scripted(c.values), c.count), c.expected);
}

}  // namespace stage_pickers
}  // namespace

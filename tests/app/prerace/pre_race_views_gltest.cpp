// The career's pre-race views over a rally career on the hand-driven clock: the rally stage view's
// captions, starting grid and standings, its start and back, the championship mission, the single
// race's portraits, and both views as pictures on phones and a tablet after their entrance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/editor/editor_screens.h"
#include "app/editor/editor_tutorial.h"
#include "app/player/race_times_loader.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/prerace/editor_race_view.h"
#include "app/prerace/race_options_alert.h"
#include "app/prerace/rally_opponent_item.h"
#include "app/prerace/rally_opponent_showcase.h"
#include "app/prerace/rally_pre_race_view.h"
#include "app/prerace/rally_single_race_view.h"
#include "app/prerace/user_track_pre_race_view.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/resources/daytime.h"
#include "common/utils/files.h"
#include "common/utils/text.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/notification_center.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/picture_ink.h"
#include "tests/support/rally_world.h"
#include "tests/support/recording_settings.h"
#include "tests/support/road_document.h"
#include "tests/support/scoped_device.h"
#include "tests/support/test_pictures.h"
#include "tests/support/theme_fixture.h"
#include "ui/label.h"
#include "ui/scroll_view.h"
#include "ui/ui_image.h"
#include "ui/ui_run_loop.h"
#include "ui/view_snapshot.h"

namespace {
namespace pre_race_views {

// The model decides the layout under test: the small phone splits some panels differently and
// shortens the standings rows. The strings also end up in the names of the kept pictures.
constexpr const char* kPhone = "iPhone8,1";
constexpr const char* kSmallPhone = "iPhone4,1";
constexpr const char* kTablet = "iPad7,5";

// Stands in for the race screen behind both career views. The flags are kept in a list, so a test
// can compare the number and order of starts as well as their values.
class StartRecorder : public RaceRallyPreRaceViewDelegate, public RaceRallySingleRaceViewDelegate {
 public:
  void rallyOpponentsViewStartRaceFirstTime(bool firstTime) override { firstTimes.push_back(firstTime); }
  void singleRaceViewStartRace() override { ++singleStarts; }
  std::vector<bool> firstTimes;
  int singleStarts = 0;
};

// The labels of a view's subtree, in order.
void collect_labels(View& view, std::vector<Label*>& labels) {
  for (const auto& child : view.subviews()) {
    // A label is added before its own children are searched, so the result runs depth first in
    // subview order. Tests rely on that order when they pick a label by index, such as labels[2]
    // for the third column of a standings row.
    if (auto* label = dynamic_cast<Label*>(child.get())) labels.push_back(label);
    collect_labels(*child, labels);
  }
}
std::vector<Label*> labels_of(View& view) {
  std::vector<Label*> labels;
  collect_labels(view, labels);
  return labels;
}

// A winding road of gravel, every segment on the minimap, with a checkpoint, as stage text.
std::string winding_road() {
  const std::vector<Vec2> points = {{0, 0}, {300, 120}, {600, -80}, {900, 200}, {1200, 0}, {1500, 150}};
  // One segment lies between two neighbouring points, so the six points need five segments.
  const std::vector<RoadSpec::Segment> gravel(points.size() - 1, {"gravel"});
  return road_dictionary({points, gravel, 0.2f, 4.8f, {2.5f}}).dump();
}

// The child's bounds in the view's points.
Rect rect_in(const View& view, const View& child) {
  // Converts two opposite corners and then takes the smaller coordinate and the absolute
  // difference, so the size stays positive even if the conversion swaps the corners.
  const Point a = child.convertPointToView({0, 0}, &view);
  const Point b = child.convertPointToView({child.bounds().size.width, child.bounds().size.height}, &view);
  return rect_make(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// The part of the child a player sees, in the view's points: a label's text where it is drawn, any
// other view whole.
Rect drawn_rect(const View& view, const View& child) {
  const Rect whole = rect_in(view, child);
  const auto* label = dynamic_cast<const Label*>(&child);
  if (!label) return whole;
  // The text cannot be wider than its label. A label 200 wide at x = 10 with text 80 wide gives a
  // left edge of 70 when centred (110 - 40), 130 when aligned right (210 - 80) and 10 otherwise.
  const float width = std::min(whole.size.width, label->sizeThatFits(whole.size).width);
  const float left = label->textAlignment() == TextAlignment::Center  ? whole.midX() - width / 2
                     : label->textAlignment() == TextAlignment::Right ? whole.maxX() - width
                                                                      : whole.minX();
  return rect_make(left, whole.minY(), width, whole.size.height);
}

// The stage's light outline in its panel and the blue start button, faded in.
void expect_outline_and_start(const UIImage& picture, PreRaceLayout& view) {
  // Counts pixels that are light in all three channels inside the preview's rectangle. That needs
  // a picture rendered at scale 1, where a point of the view is a pixel of the picture.
  const Ink outline = ink(picture, rect_in(view, *view.previewView()),
                          [](const UIImage::Pixel& p) { return p.r > 150 && p.g > 150 && p.b > 150; });
  EXPECT_GT(outline.count, 100) << "the stage's outline";
  // Blue must exceed red by more than 40, which leaves out white, grey and black pixels, so the
  // button's text does not count towards its colour.
  const Ink button = ink(picture, rect_in(view, *view.startButton()),
                         [](const UIImage::Pixel& p) { return p.b > p.r + 40; });
  EXPECT_GT(button.count, 200) << "the blue start button has faded in";
}

// Keeps the picture in test_pictures/ when DUSTREK_KEEP_TEST_PICTURES is set or the test failed.
void keep_picture(const std::string& name, const UIImage& picture) {
  // The variable merely has to exist; an empty value keeps the pictures too.
  if (!std::getenv("DUSTREK_KEEP_TEST_PICTURES") && !testing::Test::HasFailure()) return;
  const std::vector<uint8_t> rgba = picture.rgbaPixels();
  test_save_picture(name, rgba.data(), picture.pixelWidth(), picture.pixelHeight());
}

// The country table is read once per run from the main bundle, which is fixed at its first use: the
// built bundle's, before the rally career's own bundle comes.
bool read_country_names() {
  // The built bundle is in place just for this function. Asking for one country's name is what
  // makes the table load, and the returned flag shows that it held names.
  ScopedBundle built{DUSTREK_TEST_BUNDLE_DIR};
  return !Locale("en_US").displayNameForCountryCode("GB").empty();
}

// A device, a rally career with a profile, the built bundle's pictures (a name it lacks fails the
// test) and the root controller, on one hand-driven loop.
class PreRaceViewsFixture {
 protected:
  // The optional edit changes the rally career's source data before the career is used, so that a
  // test can give an event another type or more stages.
  explicit PreRaceViewsFixture(
      const char* model, const std::function<void(Json&)>& edit = [](Json&) {})
      : device(model), countriesRead(read_country_names()), rally(edit) {
    test_gfx_prepare();
    // From here on the views' animations and delays run on the rally world's loop, and time passes
    // for them when a test calls advance.
    ui_set_run_loop(&rally.loop);
    // Pictures are cached by name, so the names are forgotten here; otherwise a test could be
    // handed a picture that an earlier one loaded from another bundle.
    UIImage::clearNameCache();
    TDImage::initInsetsCache();
    UIImage::setMissHandler(
        [](const std::string& name) { ADD_FAILURE() << "no picture \"" << name << "\""; });
    root = TorvandaController::create(rally.world.shellServices(settings));
    // No splash and no switch under way: the views come straight over the root's screen.
    root->skipSplash();
    root->setTransitionActive(false);
    delegate = std::make_shared<StartRecorder>();
  }
  ~PreRaceViewsFixture() {
    // The root goes first, while the loop and the handler its views may use are still in place.
    // The handler, the name cache and the loop are global and are put back for the next test.
    root.reset();
    UIImage::setMissHandler({});
    UIImage::clearNameCache();
    ui_set_run_loop(nullptr);
  }

  // The career's stage with a road worth drawing.
  Json stage(const std::string& eventKey, const std::string& stageKey) {
    // Takes a copy, so what a test changes in the stage does not reach the career itself.
    Json found = TDCareer::career().events()[eventKey]["stages"][stageKey];
    found["road_data"] = winding_road();
    return found;
  }
  Rect frame() const {
    return rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                     static_cast<float>(TorvandaController::h()));
  }
  // The race screen's order: stage, rally times, show, update, delegate; in the root's view.
  template <class CareerView>
  std::shared_ptr<CareerView> careerView(const Json& stageDictionary) {
    auto view = std::make_shared<CareerView>(frame());
    view->setStage(stageDictionary);
    // The stage must carry its event's key as a string, otherwise the JSON access throws. A track
    // outside the career therefore cannot be built through this helper.
    view->setRallyTimes(rally.player.loadRallyTimes(stageDictionary["event_key"].get<std::string>()));
    view->show();
    view->update();
    view->setDelegate(delegate);
    root->view()->addSubview(view);
    return view;
  }
  std::shared_ptr<RaceRallyPreRaceView> rallyView(const Json& stage) {
    return careerView<RaceRallyPreRaceView>(stage);
  }
  std::shared_ptr<RaceRallySingleRaceView> singleView(const Json& stage) {
    return careerView<RaceRallySingleRaceView>(stage);
  }
  void advance(double seconds) { rally.loop.advance(seconds); }
  // Looks through the alerts layer for the first child that is a TDAlert and returns null when
  // there is no such layer or no such child, so tests can use it to check that nothing is open.
  std::shared_ptr<TDAlert> shownAlert() const {
    if (!root->alertsView()) return nullptr;
    for (const auto& child : root->alertsView()->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<TDAlert>(child)) return alert;
    }
    return nullptr;
  }
  // The status bar's back, posted where the root's views post.
  void back() { rally.world.center.postNotificationName("navbarBackTap"); }

  // The order of these members matters, since they are built from top to bottom and destroyed in
  // reverse. The device comes before what is built for it, the country names are read before the
  // rally world brings its own bundle, the built bundle then goes on top for the pictures, and the
  // settings need the rally's loop.
  ScopedDevice device;
  bool countriesRead;
  RallyWorld rally;
  ScopedBundle pictures{DUSTREK_TEST_BUNDLE_DIR};
  RecordingSettings settings{rally.loop};
  std::shared_ptr<TorvandaController> root;
  std::shared_ptr<StartRecorder> delegate;
};

class RallyStageViewTest : public PreRaceViewsFixture, public testing::Test {
 protected:
  RallyStageViewTest() : PreRaceViewsFixture(kPhone) {}
};

TEST_F(RallyStageViewTest, TheFirstStageIntroducesTheGridOneCardAfterTheOtherAndStartsOver) {
  // No stage driven yet, but the call is still needed: it supplies the seven opponents of the
  // grid.
  rally.drive("E1", Json::object());
  auto view = rallyView(stage("E1", "E1S1"));
  EXPECT_EQ(view->tableCaption()->text(), "STARTING GRID");
  EXPECT_EQ(view->tableSubcaption()->text(), "");
  EXPECT_EQ(view->stageNumber()->text(), "SPECIAL STAGE 1 / 4");
  EXPECT_EQ(view->eventCaption()->text(), "EVENT E1");
  EXPECT_EQ(view->startButton()->titleForState(kControlStateNormal), "RACE NOW");
  const auto& cards = view->tableItems();
  ASSERT_EQ(cards.size(), 8u) << "seven opponents and the player";
  for (const auto& card : cards) EXPECT_TRUE(card->isHidden());

  // The first card waits 0.4 s. At 0.39 s the index is still -1, and at 0.41 s it is 0.
  advance(0.39);
  EXPECT_EQ(view->showcaseIndex(), -1);
  advance(0.02);
  EXPECT_EQ(view->showcaseIndex(), 0);
  EXPECT_FALSE(cards[0]->isHidden());
  // Each card: 0.4 s in, 1.5 s still, 0.4 s out; then the next.
  advance(2.3);
  EXPECT_EQ(view->showcaseIndex(), 1);
  EXPECT_TRUE(cards[0]->isHidden());
  EXPECT_FALSE(cards[1]->isHidden());
  // Eight cards of 2.3 s take 18.4 s. With the first wait of 0.4 s the second pass begins at 18.8
  // s, and the clock now stands at 0.41 + 2.3 + 16.1 = 18.81 s, just inside it.
  advance(2.3 * 7);
  EXPECT_EQ(view->showcaseIndex(), 0) << "after the last card the first comes again";
}

TEST_F(RallyStageViewTest, LaterStagesListTheOverallStandingsAfterTheStagesDriven) {
  rally.drive("E1", {{"E1S1", 6000}});
  // E1S3 is the event's second stage, so the number on the caption comes from the stage's place in
  // the event and not from the digit in its key.
  auto second = rallyView(stage("E1", "E1S3"));
  EXPECT_EQ(second->tableCaption()->text(), "OVERALL STANDINGS");
  EXPECT_EQ(second->tableSubcaption()->text(), "AFTER FIRST STAGE");
  EXPECT_EQ(second->stageNumber()->text(), "SPECIAL STAGE 2 / 4");
  ASSERT_TRUE(second->table());
  EXPECT_EQ(second->tableItems().size(), 8u);
  second->hide();

  // Two times now count as driven, which moves the subcaption from the worded "FIRST STAGE" to a
  // number.
  rally.drive("E1", {{"E1S1", 6000}, {"E1S3", 6100}});
  auto third = rallyView(stage("E1", "E1S4"));
  EXPECT_EQ(third->tableSubcaption()->text(), "AFTER 2 STAGES");
  EXPECT_EQ(third->stageNumber()->text(), "SPECIAL STAGE 3 / 4");
  // The rows slide in one after the other, 0.1 s apart.
  advance(0.15);
  // The presentation is the state drawn in mid-animation. At 0.15 s the first row is already
  // coming in, while the eighth starts seven steps of 0.1 s later and is still fully transparent.
  EXPECT_GT(third->tableItems()[0]->presentation().alpha, 0.2f);
  EXPECT_FLOAT_EQ(third->tableItems()[7]->presentation().alpha, 0);
  advance(1);
  EXPECT_FLOAT_EQ(third->tableItems()[7]->presentation().alpha, 1);
}

TEST_F(RallyStageViewTest, StartDropsATimeAlreadyDrivenAndReportsTheFirstRide) {
  rally.drive("E1", {{"E1S1", 6000}});
  auto view = rallyView(stage("E1", "E1S1"));
  // The start button has to finish its fade-in before it is enabled; 0.5 s is past that.
  advance(0.5);
  view->startButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // E1S1 already has a time of 6000, so this ride is reported as a repeat.
  EXPECT_EQ(delegate->firstTimes, std::vector<bool>{false}) << "came back to a stage driven in the rally";
  // Starting wipes the old time at once, before the new run has produced one; 0 stands for no
  // time.
  EXPECT_EQ(rally.player.getPlayerTimeOnStageInProgress("E1S1"), 0);
  EXPECT_FALSE(view->superview());

  // E1S3 has not been driven in this rally, so the same button now reports a first ride.
  auto next = rallyView(stage("E1", "E1S3"));
  advance(0.5);
  next->startButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(delegate->firstTimes, (std::vector<bool>{false, true})) << "no time and no record";
}

TEST_F(RallyStageViewTest, BackWorksOnlyAfterTheFadeInAndNotDuringATransition) {
  auto view = rallyView(stage("E1", "E1S1"));
  ASSERT_FALSE(root->transitionActive());
  EXPECT_FALSE(view->startButton()->isEnabled());
  // At 0.3 s the fade-in is still running, so the notification below must find the view not
  // listening yet.
  advance(0.3);
  back();
  EXPECT_FALSE(root->transitionActive()) << "ignored before the start button's fade-in ends";
  advance(0.2);
  EXPECT_TRUE(view->startButton()->isEnabled());
  EXPECT_TRUE(view->listensForBack());
  // The flag is set by hand to imitate another screen change under way, and is cleared again below
  // so that a transition seen later can be put down to the view.
  root->setTransitionActive(true);
  back();
  root->setTransitionActive(false);
  EXPECT_FALSE(root->transitionActive()) << "nothing happens during a transition";
  // The same tap now works, so the one ignored during the transition did not use up the view's
  // listening.
  back();
  EXPECT_TRUE(root->transitionActive()) << "the race closes";
}

TEST_F(RallyStageViewTest, TheInfoLabelHoldsTheLengthAndOnlyTheLatestShares) {
  auto view = rallyView(stage("E1", "E1S1"));
  EXPECT_EQ(view->infoLabel()->text(), "2.5 km");
  view->previewViewAddMaterials({"60% GRAVEL", "40% ASPHALT"});
  // Handed over twice on purpose: the label must be built anew from the length and the latest
  // shares. If it were appended to, the shares would appear twice.
  view->previewViewAddMaterials({"60% GRAVEL", "40% ASPHALT"});
  EXPECT_EQ(view->infoLabel()->text(), "2.5 km / 60% GRAVEL / 40% ASPHALT");
}

TEST_F(RallyStageViewTest, AStagesLightAndWeatherFollowTheSharesAndTheEnvironmentsIconMarksThem) {
  auto clear = rallyView(stage("E1", "E1S1"));
  EXPECT_EQ(clear->infoLabel()->text(), "2.5 km");
  EXPECT_TRUE(clear->conditionsIcon()->isHidden()) << "a clear day is the career's own";
  clear->hide();
  // A null entry leaves the stage's own value alone. The third case shows that the theme matters
  // too, as rain under theme2 is shown as SNOW, and the last that "day" adds no word of its own
  // beside FOG.
  const struct {
    const char* daytime;
    const char* weather;
    const char* theme;
    const char* shown;
  } cases[] = {{"night", "rain", "theme1", "NIGHT / RAIN"},
               {"dusk", nullptr, "theme3", "DUSK"},
               {nullptr, "rain", "theme2", "SNOW"},
               {"day", "fog", "theme1", "FOG"}};
  for (const auto& c : cases) {
    Json dark = stage("E1", "E1S1");
    if (c.daytime) dark["daytime"] = c.daytime;
    if (c.weather) dark["weather"] = c.weather;
    dark["theme"] = c.theme;
    auto view = rallyView(dark);
    EXPECT_EQ(view->infoLabel()->text(), std::string("2.5 km / ") + c.shown);
    // The shares arrive after the first layout and must slip in between the length and the
    // conditions, so the label cannot simply grow at its end.
    view->previewViewAddMaterials({"100% GRAVEL"});
    EXPECT_EQ(view->infoLabel()->text(), std::string("2.5 km / 100% GRAVEL / ") + c.shown);
    EXPECT_FALSE(view->conditionsIcon()->isHidden()) << c.shown;
    EXPECT_TRUE(view->conditionsIcon()->image()) << c.shown;
    view->hide();
  }
  // The single race of such a stage shows them too.
  Json night = stage("E1", "E1S1");
  night["daytime"] = "night";
  EXPECT_EQ(singleView(night)->infoLabel()->text(), "2.5 km / NIGHT");
}

TEST_F(RallyStageViewTest, CountriesShowTheirNameAndFlagOnlyForTwoLetterCodes) {
  Json known = stage("E1", "E1S1");
  known["city"] = "Harrowgate";
  known["country"] = "GB";
  auto view = rallyView(known);
  EXPECT_EQ(view->locationLabel()->text(), "Harrowgate, United Kingdom");
  view->hide();
  Json unknown = known;
  // Not a two-letter code, so the text is shown as it stands and there is no flag to look up.
  unknown["country"] = "Dunmark";
  auto other = rallyView(unknown);
  EXPECT_EQ(other->locationLabel()->text(), "Harrowgate, Dunmark");
  EXPECT_FALSE(other->flag()->image());
  other->hide();
  // A stage without a city shows the country alone, no lone comma.
  Json noCity = known;
  noCity["city"] = "";
  auto countryOnly = rallyView(noCity);
  EXPECT_EQ(countryOnly->locationLabel()->text(), "United Kingdom");
}

TEST_F(RallyStageViewTest, OnlyAChampionshipsFirstStageShowsTheMission) {
  // The returned pointer may be dropped, because the root's view keeps the new view as its
  // subview.
  rallyView(stage("E1", "E1S1"));
  advance(1);
  EXPECT_FALSE(shownAlert()) << "not a championship";

  rallyView(stage("E5", "E5S1"));
  // The mission comes about 0.65 s after the view: not yet at 0.64 s, there at 0.66 s.
  advance(0.64);
  EXPECT_FALSE(shownAlert());
  advance(0.02);
  const auto alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->captionLabel()->text(), "Season championship");
}

class LastSeasonTest : public PreRaceViewsFixture, public testing::Test {
 protected:
  // The last season's event is a championship with a stage.
  LastSeasonTest()
      : PreRaceViewsFixture(kPhone, [](Json& source) {
          Json& last = source["events"]["E9"];
          last["type"] = "CH";
          // Borrows a whole stage from the event before, since this event needs at least one stage
          // for a view to open on.
          last["stages"]["E9S1"] = source["events"]["E8"]["stages"]["E8S1"];
        }) {}
};

TEST_F(LastSeasonTest, TheLastSeasonsChampionshipAlwaysShowsTheMission) {
  rallyView(stage("E9", "E9S1"));
  // Just past the 0.65 s or so that the mission takes to appear.
  advance(0.7);
  EXPECT_TRUE(shownAlert());
}

// The views on the device models given.
class PreRaceDevicesTest : public PreRaceViewsFixture, public testing::TestWithParam<const char*> {
 protected:
  PreRaceDevicesTest() : PreRaceViewsFixture(GetParam()) {}
};
// These three add nothing to their base. They exist because device lists are given per class, and
// the last one runs without the small phone.
class StandingsRowsTest : public PreRaceDevicesTest {};
class SingleRaceViewTest : public PreRaceDevicesTest {};
class RallyStagePicturesTest : public PreRaceDevicesTest {};

// The editor's tutorial as the test race sees it: its step and whether its bubble shows.
class FakeTutorial : public EditorTutorial {
 public:
  explicit FakeTutorial(int step) : step(step) {}
  bool isActive() override { return step != 0; }
  int getStep() override { return step; }
  int getMaxStep() override { return 32; }
  void setStep(int next) override { step = next; }
  void startTutorial() override {}
  void showView() override { bubbleShown = true; }
  void showViewOver(const Rect&) override { bubbleShown = true; }
  void hideView() override { bubbleShown = false; }
  void quitTutorial() override {}
  void endTutorial() override { step = 0; }
  int step;
  bool bubbleShown = false;
};

class TestRaceRecorder : public RaceEditorRaceViewDelegate {
 public:
  void editorRaceViewStartRace() override { ++starts; }
  int editorRaceGetUserTrackRecord() override { return record; }
  // 0 means no valid run yet, which the view writes as N/A.
  int record = 0;
  int starts = 0;
};

// The test race's view over the root's screen, in the race screen's order, for an own track of
// 2.4 km in the theme, with the winding road unless `road` is false.
class EditorRaceViewTest : public PreRaceDevicesTest {
 protected:
  // The shared tutorial is global and would otherwise still be there for the next test's views.
  ~EditorRaceViewTest() override { EditorTutorial::setSharedInstance(nullptr); }
  std::shared_ptr<RaceEditorRaceView> testRaceView(const std::string& theme, bool road = true) {
    Json document = {{"theme", theme}};
    if (road) document["road"] = Json::parse(winding_road());
    auto view = std::make_shared<RaceEditorRaceView>(frame());
    view->setTrack({{"track_data", document}});
    // The length is given in metres here, so 2400 is shown as 2.4 km. The career's stages and the
    // developer's track give theirs in kilometres.
    view->setTrackDict({{"title", "Red Canyon Loop"}, {"length", 2400}});
    view->setDelegate(recorder);
    view->update();
    view->show();
    root->view()->addSubview(view);
    return view;
  }
  std::shared_ptr<TestRaceRecorder> recorder = std::make_shared<TestRaceRecorder>();
};

TEST_P(EditorRaceViewTest, PersonalBestIsNotAvailableUntilAValidRunAndItsCaptionTakesTheThemesColour) {
  // The record of 1 is the smallest that counts as a run, so together with 0 it pins down where
  // N/A ends. The themes differ from case to case so that a fixed caption colour could not pass.
  const struct {
    int record;
    const char* theme;
    std::string shown;
  } cases[] = {{0, "theme1", "N/A"},
               {12345, "theme2", utils_make_time_string(12345)},
               {1, "theme3", utils_make_time_string(1)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.theme);
    recorder->record = c.record;
    auto view = testRaceView(c.theme);
    EXPECT_EQ(view->recordLabel()->text(), c.shown);
    EXPECT_EQ(view->tableCaption()->text(), "PERSONAL BEST");
    EXPECT_EQ(view->tableCaption()->textColor(),
              TDGUIHelper::sharedInstance().colorsForThemeKey(c.theme).titleBgColor);
    EXPECT_EQ(view->eventCaption()->text(), "TEST RACE");
    EXPECT_EQ(view->stageCaption()->text(), "Red Canyon Loop");
    EXPECT_FALSE(view->stageNumber()->superview()) << "a test race has no stage number";
    view->removeFromSuperview();
  }
}

TEST_P(EditorRaceViewTest, TheTutorialAtStepThirtyMovesOnAndOtherStepsStay) {
  // The neighbours 29 and 31 show that the step moves on from exactly 30, and 0 stands for a
  // tutorial that is not running.
  for (const auto& [before, after] :
       {std::pair{30, 31}, std::pair{29, 29}, std::pair{31, 31}, std::pair{0, 0}}) {
    SCOPED_TRACE(before);
    auto tutorial = std::make_shared<FakeTutorial>(before);
    // Must be in place before the view is made, because building and showing the view is what
    // moves the step.
    EditorTutorial::setSharedInstance(tutorial);
    auto view = testRaceView("theme1");
    EXPECT_EQ(tutorial->step, after);
    EXPECT_EQ(tutorial->bubbleShown, before != 0) << "the bubble shows only while the tutorial runs";
    advance(1);
    view->startButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_FALSE(tutorial->bubbleShown) << "the run hides the bubble";
    // Gives the old view time to fade out and leave before the next pair builds its own.
    advance(0.5);
  }
}

// At the test race the tutorial's bubble sits over the road's outline: it covers neither the caption
// and the title, nor START NOW, the record and the road's length.
TEST_P(EditorRaceViewTest, TheTutorialsBubbleSitsOverTheOutlineClearOfTheTextsAndStartNow) {
  auto tutorial = std::make_shared<TorvandaEditorTutorial>();
  EditorTutorial::setSharedInstance(tutorial);
  tutorial->startTutorial();
  // Set to 30 by hand; the view's entrance then moves it to 31, the step whose bubble is measured.
  tutorial->setStep(30);
  auto view = testRaceView("theme1");
  advance(1);
  ASSERT_EQ(tutorial->getStep(), 31);
  ASSERT_TRUE(tutorial->view() && tutorial->view()->superview());
  const Rect bubble = rect_in(*root->view(), *tutorial->view());
  const struct {
    const char* what;
    const View* view;
  } clear[] = {{"caption", view->eventCaption().get()},  {"title", view->stageCaption().get()},
               {"START NOW", view->startButton().get()}, {"record caption", view->tableCaption().get()},
               {"record", view->recordLabel().get()},    {"length", view->infoLabel().get()}};
  for (const auto& c : clear) {
    // A label's frame may reach far beyond its words, so the text as drawn is compared and not the
    // empty rest of the label.
    const Rect other = drawn_rect(*root->view(), *c.view);
    // Two rectangles are clear of one another when one ends before the other begins on at least
    // one axis; edges that merely touch are accepted.
    EXPECT_TRUE(bubble.maxX() <= other.minX() || other.maxX() <= bubble.minX() ||
                bubble.maxY() <= other.minY() || other.maxY() <= bubble.minY())
        << c.what;
  }
  const Rect outline = rect_in(*root->view(), *view->previewContainer());
  EXPECT_NEAR(bubble.midY(), outline.midY(), 1);
  // The bubble is centred on the outline unless that would push it over the left edge. With the
  // outline's middle at 80 and a bubble 200 wide, the middle moves to 100 and the bubble starts at
  // 0.
  EXPECT_NEAR(bubble.midX(), std::max(outline.midX(), bubble.size.width / 2), 1)
      << "over the outline's middle, but wholly on the screen";
  EXPECT_GE(bubble.minX(), 0);
  tutorial->hideView();
}

TEST_P(EditorRaceViewTest, ATrackWithoutRoadShowsNoOutlineAndTheLengthAlone) {
  auto bare = testRaceView("theme1", false);
  advance(1);
  EXPECT_TRUE(bare->previewView()->roadData().is_null());
  EXPECT_EQ(bare->infoLabel()->text(), "2.4 km");
  auto drawn = testRaceView("theme1");
  EXPECT_FALSE(drawn->previewView()->roadData().is_null());
  drawn->previewViewAddMaterials({"70% GRAVEL", "30% SAND"});
  drawn->previewViewAddMaterials({"70% GRAVEL", "30% SAND"});
  // The two passes carried the same shares, yet they are listed once.
  EXPECT_EQ(drawn->infoLabel()->text(), "2.4 km / 70% GRAVEL / 30% SAND") << "each pass rebuilds the label";
}

TEST_P(EditorRaceViewTest, BackAsksForEditorOrMenuAndStartFadesOutBeforeTheRun) {
  auto view = testRaceView("theme1");
  back();
  EXPECT_FALSE(shownAlert()) << "not before the fade-in";
  // The test race's entrance is over by 0.75 s, and from then on the same tap is answered with a
  // question.
  advance(0.75);
  back();
  std::shared_ptr<TDAlert> alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertAction(), TorvandaController::kAlertTestRaceExit);
  EXPECT_EQ(alert->label()->text(), "Do you want to return to editor or to the menu?");
  // The two choices sit on the alert's ordinary buttons: cancel leads to the editor and confirm to
  // the menu.
  EXPECT_EQ(alert->cancelButton()->titleForState(kControlStateNormal), "EDITOR");
  EXPECT_EQ(alert->confirmButton()->titleForState(kControlStateNormal), "MENU");

  view->startButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // The view stops listening as soon as start is tapped, so back cannot open the question during
  // the fade-out.
  EXPECT_FALSE(view->listensForBack());
  EXPECT_EQ(recorder->starts, 0) << "the view fades out first";
  // The run is reported once the fade-out has ended, at the latest after 0.35 s, and by then the
  // view is off the screen.
  advance(0.35);
  EXPECT_EQ(recorder->starts, 1);
  EXPECT_FALSE(view->superview());
}

TEST_P(EditorRaceViewTest, AfterItsEntranceTheViewShowsTitleOutlineBestAndButton) {
  // Any record above 0 will do: it makes the view draw a time, whose white pixels are counted
  // below.
  recorder->record = 6543;
  auto view = testRaceView("theme2");
  advance(1);
  // Rendered at scale 1, so the rectangles from rect_in can be used as pixel positions without
  // conversion.
  std::shared_ptr<UIImage> picture = view_render_to_image(*view, 1);
  ASSERT_TRUE(picture);
  expect_outline_and_start(*picture, *view);
  const auto white = [](const UIImage::Pixel& p) { return p.r > 230 && p.g > 230 && p.b > 230; };
  EXPECT_GT(ink(*picture, rect_in(*view, *view->stageCaption()), white).count, 50) << "the track's title";
  EXPECT_GT(ink(*picture, rect_in(*view, *view->recordLabel()), white).count, 50) << "the best time";
  keep_picture("prerace_test_race_" + std::string(GetParam()), *picture);
}

INSTANTIATE_TEST_SUITE_P(Devices, EditorRaceViewTest, testing::Values(kSmallPhone, kPhone, kTablet));

// The race's opponent list as the user-track view asks for it.
class OpponentsSource : public RaceUGCPreRaceViewDelegate {
 public:
  void UGCRaceViewStartRace() override { ++starts; }
  Json UGCRaceGetOpponents() override {
    // Counts the requests for the list, which lets a test show that a view already destroyed asks
    // no more.
    ++asked;
    return list;
  }
  Json list = Json::array();
  int asked = 0;
  int starts = 0;
};

Json live_entry(const std::string& alias, int time, const std::string& country) {
  return {{"alias", alias}, {"time", time}, {"type", "live"}, {"country", country}};
}

// The user-track view over the root's screen in the race screen's order: a 3.4 km track of Bonn,
// Germany, in the second theme, with the winding road unless `road` is false.
class UserTrackViewTest : public PreRaceDevicesTest {
 protected:
  std::shared_ptr<RaceUGCPreRaceView> userTrackView(bool road = true) {
    Json document = {{"theme", "theme2"}};
    if (road) document["road"] = Json::parse(winding_road());
    auto view = std::make_shared<RaceUGCPreRaceView>(frame());
    // The country code is in lower case here and must still give the name Germany. As with the
    // test race, the length is in metres, so 3400 becomes 3.4 km.
    view->setTrack(
        {{"track_data", document}, {"metadata", {{"country", "de"}, {"city", "Bonn"}, {"length", 3400}}}});
    view->setTrackDict({{"title", "Rhine Ridge"}, {"author", "marta"}});
    view->setDelegate(source);
    root->view()->addSubview(view);
    view->update();
    view->show();
    return view;
  }
  // Finds the cell at the given place of the table's single section used here. The cast gives null
  // for a missing cell or one of another class, so a caller unsure of the row should check it
  // first.
  static std::shared_ptr<RaceUGCPreRaceCell> row(RaceUGCPreRaceView& view, int index) {
    return std::dynamic_pointer_cast<RaceUGCPreRaceCell>(view.table()->cellForItemAtIndexPath({0, index}));
  }
  std::shared_ptr<OpponentsSource> source = std::make_shared<OpponentsSource>();
};

TEST_P(UserTrackViewTest, MoreThanFiveOpponentsGiveFiveRowsWithTheCrownOnTheFirst) {
  // Seven entries, two more than the table shows. The first five cover the player's best, the
  // author, a friend, a live entry with a known country and one with an unknown code.
  source->list = Json::array({{{"is_player", true}, {"alias", "me (PB)"}, {"time", 5010}, {"type", "pb"}},
                              {{"alias", "marta"}, {"time", 5120}, {"type", "author"}},
                              {{"alias", "Kai"}, {"time", 5200}, {"type", "friend"}, {"is_friend", true}},
                              live_entry("Lena", 5300, "de"),
                              live_entry("Zed", 5400, "xx"),
                              live_entry("Omar", 5500, "fr"),
                              live_entry("Ivy", 5600, "gb")});
  auto view = userTrackView();
  advance(1);
  EXPECT_EQ(view->table()->numberOfItemsInSection(0), 5);
  EXPECT_EQ(view->table()->visibleCells().size(), 5u);
  for (int i = 0; i < 5; ++i) {
    auto cell = row(*view, i);
    ASSERT_TRUE(cell) << i;
    EXPECT_EQ(cell->crown()->isHidden(), i != 0) << i;
    // Compared with the entry of the same index, so the rows must keep the source's order and not
    // sort for themselves.
    EXPECT_EQ(cell->timeLabel()->text(), utils_make_time_string(source->list[i]["time"].get<int>())) << i;
  }
  // The row takes the current player's own alias and adds the mark; the entry's "me (PB)" is not
  // what is shown.
  EXPECT_EQ(row(*view, 0)->nameLabel()->text(), TDPlayer::currentPlayer().alias().value_or("") + " (PB)");
  const auto author = row(*view, 1);
  EXPECT_FALSE(author->photo()->isHidden());
  EXPECT_TRUE(author->flag()->isHidden());
  EXPECT_TRUE(author->photo()->image()) << "the author's icon";
  const auto friendRow = row(*view, 2);
  EXPECT_FALSE(friendRow->photo()->isHidden());
  EXPECT_FALSE(friendRow->photo()->image()) << "no cached picture: no photo";
  EXPECT_TRUE(row(*view, 3)->flag()->image()) << "a known country's flag";
  EXPECT_FALSE(row(*view, 4)->flag()->image()) << "no flag for a code the country table lacks";
  EXPECT_EQ(row(*view, 4)->nameLabel()->text(), "Zed");

  EXPECT_EQ(view->eventCaption()->text(), "SINGLE RACE");
  EXPECT_EQ(view->stageNumber()->text(), "Author: marta");
  EXPECT_EQ(view->stageCaption()->text(), "Rhine Ridge");
  EXPECT_EQ(view->locationLabel()->text(), "Bonn, Germany");
  const ThemeColors& colors = TDGUIHelper::sharedInstance().colorsForThemeKey("theme2");
  EXPECT_EQ(view->tableCaption()->textColor(), colors.titleBgColor);
  EXPECT_EQ(view->stageNumber()->backgroundColor(), colors.titleBgColor);
}

TEST_P(UserTrackViewTest, ATrackWithoutAuthorLeavesTheAuthorLineOut) {
  auto view = userTrackView();
  // The first update has already written marta's name. The second must hide that line and leave
  // the title and the event caption showing.
  view->setTrackDict({{"title", "Rhine Ridge"}});
  view->update();
  EXPECT_TRUE(view->stageNumber()->isHidden()) << view->stageNumber()->text();
  EXPECT_FALSE(view->stageCaption()->isHidden());
  EXPECT_FALSE(view->eventCaption()->isHidden());
}

TEST_P(UserTrackViewTest, TimesArrivingLaterRefreshTheRowsUntilTheViewHasGone) {
  source->list = Json::array({live_entry("Lena", 5300, "de")});
  auto view = userTrackView();
  advance(1);
  ASSERT_EQ(view->table()->visibleCells().size(), 1u);
  // Carries no type, so is_friend alone has to be enough for such an entry.
  const Json kai = {{"alias", "Kai"}, {"time", 5200}, {"is_friend", true}};
  source->list.insert(source->list.begin(), kai);
  // The note's own list of times is empty, yet a second row appears: the view takes the note as a
  // signal and asks its delegate again.
  NotificationCenter::defaultCenter().postNotificationName(kServerFriendsTimesLoadedNotification, nullptr,
                                                           {{"times", Json::array()}});
  EXPECT_EQ(view->table()->visibleCells().size(), 2u);
  EXPECT_EQ(row(*view, 0)->nameLabel()->text(), "Kai");
  source->list.push_back(live_entry("Omar", 5500, "fr"));
  NotificationCenter::defaultCenter().postNotificationName(kServerLiveTimesLoadedNotification);
  EXPECT_EQ(view->table()->visibleCells().size(), 3u);

  view->removeFromSuperview();
  // Leaving the superview and dropping this pointer releases the view, after which its observers
  // must not act any more.
  view.reset();
  const int asked = source->asked;
  NotificationCenter::defaultCenter().postNotificationName(kServerFriendsTimesLoadedNotification);
  EXPECT_EQ(source->asked, asked) << "a view that has gone hears nothing";
}

TEST_P(UserTrackViewTest, AFriendsPictureComesOnlyFromTheCachesFolder) {
  const std::string key = "friend_photo_kai.png";
  const std::optional<std::string> path = utils_cache_path(key);
  ASSERT_TRUE(path);
  // What the picture shows does not matter. A snapshot of the root is simply a handy image to
  // write as a real PNG into the caches folder.
  std::shared_ptr<UIImage> picture = view_render_to_image(*root->view(), 1);
  ASSERT_TRUE(picture);
  ASSERT_TRUE(picture->writePNG(*path));
  const Json kai = {{"alias", "Kai"}, {"time", 5200}, {"is_friend", true}};
  // The first case has the plain file name together with the path it leads to. The others change
  // one half at a time: a path elsewhere, a name that steps out of the folder, and an empty name.
  // None of these may show a photo, though the file exists.
  const struct {
    std::string key;
    std::string imagePath;
    bool shown;
  } cases[] = {
      {key, *path, true}, {key, "/etc/hostname", false}, {"../" + key, *path, false}, {"", *path, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " " + c.imagePath);
    Json entry = kai;
    entry["cached_image_key"] = c.key;
    entry["image_path"] = c.imagePath;
    source->list = Json::array({entry});
    auto view = userTrackView();
    EXPECT_EQ(row(*view, 0)->photo()->image() != nullptr, c.shown);
    view->removeFromSuperview();
  }
  // The caches folder outlives the test, so the file is removed by hand.
  std::remove(path->c_str());
}

TEST_P(UserTrackViewTest, ATrackWithoutRoadShowsNoOutlineAndTheLengthAlone) {
  auto view = userTrackView(false);
  advance(1);
  // The image is thrown away; the call makes the view draw itself once without a road.
  view_render_to_image(*view, 1);
  EXPECT_TRUE(view->previewView()->roadData().is_null());
  EXPECT_EQ(view->infoLabel()->text(), "3.4 km");
}

TEST_P(UserTrackViewTest, TheSmallPhoneSplitsThePanelsFourToSix) {
  auto view = userTrackView();
  const float W = frame().size.width;
  const bool small = std::string(GetParam()) == kSmallPhone;
  // On a screen 480 points wide the left panel gets 192 points on the small phone and 240 on the
  // other devices.
  const float split = small ? 0.4f * W : W / 2;
  EXPECT_FLOAT_EQ(view->previewContainer()->frame().size.width, split);
  EXPECT_FLOAT_EQ(view->tableContainer()->frame().origin.x, split + 1);
  EXPECT_FLOAT_EQ(view->tableContainer()->frame().size.width, W - split);
}

TEST_P(UserTrackViewTest, BackDuringATransitionDoesNothingElseClosesTheRaceAndOptionsOpenTheDialog) {
  auto view = userTrackView();
  advance(0.75);
  view->optionsButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // The cast tells the environment dialog from any other alert that might be open.
  EXPECT_TRUE(std::dynamic_pointer_cast<RaceOptionsAlert>(shownAlert())) << "the environment dialog";

  root->setTransitionActive(true);
  back();
  EXPECT_TRUE(view->listensForBack()) << "nothing during a transition";
  root->setTransitionActive(false);
  back();
  // Once the race is closing the view no longer listens, so a second tap on back has no effect
  // through it.
  EXPECT_FALSE(view->listensForBack());
  EXPECT_TRUE(root->transitionActive()) << "the race closes";

  view->startButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(source->starts, 1);
  EXPECT_FALSE(view->superview());
}

TEST_P(UserTrackViewTest, AfterItsEntranceTheViewShowsOutlineRowsAndButton) {
  source->list = Json::array({{{"alias", "marta"}, {"time", 5120}, {"type", "author"}},
                              live_entry("Lena", 5300, "de"),
                              live_entry("Omar", 5500, "fr")});
  auto view = userTrackView();
  advance(1);
  std::shared_ptr<UIImage> picture = view_render_to_image(*view, 1);
  ASSERT_TRUE(picture);
  expect_outline_and_start(*picture, *view);
  const Rect first = rect_in(*view, *row(*view, 0));
  // Light in all three channels, which fits the white name and time and leaves out the golden
  // crown.
  EXPECT_GT(
      ink(*picture, first, [](const UIImage::Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }).count,
      30)
      << "the first row's name and time";
  // High red, fairly high green and little blue make gold; the limit on blue keeps the white text
  // out of this count.
  EXPECT_GT(
      ink(*picture, first, [](const UIImage::Pixel& p) { return p.r > 200 && p.g > 150 && p.b < 90; }).count,
      10)
      << "the golden crown";
  keep_picture("prerace_user_track_" + std::string(GetParam()), *picture);
}

INSTANTIATE_TEST_SUITE_P(Devices, UserTrackViewTest, testing::Values(kSmallPhone, kPhone, kTablet));

// The environment dialog with the track rebuild counted, and the notifications it posts in order.
class CountingOptionsAlert : public RaceOptionsAlert {
 public:
  using RaceOptionsAlert::RaceOptionsAlert;
  // With the rebuild replaced by a counter no track is built and nobody reports it as finished, so
  // a test must post that notification itself for the dialog to close.
  int rebuilds = 0;

 protected:
  void rebuildTrack() override { ++rebuilds; }
};

class RaceOptionsAlertTest : public PreRaceDevicesTest {
 protected:
  RaceOptionsAlertTest() {
    // The two values are global and outlive a test, so they are set to 1, day and clear, both here
    // and in the destructor.
    current_daytime = 1;
    current_weather = 1;
    // The observers take down the names in the order they are posted, which the test of a combined
    // change relies on.
    for (const char* name : {"kGameChangedDaytimeNotification", "kGameChangedWeatherNotification"}) {
      NotificationCenter::defaultCenter().addObserver(owner, name, nullptr,
                                                      [this, name](const Notification& note) {
                                                        posted.push_back({name, note.userInfo});
                                                      });
    }
  }
  ~RaceOptionsAlertTest() override {
    current_daytime = 1;
    current_weather = 1;
  }
  std::shared_ptr<CountingOptionsAlert> openDialog() {
    auto alert = std::make_shared<CountingOptionsAlert>(frame());
    root->showAlert(alert, TorvandaController::kAlertNone);
    // Lets the opening animation finish before buttons are tapped or pictures taken.
    advance(0.3);
    return alert;
  }
  static void tap(const std::shared_ptr<TDBlurredButton>& button) {
    button->sendActionsForControlEvents(kControlEventTouchUpInside);
  }

  std::shared_ptr<int> owner = std::make_shared<int>(0);
  std::vector<std::pair<std::string, Json>> posted;
};

TEST_P(RaceOptionsAlertTest, TheOpeningValuesAreMarkedAndConfirmingThemChangesNothing) {
  // Starts from values other than the usual 1 and 1, so the marks must come from the current
  // settings and not from a default: 2 is dusk and 3 is fog.
  current_daytime = 2;
  current_weather = 3;
  auto alert = openDialog();
  EXPECT_TRUE(alert->duskButton()->isSelected());
  EXPECT_TRUE(alert->fogButton()->isSelected());
  EXPECT_FALSE(alert->dayButton()->isSelected() || alert->nightButton()->isSelected());
  // Away to night and back to dusk. No change is left at the end, so the dialog has to compare the
  // final choice with the opening one and not count taps.
  tap(alert->nightButton());
  tap(alert->duskButton());
  alert->confirmButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  advance(0.5);
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(alert->rebuilds, 0);
  EXPECT_FALSE(alert->superview()) << "closed";
  EXPECT_EQ(current_daytime, 2);
}

TEST_P(RaceOptionsAlertTest, WeatherButtonsCarryOneThreeTwoAndEachColumnKeepsOneChoice) {
  auto alert = openDialog();
  const struct {
    std::shared_ptr<TDBlurredButton> button;
    int weather;
  } weathers[] = {{alert->fogButton(), 3}, {alert->rainButton(), 2}, {alert->clearButton(), 1}};
  for (const auto& w : weathers) {
    tap(w.button);
    EXPECT_EQ(alert->weatherType(), w.weather);
    // The three flags are added as numbers; a sum of 1 means that exactly one button of the column
    // is marked.
    EXPECT_EQ(alert->fogButton()->isSelected() + alert->rainButton()->isSelected() +
                  alert->clearButton()->isSelected(),
              1);
    EXPECT_TRUE(w.button->isSelected());
  }
  tap(alert->nightButton());
  // A second tap on the marked button must leave it marked, as these are choices and not switches.
  tap(alert->nightButton());
  EXPECT_EQ(alert->daytime(), 3);
  EXPECT_TRUE(alert->nightButton()->isSelected());
  EXPECT_FALSE(alert->dayButton()->isSelected());
}

TEST_P(RaceOptionsAlertTest, AChangePostsWhatChangedDaytimeFirstThenRebuildsUnderTheCoverAndClosesWhenBuilt) {
  const struct {
    int daytime;
    int weather;
    std::vector<std::string> names;
  } cases[] = {{1, 2, {"kGameChangedWeatherNotification"}},
               {3, 1, {"kGameChangedDaytimeNotification"}},
               {2, 3, {"kGameChangedDaytimeNotification", "kGameChangedWeatherNotification"}}};
  for (const auto& c : cases) {
    // Packs both values into one number for the message: daytime 2 with weather 3 is traced as 23.
    SCOPED_TRACE(c.daytime * 10 + c.weather);
    // Put back for each case, since the case before has changed both globals and a change is
    // measured against the values at opening.
    current_daytime = 1;
    current_weather = 1;
    posted.clear();
    auto alert = openDialog();
    tap(c.daytime == 1 ? alert->dayButton() : c.daytime == 2 ? alert->duskButton() : alert->nightButton());
    tap(c.weather == 1 ? alert->clearButton() : c.weather == 2 ? alert->rainButton() : alert->fogButton());
    alert->confirmButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
    // No time has passed since the tap, so the notifications go out at once. The sizes must agree
    // before the loop below, which uses one index for both lists.
    ASSERT_EQ(posted.size(), c.names.size());
    for (size_t i = 0; i < posted.size(); ++i) {
      EXPECT_EQ(posted[i].first, c.names[i]);
      if (posted[i].first == "kGameChangedWeatherNotification") {
        EXPECT_EQ(posted[i].second, (Json{{"weather", c.weather}}));
      } else {
        EXPECT_TRUE(posted[i].second.is_null() || posted[i].second.empty()) << "no user info";
      }
    }
    EXPECT_EQ(current_daytime, c.daytime);
    EXPECT_EQ(current_weather, c.weather);
    EXPECT_EQ(alert->rebuilds, 0) << "not before the cover";
    // The rebuild waits until the cover is fully opaque, so the track does not change in plain
    // sight.
    advance(0.25);
    EXPECT_FLOAT_EQ(alert->modal()->alpha(), 1);
    EXPECT_EQ(alert->rebuilds, 1);
    EXPECT_TRUE(alert->superview()) << "open until the track is built";
    // Posted in place of the real build, which the counting dialog leaves out. It is the signal
    // that lets the dialog close.
    NotificationCenter::defaultCenter().postNotificationName("kGameBuiltPhysicsAndGeometryNotification");
    advance(0.3);
    EXPECT_FALSE(alert->superview());
  }
}

TEST_P(RaceOptionsAlertTest, BackClosesWithoutApplyingAnything) {
  auto alert = openDialog();
  tap(alert->nightButton());
  tap(alert->rainButton());
  alert->back();
  advance(0.3);
  EXPECT_FALSE(alert->superview());
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(current_daytime, 1);
  EXPECT_EQ(current_weather, 1);
  EXPECT_EQ(alert->rebuilds, 0);
}

TEST_P(RaceOptionsAlertTest, TheDialogShowsTitleChoicesAndConfirmAndLaterThePleaseWaitCover) {
  auto alert = openDialog();
  std::shared_ptr<UIImage> picture = view_render_to_image(*alert, 1);
  ASSERT_TRUE(picture);
  const auto white = [](const UIImage::Pixel& p) { return p.r > 220 && p.g > 220 && p.b > 220; };
  // Cyan is separated from white by the limit on red, so the white title of a button does not pass
  // for its marking.
  const auto cyan = [](const UIImage::Pixel& p) { return p.b > 180 && p.g > 150 && p.r < 100; };
  const auto light = [](const UIImage::Pixel& p) { return p.r > 180 && p.g > 180 && p.b > 180; };
  EXPECT_GT(ink(*picture, rect_in(*alert, *alert->dayButton()), cyan).count, 500) << "DAY marked";
  EXPECT_EQ(ink(*picture, rect_in(*alert, *alert->duskButton()), cyan).count, 0) << "DUSK not marked";
  EXPECT_GT(ink(*picture, rect_in(*alert, *alert->rainButton()), white).count, 30) << "RAIN/SNOW";
  EXPECT_GT(ink(*picture, rect_in(*alert, *alert->confirmButton()), light).count, 500)
      << "the confirm button";
  keep_picture("race_options_" + std::string(GetParam()), *picture);

  // A real change is needed here: confirming the opening values closes the dialog without a
  // rebuild and without the cover.
  tap(alert->nightButton());
  alert->confirmButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  advance(0.25);
  std::shared_ptr<UIImage> covered = view_render_to_image(*alert, 1);
  ASSERT_TRUE(covered);
  const Rect all = alert->bounds();
  // A point in the far corner, well away from the label in the middle, so it shows the cover's own
  // darkness.
  const UIImage::Pixel corner = covered->pixelAt(4, 4);
  EXPECT_LT(corner.r, 60) << "the dark cover";
  // A strip of 120 by 20 points around the centre. It has to contain both light pixels of the
  // label and dark ones of its text, so a blank label would fail.
  const Rect middle = rect_make(all.size.width / 2 - 60, all.size.height / 2 - 10, 120, 20);
  EXPECT_GT(ink(*covered, middle, [](const UIImage::Pixel& p) { return p.r > 150; }).count, 200)
      << "the light label";
  EXPECT_GT(ink(*covered, middle, [](const UIImage::Pixel& p) { return p.r < 90; }).count, 10)
      << "its dark text";
  keep_picture("race_options_wait_" + std::string(GetParam()), *covered);
}

INSTANTIATE_TEST_SUITE_P(Devices, RaceOptionsAlertTest, testing::Values(kPhone, kTablet));

TEST_P(StandingsRowsTest, TheLeaderHasNoDifferenceAndTheSmallPhoneShowsOnlyDifferences) {
  rally.drive("E1", {{"E1S1", 6000}});
  auto view = rallyView(stage("E1", "E1S3"));
  // The rows slide in one after the other; after 1.5 s the last of the eight has arrived.
  advance(1.5);
  const auto& rows = view->tableItems();
  ASSERT_GE(rows.size(), 2u);
  const bool small = std::string(GetParam()) == kSmallPhone;
  // Position, name and time; the others add a difference, or show it in place of the time.
  EXPECT_EQ(labels_of(*rows[0]).size(), 3u);
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::vector<Label*> labels = labels_of(*rows[i]);
    ASSERT_EQ(labels.size(), small ? 3u : 4u) << i;
    // The third label is the time on the larger devices and the difference on the small phone, and
    // the leading plus tells them apart. front() needs a text that is not empty.
    EXPECT_EQ(labels[2]->text().front() == '+', small) << labels[2]->text();
  }

  std::shared_ptr<UIImage> picture = view_render_to_image(*view, 1);
  ASSERT_TRUE(picture);
  const Rect table = rect_in(*view, *view->table());
  const Ink text = ink(*picture, table, [](const UIImage::Pixel& p) { return p.r > 150 && p.g > 150; });
  EXPECT_GT(text.count, 200) << "rows drawn in the standings";
  keep_picture("prerace_standings_" + std::string(GetParam()), *picture);
}

INSTANTIATE_TEST_SUITE_P(Devices, StandingsRowsTest, testing::Values(kSmallPhone, kPhone, kTablet));

TEST_P(SingleRaceViewTest, OpponentsAndPlayerStandAtTheirPlacesUnderTheThemeColours) {
  rally.drive("E1", Json::object());
  auto view = singleView(stage("E1", "E1S1"));
  // The stage's own theme, so the colours are looked up by its key and not taken from the view.
  const ThemeColors& colors = TDGUIHelper::sharedInstance().colorsForThemeKey("desert");
  EXPECT_EQ(view->tableCaption()->text(), "OPPONENTS");
  EXPECT_EQ(view->tableCaption()->textColor(), colors.titleBgColor);
  EXPECT_EQ(view->stageNumber()->text(), "SINGLE RACE");
  EXPECT_EQ(view->stageNumber()->backgroundColor(), colors.titleBgColor);
  EXPECT_EQ(view->stageNumber()->textColor(), colors.titleTextColor);
  EXPECT_EQ(view->startButton()->titleForState(kControlStateNormal), "START NOW");

  const std::string model = GetParam();
  const float s = TorvandaController::iphone_scale(), p = TorvandaController::ipad_scale();
  std::vector<float> xs;
  // Three opponents and the player, 55 design points apart on the small phone, 60 on the phone and
  // 110 on the tablet, each multiplied by the device's scale.
  if (model == kSmallPhone) xs = {100 * s, 155 * s, 210 * s, 265 * s};
  if (model == kPhone) xs = {110 * s, 170 * s, 230 * s, 290 * s};
  if (model == kTablet) xs = {170 * p, 280 * p, 390 * p, 500 * p};
  ASSERT_EQ(view->portraits().size(), 4u);
  // The views stand on whole points, cut off and not rounded: with a scale of 1.25 the first place
  // on the phone would be 137.5 and so becomes 137.
  for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(view->portraits()[i]->center().x, std::trunc(xs[i])) << i;
  // The player comes last and is marked PB in place of a name.
  EXPECT_EQ(labels_of(*view->portraits()[3])[0]->text(), "PB");

  advance(1);
  std::shared_ptr<UIImage> picture = view_render_to_image(*view, 1);
  ASSERT_TRUE(picture);
  expect_outline_and_start(*picture, *view);
  const auto inside = [&](const View& child) { return rect_in(*view, child); };
  const Rect caption = inside(*view->stageCaption());
  EXPECT_GT(ink(*picture, caption, [](const UIImage::Pixel& p) { return p.r > 230 && p.g > 230; }).count, 50)
      << "the stage's title";
  const Rect panel = inside(*view->tableContainer());
  // Four points in from the panel's top right corner, away from the portraits and the caption, so
  // the pixel shows the bare background.
  const UIImage::Pixel dark = picture->pixelAt(static_cast<int>(panel.origin.x + panel.size.width - 4),
                                               static_cast<int>(panel.origin.y + 4));
  EXPECT_LT(dark.r, 40) << "the black panel";
  keep_picture("prerace_single_" + model, *picture);
}

TEST_P(SingleRaceViewTest, AStageWithoutRoadShowsNoOutlineAndTheLengthAlone) {
  Json bare = stage("E1", "E1S1");
  bare.erase("road_data");
  auto view = singleView(bare);
  advance(1);
  EXPECT_TRUE(view->previewView()->roadData().is_null());
  EXPECT_EQ(view->infoLabel()->text(), "2.5 km");
  // No rally was driven in this test, so the view has no opponents to place beside the player.
  EXPECT_EQ(view->portraits().size(), 1u) << "no rally times: the player alone";
}

TEST_P(SingleRaceViewTest, StartHandsOverAndBackOpensTheCareer) {
  auto view = singleView(stage("E1", "E1S1"));
  back();
  EXPECT_FALSE(root->transitionActive()) << "not before the fade-in";
  advance(0.75);
  EXPECT_TRUE(view->startButton()->isEnabled());
  back();
  EXPECT_TRUE(root->transitionActive());
  view->startButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // Checked without moving the clock: unlike the test race, this view hands over at once and does
  // not fade out first.
  EXPECT_EQ(delegate->singleStarts, 1);
  EXPECT_FALSE(view->superview());
}

// A single race of no career stage (a developer's track): the track's title and length as the race
// measured it, the player's best where there is one, and no empty caption or line of zeros.
TEST_P(SingleRaceViewTest, ATrackOfNoCareerShowsItsTitleLengthAndBestAndNoEmptyLines) {
  // The two cases are opposites: a title without a best time, and a best time without a title.
  // Each line must be hidden for its own reason and not along with the other.
  struct Case {
    const char* title;
    int best;
  } cases[] = {{"Hill Run", 0}, {"", 5432}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    auto view = std::make_shared<RaceRallySingleRaceView>(frame());
    // Built by hand because the data has no event key, which the career helper needs. No rally
    // times are set either, so the player stands alone.
    view->setStage(
        {{"title", c.title}, {"length", 2.43}, {"best_time", c.best}, {"road_data", winding_road()}});
    view->show();
    view->update();
    root->view()->addSubview(view);
    advance(1);
    EXPECT_TRUE(view->eventCaption()->isHidden()) << "no event: no empty box";
    EXPECT_FALSE(view->stageNumber()->isHidden());
    EXPECT_EQ(view->stageCaption()->isHidden(), c.title[0] == 0);
    EXPECT_EQ(view->stageCaption()->text(), c.title);
    // Searching backwards from position 0 tests whether the text begins with these words, so
    // shares of the surface may follow. The length of 2.43 is cut to one decimal.
    EXPECT_EQ(view->infoLabel()->text().rfind("2.4 km", 0), 0u) << view->infoLabel()->text();
    ASSERT_EQ(view->portraits().size(), 1u);
    const std::vector<Label*> labels = labels_of(*view->portraits()[0]);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text(), "PB");
    // The label is there in both cases and is merely hidden without a best time, so the count of
    // two labels holds either way.
    EXPECT_EQ(labels[1]->isHidden(), c.best == 0) << "a time only where there is one";
    if (c.best) {
      EXPECT_EQ(labels[1]->text(), utils_make_time_string(c.best));
    }
    view->removeFromSuperview();
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, SingleRaceViewTest, testing::Values(kSmallPhone, kPhone, kTablet));

TEST_P(RallyStagePicturesTest, AfterItsEntranceTheViewShowsCaptionsOutlineCardAndButton) {
  rally.drive("E1", Json::object());
  auto view = rallyView(stage("E1", "E1S1"));
  advance(1);
  std::shared_ptr<UIImage> picture = view_render_to_image(*view, 1);
  ASSERT_TRUE(picture);
  const auto inside = [&](const View& child) { return rect_in(*view, child); };
  const Rect number = inside(*view->stageNumber());
  // Two points in from the label's corner, where its background shows and its centred or indented
  // text does not reach.
  const UIImage::Pixel numberBg =
      picture->pixelAt(static_cast<int>(number.origin.x + 2), static_cast<int>(number.origin.y + 2));
  const Color expected = TDGUIHelper::sharedInstance().colorsForThemeKey("desert").titleBgColor;
  // The theme's channels run from 0 to 1 and the pixel's from 0 to 255, hence the factor; 8 steps
  // are allowed for rounding and blending.
  EXPECT_NEAR(numberBg.r, expected.r * 255, 8);
  EXPECT_NEAR(numberBg.b, expected.b * 255, 8);
  expect_outline_and_start(*picture, *view);
  EXPECT_GT(
      ink(*picture, inside(*view->tableItems()[0]), [](const UIImage::Pixel& p) { return p.r > 200; }).count,
      30)
      << "the first card's name";
  keep_picture("prerace_rally_" + std::string(GetParam()), *picture);
}

TEST_P(RallyStagePicturesTest, ThePlaceIsWrittenWholeWhereThePanelHasRoomForIt) {
  Json harrowgate = stage("E1", "E1S1");
  harrowgate["city"] = "Harrowgate";
  harrowgate["country"] = "GB";
  auto view = rallyView(harrowgate);
  advance(1);
  std::shared_ptr<UIImage> picture = view_render_to_image(*view, 1);
  ASSERT_TRUE(picture);
  const Label& place = *view->locationLabel();
  // Asks for the size with practically no limit on the width, which gives the length of the whole
  // text even if the label itself is too narrow for it.
  const float whole = place.sizeThatFits({1e6f, place.bounds().size.height}).width;
  const Rect label = rect_in(*view, place), panel = rect_in(*view, *view->previewContainer());
  // The test makes sense just where the whole text fits between the label's left edge and the
  // panel's right edge; otherwise shortening it would be correct.
  ASSERT_LT(label.minX() + whole, panel.maxX()) << "room in the panel";
  // Measures as far as the panel's edge and not just within the label's frame, so the width found
  // is that of the text really drawn.
  const Ink text =
      ink(*picture, rect_make(label.minX(), label.minY(), panel.maxX() - label.minX(), label.size.height),
          [](const UIImage::Pixel& p) { return p.r > 150 && p.g > 150 && p.b > 150; });
  // The ink may be up to 4 points narrower than the measured text, as letters have a little empty
  // space at their sides.
  EXPECT_GT(text.width(), whole - 4) << "\"" << place.text() << "\" cut short";
  keep_picture("prerace_rally_place_" + std::string(GetParam()), *picture);
}

TEST_P(RallyStagePicturesTest, ANightStageShowsTheEnvironmentsIconInThePanelsCornerAndADayStageNone) {
  for (const char* daytime : {"day", "night"}) {
    SCOPED_TRACE(daytime);
    Json dark = stage("E1", "E1S1");
    dark["daytime"] = daytime;
    auto view = rallyView(dark);
    advance(1);
    std::shared_ptr<UIImage> picture = view_render_to_image(*view, 1);
    ASSERT_TRUE(picture);
    // The icon's corner of the panel, clear of the place and the outline: light where the icon is.
    const Ink icon = ink(*picture, rect_in(*view, *view->conditionsIcon()),
                         [](const UIImage::Pixel& p) { return p.r > 150 && p.g > 150 && p.b > 150; });
    if (std::string(daytime) == "night") {
      EXPECT_GT(icon.count, 40) << "the icon";
      keep_picture("prerace_rally_night_" + std::string(GetParam()), *picture);
    } else {
      // Zero light pixels also shows that neither the place's name nor the outline runs into the
      // corner kept for the icon.
      EXPECT_EQ(icon.count, 0) << "no icon on a clear day";
    }
    view->hide();
  }
}

// Runs without the small phone, unlike the single race and the standings.
INSTANTIATE_TEST_SUITE_P(Devices, RallyStagePicturesTest, testing::Values(kPhone, kTablet));

}  // namespace pre_race_views
}  // namespace

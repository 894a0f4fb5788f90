// The single-race results over a race screen fake, on the hand-driven clock: the table's rows (place,
// gap, "PB!", speeds, pictures and their safe forms, the staggered fade-in), the tools and their
// buttons, RESTART, QUIT and the back button, the music and the finished race's analytics.
#include "app/results/race_post_race_view.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/player/database.h"
#include "app/results/race_post_race_table.h"
#include "app/shell/td_image.h"
#include "app/toolkit/post_race_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/sound/sound.h"
#include "common/utils/files.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/fake_results_race.h"
#include "tests/support/scoped_device.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/ui_image.h"

namespace {

// The extra fields are merged last, so a key in more replaces an alias or time of the same name.
Json entry(const char* alias, int time, Json more = Json::object()) {
  Json made = {{"alias", alias}, {"time", time}};
  made.update(more);
  return made;
}

// The playerPosition is 1 whatever the rows say. The analytics test counts on that: it expects a
// cd6 of 1 for results built here and null for an empty object.
Json results_of(Json sorted) { return {{"sortedResults", std::move(sorted)}, {"playerPosition", 1}}; }

// The texts of a row's labels, left to right as added.
std::vector<std::string> texts_of(const View& row) {
  // Only direct subviews that are labels count, so a picture adds nothing and a row without a gap
  // gives a shorter list, not one with an empty text.
  std::vector<std::string> texts;
  for (const auto& view : row.subviews()) {
    if (auto label = std::dynamic_pointer_cast<Label>(view)) texts.push_back(label->text());
  }
  return texts;
}

// Takes the first direct subview that is an ImageView. A null return means the row has no picture
// view at all, which differs from a picture view whose image is null.
std::shared_ptr<ImageView> picture_of(const View& row) {
  for (const auto& view : row.subviews()) {
    if (auto picture = std::dynamic_pointer_cast<ImageView>(view)) return picture;
  }
  return nullptr;
}

// The race fake is shared with the view, not copied into it, so a test can change it after show():
// the quit test sets raceType on a view already on screen and the next tap acts on the new value.
class RacePostRaceViewTest : public RootControllerTest {
 protected:
  // Putting world.shell in as the shared shell is what lets the tests count and read calls such as
  // showAlert and registerEventCategory. The sound system started here is ended in TearDown, so
  // each test has its own.
  void SetUp() override {
    sound_init();
    sound_set_sfx_volume(1);
    reachHome();
    AppShell::setSharedInstance(world.shell);
  }
  void TearDown() override { sound_destroy(); }

  // The view gets its race and its superview before showWithSuccess. The rows can be read as soon
  // as this returns, without moving the clock; only their fade and the tools need time. A test
  // that shows several views removes each one first, so that taps and checks meet a single view.
  std::shared_ptr<RacePostRaceView> show(const Json& results, bool didBeatRecord = false) {
    auto view = std::make_shared<RacePostRaceView>(controller->view()->bounds());
    view->setRc(race);
    controller->view()->addSubview(view);
    view->showWithSuccess(true, false, didBeatRecord, 0, 0, 0, 0, 0, 0, nullptr, results, nullptr);
    return view;
  }
  // The static empty vector gives the reference something lasting to point to when the view has no
  // table. Otherwise the reference is to the table's own cells, so the view has to outlive its
  // use.
  const std::vector<std::shared_ptr<View>>& rows(const RacePostRaceView& view) {
    static const std::vector<std::shared_ptr<View>> none;
    return view.resultsTable() ? view.resultsTable()->cells() : none;
  }
  // A tap, and the time for the button's press to settle.
  void tapOn(const View& view) {
    tap(middleOf(view));
    loop.advance(0.5);
  }

  // Read once, when the fixture is built, so it holds for the device of that moment. After a
  // ScopedDevice inside a test, call iphone_scale() again, as the PB test does.
  float s = TorvandaController::iphone_scale();
  std::shared_ptr<FakeResultsRace> race = std::make_shared<FakeResultsRace>();
};

TEST_F(RacePostRaceViewTest, RowsShowPlaceNameResultAndTheGapToTheLeader) {
  // Times are in hundredths of a second: 5050 reads "00:50.50". The gap is the row's time less the
  // first row's: 5125 - 5000 = 125 gives "+01.25", and 11525 - 5000 = 6525, or 65.25 seconds,
  // gives "+01:05.25". A gap shows minutes only once it has them, and a gap of zero gets no label.
  // In the speed case the 5000 row stays ahead of the 4000 one, because the place follows the
  // order of sortedResults and not the time.
  const struct {
    const char* what;
    Json sorted;
    std::vector<std::vector<std::string>> rows;
  } cases[] = {
      {"the player alone", Json::array({entry("Me", 5050, {{"isPlayer", true}})}), {{"1", "Me", "00:50.50"}}},
      {"equal times",
       Json::array({entry("Me", 5000, {{"isPlayer", true}}), entry("Bo", 5000)}),
       {{"1", "Me", "00:50.00"}, {"2", "Bo", "00:50.00"}}},
      {"gaps below and past a minute",
       Json::array({entry("Ann", 5000), entry("Me", 5125, {{"isPlayer", true}}), entry("Cy", 11525)}),
       {{"1", "Ann", "00:50.00"}, {"2", "Me", "00:51.25", "+01.25"}, {"3", "Cy", "01:55.25", "+01:05.25"}}},
      {"a speed challenge shows speeds and no gaps",
       Json::array({entry("Me", 5000, {{"isPlayer", true}, {"top_speed", 152}}),
                    entry("Bo", 4000, {{"top_speed", 140}})}),
       {{"1", "Me", "152 kph"}, {"2", "Bo", "140 kph"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto view = show(results_of(c.sorted));
    // The sizes have to match before the loop below indexes the rows by the expected count.
    ASSERT_EQ(rows(*view).size(), c.rows.size());
    for (size_t k = 0; k < c.rows.size(); ++k) EXPECT_EQ(texts_of(*rows(*view)[k]), c.rows[k]) << "row " << k;
    view->removeFromSuperview();
  }
}

TEST_F(RacePostRaceViewTest, PBMarksOnlyThePlayersRowOfARecordRunLeftOfItOnAnEarlyPhone) {
  // The third row is the player's earlier best. It carries is_player, not the isPlayer of the
  // current run, and that difference must keep the mark off it.
  const Json sorted = Json::array({entry("Ann", 4000), entry("Me", 5000, {{"isPlayer", true}}),
                                   entry("Your PB", 5200, {{"is_player", true}, {"player_image", true}})});
  auto plain = show(results_of(sorted), false);
  for (const auto& row : rows(*plain)) EXPECT_EQ(texts_of(*row)[0].find("PB!"), std::string::npos);
  plain->removeFromSuperview();

  // Finds the mark by its exact text and returns null for a row without one, so the same helper
  // serves the checks for presence and absence.
  const auto pb_label = [](const View& row) -> std::shared_ptr<Label> {
    for (const auto& view : row.subviews()) {
      auto label = std::dynamic_pointer_cast<Label>(view);
      if (label && label->text() == "PB!") return label;
    }
    return nullptr;
  };
  auto record = show(results_of(sorted), true);
  ASSERT_EQ(rows(*record).size(), 3u);
  EXPECT_FALSE(pb_label(*rows(*record)[0]));
  EXPECT_FALSE(pb_label(*rows(*record)[2])) << "the earlier best is not this run";
  std::shared_ptr<Label> pb = pb_label(*rows(*record)[1]);
  ASSERT_TRUE(pb);
  // The mark starts one point past the row's right edge, outside the row's own bounds, so it would
  // vanish if the row clipped its subviews.
  EXPECT_EQ(pb->frame().minX(), rows(*record)[1]->bounds().size.width + 1);
  record->removeFromSuperview();

  // The device has to change before show(), since the mark is placed while the rows are built.
  // Here the mark sits left of the row, at a negative x, and the expected value uses the scale of
  // the new device instead of s.
  ScopedDevice early("iPhone4,1");
  auto narrow = show(results_of(sorted), true);
  pb = pb_label(*rows(*narrow)[1]);
  ASSERT_TRUE(pb);
  EXPECT_FLOAT_EQ(pb->frame().minX(), -36 * TorvandaController::iphone_scale());
}

TEST_F(RacePostRaceViewTest, PicturesFollowTheFirstRuleThatHoldsAndRefuseOutsideNames) {
  const std::string photo = *utils_cache_path("friend_7.png");
  const uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  // The file name is the cached_image_key used by the cases, and the width of 2 pixels is how the
  // loop tells this photo from the other pictures.
  ASSERT_TRUE(UIImage::imageWithRGBA(red, 2, 2, 1)->writePNG(photo));
  // What the row shows: nothing, the cached photo (2 x 2 pixels), a bundle image, or the portrait
  // drawn with GL (nothing without GL; never the photo).
  enum Shown { kNothing, kPhoto, kBundle, kPortrait };
  // Cases with two sources fix the order of the rules: picture wins over cached_image_key, which
  // wins over image_key. The content mode shows which rule was taken even when no image results: a
  // refused image_key keeps ScaleAspectFit, so the bundle rule was chosen and just its image
  // withheld, with no fall back to another source.
  const struct {
    const char* what;
    Json more;
    Shown shown;
    ContentMode mode;
    float alpha;
  } cases[] = {
      {"a career portrait first",
       {{"picture", 0}, {"picture_bg", 2}, {"cached_image_key", "friend_7.png"}},
       kPortrait,
       ContentMode::ScaleAspectFill,
       1},
      {"a cached photo",
       {{"cached_image_key", "friend_7.png"}, {"image_key", "opponent_showcase_0"}},
       kPhoto,
       ContentMode::ScaleAspectFill,
       1},
      {"a bundle image", {{"image_key", "opponent_showcase_0"}}, kBundle, ContentMode::ScaleAspectFit, 1},
      {"the player's row", {{"isPlayer", true}}, kBundle, ContentMode::ScaleAspectFill, 1},
      {"the player's earlier best",
       {{"player_image", true}, {"is_player", true}},
       kBundle,
       ContentMode::ScaleAspectFill,
       0.6f},
      {"nothing to show", Json::object(), kNothing, ContentMode::ScaleAspectFill, 1},
      // Names from outside reach nothing but a plain file of the caches or an image of the bundle.
      {"a cached key climbing out",
       {{"cached_image_key", "../../x.jpg"}},
       kNothing,
       ContentMode::ScaleAspectFill,
       1},
      {"a cached key from the root",
       {{"cached_image_key", "/x.jpg"}},
       kNothing,
       ContentMode::ScaleAspectFill,
       1},
      {"a cached key in a folder",
       {{"cached_image_key", "a/b.jpg"}},
       kNothing,
       ContentMode::ScaleAspectFill,
       1},
      {"a bundle name climbing out",
       {{"image_key", "../../x.jpg"}},
       kNothing,
       ContentMode::ScaleAspectFit,
       1},
      {"a bundle name from the root", {{"image_key", "/x.jpg"}}, kNothing, ContentMode::ScaleAspectFit, 1},
      {"a bundle name in a folder", {{"image_key", "a/b.jpg"}}, kNothing, ContentMode::ScaleAspectFit, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto view = show(results_of(Json::array({entry("Row", 5000, c.more)})));
    ASSERT_EQ(rows(*view).size(), 1u);
    std::shared_ptr<ImageView> picture = picture_of(*rows(*view)[0]);
    ASSERT_TRUE(picture);
    const std::shared_ptr<UIImage>& image = picture->image();
    // The null check comes first because refused names, and a portrait without GL, leave no image.
    // For kPortrait this is the only check on the image, since either outcome is allowed there.
    const bool photo = image && image->pixelWidth() == 2;
    EXPECT_EQ(photo, c.shown == kPhoto);
    if (c.shown == kNothing) {
      EXPECT_FALSE(image);
    }
    if (c.shown == kBundle) {
      EXPECT_TRUE(image && !photo);
    }
    EXPECT_EQ(picture->contentMode(), c.mode);
    EXPECT_FLOAT_EQ(picture->alpha(), c.alpha);
    // ScaleAspectFill can draw past the view's frame when the proportions differ, so the picture
    // has to clip.
    EXPECT_TRUE(picture->clipsToBounds());
    view->removeFromSuperview();
  }
  // Checked after the whole loop, so the refused names too must leave nothing in missedImages.
  EXPECT_TRUE(missedImages.empty());
}

TEST_F(RacePostRaceViewTest, RowsFadeInOneAfterAnotherAndRunOnBelowTheTable) {
  Json sorted = Json::array();
  for (int k = 0; k < 9; ++k) sorted.push_back(entry("Racer", 5000 + 100 * k));
  auto view = show(results_of(sorted));
  ASSERT_EQ(rows(*view).size(), 9u);
  const double start = loop.now();
  // Row k starts to fade at 0.15 * (k + 1) seconds. Row 0 is checked at 0.14, 0.29 and 0.49, row 3
  // at 0.59, 0.74 and 0.94, and row 8 from 1.34 on. The rows are spaced out because the clock only
  // goes forward: row 1 would need 0.29, which has passed by the time row 0 is done.
  for (size_t k : {0u, 3u, 8u}) {
    SCOPED_TRACE(k);
    const View& row = *rows(*view)[k];
    const double from = 0.15 * static_cast<double>(k + 1);
    loop.advance(start + from - 0.01 - loop.now());
    // The presentation holds the value of the running animation, which is what the player sees at
    // this moment of the fade.
    EXPECT_FLOAT_EQ(row.presentation().alpha, 0);
    loop.advance(0.15);
    EXPECT_GT(row.presentation().alpha, 0);
    EXPECT_LT(row.presentation().alpha, 1);
    loop.advance(0.2);
    EXPECT_FLOAT_EQ(row.presentation().alpha, 1);
    EXPECT_FLOAT_EQ(row.frame().minY(), 27 * s * static_cast<float>(k));
  }
  // Nine rows at 27 scaled points each are taller than the table, so the last one is visible only
  // because the table does not clip.
  EXPECT_FALSE(view->resultsTable()->clipsToBounds());
  EXPECT_GT(rows(*view)[8]->frame().maxY(), view->resultsTable()->bounds().size.height);
}

TEST_F(RacePostRaceViewTest, ToolsComeAfterHalfASecondAndACareerStageGetsOnlyLeaderboardAndShare) {
  const Json results = results_of(Json::array({entry("Me", 5000, {{"isPlayer", true}})}));
  auto track = show(results);
  loop.advance(RacePostRaceView::kToolsDelay - 0.02);
  EXPECT_FALSE(track->shareButton());
  // The clock now stands 0.01 past the delay: the buttons exist but have barely begun to fade in,
  // hence the low alpha below.
  loop.advance(0.03);
  ASSERT_TRUE(track->rateButton() && track->favButton() && track->leaderboardButton() &&
              track->shareButton());
  EXPECT_LT(track->shareButton()->presentation().alpha, 0.2f);
  loop.advance(RacePostRaceView::kToolsFade);
  EXPECT_FLOAT_EQ(track->shareButton()->presentation().alpha, 1);
  const float x = static_cast<float>(TorvandaController::w()) - 30 * s;
  const float middle = static_cast<float>(TorvandaController::h() / 2);
  // The centres are cut to whole points. The first is compared with its exact cut value, while the
  // steps of 48 scaled points between neighbours allow 1 point, because both ends of a step may
  // have been cut.
  EXPECT_FLOAT_EQ(track->rateButton()->center().y, std::trunc(middle - 65 * s));
  EXPECT_NEAR(track->favButton()->center().y, track->rateButton()->center().y + 48 * s, 1);
  EXPECT_NEAR(track->leaderboardButton()->center().y, track->favButton()->center().y + 48 * s, 1);
  EXPECT_NEAR(track->shareButton()->center().y, track->leaderboardButton()->center().y + 48 * s, 1);
  EXPECT_FLOAT_EQ(track->shareButton()->center().x, std::trunc(x));
  track->removeFromSuperview();

  // A career stage is a race with no track dictionary and a careerStage in its place. Without a
  // track there is nothing to rate or keep as a favourite, and the two remaining buttons start at
  // 20 scaled points above the middle instead of 65.
  race->trackDict = nullptr;
  race->careerStage = {{"stage_key", "E1S1"}, {"title", "Forest Sprint"}};
  auto stage = show(results);
  loop.advance(RacePostRaceView::kToolsDelay + RacePostRaceView::kToolsFade);
  EXPECT_FALSE(stage->rateButton());
  EXPECT_FALSE(stage->favButton());
  ASSERT_TRUE(stage->leaderboardButton() && stage->shareButton());
  EXPECT_FLOAT_EQ(stage->leaderboardButton()->center().y, std::trunc(middle - 20 * s));
  // The leaderboard opens for the stage.
  tapOn(*stage->leaderboardButton());
  ASSERT_TRUE(controller->leaderboardAlert());
}

TEST_F(RacePostRaceViewTest, TheHeartAddsOneFavouriteAndRemovesEveryRowOfTheTrack) {
  // A numeric id in the track dictionary is the same track as its text.
  race->trackDict["track_id"] = 4711;
  Database& database = Database::sharedDatabase();
  auto view = show(results_of(Json::array({entry("Me", 5000, {{"isPlayer", true}})})));
  loop.advance(RacePostRaceView::kToolsDelay + RacePostRaceView::kToolsFade);
  ASSERT_TRUE(view->favButton());
  // Reads the button's image anew on every call and compares surfaces, not image objects, so two
  // UIImage objects over the same loaded picture count as equal.
  const auto shows = [&](const char* name) {
    std::shared_ptr<UIImage> shown = view->favButton()->imageForState(kControlStateNormal);
    return shown && shown->surface() == TDImage::imageNamed(name)->surface();
  };
  EXPECT_TRUE(shows("racen_icon_heart"));
  tapOn(*view->favButton());
  EXPECT_TRUE(database.checkFavouriteTrackForId("4711"));
  EXPECT_EQ(database.getFavouriteTracks().size(), 1u);
  EXPECT_TRUE(shows("racen_icon_heart_sel"));

  // A second row of the track (from elsewhere) goes with the first.
  database.insertFavouriteTrackWithId("4711", "Al", "Dune Run");
  // The table now holds three rows, two for 4711 and one for 99. The next tap has to bring it to
  // one, which shows that removal goes by track id and not by a single row.
  database.insertFavouriteTrackWithId("99", "Bo", "Other");
  tapOn(*view->favButton());
  EXPECT_FALSE(database.checkFavouriteTrackForId("4711"));
  EXPECT_EQ(database.getFavouriteTracks().size(), 1u) << "the other track's row stays";
  EXPECT_TRUE(shows("racen_icon_heart"));
}

TEST_F(RacePostRaceViewTest, RestartRemovesTheViewAndSendsOneEvenBeforeTheTools) {
  std::weak_ptr<RacePostRaceView> weak;
  {
    auto view = show(results_of(Json::array({entry("Me", 5000, {{"isPlayer", true}})})));
    weak = view;
    loop.advance(0.2);
    // A plain tap, not tapOn, because the view must be gone at once, with no time passing. At 0.2
    // seconds the tools are not there yet.
    tap(middleOf(*view->restartButton()));
    EXPECT_EQ(view->superview(), nullptr);
    loop.advance(RacePostRaceView::kToolsDelay);
    EXPECT_FALSE(view->shareButton()) << "the tools' call went with the view";
  }
  EXPECT_EQ(race->calls, std::vector<std::string>{"postRaceAction(1)"});
  // The block held the last strong reference of the test. If the view is still alive here,
  // something else, such as a pending delayed call, is keeping it.
  EXPECT_TRUE(weak.expired());
  // The tools' time passes over the freed view.
  loop.advance(RacePostRaceView::kToolsDelay + RacePostRaceView::kToolsFade);
}

TEST_F(RacePostRaceViewTest, QuitAndTheBackButtonCloseTheRaceOrAskAfterATestRace) {
  auto view = show(results_of(Json::array({entry("Me", 5000, {{"isPlayer", true}})})));
  tapOn(*view->quitButton());
  // The back button arrives as a notification and must end in the same closeRace as QUIT. The fake
  // only records the call, so the view stays up and can be used again below.
  controller->notificationCenter().postNotificationName("navbarBackTap");
  EXPECT_EQ(race->calls, (std::vector<std::string>{"closeRace", "closeRace"}));
  EXPECT_EQ(world.shell->count("showAlert"), 0);

  // A raceType of 1 marks the test race. There QUIT must not close anything itself: the calls stay
  // empty and the choice is left to the alert.
  race->raceType = 1;
  race->calls.clear();
  tapOn(*view->quitButton());
  EXPECT_TRUE(race->calls.empty());
  const Json alert = world.shell->lastArgument("showAlert");
  EXPECT_EQ(alert["message"], "Do you want to return to editor or to the menu?");
  EXPECT_EQ(alert["cancel"], "EDITOR");
  EXPECT_EQ(alert["confirm"], "MENU");
  EXPECT_EQ(alert["action"], 971);
}

TEST_F(RacePostRaceViewTest, TheShowPlaysTheResultsMusicAndReportsTheFinishedRaceAlsoWithoutRows) {
  race->restartCount = 2;
  for (const Json& results :
       {results_of(Json::array({entry("Me", 5000, {{"isPlayer", true}})})), Json::object()}) {
    SCOPED_TRACE(results.dump());
    // Clearing the calls and stopping the music keeps the second round from passing on what the
    // first one left behind.
    world.shell->calls.clear();
    sound_stop_music_prompts();
    auto view = show(results);
    bool active = false;
    ASSERT_TRUE(sound_bank.music_prompts[4]);
    sound_bank.music_prompts[4].isActive(&active);
    EXPECT_TRUE(active) << "the results cue";
    EXPECT_EQ(world.shell->count("showStatusBarAnimated"), 1);
    const Json position = results.contains("playerPosition") ? Json(1) : Json();
    // The outer list becomes an array of three and the inner list of pairs an object. The cd5
    // value joins the track's id and title with a dash, and cm11 is the restartCount of 2 set
    // above.
    EXPECT_EQ(world.shell->lastArgument("registerEventCategory"), Json({"gameplay",
                                                                        "race_finished",
                                                                        {{"cd1", "classic"},
                                                                         {"cd2", "car1"},
                                                                         {"cd3", "single"},
                                                                         {"cd4", "UGC"},
                                                                         {"cd5", "4711-Dune Run"},
                                                                         {"cd6", position},
                                                                         {"cm10", 1},
                                                                         {"cm11", 2}}}));
    EXPECT_EQ(view->resultsTable() == nullptr, results.empty());
    loop.advance(RacePostRaceView::kToolsDelay + 0.01);
    EXPECT_EQ(view->shareButton() == nullptr, results.empty()) << "no tools without rows";
    view->removeFromSuperview();
  }
}

}  // namespace

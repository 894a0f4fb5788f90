// Saving the editor's track into the local store, leaving the editor and starting a test race on the
// saved row, against a real store file.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/editor/editor_track_saving.h"
#include "app/player/database.h"
#include "app/race/race_close.h"
#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/track_document_writer.h"
#include "common/editor/undo_stack.h"
#include "common/road/road.h"
#include "common/utils/json.h"
#include "platform/base/paths.h"
#include "tests/support/editor_edits.h"
#include "tests/support/editor_track_builder.h"
#include "tests/support/player_world.h"
#include "tests/support/scoped_env.h"
#include "tests/support/sqlite_file.h"

namespace {

// The wording has to match the code under test to the letter, as one test compares the whole alert
// and alerts() searches for the text.
const char* const kBridgesMessage = "Please remove intersecting bridges before saving the track.";
const char* const kSaveFailedMessage = "The track could not be saved. Please try again.";

// Stands in for the editor's screen: the test decides whether a tutorial is running, and the
// requests made by the saving code are kept for comparison.
class RecordingSavingHost : public EditorSavingHost {
 public:
  bool tutorialActive() override { return tutorial_active; }
  void hideTutorialView() override { ++tutorial_hides; }
  void showInfoMessage(const std::string& message, double delay) override {
    messages.emplace_back(message, delay);
  }

  bool tutorial_active = false;
  int tutorial_hides = 0;
  std::vector<std::pair<std::string, double>> messages;
};

class EditorTrackSavingTest : public testing::Test {
 protected:
  EditorTrackSavingTest() { world.makePlayer(); }
  // The editor engine is global, so it is torn down here and the next test doesn't start on this
  // one's track.
  ~EditorTrackSavingTest() override { editor_destroy(); }

  // Opens the editor on the document as a track without a row, or on a row of the store.
  void openNew(const Json& document) {
    // The engine's previous track goes first, which lets a test open more than one in a row.
    editor_destroy();
    // A failed assertion in a helper leaves the helper alone: the test goes on, with saving as it
    // was before.
    ASSERT_TRUE(editor_prepare({}, document, 1.0f));
    // The clock is fixed, so the names made from the time can be compared. The number is
    // 2023-11-14 22:13:20 in universal time.
    saving =
        std::make_unique<EditorTrackSaving>(host, Database::sharedDatabase(), [] { return 1700000000.0; });
    // The id -1 with a null row means that the track isn't in the store yet, so its first save has
    // to insert it.
    saving->trackOpened(-1, nullptr, utils_json_to_string(document).value());
  }
  void openRow(int32_t id) {
    Json row = Database::sharedDatabase().getConstructionTrackForId(id);
    ASSERT_TRUE(row.is_object());
    editor_destroy();
    // The row holds its document as text: it is parsed for the engine here, and handed on below as
    // the text the track was opened with.
    ASSERT_TRUE(editor_prepare({}, Json::parse(row["data"].get<std::string>()), 1.0f));
    saving = std::make_unique<EditorTrackSaving>(host, Database::sharedDatabase());
    saving->trackOpened(id, row, row["data"]);
  }
  static Json row(int32_t id) { return Database::sharedDatabase().getConstructionTrackForId(id); }
  // Writes a record behind the saving object's back. A save that really writes the row replaces it
  // with time 0 and ghost "{}", so a record still there shows that nothing was written.
  static void setRecord(int32_t id, int time) {
    ASSERT_TRUE(Database::sharedDatabase().updateConstructionTrackWithId(
        id, {{"time", time}, {"ghost", R"({"replay":"r"})"}}));
  }
  // How many alerts with the message were shown.
  int alerts(const std::string& message) const {
    int n = 0;
    for (const std::string& call : world.shell->calls) {
      // rfind() with position 0 matches at the start of the call alone, so the text counts only
      // inside an alert. The comparison gives 0 or 1, which is added up.
      n += call.rfind("showAlert(", 0) == 0 && call.find(message) != std::string::npos;
    }
    return n;
  }
  // A track the store refuses: neither save, test race nor leaving gets anywhere.
  void expectStoreRefusal() {
    // The id is kept to show that a refusal leaves it alone: -1 for a track never stored, the
    // row's own id otherwise.
    const int32_t id = saving->track_database_id();
    // Calls and messages from the preparation are dropped, so the counts below belong to the three
    // attempts.
    world.shell->calls.clear();
    host.messages.clear();
    EXPECT_FALSE(saving->saveTrack(true));
    saving->optionsMenuTestRace();
    saving->quitEditorFunction();
    // One alert comes from each attempt: the save, the test race and leaving.
    EXPECT_EQ(world.shell->count("showAlert"), 3);
    EXPECT_EQ(world.shell->count("showGarageWithOptions"), 0);
    EXPECT_EQ(world.shell->count("closeEditor"), 0);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(saving->track_database_id(), id);
  }
  static void dropTrackTable() {
    // The table is dropped in the file itself while the shared store stays open, so its next
    // statement on that table fails.
    SqliteFile(path_join(path_data_dir(), "db.sqlite3")).exec("DROP TABLE construction");
  }

  // The order of these members matters, since they are made from top to bottom: the world takes
  // the loop, and the store has to open between the world and the scene.
  ManualClockLoop loop;
  PlayerWorld world{loop};
  // The store opens in the player's folders before the editor's scene points the cache elsewhere.
  bool store_opened_ = (Database::sharedDatabase(), true);
  EditorTestScene scene;
  RecordingSavingHost host;
  std::unique_ptr<EditorTrackSaving> saving;
};

TEST_F(EditorTrackSavingTest, ANewTrackGetsAnUntitledRowWithItsStretchLengthAndIsCounted) {
  // One record is stored beforehand, so the event's ugc_tracks_played is compared with 1 and not
  // with an empty count.
  Database::sharedDatabase().setRecordOnTrack("downloaded", 1234, "{}", 1, false);
  TDPlayer::currentPlayer().setIsFacebookSignedIn(true);
  openNew(build_track_document(crossing_roads_track(false)));

  ASSERT_TRUE(saving->saveTrack(true));
  const int32_t id = saving->track_database_id();
  ASSERT_GE(id, 0);
  Json stored = row(id);
  EXPECT_EQ(stored["title"], "Untitled track");
  EXPECT_EQ(stored["country"], "");
  EXPECT_EQ(stored["city"], "");
  EXPECT_EQ(stored["latitude"], 0.0);
  EXPECT_EQ(stored["difficulty"], 0);
  EXPECT_EQ(stored["type"], 0);
  EXPECT_EQ(stored["time"], 0);
  EXPECT_EQ(stored["ghost"], "{}");
  EXPECT_EQ(stored["data"], editor_test_document_text());
  const Road* race = editor_race_road();
  // The length is the stretch of road between the two gates. The difference is taken without its
  // sign, because either gate may lie further along the road.
  EXPECT_NEAR(stored["length"].get<double>(),
              std::fabs(race->t2arcval(race->start) - race->t2arcval(race->finish)), 1e-3);
  // A fixed number is compared too, since the check above takes its value from the same road
  // functions and could be wrong together with the stored one.
  EXPECT_NEAR(stored["length"].get<double>(), 240.0, 0.5);
  EXPECT_EQ(saving->trackDict()["title"], "Untitled track");

  TDPlayer& player = TDPlayer::currentPlayer();
  EXPECT_EQ(player.getTracksCreatedCount(), 1);
  // These counts are read from the player and not written out, so the test stays true if a new
  // player starts with other values.
  Json variables = {{"rallies_completed", player.getRalliesCompletedCount()},
                    {"total_sessions", player.getRetentionTotal()},
                    {"player_level", player.getPlayerLevel()},
                    {"facebook_connect", true},
                    {"ugc_tracks_played", 1}};
  EXPECT_EQ(world.shell->lastArgument("logNamedEvent"),
            (Json{"Track Created", "Cumulative Tracks Created", "1", variables}));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], (std::pair<std::string, double>{"Track saved", 2.0}));

  // Later saves update that row: no second row, no second count.
  ASSERT_TRUE(saving->saveTrack(false));
  EXPECT_EQ(saving->track_database_id(), id);
  EXPECT_EQ(Database::sharedDatabase().getConstructionTracksCount(), 1);
  EXPECT_EQ(player.getTracksCreatedCount(), 1);
  EXPECT_EQ(world.shell->count("logNamedEvent"), 1);
  EXPECT_EQ(host.messages.size(), 1u);  // no message asked for
}

TEST_F(EditorTrackSavingTest, AnUnchangedTrackIsNotWrittenAndEveryChangedSaveResetsItsRecord) {
  openNew(build_track_document(crossing_roads_track(false)));
  ASSERT_TRUE(saving->saveTrack(false));
  const int32_t id = saving->track_database_id();
  setRecord(id, 4321);
  // The file is opened a second time to read and set date_updated directly, past the store's own
  // methods.
  SqliteFile store(path_join(path_data_dir(), "db.sqlite3"));
  const auto dated = [&] {
    return store.value("SELECT date_updated FROM construction WHERE id = " + std::to_string(id));
  };
  const auto setDate = [&] {
    // The date 1000 is a mark that a real save would replace, so finding it again proves that the
    // row wasn't written.
    store.exec("UPDATE construction SET date_updated = 1000 WHERE id = " + std::to_string(id));
  };

  // Opened and saved (or left) unchanged: the row keeps its record and its date.
  setDate();
  // The row is opened after the record is set, as when a player returns to a track already raced.
  openRow(id);
  ASSERT_TRUE(saving->saveTrack(true));
  saving->quitEditorFunction();
  EXPECT_EQ(world.shell->count("closeEditor"), 1);
  EXPECT_EQ(row(id)["time"], 4321);
  EXPECT_EQ(row(id)["ghost"], R"({"replay":"r"})");
  EXPECT_EQ(dated(), "1000") << "an unchanged track is not written";

  // Moving one point changes the document, so the old record no longer belongs to this track and
  // is reset with the save.
  editor_test_move_point(editor_race_road(), 3, {160, 230});
  ASSERT_TRUE(saving->saveTrack(true));
  EXPECT_EQ(row(id)["time"], 0);
  EXPECT_EQ(row(id)["ghost"], "{}");
  EXPECT_EQ(row(id)["data"], editor_test_document_text());
  EXPECT_NE(dated(), "1000");

  // Saved again with no change since: nothing is written.
  setRecord(id, 99);
  // The mark is set again because the save before replaced it.
  setDate();
  ASSERT_TRUE(saving->saveTrack(true));
  EXPECT_EQ(row(id)["time"], 99);
  EXPECT_EQ(dated(), "1000");
  // The four are the save after opening, the one made by leaving, the changed save and the last
  // one. The very first asked for no message.
  EXPECT_EQ(host.messages.size(), 4u) << "each save says so";
}

TEST_F(EditorTrackSavingTest, ATrackEditedBackToItsOpenedStateIsSavedAsItIsNow) {
  // A new track opened on a document in the editor's own form, so its text is the opened text.
  openNew(build_track_document(crossing_roads_track(false)));
  // The first opening turns the built document into the editor's form, and opening that form again
  // makes the opened text equal to what the editor writes.
  openNew(editor_build_track_document());
  const std::string opened = editor_test_document_text();
  ASSERT_EQ(opened, saving->original_data());
  editor_test_move_point(editor_race_road(), 3, {160, 230});
  // The commit makes the move an undo step, which editor_undo() needs further down.
  editor_commit_change();
  ASSERT_TRUE(saving->saveTrack(true));
  const std::string edited = row(saving->track_database_id())["data"];
  ASSERT_NE(edited, opened);

  // The track now equals the text it was opened with, while the row holds the edited one. A save
  // that compared with the opened text would skip writing and leave the edit in the store.
  editor_undo();
  ASSERT_TRUE(saving->saveTrack(true));
  EXPECT_EQ(row(saving->track_database_id())["data"], editor_test_document_text());
  EXPECT_EQ(editor_test_document_text(), opened);
}

TEST_F(EditorTrackSavingTest, IntersectingBridgesRefuseSavingTestingAndLeaving) {
  // The flag asks for roads whose bridges intersect; the other tests pass false and get a track
  // that can be saved.
  openNew(build_track_document(crossing_roads_track(true)));
  EXPECT_FALSE(saving->saveTrack(false));
  EXPECT_EQ(world.shell->count("showAlert"), 0);  // no messages asked for

  EXPECT_FALSE(saving->saveTrack(true));
  saving->optionsMenuTestRace();
  saving->quitEditorFunction();
  EXPECT_EQ(alerts(kBridgesMessage), 3);
  EXPECT_EQ(world.shell->lastArgument("showAlert"), (Json{{"message", kBridgesMessage},
                                                          {"caption", "Cannot save track"},
                                                          {"cancel", "OK"},
                                                          {"confirm", ""},
                                                          {"figure", 0},
                                                          {"action", 0}}));
  EXPECT_EQ(world.shell->count("showGarageWithOptions"), 0);
  EXPECT_EQ(world.shell->count("closeEditor"), 0);
  // The check comes before any writing, so the refusal leaves neither a row nor an id behind.
  EXPECT_EQ(Database::sharedDatabase().getConstructionTracksCount(), 0);
  EXPECT_EQ(saving->track_database_id(), -1);
}

TEST_F(EditorTrackSavingTest, AFailedInsertIsReportedAndTheNextSaveTriesAgain) {
  openNew(build_track_document(crossing_roads_track(false)));
  dropTrackTable();
  expectStoreRefusal();
  // The id stays at -1 after a failure, so each of the three attempts tries the insert again and
  // reports its own failure.
  EXPECT_EQ(alerts(kSaveFailedMessage), 3);
  // A track is counted and logged once its row exists, so a failed insert does neither.
  EXPECT_EQ(TDPlayer::currentPlayer().getTracksCreatedCount(), 0);
  EXPECT_EQ(world.shell->count("logNamedEvent"), 0);
}

TEST_F(EditorTrackSavingTest, AFailedUpdateIsReportedAndKeepsTheEditorOpen) {
  openNew(build_track_document(crossing_roads_track(false)));
  ASSERT_TRUE(saving->saveTrack(false));
  // A change, so each save writes the row.
  editor_test_move_point(editor_race_road(), 3, {160, 230});
  // The table goes after the first save, when the track has its row, so what fails now is the
  // update and not an insert.
  dropTrackTable();
  expectStoreRefusal();
  EXPECT_EQ(alerts(kSaveFailedMessage), 3);
}

TEST_F(EditorTrackSavingTest, LeavingSavesABlankTrackAndClosesTheEditor) {
  openNew(build_track_document(crossing_roads_track(false)));
  // Nothing was edited, but the track has no row yet, so leaving still has to insert it.
  saving->quitEditorFunction();
  EXPECT_EQ(Database::sharedDatabase().getConstructionTracksCount(), 1);
  EXPECT_EQ(row(saving->track_database_id())["title"], "Untitled track");
  // Closing comes last, after the save has succeeded; a failed save keeps the editor open.
  EXPECT_EQ(world.shell->calls.back(), "closeEditor()");
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(EditorTrackSavingTest, WhileTheTutorialRunsLeavingDoesNothingAndTheTestRaceHidesItsBubble) {
  openNew(build_track_document(crossing_roads_track(false)));
  host.tutorial_active = true;
  // While the tutorial runs, leaving stops before the save, so there is no row and no call to the
  // shell.
  saving->quitEditorFunction();
  EXPECT_TRUE(world.shell->calls.empty());
  EXPECT_EQ(Database::sharedDatabase().getConstructionTracksCount(), 0);

  // The test race is still allowed: it hides the bubble once and goes on to the garage.
  saving->optionsMenuTestRace();
  EXPECT_EQ(host.tutorial_hides, 1);
  EXPECT_EQ(world.shell->count("showGarageWithOptions"), 1);
}

TEST_F(EditorTrackSavingTest, TheTestRaceRunsOnTheSavedRowAndItsCloseReopensTheEditorThere) {
  openNew(build_track_document(crossing_roads_track(false)));
  // The move isn't saved by hand: the test race has to save it first, since the race gets nothing
  // but the row's id.
  editor_test_move_point(editor_race_road(), 3, {160, 230});
  saving->optionsMenuTestRace();
  const int32_t id = saving->track_database_id();
  ASSERT_GE(id, 0);
  const std::string saved = row(id)["data"];
  Json garage = world.shell->lastArgument("showGarageWithOptions");
  EXPECT_EQ(
      garage,
      (Json{{"race_options", {{"race_type", 1}, {"on_close_action", 1}, {"test_race", true}, {"id", id}}}}));
  EXPECT_EQ(host.tutorial_hides, 0);

  // The race screen's close of that race asks for the editor on the row; it opens there.
  world.shell->onShowEditor = [&](const Json& options) { openRow(options["id"]); };
  // Closing uses the options given to the garage. The id, the test_race flag and on_close_action
  // are carried over, race_type is dropped and start_type 3 is added.
  EXPECT_TRUE(race_close_to_editor(garage["race_options"]));
  EXPECT_EQ(world.shell->lastArgument("showEditorWithOptions"),
            (Json{{"on_close_action", 1}, {"start_type", 3}, {"test_race", true}, {"id", id}}));
  EXPECT_EQ(saving->track_database_id(), id);
  // The reopened document equals the saved text, so the moved point has come back from the row.
  EXPECT_EQ(editor_test_document_text(), saved);
}

TEST_F(EditorTrackSavingTest, ASavedTrackSurvivesARestart) {
  openNew(build_track_document(crossing_roads_track(false)));
  editor_test_move_point(editor_race_road(), 3, {160, 230});
  ASSERT_TRUE(saving->saveTrack(true));
  const int32_t id = saving->track_database_id();
  const std::string saved = editor_test_document_text();
  // Both the saving object and the engine's track go before the store is replaced, so what is read
  // later can come from the file alone.
  saving.reset();
  editor_destroy();

  {
    // The store of the next run, in the player's folders.
    ScopedEnv cache("XDG_CACHE_HOME", path_join(path_data_dir(), "../../cache"));
    // The new store has to open while the variable above points at the player's folders. It is
    // therefore asked for inside this block, before the scene's folder comes back.
    Database::resetSharedDatabase(world.settings.get());
    Database::sharedDatabase();
  }
  openRow(id);
  EXPECT_EQ(editor_test_document_text(), saved);
  EXPECT_EQ(row(id)["title"], "Untitled track");
}

TEST_F(EditorTrackSavingTest, FileNamesAreTheMomentInUniversalTime) {
  openNew(build_track_document(crossing_roads_track(false)));
  {
    // The zone is set away from universal time to show a difference: in local time the first name
    // would read 17:13:20 and not 22:13:20.
    ScopedEnv zone("TZ", "America/New_York");
    // The C library keeps the zone it has read, so it is told to read the changed variable.
    tzset();
    EXPECT_EQ(saving->createTimestamp(), "20231114_221320");
    EXPECT_EQ(saving->createFilename(), "20231114_221320.json");
    // The clock reads this variable by reference, so assigning a new moment moves the time of the
    // same object.
    double moment = 1000000000.0;
    EditorTrackSaving early(host, Database::sharedDatabase(), [&] { return moment; });
    EXPECT_EQ(early.createFilename(), "20010909_014640.json");
    // This is the last second of the year in universal time, where a slip of one second would
    // change every part of the date.
    moment = 1704067199.0;
    EXPECT_EQ(early.createFilename(), "20231231_235959.json");
  }
  // The variable is back to its old value here, and the library has to read it again or later
  // tests would stay in the other zone.
  tzset();
}

}  // namespace

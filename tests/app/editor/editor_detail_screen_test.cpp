// The detail screen of an own track: the title's editing, the location and type fields, the location
// picker and the type dialog, delete, the toolbar's requests, and what it reads of the row and its document.
#include "app/editor/editor_detail_screen.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/editor/publish_alert.h"
#include "app/editor/track_type_alert.h"
#include "app/player/database.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_padded_label.h"
#include "app/toolkit/td_zooming_button.h"
#include "platform/base/paths.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/fake_reverse_geocoder.h"
#include "tests/support/sqlite_file.h"

namespace {
namespace editor_detail_screen {

// Drives a detail screen by taps in the root controller's window and steps a test loop instead of
// waiting for real time. A test inserts a row with addTrack, opens the screen on its id, acts, and
// then compares what the fields show, what the row in the database file holds and what the shell
// fake recorded. Dialogs and pickers slide in, so the loop has to advance past the slide before
// anything on them is tapped. Failing writes come from triggers in the database itself, so the
// screen meets a real refused statement.
const Json kRoad = {{"points", {{0, 0}, {400, 0}, {400, 400}}}};

// A detail screen in the root controller's window at home, its shell calls going to the world's shell
// fake (whose alerts go into the root view), the local store in the world's temporary folder.
class EditorDetailTest : public RootControllerTest {
 protected:
  // Home comes first because the controller's view is handed to the shell fake as the place for
  // its alerts. The services lambda returns the fixture's one geocoder to every picker, which lets
  // a test answer the lookups by index.
  void SetUp() override {
    reachHome();
    AppShell::setSharedInstance(world.shell);
    world.shell->root = controller->view();
    LocationPickerServices::installForTesting(LocationPickerServices{&settings, [this] { return geocoder; }});
  }
  // The view tree holds the screen as well, so it has to leave its superview before the reset can
  // free it. The installed picker services point at this fixture's settings and capture this, so
  // they must not outlive the test.
  void TearDown() override {
    if (screen) screen->removeFromSuperview();
    screen.reset();
    LocationPickerServices::installForTesting(std::nullopt);
  }

  // An own track with the values over a new track's, its document of the theme and roads; its id.
  int addTrack(const Json& values, const Json& theme = "theme1", const Json& road = Json::array({kRoad})) {
    // Called with {}, values is null rather than an object, and updating from null would throw,
    // hence the check. A value given by the test replaces the default of the same name, and the
    // others keep theirs.
    Json row = {{"title", "Untitled track"}, {"city", ""}, {"country", ""}, {"type", 0}, {"length", 2345.0}};
    if (values.is_object()) row.update(values);
    // Set after the update, so the document always comes from the theme and road arguments. It is
    // stored as text, and the road goes in unchanged in whatever form the test passes it.
    row["data"] = Json{{"theme", theme}, {"area", {2, 2}}, {"road", road}}.dump();
    return static_cast<int>(Database::sharedDatabase().insertConstructionTrack(row));
  }
  // The screen on the browser's entry of the track, shown as the root controller shows it, its
  // toolbar slid in.
  EditorDetailScreen& open(int id, const Json& theme = "theme1") {
    // The entry's title differs from the row's on purpose: a title field showing the row's title
    // proves that the screen read the store and not the entry it was opened with.
    screen = std::make_shared<EditorDetailScreen>(Json{{"id", id}, {"title", "entry"}, {"theme", theme}});
    controller->screen_view()->addSubview(screen);
    screen->show();
    loop.advance(0.31);
    return *screen;
  }
  // A handle of its own on the database file, opened at first use, so the checks see what reached
  // the file and not what the screen remembers.
  SqliteFile& store() {
    if (!store_) store_ = std::make_unique<SqliteFile>(path_data_dir() + "/db.sqlite3");
    return *store_;
  }
  // A row that is gone reads as an empty string, just as an empty column does. The delete test
  // therefore asks for the id, which is never empty in an existing row.
  std::string column(int id, const std::string& name) {
    return store().value("SELECT " + name + " FROM construction WHERE id = " + std::to_string(id));
  }
  // From now on every update of a row is counted.
  void countWrites() {
    // SQLite fires the trigger for each updated row even when the new value equals the old one, so
    // a needless write is counted too. Inserts are not counted. Call it once per test, since
    // creating the table a second time would fail.
    store().exec(
        "CREATE TABLE writes (n INTEGER);"
        "CREATE TRIGGER counted AFTER UPDATE ON construction BEGIN INSERT INTO writes VALUES (1); END;");
  }
  int writes() { return std::stoi(store().value("SELECT COUNT(*) FROM writes")); }
  // From now on the store refuses the statement ("UPDATE" or "DELETE") on the table.
  void refuse(const std::string& statement) {
    // RAISE(ABORT) makes the statement fail and leaves the row untouched. Nothing drops the
    // trigger again, so call this only after the writes that must succeed, and only once for each
    // statement.
    store().exec("CREATE TRIGGER refused_" + statement + " BEFORE " + statement +
                 " ON construction BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  }
  FakeAppShell& shell() { return *world.shell; }
  // The dialog shown last through the shell, once its opening has run.
  template <typename Alert>
  std::shared_ptr<Alert> shownAlert() {
    // The loop runs just past the animation so that taps meet the dialog's buttons at their final
    // places. The result is null when no dialog was shown or the last one is of another type.
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
    return shell().alertViews.empty() ? nullptr : std::dynamic_pointer_cast<Alert>(shell().alertViews.back());
  }

  // The picker the location field opened, once it has slid up.
  std::shared_ptr<LocationPickerView> openPicker() {
    // Goes through a real tap, so the field's refusal to edit and the end of the title's editing
    // are exercised too. Null means that no picker opened.
    tap(middleOf(*screen->locationInput()));
    loop.advance(kPickerSlide);
    return screen->locationPicker();
  }
  void pressDone(LocationPickerView& picker) {
    picker.confirmButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
    loop.advance(kPickerSlide);
  }

  static constexpr double kPickerSlide = 0.6;
  // Shared by all pickers of a test, so its list of lookups grows across them: the newest lookup
  // is at size() - 1, not at 0.
  std::shared_ptr<FakeReverseGeocoder> geocoder = std::make_shared<FakeReverseGeocoder>();
  std::shared_ptr<EditorDetailScreen> screen;

 private:
  std::unique_ptr<SqliteFile> store_;
};

TEST_F(EditorDetailTest, TheTitleClearsOnFocusComesBackEmptyTakesNoEmojiAndIsWrittenOnlyWhenChanged) {
  const int id = addTrack({});
  open(id);
  // Starts counting after the insert and the opening, so the numbers below come from the title's
  // editing alone.
  countWrites();
  TextField& title = *screen->titleInput();
  EXPECT_EQ(title.text(), "Untitled track");

  // Focused and left empty: the placeholder title again, and nothing written.
  tap(middleOf(title));
  ASSERT_TRUE(title.isEditing());
  EXPECT_EQ(title.text(), "");
  title.resignFirstResponder();
  EXPECT_EQ(title.text(), "Untitled track");
  EXPECT_EQ(writes(), 0);

  tap(middleOf(title));
  // The accented letter stays and the emoji is dropped, so the filter does not simply refuse
  // everything beyond ASCII.
  title.insertText("Les é");
  title.insertText("🚗");
  EXPECT_EQ(title.text(), "Les é");
  // Five characters are there already and 50 more follow. The title fills up to exactly the limit,
  // so an overlong insert is cut and not refused as a whole.
  title.insertText(std::string(50, 'x'));
  EXPECT_EQ(title.length(), EditorDetailScreen::kTitleMaxLength);
  title.pressReturn();
  EXPECT_FALSE(title.isEditing());
  EXPECT_EQ(writes(), 1);
  EXPECT_EQ(column(id, "title"), title.text());
  EXPECT_EQ(screen->trackInfo().value("title", ""), title.text());

  // Unchanged: nothing written.
  tap(middleOf(title));
  // Focus clears only the placeholder title. A title the player has set stays in the field, and
  // returning it unchanged must leave the count at 1.
  EXPECT_EQ(title.text(), column(id, "title"));
  title.pressReturn();
  EXPECT_EQ(writes(), 1);
}

TEST_F(EditorDetailTest, TheLocationShowsCityAndCodeOnlyWhenBothAreSet) {
  const struct {
    const char* city;
    const char* country;
    const char* shown;
  } rows[] = {
      {"Brno", "cz", "Brno, CZ"},
      {"Brno", "CZ", "Brno, CZ"},
      {"", "cz", "Tap to set location"},
      {"Brno", "", "Tap to set location"},
  };
  // The code is shown in capitals whatever its stored case, while a city without a country, or a
  // country without a city, counts as no place at all. Each row gets its own track and screen.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shown);
    open(addTrack({{"city", row.city}, {"country", row.country}}));
    EXPECT_EQ(screen->locationInput()->text(), row.shown);
    screen->removeFromSuperview();
  }
}

TEST_F(EditorDetailTest, TheLocationAndTypeFieldsNeverEditAndFirstEndTheTitlesEditing) {
  const int id = addTrack({{"title", "Ridge"}});
  open(id);
  TextField& title = *screen->titleInput();
  tap(middleOf(title));
  // "Ridge" is not the placeholder, so focus keeps it and the insert makes "Ridge Run". Nothing
  // presses return: the tap on the type field has to end the editing and thereby save the title.
  title.insertText(" Run");
  tap(middleOf(*screen->typeInput()));
  EXPECT_FALSE(screen->typeInput()->isEditing());
  EXPECT_EQ(TextField::currentFirstResponder(), nullptr);
  EXPECT_EQ(column(id, "title"), "Ridge Run") << "saved before the dialog opened";
  auto alert = shownAlert<TrackTypeAlert>();
  ASSERT_TRUE(alert);
  EXPECT_EQ(shell().count("showAlertView"), 1);
  // A second tap while the dialog is up opens no other.
  tap(middleOf(*screen->typeInput()));
  EXPECT_EQ(shell().count("showAlertView"), 1);
  alert->close();
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_EQ(shell().count("alertHidden"), 1);

  tap(middleOf(title));
  title.insertText("!");
  tap(middleOf(*screen->locationInput()));
  EXPECT_FALSE(screen->locationInput()->isEditing());
  EXPECT_EQ(TextField::currentFirstResponder(), nullptr);
  EXPECT_EQ(column(id, "title"), "Ridge Run!");
}

TEST_F(EditorDetailTest, TheLocationFieldOpensOnePickerAtTheRowsPointOrWhereThePickerWasLeft) {
  const struct {
    const char* name;
    double latitude, longitude;  // of the row
    GeoCoordinate opensAt;
  } cases[] = {
      {"a stored point", 49.2, 16.6, {49.2, 16.6}},
      {"a stored point on the equator", 0, 16.6, {0, 16.6}},
      {"none stored: the remembered point", 0, 0, {-33.9, 151.2}},
  };
  // Only 0, 0 together means that no point is stored. Latitude 0 with longitude 16.6 is a real
  // point on the equator and must not fall back to the remembered one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded in every round, so the remembered point is the same whatever the picker of an earlier
    // round left in the settings.
    settings.seed({{LocationPickerView::kLatitudeKey, -33.9}, {LocationPickerView::kLongitudeKey, 151.2}});
    const int id = addTrack({{"title", "Ridge"}, {"latitude", c.latitude}, {"longitude", c.longitude}});
    open(id);
    // The shell fake counts over the whole test, so each round compares with the count at its
    // start.
    const int added = shell().count("addAlert");
    tap(middleOf(*screen->titleInput()));
    screen->titleInput()->insertText(" Run");
    std::shared_ptr<LocationPickerView> picker = openPicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(column(id, "title"), "Ridge Run") << "saved before the picker opened";
    EXPECT_EQ(TextField::currentFirstResponder(), nullptr);
    EXPECT_EQ(shell().count("addAlert"), added + 1);
    EXPECT_EQ(picker->superview(), controller->view().get()) << "above every screen";
    EXPECT_EQ(picker->frame(), screen->frame());
    ASSERT_TRUE(picker->lastLocation());
    EXPECT_NEAR(picker->lastLocation()->latitude, c.opensAt.latitude, 1e-4);
    EXPECT_NEAR(picker->lastLocation()->longitude, c.opensAt.longitude, 1e-4);
    EXPECT_TRUE(picker->delegate());
    // One picker at a time.
    tap(middleOf(*screen->locationInput()));
    EXPECT_EQ(shell().count("addAlert"), added + 1);
    // Done also makes the screen let go of its picker, which is what allows the field to open the
    // next one.
    pressDone(*picker);
    EXPECT_EQ(picker->superview(), nullptr);
    EXPECT_EQ(screen->locationPicker(), nullptr);
    screen->removeFromSuperview();
  }
}

TEST_F(EditorDetailTest, DoneWritesThePinAndItsPlaceAndAPinWithoutACityStaysUnset) {
  const int id = addTrack({{"latitude", 10.0}, {"longitude", 20.0}, {"city", "Oslo"}, {"country", "NO"}});
  open(id);
  std::shared_ptr<LocationPickerView> picker = openPicker();
  ASSERT_TRUE(picker);
  // Opening on the stored point already asks for its place. Answering that lookup and pressing
  // Done replaces Oslo with Brno, though the point stays at 10, 20.
  ASSERT_EQ(geocoder->lookups.size(), 1u);
  geocoder->answer(0, "Brno", "cz");
  pressDone(*picker);
  EXPECT_EQ(std::stod(column(id, "latitude")), 10.0);
  EXPECT_EQ(std::stod(column(id, "longitude")), 20.0);
  EXPECT_EQ(column(id, "city"), "Brno");
  EXPECT_EQ(column(id, "country"), "cz");
  EXPECT_EQ(screen->locationInput()->text(), "Brno, CZ");
  EXPECT_EQ(screen->trackInfo().value("city", ""), "Brno");

  // A new pin whose lookup finds no place: its point is kept, the place is not set.
  picker = openPicker();
  ASSERT_TRUE(picker);
  // Off the middle of the map, where the pin stands at opening, so that the tap really moves it.
  const Point tapped = middleOf(*picker->map()) - Point{60, 40};
  window->touchBegan(1, tapped);
  loop.advance(0.05);
  window->touchEnded(1, tapped);
  // One lookup from the first picker, one from opening the second and one from the moved pin make
  // three. Only the last one belongs to the new point, so that is the one answered.
  ASSERT_EQ(geocoder->lookups.size(), 3u) << "the pin moved";
  const GeoCoordinate pin = *picker->lastLocation();
  geocoder->answerNothing(geocoder->lookups.size() - 1);
  pressDone(*picker);
  EXPECT_NEAR(std::stod(column(id, "latitude")), pin.latitude, 1e-3);
  EXPECT_NEAR(std::stod(column(id, "longitude")), pin.longitude, 1e-3);
  // The old Brno is overwritten with empty text. Keeping it would pair the new point with the
  // place of the old one.
  EXPECT_EQ(column(id, "city"), "");
  EXPECT_EQ(column(id, "country"), "");
  EXPECT_EQ(screen->locationInput()->text(), "Tap to set location");

  // A refused write leaves the row and the field as they were.
  refuse("UPDATE");
  picker = openPicker();
  ASSERT_TRUE(picker);
  geocoder->answer(geocoder->lookups.size() - 1, "Vienna", "AT");
  pressDone(*picker);
  EXPECT_EQ(column(id, "city"), "");
  EXPECT_EQ(screen->locationInput()->text(), "Tap to set location");

  // The picker holds the screen weakly: a screen gone meanwhile is told nothing.
  picker = openPicker();
  ASSERT_TRUE(picker);
  // Both the view tree and the fixture hold the screen, so both must let go before the picker's
  // delegate can expire. The picker still has to close by itself afterwards.
  screen->removeFromSuperview();
  screen.reset();
  EXPECT_FALSE(picker->delegate());
  pressDone(*picker);
  EXPECT_EQ(picker->superview(), nullptr);
}

TEST_F(EditorDetailTest, EachTypeTapIsWrittenWhileTheDialogStaysAndAnUnknownTypeReadsAsTheLast) {
  const int id = addTrack({{"type", 5}});
  open(id);
  // The row holds 5, beyond the known types, and the field shows the name of type 3, the last. The
  // dialog marks no button, as none stands for 5.
  EXPECT_EQ(screen->typeInput()->text(), track_type_name(3));
  EXPECT_FALSE(track_type_name(3).empty());
  screen->showTypeAlert();
  auto alert = shownAlert<TrackTypeAlert>();
  ASSERT_TRUE(alert);
  for (const auto& button : alert->typeButtons()) EXPECT_FALSE(button->isSelected());

  for (int type : {1, 2}) {
    SCOPED_TRACE(type);
    tap(middleOf(*alert->typeButtons()[static_cast<size_t>(type)]));
    EXPECT_EQ(column(id, "type"), std::to_string(type));
    EXPECT_EQ(screen->typeInput()->text(), track_type_name(type));
    EXPECT_EQ(alert->index(), type);
    for (int i = 0; i < TrackTypeAlert::kTypeCount; ++i) {
      EXPECT_EQ(alert->typeButtons()[static_cast<size_t>(i)]->isSelected(), i == type) << i;
    }
    EXPECT_TRUE(alert->superview()) << "the dialog stays";
  }

  // A refused write keeps the stored type on the field.
  refuse("UPDATE");
  // The stored type is 2 and the tap asks for 0. With the write refused, the row, the field and
  // the track info must all still say 2, so the screen may change only after the store has
  // accepted.
  tap(middleOf(*alert->typeButtons()[0]));
  EXPECT_EQ(column(id, "type"), "2");
  EXPECT_EQ(screen->typeInput()->text(), track_type_name(2));
  EXPECT_EQ(screen->trackInfo().value("type", -1), 2);
}

TEST_F(EditorDetailTest, DeleteConfirmedRemovesTheRowAndLeavesButAFailedOneStays) {
  // The successful round has to come first, because the trigger set in the second one stays for
  // the rest of the test.
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    const int id = addTrack({{"title", "Gone"}});
    open(id);
    if (fails) refuse("DELETE");
    tap(middleOf(*screen->trashButton()));
    EXPECT_EQ(screen->alertAction(), EditorDetailScreen::kActionDelete);
    auto alert = shownAlert<TDAlert>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->captionLabel()->text(), "Really delete track?");
    EXPECT_FALSE(alert->label()->text().empty());
    const int leftBefore = shell().count("showEditorBrowser");
    tap(middleOf(*alert->confirmButton()));
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
    EXPECT_EQ(alert->superview(), nullptr);
    EXPECT_EQ(screen->alertAction(), 0);
    // Deleted means an empty id, so emptiness must equal !fails: true in the first round, false in
    // the second. The alert action goes back to 0 in both, while the browser is asked for only
    // when the row is gone.
    EXPECT_EQ(column(id, "id").empty(), !fails);
    EXPECT_EQ(shell().count("showEditorBrowser"), leftBefore + (fails ? 0 : 1));
    screen->removeFromSuperview();
  }

  // Cancelled: the row stays.
  const int id = addTrack({{"title", "Kept"}});
  open(id);
  screen->deleteTrack();
  auto alert = shownAlert<TDAlert>();
  tap(middleOf(*alert->cancelButton()));
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_EQ(screen->alertAction(), 0);
  EXPECT_EQ(column(id, "title"), "Kept");
}

TEST_F(EditorDetailTest, BuildTestAndPublishReachTheShellWithTheTrack) {
  const int id = addTrack({{"title", "Quarry Loop"}, {"city", "Oslo"}, {"country", "NO"}, {"type", 2}});
  open(id);
  tap(middleOf(*screen->editButton()));
  // The extra parentheses keep the commas inside the braces from being taken as further macro
  // arguments.
  EXPECT_EQ(shell().lastArgument("showEditorWithOptions"), (Json{{"start_type", 3}, {"id", id}}));
  tap(middleOf(*screen->testRaceButton()));
  EXPECT_EQ(shell().lastArgument("showGarageWithOptions"),
            (Json{{"race_options", {{"race_type", 1}, {"on_close_action", 5}, {"id", id}}}}));
  tap(middleOf(*screen->publishButton()));
  auto checklist = shownAlert<PublishAlert>();
  ASSERT_TRUE(checklist);
  EXPECT_EQ(checklist->alertAction(), PublishAlert::kActionPublishing);
  EXPECT_EQ(checklist->trackInfo().value("title", ""), "Quarry Loop");
  EXPECT_EQ(checklist->trackInfo().value("id", 0), id);
}

TEST_F(EditorDetailTest, ThePreviewDrawsTheRoadsOfAnyFormInTheListingThemeNamed) {
  const struct {
    const char* name;
    Json theme;
    Json road;
    const char* drawnIn;
  } rows[] = {
      {"an array in a named theme", "theme2", Json::array({kRoad}), "theme2"},
      {"a dictionary in a numbered theme", 3, kRoad, "theme3"},
      {"JSON text", 3, Json::array({kRoad}).dump(), "theme3"},
      {"no theme", nullptr, Json::array({kRoad}), "theme1"},
  };
  // A single dictionary and JSON text both have to end up as an array of one road, and the number
  // 3 as "theme3". Without a theme the preview falls back to "theme1".
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    open(addTrack({}, row.theme, row.road), row.theme);
    ASSERT_TRUE(screen->previewView()->roadData().is_array());
    EXPECT_EQ(screen->previewView()->roadData().size(), 1u);
    EXPECT_EQ(screen->previewView()->reqTheme(), row.drawnIn);
    screen->removeFromSuperview();
  }
}

TEST_F(EditorDetailTest, TheDataLabelIsTheLengthAndTheLastPassesSharesHoweverOftenItIsShown) {
  open(addTrack({{"length", 2345.0}}));
  EXPECT_EQ(screen->dataLabel()->text(), "2.3km");
  // The shares arrive four times in all, yet the label lists them once: each report replaces the
  // lines below the length, and an empty one leaves the length alone. 2345 metres read as "2.3km".
  for (int pass = 0; pass < 2; ++pass) {
    screen->show();
    screen->previewViewAddMaterials({"62% GRAVEL", "38% ASPHALT"});
    screen->previewViewAddMaterials({"62% GRAVEL", "38% ASPHALT"});
  }
  EXPECT_EQ(screen->dataLabel()->text(), "2.3km\n62% GRAVEL\n38% ASPHALT");
  screen->previewViewAddMaterials({});
  EXPECT_EQ(screen->dataLabel()->text(), "2.3km");
}

TEST_F(EditorDetailTest, ARowDeletedMeanwhileSendsTheShowBackToTheBrowser) {
  const int id = addTrack({{"title", "Brief"}});
  open(id);
  EXPECT_EQ(shell().count("showEditorBrowser"), 0);
  // Deleted behind the screen's back, so only the second show can notice, which means that show
  // reads the row anew each time.
  ASSERT_TRUE(Database::sharedDatabase().deleteConstructionTrackWithId(id));
  screen->show();
  EXPECT_EQ(shell().count("showEditorBrowser"), 1);
  EXPECT_EQ(screen->titleInput()->text(), "Brief") << "the fields keep what they showed";
}

}  // namespace editor_detail_screen
}  // namespace

// The editor view controller on the headless context: the start types and their failures, the first
// update, gestures through a window, the tutorial rows, undo, the pickers with their cover, the object
// kind and what its end frees and posts. The root controller, the editor screens and the tutorial are
// recording fakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/editor/editor_view_controller.h"
#include "app/shell/td_gui_helper.h"
#include "common/editor/editor_camera.h"
#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_modes.h"
#include "common/editor/road_operations.h"
#include "common/editor/undo_stack.h"
#include "common/gfx/gfx_read_pixels.h"
#include "common/gfx/gfx_state.h"
#include "common/ground/ground_grid.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/road/road.h"
#include "common/utils/device.h"
#include "common/vegetation/vegetation_grid.h"
#include "platform/foundation/notification_center.h"
#include "platform/gl/gl_context.h"
#include "tests/support/bundle_files.h"
#include "tests/support/editor_track_builder.h"
#include "tests/support/fake_app_shell.h"
#include "tests/support/fake_editor_screens.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/gl_draw_log.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_player_store.h"
#include "tests/ui/ui_test_loop.h"
#include "ui/button.h"
#include "ui/gl_view.h"
#include "ui/window.h"

namespace {

// Writes down which gesture handler ran, then lets it run.
class RecordingEditor : public EditorViewController {
 public:
  using EditorViewController::EditorViewController;
  // The name goes into the list before the base handler runs, so if one handler sets off another
  // the outer one still stands first.
  void handleSingleTap(GestureRecognizer& r) override {
    handlers.push_back("single");
    EditorViewController::handleSingleTap(r);
  }
  void handleDoubleTap(GestureRecognizer& r) override {
    handlers.push_back("double");
    EditorViewController::handleDoubleTap(r);
  }
  void handlePan(GestureRecognizer& r) override {
    handlers.push_back("pan");
    EditorViewController::handlePan(r);
  }
  // Belongs to one controller, so each open() starts with an empty list. Its order is the order in
  // which the handlers ran.
  std::vector<std::string> handlers;
};

// The options of start type 1. The theme name goes through unchecked, which is how a failing start
// passes "theme5" to the controller.
Json blank_options(const char* theme, int width = 2, int height = 1) {
  return {{"start_type", 1}, {"width", width}, {"height", height}, {"theme", theme}};
}

// Counts the cells that are not zero rather than adding up their values: the cells 0, 3 and 7 give
// 2.
int painted_cells(const MicroVector<uint8_t>& cells) {
  int n = 0;
  for (uint8_t cell : cells) n += cell != 0;
  return n;
}

// Reads the global editor_state, so it sees the roads of whichever editor is open, and stops at
// the first selected segment.
bool any_selected() {
  for (Road* road : editor_state.roads) {
    for (const RoadSegment& segment : road->segments) {
      if (segment.selected) return true;
    }
  }
  return false;
}

// Opens real editors over the fakes. The editor's engine state (editor_state, area_width,
// current_theme, the grids) is global, so one editor is open at a time and the checks read those
// globals directly.
class EditorViewControllerTest : public UiLoopTest {
 protected:
  // Runs once for each suite. The parameterised suites derive from this fixture and inherit it, so
  // each of them loads the resources and adds the fourth theme again after the suite before it has
  // released its own.
  static void SetUpTestSuite() {
    test_load_game_resources();
    // A fourth theme: the forest one under the name "theme4".
    Theme* theme4 = res_load_theme("themes/theme1.json");
    // From here on a look-up by name can tell the two themes apart although they come from the
    // same file.
    std::strcpy(theme4->name, "theme4");
    theme_list.append(theme4);
  }
  static void TearDownTestSuite() { test_release_game_resources(); }

  EditorViewControllerTest() {
    // The same 320 x 180 as the window made in open(). ground_of_view_point and
    // view_point_of_ground have this size written into them, so a change here has to reach them
    // too.
    shell->width = 320;
    shell->height = 180;
    // The controller gets its screens and settings through its constructor but finds the shell and
    // the tutorial through these shared instances, so both are installed before a test can open an
    // editor.
    AppShell::setSharedInstance(shell);
    EditorTutorial::setSharedInstance(tutorial);
  }
  // Takes the window and the controller down in the destructor's body, while the fakes, the
  // settings and the cache folder are still there: members are destroyed only after the body has
  // ended. A test that has already reset them loses nothing, as resetting an empty pointer does
  // nothing.
  ~EditorViewControllerTest() override {
    window.reset();
    controller.reset();
    // A double-tap recogniser that saw one tap holds its touch until its wait runs out.
    loop.advance(1);
    // The helper and the two shared instances outlive the fixture. Without these lines the next
    // test would start with this one's highlighted view and fakes.
    TDGUIHelper::sharedInstance().cancelHighlight();
    EditorTutorial::setSharedInstance(nullptr);
    AppShell::setSharedInstance({});
  }

  // Makes the controller, loads its view into a window and runs its first update.
  void open(const Json& options) {
    // make_shared finishes the new controller before the assignment lets go of the old one. A test
    // that opens a second editor therefore resets the controller first; otherwise the old one's
    // end, which frees the engine's global state, would come after the new one was made.
    controller = std::make_shared<RecordingEditor>(options, screens, store.settings());
    window = std::make_shared<Window>(rect_make(0, 0, 320, 180));
    window->addSubview(controller->view());
    // The start options take effect here and not in the constructor: the screens' log is still
    // empty before this call, and a start that fails shows its alert during it.
    controller->update();
  }
  void openBlank(const char* theme = "theme1") { open(blank_options(theme)); }
  EditorScreensLog& log() { return *screens->log; }
  FakeEditorGUI& gui() { return *screens->gui; }
  // The view the last highlight went to.
  std::shared_ptr<View> highlighted() { return TDGUIHelper::sharedInstance().highlightedView(); }
  // Stores the text as it is, without parsing it, so a test can also insert a row that is no JSON.
  // Returns the row's id for the "id" option.
  int64_t insertRow(const std::string& data) {
    return store.database().insertConstructionTrack(
        {{"title", "Untitled track"}, {"data", data}, {"length", 1.0}});
  }

  // No loop time passes between press and lift, nor between two calls in a row, so two calls at
  // one point count as a double tap.
  void tap(Point p) {
    window->touchBegan(1, p);
    window->touchEnded(1, p);
  }
  // The first point is the press and the others are moves, so the list needs at least one point.
  // The touch stays down: the caller ends or cancels it, and that choice is what the pan tests are
  // about.
  void drag(std::initializer_list<Point> points) {
    auto it = points.begin();
    window->touchBegan(1, *it);
    for (++it; it != points.end(); ++it) window->touchMoved(1, *it);
  }

  // Members are built in the order they are declared and destroyed in the reverse order, so the
  // store is the first to come and the last to go. The controller uses its settings.
  TempPlayerStore store;
  // The store's files are open before the editor's thumbnails get the binary's shared cache folder.
  bool store_open = (store.database(), true);
  ScopedEnv cache{"XDG_CACHE_HOME", EditorTestScene::shared_cache_folder()};
  std::shared_ptr<FakeAppShell> shell = std::make_shared<FakeAppShell>();
  std::shared_ptr<FakeEditorScreens> screens = std::make_shared<FakeEditorScreens>();
  // Built from the log of the screens, so it has to be declared after them. Sharing one log keeps
  // the calls of both fakes in a single order.
  std::shared_ptr<FakeEditorTutorial> tutorial = std::make_shared<FakeEditorTutorial>(screens->log);
  std::shared_ptr<RecordingEditor> controller;
  std::shared_ptr<Window> window;
};

// Start types.

TEST_F(EditorViewControllerTest, ABlankStartOpensTheThemesDefaultTrackWithTheChosenAreaAndTheme) {
  // An area of 3 x 2 and a theme other than the first, so that neither value can pass as a default
  // of blank_options.
  open(blank_options("theme2", 3, 2));
  ASSERT_TRUE(controller->isPreloaded());
  const Json& document = controller->track()["track_data"];
  // The bundled track of the same theme is the yardstick: the road has to come through unchanged
  // while area and theme are replaced by the options.
  const Json own = test_read_bundle_json("track2.json")["track_data"];
  EXPECT_EQ(document["area"][0], 3);
  EXPECT_EQ(document["area"][1], 2);
  EXPECT_EQ(document["theme"], "theme2");
  EXPECT_EQ(document["road"], own["road"]);
  EXPECT_EQ(area_width, 3u);
  EXPECT_EQ(area_height, 2u);
  EXPECT_STREQ(current_theme->name, "theme2");
  // A blank start has no database row behind it, and -1 says so.
  EXPECT_EQ(controller->trackDatabaseId(), -1);
  // The text kept as the original is the document after area and theme were put in, so a track
  // that was just opened equals its original.
  EXPECT_EQ(controller->originalData(), document.dump());
}

TEST_F(EditorViewControllerTest, ATemplateStartIgnoresItsTemplateAndBuildsTheBlankTrack) {
  openBlank("theme3");
  // A copy, because the controller that owns the document goes away on the next line.
  const Json blank = controller->track();
  controller.reset();
  open({{"start_type", 2}, {"template_id", 5}, {"width", 2}, {"height", 1}, {"theme", "theme3"}});
  EXPECT_EQ(controller->startType(), kEditorStartTemplate);
  EXPECT_TRUE(controller->isPreloaded());
  // Compares the whole documents, so a template that left its mark on any field would show.
  EXPECT_EQ(controller->track(), blank);
}

TEST_F(EditorViewControllerTest, TheFourthThemeOpensTheFirstThemesTrackUnderItsOwnName) {
  openBlank("theme4");
  ASSERT_TRUE(controller->isPreloaded());
  EXPECT_EQ(controller->track()["track_data"]["theme"], "theme4");
  // The fourth theme shares the first one's contents, and its blank track takes the road of
  // track1.json while the document keeps the name "theme4".
  EXPECT_EQ(controller->track()["track_data"]["road"],
            test_read_bundle_json("track1.json")["track_data"]["road"]);
  EXPECT_STREQ(current_theme->name, "theme4");
}

TEST_F(EditorViewControllerTest, ADatabaseStartOpensTheRow) {
  Json document = test_read_bundle_json("track3.json")["track_data"];
  // A size of its own for the row. The options below name neither size nor theme, so an area_width
  // of 4 can come only from the stored document.
  document["area"] = Json::array({4, 3});
  const int64_t id = insertRow(document.dump());
  open({{"start_type", 3}, {"id", id}, {"on_close_action", 1}, {"test_race", true}});
  ASSERT_TRUE(controller->isPreloaded());
  EXPECT_EQ(controller->trackDatabaseId(), id);
  EXPECT_EQ(controller->trackDict()["id"], id);
  EXPECT_EQ(controller->track()["track_data"], document);
  EXPECT_EQ(area_width, 4u);
  // The stored text is itself a dump of this document, so the original data equals the row's text
  // exactly.
  EXPECT_EQ(controller->originalData(), document.dump());
}

TEST_F(EditorViewControllerTest, AStillPictureIsNotDrawnAgainUntilInputArrives) {
  openBlank();
  ASSERT_TRUE(controller->isPreloaded());
  loop.advance(1);
  // The number of frames that opening takes is left open (at least one). The checks below count
  // from this value.
  const long opened = controller->framesDisplayed();
  EXPECT_GE(opened, 1) << "the opened track";
  loop.advance(1);
  EXPECT_EQ(controller->framesDisplayed(), opened) << "nothing changed";
  EXPECT_TRUE(controller->waitsForInput()) << "a still editor leaves the frame loop asleep";
  window->wheelScrolled({160, 90}, {0, 40});
  // The scroll wakes the editor at once, before any frame is drawn, which is what keeps the frame
  // loop from sleeping through the change.
  EXPECT_FALSE(controller->waitsForInput());
  loop.advance(1);
  // A whole second of loop time passes, yet the count goes up by exactly one: the change is drawn
  // once and the editor then rests again.
  EXPECT_EQ(controller->framesDisplayed(), opened + 1) << "the zoom shows once";
  EXPECT_TRUE(controller->waitsForInput());
}

// A new frame of the view as it shows it, top row first: its resolved texture (the drawable may be
// multisampled, which glReadPixels refuses).
std::vector<uint8_t> new_frame(GLView& view) {
  // Draws first, since the texture read below holds the picture of the latest display().
  view.display();
  GLuint framebuffer = 0;
  gl.GenFramebuffers(1, &framebuffer);
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  // A framebuffer made for this read has the resolved texture as its colour attachment, so the
  // read does not touch the view's own drawable.
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, view.texture(), 0);
  std::vector<uint8_t> pixels = gfx_read_pixels_top_down(view.drawable()->width, view.drawable()->height);
  gl.DeleteFramebuffers(1, &framebuffer);
  // Deleting the bound framebuffer puts the binding back to 0, so the view's drawable is bound
  // again for whatever draws next.
  gl_drawable_bind(*view.drawable());
  // GL keeps an error until it is asked for, so one check here covers the drawing and all the
  // calls above.
  EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
  return pixels;
}

// Where views draw the screen's pixels the editor's scene takes its share of them; the engine's
// viewport is the frame's pixels at the scale that measures the view's points, so the ground reaches
// every edge of the frame.
TEST_F(EditorViewControllerTest, OnTheScreensPixelsTheSceneDrawsItsShareOfThemToEveryEdge) {
  // These three settings are static and apply to every GLView. They have to be in place before the
  // editor makes its view.
  GLView::setDrawsScreenPixels(true);
  GLView::setScreenScale(1.5f);  // a 480 x 270 window
  // Half of the screen's pixels: 320 x 1.5 x 0.5 = 240 wide and 180 x 1.5 x 0.5 = 135 high. The
  // engine's scale is the product of the two, 0.75, so 240 pixels still measure 320 points.
  GLView::setSceneScale(0.5f);
  openBlank();
  GLView& view = *controller->glView();
  const std::vector<uint8_t> frame = new_frame(view);
  const int width = view.drawable()->width, height = view.drawable()->height;
  // Put back before the first check, so that a failing one cannot carry the settings into later
  // tests. The frame and its size were copied above.
  GLView::setSceneScale(1);
  GLView::setScreenScale(0);
  GLView::setDrawsScreenPixels(false);
  EXPECT_EQ(width, 240);
  EXPECT_EQ(height, 135);
  EXPECT_EQ(gfx_state.view_width, 240);
  EXPECT_EQ(gfx_state.view_height, 135);
  EXPECT_FLOAT_EQ(gfx_state.content_scale, 0.75f);
  const int corners[4][2] = {{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}};
  for (const auto& [x, y] : corners) {
    // Four bytes to a pixel, rows from the top. The last corner, x 239 and y 134, starts at byte 4
    // x (134 x 240 + 239) = 129596 of 129600.
    const uint8_t* pixel = &frame[4 * (static_cast<size_t>(y) * width + x)];
    // Adds up the three colour bytes and leaves out the fourth, because an opaque black pixel
    // would otherwise pass as drawn.
    EXPECT_GT(pixel[0] + pixel[1] + pixel[2], 0) << "nothing drawn at " << x << ", " << y;
  }
}

// The first frame makes the tree pictures on its way and still shows the whole scenery: the bushes
// and the power wires drawn after them land in the view's own picture, as in every later frame.
TEST_F(EditorViewControllerTest, TheFirstFrameShowsTheWholeScenery) {
  openBlank();
  ASSERT_TRUE(controller->isPreloaded());
  // Without wires, or with the camera too near for the tree pictures, the two frames could agree
  // without the case in question ever arising. Both conditions are therefore asserted first.
  ASSERT_FALSE(editor_state.power_line_state.empty()) << "the track has power wires";
  ASSERT_GE(editor_state.camera_distance, 200) << "far enough for the trees' pictures";
  GLView& view = *controller->glView();
  // open() runs the update but does not advance the loop, so this is the view's first frame.
  const std::vector<uint8_t> first = new_frame(view);
  const std::vector<uint8_t> second = new_frame(view);
  ASSERT_EQ(first.size(), second.size());
  // Two pictures of nothing but zeros would compare equal and let the test pass, so a frame made
  // up of zeros alone is ruled out first.
  ASSERT_NE(std::count(first.begin(), first.end(), uint8_t{0}), static_cast<std::ptrdiff_t>(first.size()))
      << "an empty picture";
  size_t differing = 0;
  // Compares four bytes at a time, so a pixel counts once however many of its channels differ.
  for (size_t i = 0; i < first.size(); i += 4) differing += std::memcmp(&first[i], &second[i], 4) != 0;
  EXPECT_EQ(differing, 0u) << "pixels the first frame lacks";
}

// A start that must fail. With row_data null the options are used as they stand.
struct FailedStart {
  const char* name;
  Json options;  // "id" -1 stands for the row the test inserts
  // When it is not null, the test inserts it as a row and writes that row's id into options["id"],
  // so the cases with data need no "id" of their own.
  const char* row_data;
};
// GoogleTest finds this by the argument's type and prints the name in its messages in place of the
// raw bytes. It has to stay in the namespace of FailedStart.
void PrintTo(const FailedStart& start, std::ostream* out) { *out << start.name; }

class EditorFailedStart : public EditorViewControllerTest, public testing::WithParamInterface<FailedStart> {};

TEST_P(EditorFailedStart, ClosesTheEditorWithAnErrorAlert) {
  Json options = GetParam().options;
  if (GetParam().row_data) options["id"] = insertRow(GetParam().row_data);
  open(options);
  EXPECT_FALSE(controller->isPreloaded());
  EXPECT_EQ(shell->count("showErrorMessage"), 1);
  // The transition cover stays up and no GUI is made: a failed start stops before both.
  EXPECT_EQ(shell->count("hideTransition"), 0);
  EXPECT_EQ(editor_log_count(log(), "screens.makeGUI()"), 0);
  // Not from inside the update that found the fault.
  EXPECT_EQ(shell->count("closeEditor"), 0);
  // One turn of the loop without waiting is enough to run the close that the update had put off.
  loop.runOnce(0);
  EXPECT_EQ(shell->count("closeEditor"), 1);
  // The view still exists after the failure and may be asked to draw. It must issue no draw call,
  // as there is no track.
  test_start_draw_log();
  controller->glView()->display();
  EXPECT_TRUE(test_stop_draw_log().empty());
}

// "NoTheme" leaves out start_type as well as the theme. "MissingRow" names an id that the test's
// store does not hold, while the last two cases do find their row and fail on its contents: text
// that does not parse, and a document with theme and area but no road. The names become part of
// the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Starts, EditorFailedStart,
    testing::Values(FailedStart{"UnknownTheme", blank_options("theme5"), nullptr},
                    FailedStart{"NoTheme", {{"width", 1}, {"height", 1}}, nullptr},
                    FailedStart{"MissingRow", {{"start_type", 3}, {"id", 4711}}, nullptr},
                    FailedStart{"RowNotJson", {{"start_type", 3}}, "{not json"},
                    FailedStart{
                        "RowWithoutRoad", {{"start_type", 3}}, R"({"theme": "theme1", "area": [1, 1]})"}),
    [](const testing::TestParamInfo<FailedStart>& info) { return std::string(info.param.name); });

// The painted ground and the forest of the default track survive the player's area size.
TEST_F(EditorViewControllerTest, ANewTrackKeepsItsPaintedGroundAndForestInTheChosenArea) {
  openBlank("theme1");
  // Counted while the first editor is open, since the second one fills the same global grids.
  const int ground_small = painted_cells(ground_grid.cells);
  const int forest_small = painted_cells(vegetation_grid.cells);
  controller.reset();
  // Twelve area units in place of two. Equal counts then mean that the painting was neither cut
  // off nor repeated to fill the larger area.
  open(blank_options("theme1", 4, 3));
  ASSERT_TRUE(controller->isPreloaded());
  // Keeps the two comparisons below from passing as 0 equal to 0.
  EXPECT_GT(ground_small, 0);
  EXPECT_GT(forest_small, 0);
  EXPECT_EQ(painted_cells(ground_grid.cells), ground_small);
  EXPECT_EQ(painted_cells(vegetation_grid.cells), forest_small);
}

// The first update.

TEST_F(EditorViewControllerTest, TheFirstUpdatePreparesReadsTheSettingsBuildsTheGuiAndHidesTheCover) {
  // Written before the controller exists. Only the forest switch is turned off; the other two are
  // not set here and have to come out true, which shows their defaults.
  store.settings().setBool(false, "bTorvandaEditorAutoForest");
  store.settings().setBool(true, "EditorContextHelpVisible");
  // The steps of open() written out, because the checks up to the update need a loaded view that
  // has not been updated yet.
  controller = std::make_shared<RecordingEditor>(blank_options("theme1"), screens, store.settings());
  window = std::make_shared<Window>(rect_make(0, 0, 320, 180));
  window->addSubview(controller->view());
  test_start_draw_log();
  controller->glView()->display();
  EXPECT_TRUE(test_stop_draw_log().empty()) << "drawn before the first update";
  EXPECT_TRUE(log().empty());

  controller->update();
  EXPECT_TRUE(controller->isPreloaded());
  EXPECT_TRUE(editor_state.auto_rough);
  EXPECT_FALSE(editor_state.auto_forest);
  EXPECT_TRUE(editor_state.auto_move_scenery);
  // First and last entry together fix the order: the GUI is made before any other call on the
  // screens, and the help is shown once all the pickers have been set up.
  EXPECT_EQ(log().front(), "screens.makeGUI()");
  EXPECT_EQ(log().back(), "contextHelp.show()");
  EXPECT_EQ(shell->count("hideTransition"), 1);
  EXPECT_EQ(controller->modalOverlayView()->superview(), controller->guiView().get());
  EXPECT_TRUE(controller->modalOverlayView()->isHidden());
  for (const char* entry : {"bordersPicker.setLabel(RoadLeftBorder)", "bordersPicker.setBorderSide(0)",
                            "bordersPicker.setLabel(RoadRightBorder)", "bordersPicker.setBorderSide(1)",
                            "roadPropertiesMenu.setRoadTypePicker()",
                            "roadPropertiesMenu.setRoadWidthPicker()", "gui.setSurfacePicker()"}) {
    // Exactly once each: left and right border have a picker each, so a label or side given to the
    // wrong one would change the counts.
    EXPECT_EQ(editor_log_count(log(), entry), 1) << entry;
  }
  test_start_draw_log();
  controller->glView()->display();
  EXPECT_FALSE(test_stop_draw_log().empty());
  controller->update();
  // The second update must not prepare again; the GUI made by the first one is kept.
  EXPECT_EQ(editor_log_count(log(), "screens.makeGUI()"), 1);
}

TEST_F(EditorViewControllerTest, TheTutorialStartsAtStepTwoInItsOwnModeWithTheHelpAndMapButtonHidden) {
  // Set before the editor opens, because the first update is what reads the step and takes it from
  // 1 to 2.
  tutorial->step = 1;
  openBlank();
  EXPECT_EQ(tutorial->step, 2);
  EXPECT_EQ(editor_state.mode, EDITOR_MODE_TUTORIAL);
  EXPECT_TRUE(controller->contextHelp()->isHidden());
  EXPECT_EQ(editor_log_count(log(), "contextHelp.hide()"), 0) << "hidden where it is, not slid out";
  EXPECT_EQ(log().back(), "gui.hideMapButton()");
  EXPECT_EQ(shell->count("hideTransition"), 1);
}

// Gestures.

TEST_F(EditorViewControllerTest, ADoubleTapArrivesAsASingleTapThenTheDoubleTap) {
  openBlank();
  tap({300, 20});
  tap({300, 20});
  // How often "single" comes is left open. What counts is that it comes first, and that one
  // "double" closes the list.
  ASSERT_GE(controller->handlers.size(), 2u);
  EXPECT_EQ(controller->handlers.front(), "single");
  EXPECT_EQ(controller->handlers.back(), "double");
  EXPECT_EQ(std::count(controller->handlers.begin(), controller->handlers.end(), "double"), 1);
}

TEST_F(EditorViewControllerTest, TouchesBeforeTheFirstUpdateReachNoMenu) {
  // At this step a two-finger lift would go on to step 3 and show the main menu, which does not
  // exist before the first update. The step staying at 2 shows that the touches were held off.
  tutorial->step = 2;
  controller = std::make_shared<RecordingEditor>(blank_options("theme1"), screens, store.settings());
  window = std::make_shared<Window>(rect_make(0, 0, 320, 180));
  window->addSubview(controller->view());
  window->touchBegan(1, {100, 90});
  window->touchBegan(2, {200, 90});
  window->touchEnded(1, {100, 90});
  window->touchEnded(2, {200, 90});
  tap({300, 20});
  EXPECT_EQ(tutorial->step, 2);
  controller->update();
  EXPECT_TRUE(controller->isPreloaded());
}

TEST_F(EditorViewControllerTest, TheDrawableIsMultisampledOnTheLateDevicesOnly) {
  // The device flag is global, so it is put back after the loop for the tests that follow.
  const uint8_t saved = isPhoneLate;
  for (uint8_t late : {0, 1}) {
    // Set before the editor opens, since its view is made then. Each turn also closes its editor,
    // so the next one is built afresh under the other value.
    isPhoneLate = late;
    openBlank();
    EXPECT_EQ(controller->glView()->drawableMultisample(), late == 1);
    EXPECT_EQ(controller->glView()->contentScaleFactor(), 2.0f);  // the profile's scale as a whole number
    window.reset();
    controller.reset();
  }
  isPhoneLate = saved;
}

TEST_F(EditorViewControllerTest, ACancelledPanNeverEnds) {
  openBlank();
  tutorial->step = 4;  // the row of an ended pan
  drag({{20, 20}, {40, 30}, {60, 40}});
  window->cancelAllTouches();
  EXPECT_EQ(tutorial->step, 4);
  // The same movement again, this time lifted. That it moves the step to 5 shows that the
  // cancelled one would have been enough, and that only the cancel held it back.
  drag({{20, 20}, {40, 30}, {60, 40}});
  window->touchEnded(1, {60, 40});
  EXPECT_EQ(tutorial->step, 5);
}

TEST_F(EditorViewControllerTest, TwoFingerMovesAndTheWheelMoveTheCamera) {
  openBlank();
  const float distance = editor_state.camera_distance;
  window->touchBegan(1, {100, 90});
  window->touchBegan(2, {200, 90});
  // The fingers go from 100 to 140 points apart, and spreading them brings the camera closer.
  window->touchMoved(1, {80, 90});
  window->touchMoved(2, {220, 90});
  EXPECT_LT(editor_state.camera_distance, distance);
  window->touchEnded(1, {80, 90});
  window->touchEnded(2, {220, 90});

  const float pinched = editor_state.camera_distance;
  window->wheelScrolled({160, 90}, {0, 40});
  EXPECT_GT(editor_state.camera_distance, pinched);

  // A right-button drag to the right moves the ground under it along: the camera goes left.
  const Vec2 target = editor_state.camera_target;
  const float wheeled = editor_state.camera_distance;
  window->secondaryDragged({200, 90}, {40, 0});
  EXPECT_LT(editor_state.camera_target.x, target.x);
  // The drag shifts the camera without zooming, so the distance has to stay what the wheel left.
  EXPECT_FLOAT_EQ(editor_state.camera_distance, wheeled);
}

// The ground point under a point of the 320 x 180 view, by the camera of the editor state.
Vec2 ground_of_view_point(Point p) {
  // Takes the view's size as a constant instead of the renderer's viewport, which the tests below
  // change on purpose. The camera comes from editor_state, so the answer for one point changes as
  // soon as the camera moves.
  const Vec2 size = {320, 180};
  return editor_screen_to_ground(
      p.x, p.y, size.x, size.y, editor_camera_projection(size),
      editor_camera_view(editor_state.camera_target, editor_state.camera_distance));
}

// Where the 320 x 180 view shows a ground point: the inverse of ground_of_view_point.
Point view_point_of_ground(Vec2 g) {
  // Interpolates between the ground under two opposite corners. This holds because the camera
  // looks straight down, so the ground runs evenly along both axes: a point halfway between o.x
  // and e.x comes out at x = 160.
  const Vec2 o = ground_of_view_point({0, 0});
  const Vec2 e = ground_of_view_point({320, 180});
  return {(g.x - o.x) / (e.x - o.x) * 320, (g.y - o.y) / (e.y - o.y) * 180};
}

// In the window the frame loop sets the renderer's viewport to the window's pixels between the
// editor's frames; a touch still meets the ground the view shows under it, in the view's points.
TEST_F(EditorViewControllerTest, TouchesMeetTheGroundTheViewShowsUnderThem) {
  openBlank();
  controller->glView()->display();
  // Stands in for the frame loop. A touch converted with this viewport instead of the view's own
  // size would be off by a factor of four, 1280 to 320.
  gfx_set_viewport(1280, 720, 1);

  // A control point dragged by its drawn handle lands under the finger.
  editor_set_mode_road_shape();
  const Road& road = *editor_state.roads[0];
  uint32_t i = 0;
  while (i < road.points.size) {
    const Point p = view_point_of_ground(road.points[i].position);
    // The window leaves room for the drag below, which ends 38 points to the right and 26 down: at
    // most 298 of 320 and 166 of 180, still inside the view.
    if (p.x > 20 && p.x < 260 && p.y > 20 && p.y < 140) break;
    ++i;
  }
  // When no point qualifies, i equals the size. Stopping here keeps the next line from reading
  // past the end.
  ASSERT_LT(i, road.points.size) << "a control point in view";
  const Vec2 before = road.points[i].position;
  const Point handle = view_point_of_ground(before);
  // The pan is recognised 10 points from the press, yet the point follows the whole travel.
  const Point began = {handle.x + 8, handle.y + 6};
  const Point end = {handle.x + 38, handle.y + 26};
  drag({handle, began, end});
  window->touchEnded(1, end);
  // Measured from the press at the handle. A drag counted from the place where the pan was
  // recognised would fall short by 8 points across and 6 down.
  const Vec2 landed = before + (ground_of_view_point(end) - ground_of_view_point(handle));
  EXPECT_NEAR(editor_state.roads[0]->points[i].position.x, landed.x, 0.05f);
  EXPECT_NEAR(editor_state.roads[0]->points[i].position.y, landed.y, 0.05f);

  // A right-button drag keeps the ground under the pointer.
  controller->glView()->display();
  // Needed a second time, because display() has just set the viewport back to the view's own.
  gfx_set_viewport(1280, 720, 1);
  // Taken before the drag moves the camera. The call below gives the pointer's new position and
  // its travel, so the drag began at (160 - 60, 120 - 30) = (100, 90).
  const Vec2 grabbed = ground_of_view_point({100, 90});
  window->secondaryDragged({160, 120}, {60, 30});
  const Vec2 under = ground_of_view_point({160, 120});
  EXPECT_NEAR(under.x, grabbed.x, 0.01f);
  EXPECT_NEAR(under.y, grabbed.y, 0.01f);
}

// A control point dragged by the mouse follows it over the whole travel, however the moves come:
// one long first move, a few long ones or many short ones.
TEST_F(EditorViewControllerTest, ADraggedControlPointFollowsThePointerWhateverItsSteps) {
  openBlank();
  controller->glView()->display();
  editor_set_mode_road_shape();
  const Road& road = *editor_state.roads[0];
  uint32_t i = 0;
  while (i < road.points.size) {
    const Point p = view_point_of_ground(road.points[i].position);
    // Between 100 and 220 across, so the travels of 100 points to the right and back stay within
    // the view's 320.
    if (p.x > 100 && p.x < 220 && p.y > 40 && p.y < 140) break;
    ++i;
  }
  ASSERT_LT(i, road.points.size) << "a control point in view";
  struct Case {
    const char* why;
    int moves;
    Point travel;
  };
  // The cases build on each other, each picking the point up where the last one dropped it. The
  // second travel undoes the first, which brings the point back to where it can be dragged up and
  // down.
  const Case cases[] = {
      {"one first move of 100 points", 1, {100, 0}},
      {"five moves of 20 points", 5, {-100, 0}},
      {"thirty moves of 2 points", 30, {0, -60}},
      {"three moves of 12 points, back", 3, {0, 36}},
  };
  for (const Case& c : cases) {
    const Vec2 before = road.points[i].position;
    const Point from = view_point_of_ground(before);
    window->touchBegan(1, from);
    Point at = from;
    for (int k = 1; k <= c.moves; ++k) {
      // The share of the travel covered after move k. For five moves over -100 points the steps
      // lie at -20, -40 and so on, and the last f is exactly 1, so the pointer ends on the full
      // travel.
      const float f = static_cast<float>(k) / static_cast<float>(c.moves);
      at = {from.x + c.travel.x * f, from.y + c.travel.y * f};
      window->touchMoved(1, at);
    }
    window->touchEnded(1, at);
    // The camera stands still during the drag, so both ground points can be worked out afterwards.
    // The difference between them is the travel in ground units.
    const Vec2 landed = before + (ground_of_view_point(at) - ground_of_view_point(from));
    EXPECT_NEAR(road.points[i].position.x, landed.x, 0.05f) << c.why;
    EXPECT_NEAR(road.points[i].position.y, landed.y, 0.05f) << c.why;
  }
}

// Tutorial rows.

enum class Hook {
  TwoFingerLift,
  Wheel,
  RightDrag,
  PanEnded,
  SingleTap,
  SelectAll,
  DeselectAll,
  RoadType,
  Surface
};

// One case of the table: the step and mode to start from, the hook to set off and what must
// follow. Where new_step equals step, the hook must leave the tutorial where it is.
struct TutorialRow {
  const char* name;
  Hook hook;
  int step;
  int mode;
  int new_step;
  const char* highlight;  // "menu.button", or null when the highlight stays as it was
  const char* also;       // a call the row makes, or null
};
void PrintTo(const TutorialRow& row, std::ostream* out) { *out << row.name; }

// Looks a button up when the check is made, because the GUI exists only after the editor has
// opened. A name it does not know gives null, which is not equal to a highlighted button, so a
// misspelt row does not pass as a match.
std::shared_ptr<View> button_named(EditorGUI& gui, const std::string& name) {
  if (name == "main.road") return gui.mainMenu().roadButton();
  if (name == "main.scenery") return gui.mainMenu().sceneryButton();
  if (name == "main.surface") return gui.mainMenu().surfaceButton();
  if (name == "main.race") return gui.mainMenu().raceButton();
  if (name == "sub.roadShape") return gui.submenu().roadShapeButton();
  if (name == "sub.roadProperties") return gui.submenu().roadPropertiesButton();
  if (name == "sub.house") return gui.submenu().houseButton();
  if (name == "sub.object") return gui.submenu().objectButton();
  if (name == "sub.draw") return gui.submenu().drawButton();
  if (name == "sub.finish") return gui.submenu().finishButton();
  if (name == "sub.checkpoints") return gui.submenu().checkpointsButton();
  if (name == "right.test") return gui.rightMenu().testButton();
  if (name == "properties.surface") return gui.roadPropertiesMenu().surfaceButton();
  return nullptr;
}

class EditorTutorialRows : public EditorViewControllerTest, public testing::WithParamInterface<TutorialRow> {
 protected:
  void reach(Hook hook) {
    switch (hook) {
      case Hook::TwoFingerLift:
        window->touchBegan(1, {100, 90});
        window->touchBegan(2, {200, 90});
        window->touchEnded(1, {100, 90});
        window->touchEnded(2, {200, 90});
        break;
      // The desktop's stand-ins for two fingers.
      case Hook::Wheel:
        window->wheelScrolled({160, 90}, {0, -40});
        break;
      case Hook::RightDrag:
        window->secondaryDragged({180, 100}, {20, 10});
        break;
      case Hook::PanEnded:
        // Begins at the upper right, well beyond the 10 points a pan needs: each of the two moves
        // is about 14 points long.
        drag({{300, 20}, {290, 30}, {280, 40}});
        window->touchEnded(1, {280, 40});
        break;
      case Hook::SingleTap:
        tap({300, 20});
        // Gives the recognisers a second, so that the wait for a second tap is over before the
        // step is checked.
        loop.advance(1);
        break;
      case Hook::SelectAll:
        editor_select_all_segments();
        break;
      case Hook::DeselectAll:
        // There has to be a selection before a deselect can take it away, so the hook makes one
        // first.
        editor_select_all_segments();
        editor_deselect_all_segments();
        break;
      case Hook::RoadType:
        // Calls the controller as the picker would, since the fake screens have no picker that
        // could be tapped.
        controller->roadPickerDidSelectRoadType("gravel");
        break;
      case Hook::Surface:
        controller->surfacePickerDidSelectSurface("meadow");
        break;
    }
  }
};

TEST_P(EditorTutorialRows, MovesTheStepAndHighlights) {
  const TutorialRow& row = GetParam();
  openBlank();
  // Written straight into the state, so the mode changes without the calls that a real change of
  // mode would add to the log.
  editor_state.mode = row.mode;
  // A view that belongs to no menu. With it a row that leaves the highlight alone (still the
  // marker) can be told from one that clears it (null).
  const std::shared_ptr<View> marker = std::make_shared<View>();
  TDGUIHelper::sharedInstance().highlightView(marker, colorWithHex(0xFFFFFF), 1);
  tutorial->step = row.step;
  // Opening the editor has already logged calls, so the log is emptied to make the count of 1
  // below belong to the hook alone.
  log().clear();
  reach(row.hook);
  EXPECT_EQ(tutorial->step, row.new_step);
  if (row.highlight) {
    EXPECT_EQ(highlighted(), button_named(gui(), row.highlight));
    // Also checks the strength: 1.0 when a selection leads to the highlight, 0.8 for the other
    // hooks.
    EXPECT_FLOAT_EQ(highlighted()->layer().glowIntensity, row.hook == Hook::SelectAll ? 1.0f : 0.8f);
  } else if (row.step == 9 && row.new_step == 8) {
    // Going back from 9 to 8 clears the highlight. The other step back, 19 to 18, does not and
    // falls into the last branch.
    EXPECT_EQ(highlighted(), nullptr);
  } else {
    EXPECT_EQ(highlighted(), marker);
  }
  if (row.also) {
    EXPECT_EQ(editor_log_count(log(), row.also), 1) << row.also;
  }
}

// Several rows come in pairs that differ in one thing: "PanOtherMode11" is "PanForest11" in
// another mode, and "WheelAfter2" is "Wheel2" one step later. They show that hook, step and mode
// must all fit before a row acts.
INSTANTIATE_TEST_SUITE_P(
    Table, EditorTutorialRows,
    testing::Values(
        TutorialRow{"TwoFingers2", Hook::TwoFingerLift, 2, 0, 3, "main.road", "mainMenu.show()"},
        TutorialRow{"Wheel2", Hook::Wheel, 2, 0, 3, "main.road", "mainMenu.show()"},
        TutorialRow{"RightDrag2", Hook::RightDrag, 2, 0, 3, "main.road", "mainMenu.show()"},
        TutorialRow{"WheelAfter2", Hook::Wheel, 3, 0, 3, nullptr, nullptr},
        TutorialRow{"Pan4", Hook::PanEnded, 4, 0, 5, "sub.roadShape", nullptr},
        TutorialRow{"Pan6", Hook::PanEnded, 6, 0, 7, "sub.roadProperties", nullptr},
        TutorialRow{"Select8", Hook::SelectAll, 8, 1, 9, "properties.surface", nullptr},
        TutorialRow{"Deselect9", Hook::DeselectAll, 9, 1, 8, nullptr, nullptr},
        TutorialRow{"RoadType9", Hook::RoadType, 9, 1, 10, "main.scenery", "mainMenu.show()"},
        TutorialRow{"PanForest11", Hook::PanEnded, 11, EDITOR_MODE_FOREST, 12, "sub.house", nullptr},
        TutorialRow{"PanOtherMode11", Hook::PanEnded, 11, EDITOR_MODE_OBJECTS, 11, nullptr, nullptr},
        TutorialRow{"TapObjects14", Hook::SingleTap, 14, EDITOR_MODE_OBJECTS, 15, "sub.object", nullptr},
        TutorialRow{"TapObjects16", Hook::SingleTap, 16, EDITOR_MODE_OBJECTS, 17, "main.surface",
                    "mainMenu.show()"},
        TutorialRow{"PanObjects16", Hook::PanEnded, 16, EDITOR_MODE_OBJECTS, 17, "main.surface",
                    "mainMenu.show()"},
        TutorialRow{"Select18", Hook::SelectAll, 18, 1, 19, nullptr, nullptr},
        TutorialRow{"Deselect19", Hook::DeselectAll, 19, 1, 18, nullptr, nullptr},
        TutorialRow{"Surface19", Hook::Surface, 19, 3, 20, "sub.draw", "submenu.showSubmenu(3)"},
        TutorialRow{"TapGround21", Hook::SingleTap, 21, EDITOR_MODE_GROUND_PAINTING, 22, "main.race",
                    "mainMenu.show()"},
        TutorialRow{"PanGround21", Hook::PanEnded, 21, EDITOR_MODE_GROUND_PAINTING, 22, "main.race",
                    "mainMenu.show()"},
        TutorialRow{"PanStart24", Hook::PanEnded, 24, EDITOR_MODE_START, 25, "sub.finish", nullptr},
        TutorialRow{"PanFinish26", Hook::PanEnded, 26, EDITOR_MODE_FINISH, 27, "sub.checkpoints", nullptr},
        // The tap lies off the road: it places no checkpoint, which the step waits for (the walk
        // of the whole tutorial places one).
        TutorialRow{"TapNoCheckpoint28", Hook::SingleTap, 28, EDITOR_MODE_CHECKPOINTS, 28, nullptr, nullptr},
        TutorialRow{"PanCheckpoints29", Hook::PanEnded, 29, EDITOR_MODE_CHECKPOINTS, 30, "right.test",
                    "rightMenu.show()"},
        // A tap at step 28 in mode 7 makes it 29, which the tap's own rows do not take further.
        TutorialRow{"TapNotPan29", Hook::SingleTap, 29, EDITOR_MODE_CHECKPOINTS, 29, nullptr, nullptr}),
    [](const testing::TestParamInfo<TutorialRow>& info) { return std::string(info.param.name); });

// Deselecting at step 8 first selects (8 -> 9), then deselects (9 -> 8): each row is tested against the
// step current when it is reached.
TEST_F(EditorViewControllerTest, TutorialRowsOfOneHandlerFollowTheCurrentStep) {
  openBlank();
  // Uses the later pair of rows, 18 and 19. Selecting goes one step on and deselecting goes back,
  // so the tutorial cannot run ahead of the selection.
  tutorial->step = 18;
  editor_select_all_segments();
  EXPECT_EQ(tutorial->step, 19);
  editor_deselect_all_segments();
  EXPECT_EQ(tutorial->step, 18);
  EXPECT_FALSE(any_selected());
}

TEST_F(EditorViewControllerTest, WhileTheTutorialRunsCloseSaveAndUndoDoNothing) {
  openBlank();
  editor_select_all_segments();
  // An edit that adds a second snapshot. Without it the undo would be refused for want of one, and
  // the test would not show that the tutorial is what blocks it.
  controller->roadPickerDidSelectRoadWidth(4);
  const uint32_t snapshots = editor_undo_count();
  ASSERT_GE(snapshots, 2u);
  tutorial->step = 5;
  controller->topMenuSelectedQuitButton();
  controller->topMenuSelectedSaveButton();
  controller->topMenuSelectedRestoreButton();
  EXPECT_EQ(shell->count("closeEditor"), 0);
  EXPECT_EQ(editor_undo_count(), snapshots);
  // Step 0 means that no tutorial runs. The same calls now work, so it was the step that held them
  // back.
  tutorial->step = 0;
  controller->topMenuSelectedRestoreButton();
  EXPECT_EQ(editor_undo_count(), snapshots - 1);
  controller->topMenuSelectedQuitButton();
  // Counted without turning the loop: the quit button closes at once, unlike a failed start, which
  // puts the close off.
  EXPECT_EQ(shell->count("closeEditor"), 1);
}

TEST_F(EditorViewControllerTest, UndoIsRefusedWhileOneSnapshotIsHeld) {
  openBlank();
  // The one snapshot is the opened track itself. An undo takes a snapshot off, so giving this one
  // up would leave no state to go back to.
  ASSERT_EQ(editor_undo_count(), 1u);
  controller->topMenuSelectedRestoreButton();
  EXPECT_EQ(editor_undo_count(), 1u);
  EXPECT_TRUE(editor_holds_track());
}

// Pickers and the cover.

TEST_F(EditorViewControllerTest, ABorderGoesToTheSideThePickerNames) {
  openBlank();
  editor_select_all_segments();
  const RoadSegment& segment = editor_state.roads[0]->segments[0];
  controller->roadPickerDidSelectBorder("border_stones", 0);
  EXPECT_STREQ(segment.left_border, "border_stones");
  // Side 0 is the left. The right border is checked as well, because a call that set both sides
  // would pass the line above.
  EXPECT_STRNE(segment.right_border, "border_stones");
  controller->roadPickerDidSelectBorder("border_stones", 1);
  EXPECT_STREQ(segment.right_border, "border_stones");
}

TEST_F(EditorViewControllerTest, APickerOpensOverTheCoverAndATapOnTheCoverCancelsIt) {
  openBlank();
  View& picker = *controller->guiView()->subviews()[3];  // the left border picker
  controller->roadBordersPickerDidShow(picker);
  const std::shared_ptr<Button>& cover = controller->modalOverlayView();
  EXPECT_EQ(controller->displayedOverlay().get(), &picker);
  EXPECT_FALSE(cover->isHidden());
  EXPECT_TRUE(cover->isUserInteractionEnabled());
  // The alpha already reads 0.5 although the fade has only begun: it gives the value the animation
  // is heading for.
  EXPECT_FLOAT_EQ(cover->alpha(), 0.5f);
  EXPECT_TRUE(cover->isAnimating());
  loop.advance(0.6);

  controller->modalOverlayTap();
  EXPECT_EQ(editor_log_count(log(), "bordersPicker.cancel()"), 1);
  EXPECT_EQ(controller->displayedOverlay(), nullptr);
  EXPECT_FALSE(cover->isUserInteractionEnabled());
  // The cover stops taking touches at once but is not hidden yet, because it still has to be seen
  // fading to 0.
  EXPECT_FALSE(cover->isHidden());
  EXPECT_FLOAT_EQ(cover->alpha(), 0.0f);
}

TEST_F(EditorViewControllerTest, AWidthOfZeroChangesNothingAndTheCoverStillFades) {
  openBlank();
  editor_select_all_segments();
  // Raises the cover first, so that the checks at the end see it go away and not merely find it
  // never shown.
  controller->roadWidthPickerDidShow();
  const int width = editor_state.roads[0]->segments[0].width;
  controller->roadPickerDidSelectRoadWidth(0);
  EXPECT_EQ(editor_state.roads[0]->segments[0].width, width);
  // Still only the snapshot of the opened track: a refused width must not leave an undo step that
  // undoes nothing.
  EXPECT_EQ(editor_undo_count(), 1u);
  EXPECT_FLOAT_EQ(controller->modalOverlayView()->alpha(), 0.0f);
  EXPECT_FALSE(controller->modalOverlayView()->isUserInteractionEnabled());
}

TEST_F(EditorViewControllerTest, AGroundSurfaceBecomesTheBaseSurfaceAsOneUndoStep) {
  openBlank();
  controller->surfacePickerDidSelectGroundSurface("");
  EXPECT_EQ(editor_undo_count(), 1u);
  controller->surfacePickerDidSelectGroundSurface("moss");
  EXPECT_EQ(editor_undo_count(), 2u);
  EXPECT_EQ(area_surface_index, res_find_surface(*current_theme, "moss"));
}

TEST_F(EditorViewControllerTest, AnObjectKindLongerThan23CharactersIsRefused) {
  openBlank();
  // Switched on beforehand, so that the checks show whether a choice of object switches it off.
  editor_state.object_eraser = true;
  controller->objectsPickerDidSelectObject("haybale");
  EXPECT_STREQ(editor_state.object_kind, "haybale");
  EXPECT_FALSE(editor_state.object_eraser);
  // The longest kind accepted: 23 characters and the terminating zero take 24 bytes. It is
  // compared as a whole, so a shortened copy would fail.
  controller->objectsPickerDidSelectObject(std::string(23, 'k'));
  EXPECT_EQ(std::string(editor_state.object_kind), std::string(23, 'k'));
  editor_state.object_eraser = true;
  // One character more is refused as a whole. The old kind stays, and so does the eraser, which an
  // accepted kind would have switched off.
  controller->objectsPickerDidSelectObject(std::string(24, 'x'));
  EXPECT_EQ(std::string(editor_state.object_kind), std::string(23, 'k'));
  EXPECT_TRUE(editor_state.object_eraser);
}

TEST_F(EditorViewControllerTest, EngineCallbacksReachTheGui) {
  openBlank();
  log().clear();
  controller->editorModeDidChange();
  controller->minimapDidHide();
  controller->topMenuSelectedHelpVisible(false);
  // Compares the entire log, so an extra call or another order fails as well. The three calls
  // above lead to four entries.
  EXPECT_EQ(log(), (EditorScreensLog{"contextHelp.update(0)", "mainMenu.hide()", "gui.showGUI()",
                                     "contextHelp.hide()"}));
  EXPECT_TRUE(EditorViewController::shouldAutorotateToInterfaceOrientation(3));
  EXPECT_TRUE(EditorViewController::shouldAutorotateToInterfaceOrientation(4));
  EXPECT_FALSE(EditorViewController::shouldAutorotateToInterfaceOrientation(1));
}

// The end.

TEST_F(EditorViewControllerTest, TheEndFreesTheEngineAndThenPostsEditorDealloc) {
  openBlank();
  // Notes for each post whether the engine still held the track at that moment, which could not be
  // told any more after the reset.
  std::vector<bool> track_held_when_posted;
  auto owner = std::make_shared<int>();
  NotificationCenter::defaultCenter().addObserver(owner, "editorDealloc", nullptr, [&](const Notification&) {
    track_held_when_posted.push_back(editor_holds_track());
  });
  window.reset();
  controller.reset();
  // One element, and it is false: the notification came exactly once, and the track had been given
  // up by then.
  EXPECT_EQ(track_held_when_posted, std::vector<bool>{false});
}

TEST_F(EditorViewControllerTest, OpeningAndClosingTwentyTimesLeavesNothingAlive) {
  // Weak pointers to void can watch objects of different types in one list without keeping any of
  // them alive.
  std::vector<std::weak_ptr<void>> left;
  for (int i = 0; i < 20; ++i) {
    openBlank(i % 2 ? "theme2" : "theme1");
    ASSERT_TRUE(controller->isPreloaded());
    // Opens a picker and cancels it, so the displayed overlay and the cover's fades have been in
    // use before the editor closes.
    controller->roadTypePickerDidShow();
    controller->modalOverlayTap();
    left.push_back(controller);
    left.push_back(controller->guiView());
    left.push_back(controller->modalOverlayView());
    left.push_back(controller->contextHelp());
    window.reset();
    controller.reset();
    // Lets fades and recogniser waits run out, since these may hold a view for a moment after the
    // controller has gone.
    loop.advance(1);
  }
  // Four objects from each of the twenty rounds, 80 in all. One that has not expired is still held
  // by something that outlived its editor.
  for (const std::weak_ptr<void>& object : left) EXPECT_TRUE(object.expired());
}

}  // namespace

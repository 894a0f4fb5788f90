/*
 * Runs the track editor's screen: it loads a track document, prepares the engine with it and
 * passes taps, pans and touches on to the engine's editing functions. Loading the view fetches the
 * document and lays the gesture view over the scene; the first update prepares the engine, and a
 * later stage, once preloading is reported, builds the menus, pickers and help. Engine callbacks
 * can therefore come before the GUI exists, and many handlers test for it. Mode, selection and
 * checkpoints are read from the shared editor_state and not copied here. The same handlers move
 * the tutorial on when the player has done what its current step asks. Pickers share one dark
 * cover, which remembers the picker on show so that a tap outside can cancel it.
 */
#include "app/editor/editor_view_controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "app/editor/editor_area.h"
#include "app/editor/editor_gui.h"
#include "app/editor/editor_settings.h"
#include "app/player/database.h"
#include "app/shell/app_shell.h"
#include "app/shell/td_gui_helper.h"
#include "common/editor/editor_camera.h"
#include "common/editor/editor_draw.h"
#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_modes.h"
#include "common/editor/pan_editing.h"
#include "common/editor/road_operations.h"
#include "common/editor/tap_editing.h"
#include "common/editor/undo_stack.h"
#include "common/gfx/gfx_state.h"
#include "common/ground/ground_grid.h"
#include "common/road/road.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "common/utils/files.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/device/device_profile.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/key_value_store.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "ui/button.h"
#include "ui/gl_view.h"
#include "ui/pan_gesture_recognizer.h"
#include "ui/tap_gesture_recognizer.h"
#include "ui/ui_run_loop.h"
#include "ui/view_animation.h"

namespace {

constexpr uint32_t kTutorialColor = 0xAEFE01;
constexpr double kTutorialIntensity = 0.8;
constexpr float kPickerWidth = 144;
constexpr float kPickerHeight = 300;
constexpr double kCoverSeconds = 0.5;
constexpr float kPickerCoverAlpha = 0.5f;
constexpr float kHelpInset = 90;
constexpr float kHelpHeight = 40;
constexpr float kHelpNotchCut = 65;
constexpr int kSurfaceSubmenu = 3;
constexpr double kRefusedMessageSeconds = 2.0;
constexpr const char* kStartFailedMessage = "This track could not be opened in the editor.";

// The last point of the current one-finger pan (one editor at a time).
Point last_pan_point;

// A missing key or a value that is not a number gives the fallback. A fractional number is cut
// toward zero, so 2.9 becomes 2.
int integer_option(const Json& options, const char* key, int fallback) {
  const auto it = options.find(key);
  if (it == options.end() || !it->is_number()) return fallback;
  return it->is_number_integer() ? it->get<int>() : static_cast<int>(it->get<double>());
}

// A missing key and a value of another type both give the empty string, which default_track_file
// then rejects as a theme.
std::string text_option(const Json& options, const char* key) {
  const auto it = options.find(key);
  return it != options.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The bundle's default track of a theme; none for a theme outside theme1..theme4.
const char* default_track_file(const std::string& theme) {
  if (theme == "theme1" || theme == "theme4") return "track1.json";
  if (theme == "theme2") return "track2.json";
  if (theme == "theme3") return "track3.json";
  return nullptr;
}

Vec2 vec(Point p) { return {p.x, p.y}; }

void highlight(const std::shared_ptr<View>& view, double intensity = kTutorialIntensity) {
  TDGUIHelper::sharedInstance().highlightView(view, colorWithHex(kTutorialColor), intensity);
}

// Looks through the live segments on each call, so no separate count of selected segments has to
// be kept in step with the engine. It stops at the first one found.
bool any_segment_selected() {
  for (Road* road : editor_state.roads) {
    for (uint32_t i = 0; i < road->segments.size; ++i) {
      if (road->segments[i].selected) return true;
    }
  }
  return false;
}

// Gives 0 when there is no shared tutorial, the same as for one that is not running. No handler
// here waits for step 0, so both cases pass through them without effect.
int tutorial_step() {
  std::shared_ptr<EditorTutorial> tutorial = EditorTutorial::sharedInstance();
  return tutorial ? tutorial->getStep() : 0;
}

void set_tutorial_step(int step) {
  if (std::shared_ptr<EditorTutorial> tutorial = EditorTutorial::sharedInstance()) tutorial->setStep(step);
}

// Wheel steps of this many points zoom by kWheelZoomStep.
constexpr float kWheelPoints = 40;
// The factor is applied as a power, so scrolling there and back returns to the same zoom, and two
// half steps equal one whole step.
constexpr float kWheelZoomStep = 1.1f;
// Half the distance between the two pretended fingers: they start 100 points to either side of the
// middle.
constexpr float kWheelFingerSpread = 100;

// The view that carries the editor's gesture recognisers. On a desktop the wheel stands in for the
// two-finger pinch about the middle of the view, and a right-button drag for two fingers moving
// together.
class EditorGestureView : public View {
 public:
  // The controller owns this view through its view tree, so the pointer back is weak; a strong one
  // would keep both alive for good.
  EditorGestureView(const Rect& frame, std::weak_ptr<EditorViewController> controller)
      : View(frame), controller_(std::move(controller)) {}

  // Returns false for a purely sideways scroll or when the controller is gone, which reports the
  // event as not handled.
  bool scrollWheel(Point /*location*/, Point delta) override {
    std::shared_ptr<EditorViewController> controller = controller_.lock();
    if (!controller || delta.y == 0) return false;
    const Point c = {bounds().size.width / 2, bounds().size.height / 2};
    // A delta of -40 gives 100 * 1.1 = 110, fingers moving apart; +40 gives about 90.9, fingers
    // closing. The power stays positive, so the fingers cannot cross however large the delta is.
    const float spread = kWheelFingerSpread * std::pow(kWheelZoomStep, -delta.y / kWheelPoints);
    controller->twoFingerMove({c.x - kWheelFingerSpread, c.y}, {c.x + kWheelFingerSpread, c.y},
                              {c.x - spread, c.y}, {c.x + spread, c.y});
    return true;
  }

  // The location is where the pointer is now, so the earlier finger positions are found by
  // subtracting the delta. Both fingers move by the same amount and their distance stays 200,
  // which makes it a pan without zoom. At (300, 200) with a delta of (10, 0), one goes from 190 to
  // 200 and the other from 390 to 400.
  bool secondaryDrag(Point location, Point delta) override {
    std::shared_ptr<EditorViewController> controller = controller_.lock();
    if (!controller) return false;
    const Point a0 = {location.x - delta.x - kWheelFingerSpread, location.y - delta.y};
    const Point b0 = {location.x - delta.x + kWheelFingerSpread, location.y - delta.y};
    controller->twoFingerMove(a0, b0, {a0.x + delta.x, a0.y + delta.y}, {b0.x + delta.x, b0.y + delta.y});
    return true;
  }

 private:
  std::weak_ptr<EditorViewController> controller_;
};

// A tutorial row of a tap or a pan: at `step`, in `mode` (any for -1), the step becomes `next`, the
// menu (if any) shows and the button (if any) is highlighted.
struct TutorialRow {
  int step;
  int mode;
  int next;
  // Functions and not widgets, because the tables are static while the GUI is made later by each
  // controller. Null means the row has no menu to show or no button to highlight.
  EditorMenu& (*menu)(EditorGUI&);
  std::shared_ptr<View> (*button)(EditorGUI&);
};

// Plain functions with the exact signatures the rows' pointers need, so the tables below can name
// a widget before there is a GUI to take it from.
EditorMenu& main_menu(EditorGUI& gui) { return gui.mainMenu(); }
EditorMenu& right_menu(EditorGUI& gui) { return gui.rightMenu(); }
std::shared_ptr<View> road_shape_button(EditorGUI& gui) { return gui.submenu().roadShapeButton(); }
std::shared_ptr<View> road_properties_button(EditorGUI& gui) { return gui.submenu().roadPropertiesButton(); }
std::shared_ptr<View> house_button(EditorGUI& gui) { return gui.submenu().houseButton(); }
std::shared_ptr<View> object_button(EditorGUI& gui) { return gui.submenu().objectButton(); }
std::shared_ptr<View> finish_button(EditorGUI& gui) { return gui.submenu().finishButton(); }
std::shared_ptr<View> checkpoints_button(EditorGUI& gui) { return gui.submenu().checkpointsButton(); }
std::shared_ptr<View> surface_button(EditorGUI& gui) { return gui.mainMenu().surfaceButton(); }
std::shared_ptr<View> race_button(EditorGUI& gui) { return gui.mainMenu().raceButton(); }
std::shared_ptr<View> test_button(EditorGUI& gui) { return gui.rightMenu().testButton(); }

constexpr int kAnyMode = -1;

// Named because the tap table and the test in tutorialAfterSingleTap must mean the same step.
constexpr int kCheckpointTapStep = 28;

// No row leads to the step of a later row, so a single tap advances the tutorial by one step at
// most. Keep this when adding rows: a 14 to 16 row placed before the row for 16 would run both on
// one tap.
const TutorialRow kTapRows[] = {
    {14, EDITOR_MODE_OBJECTS, 15, nullptr, object_button},
    {16, EDITOR_MODE_OBJECTS, 17, main_menu, surface_button},
    {21, EDITOR_MODE_GROUND_PAINTING, 22, main_menu, race_button},
    {kCheckpointTapStep, EDITOR_MODE_CHECKPOINTS, 29, nullptr, nullptr},
};

// Steps 16 and 21 stand in both tables, since either a tap or a drag completes them. As in the tap
// table, no row leads into a later one.
const TutorialRow kPanRows[] = {
    {4, kAnyMode, 5, nullptr, road_shape_button},
    {6, kAnyMode, 7, nullptr, road_properties_button},
    {11, EDITOR_MODE_FOREST, 12, nullptr, house_button},
    {16, EDITOR_MODE_OBJECTS, 17, main_menu, surface_button},
    {21, EDITOR_MODE_GROUND_PAINTING, 22, main_menu, race_button},
    {24, EDITOR_MODE_START, 25, nullptr, finish_button},
    {26, EDITOR_MODE_FINISH, 27, nullptr, checkpoints_button},
    {29, EDITOR_MODE_CHECKPOINTS, 30, right_menu, test_button},
};

// Each row is tested against the step current when it is reached, in the order of the table.
void apply_tutorial_rows(std::span<const TutorialRow> rows, EditorGUI& gui) {
  // The mode is read once for the whole pass, while the step is read again for each row.
  const int mode = editor_state.mode;
  for (const TutorialRow& row : rows) {
    if (tutorial_step() != row.step || (row.mode != kAnyMode && row.mode != mode)) continue;
    set_tutorial_step(row.next);
    if (row.menu) row.menu(gui).show();
    if (row.button) highlight(row.button(gui));
  }
}

}  // namespace

EditorViewController::EditorViewController(const Json& options, std::shared_ptr<EditorScreens> screens,
                                           KeyValueStore& settings)
    : screens_(std::move(screens)),
      settings_(settings),
      track_(std::make_unique<Json>(Json::object())),
      trackDict_(std::make_unique<Json>()) {
  // A missing or unknown start type means a blank track. Blank and template starts go on to read
  // the size and theme below.
  switch (integer_option(options, "start_type", kEditorStartBlank)) {
    case kEditorStartTemplate:
      start_type_ = kEditorStartTemplate;
      start_template_ = integer_option(options, "template_id", 0);
      LOG("start with template: %i", start_template_);
      break;
    case kEditorStartDatabase:
      start_type_ = kEditorStartDatabase;
      track_database_id_ = integer_option(options, "id", -1);
      LOG("start with database id: %i", track_database_id_);
      // Leaves early because a stored track is used as it is: size and theme are applied only to a
      // default track.
      return;
    default:
      start_type_ = kEditorStartBlank;
      LOG("start blank");
      break;
  }
  start_xunits_ = integer_option(options, "width", 0);
  start_yunits_ = integer_option(options, "height", 0);
  start_theme_ = text_option(options, "theme");
}

// The engine is torn down before the notification goes out, so observers run when the editor's
// state is already gone.
EditorViewController::~EditorViewController() {
  LOG("editor dealloc");
  editor_destroy();
  NotificationCenter::defaultCenter().postNotificationName("editorDealloc");
}

// Works only while a shared pointer owns the controller, so it cannot be called from the
// constructor.
std::shared_ptr<EditorViewController> EditorViewController::self() {
  return std::static_pointer_cast<EditorViewController>(shared_from_this());
}

bool EditorViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return orientation == 3 || orientation == 4;
}

bool EditorViewController::tutorialActive() {
  std::shared_ptr<EditorTutorial> tutorial = EditorTutorial::sharedInstance();
  return tutorial && tutorial->isActive();
}

// Sets up the scene view first, then loads the document, and then lays the views for input over
// the scene. A failed load is not reported here: the document is left without track_data, and the
// first update deals with it.
void EditorViewController::viewDidLoad() {
  GLViewController::viewDidLoad();
  const DeviceProfile& screen = device_profile_current();
  const EditorScreenSize size = editor_screen_size();
  w_ = size.w;
  h_ = size.h;
  // Drops any fraction of the screen's scale, 2.6 becoming 2, and keeps the result at 1 or more.
  const int scale = std::max(1, static_cast<int>(screen.scale));
  std::shared_ptr<GLView> gl = glView();
  gl->setFrame(rect_make(0, 0, static_cast<float>(w_), static_cast<float>(h_)));
  // Where views draw the screen's pixels (a software rasteriser) the scene takes its share of them.
  gl->setShowsScene(true);
  if (!GLView::drawsScreenPixelsAsked()) gl->setContentScaleFactor(static_cast<float>(scale));
  gl->setDrawableMultisample(isIPad4 || isIPadLate || isPhoneLate);
  useViewForEngine();

  if (start_type_ == kEditorStartDatabase) {
    *track_ = loadTrackFromDatabase();
  } else {
    *track_ = loadDefaultTrack();
    // The test comes before the lookup because indexing a missing key would insert a null entry,
    // and the first update would then find a track_data that holds nothing.
    if (track_->contains("track_data")) {
      // The default track is fitted to the requested size and then given the requested theme. The
      // theme has to be written in because theme1 and theme4 load the same track file.
      editor_replace_area((*track_)["track_data"], start_xunits_, start_yunits_);
      (*track_)["track_data"]["theme"] = start_theme_;
    }
  }

  const Rect screen_rect = rect_make(0, 0, static_cast<float>(w_), static_cast<float>(h_));
  guiView_ = std::make_shared<View>(screen_rect);
  gl->addSubview(guiView_);
  gestureView_ = std::make_shared<EditorGestureView>(screen_rect, self());
  // Added to the GUI view first, so the cover, pickers and help added later lie above it and get
  // their touches before the scene does.
  guiView_->addSubview(gestureView_);
  // Keeps the document as text from before the first edit. It stays unset when no track was
  // loaded.
  if (track_->contains("track_data"))
    original_data_ = utils_json_to_string((*track_)["track_data"]).value_or("");
  // Has to follow the creation of gestureView_, to which the recognisers are attached.
  addGestureRecognizers();
  sound_stop_music_prompts();
}

// The actions hold the controller weakly: it owns the view that owns the recognisers, so a strong
// capture would close a cycle and the destructor would not run.
void EditorViewController::addGestureRecognizers() {
  std::weak_ptr<EditorViewController> weak = self();
  auto single = std::make_shared<TapGestureRecognizer>();
  single->setNumberOfTapsRequired(1);
  single->addTarget(weak, [weak](GestureRecognizer& r) {
    if (auto controller = weak.lock()) controller->handleSingleTap(r);
  });
  auto twice = std::make_shared<TapGestureRecognizer>();
  twice->setNumberOfTapsRequired(2);
  twice->addTarget(weak, [weak](GestureRecognizer& r) {
    if (auto controller = weak.lock()) controller->handleDoubleTap(r);
  });
  auto pan = std::make_shared<PanGestureRecognizer>();
  pan->setMinimumNumberOfTouches(1);
  // Limiting the pan to one finger leaves two-finger movement to touchesMoved, so editing and
  // moving the camera do not compete for the same gesture.
  pan->setMaximumNumberOfTouches(1);
  pan->addTarget(weak, [weak](GestureRecognizer& r) {
    if (auto controller = weak.lock()) controller->handlePan(r);
  });
  for (const std::shared_ptr<GestureRecognizer>& recognizer :
       std::vector<std::shared_ptr<GestureRecognizer>>{single, twice, pan}) {
    // Recognised gestures must not cancel the touches, because touchesMoved and touchesEnded need
    // the raw touches as well.
    recognizer->setCancelsTouchesInView(false);
    gestureView_->addGestureRecognizer(recognizer);
  }
}

// The row's data field holds the track as JSON text. It is parsed and wrapped under track_data, so
// both loaders return the same shape. A missing row, a field that is not text and text that does
// not parse to an object each give an empty object, which the first update treats as a failed
// start.
Json EditorViewController::loadTrackFromDatabase() {
  *trackDict_ = Database::sharedDatabase().getConstructionTrackForId(track_database_id_);
  if (!trackDict_->is_object() || !trackDict_->contains("data") || !(*trackDict_)["data"].is_string()) {
    return Json::object();
  }
  std::optional<Json> document = utils_json_from_string((*trackDict_)["data"].get<std::string>());
  if (!document || !document->is_object()) return Json::object();
  return Json{{"track_data", std::move(*document)}};
}

// The bundled file already has track_data at its top level, so it needs no wrapping. An unknown
// theme or an unusable file is logged and gives an empty object, as in loadTrackFromDatabase.
Json EditorViewController::loadDefaultTrack() {
  LOG("loadDefaultTrack: theme: %s\n", start_theme_.c_str());
  const char* file = default_track_file(start_theme_);
  if (!file) {
    LOG("editor: no default track for the theme \"%s\"", start_theme_.c_str());
    return Json::object();
  }
  std::optional<Json> track = utils_json_from_string(utils_read_bundle_text(file));
  if (!track || !track->is_object() || !track->contains("track_data")) {
    LOG("editor: %s holds no track", file);
    return Json::object();
  }
  return std::move(*track);
}

// Runs once the engine is preloaded. The cover is added before the pickers and so lies beneath
// them: it dims the rest of the screen and takes taps outside the open picker.
void EditorViewController::createGui() {
  gui_ = screens_->makeGUI(*this);
  const float w = static_cast<float>(w_), h = static_cast<float>(h_);
  modalOverlayView_ = std::make_shared<Button>(rect_make(0, 0, w, h));
  modalOverlayView_->setBackgroundColor(Color::rgba(0, 0, 0, 1));
  modalOverlayView_->setUserInteractionEnabled(true);
  // Hidden as well as transparent, so that before its first use the cover cannot swallow touches
  // meant for the scene.
  modalOverlayView_->setHidden(true);
  modalOverlayView_->setAlpha(0);
  std::weak_ptr<EditorViewController> weak = self();
  modalOverlayView_->addTarget(
      weak,
      [weak](Control&) {
        if (auto controller = weak.lock()) controller->modalOverlayTap();
      },
      kControlEventTouchUpInside);
  guiView_->addSubview(modalOverlayView_);

  // The top edge lies at the screen's height, so the pickers start just out of sight below the
  // bottom edge.
  const Rect below = rect_make(0, h, kPickerWidth, kPickerHeight);
  roadTypePicker_ = screens_->makeRoadTypePicker(below);
  roadLeftBorderPicker_ = screens_->makeRoadBordersPicker(below);
  roadLeftBorderPicker_->setLabel("RoadLeftBorder");
  // Side 0 is the left border and 1 the right; roadPickerDidSelectBorder relies on the same
  // numbers.
  roadLeftBorderPicker_->setBorderSide(0);
  roadRightBorderPicker_ = screens_->makeRoadBordersPicker(below);
  roadRightBorderPicker_->setLabel("RoadRightBorder");
  roadRightBorderPicker_->setBorderSide(1);
  roadWidthPicker_ = screens_->makeRoadWidthPicker(below);
  surfacePicker_ = screens_->makeSurfacePicker(below);
  for (const std::shared_ptr<EditorPicker>& picker :
       std::vector<std::shared_ptr<EditorPicker>>{roadTypePicker_, roadLeftBorderPicker_,
                                                  roadRightBorderPicker_, roadWidthPicker_, surfacePicker_}) {
    // The delegate is passed as a weak pointer because this controller holds the pickers itself.
    picker->setDelegate(weak);
    guiView_->addSubview(picker);
  }
  // The menus receive the very pickers made above, so a picker opened from a menu reports back to
  // this controller.
  EditorRoadPropertiesMenu& properties = gui_->roadPropertiesMenu();
  properties.setRoadTypePicker(roadTypePicker_);
  properties.setLeftBorderPicker(roadLeftBorderPicker_);
  properties.setRightBorderPicker(roadRightBorderPicker_);
  properties.setRoadWidthPicker(roadWidthPicker_);
  gui_->setSurfacePicker(surfacePicker_);

  const float s = shell_answer(&AppShell::iphone_scale);
  // An inset on both sides: a width of 1024 at scale 1 leaves 1024 - 180 = 844. Screens with a
  // notch lose a further 65 times the iPad scale. The strip is placed at minus its own height, so
  // it starts hidden just above the top edge.
  float help_width = w - 2 * kHelpInset * s;
  if (hasNotch) help_width -= kHelpNotchCut * shell_answer(&AppShell::ipad_scale);
  contextHelp_ =
      screens_->makeContextHelp(rect_make(kHelpInset * s, -kHelpHeight * s, help_width, kHelpHeight * s));
  guiView_->addSubview(contextHelp_);
}

// Shows the message now and posts the closing to the run loop. didUpdate_ is already set when this
// is called, so later updates do not try the start again.
void EditorViewController::startFailed() {
  LOG("editor: the track could not be opened, leaving the editor");
  shell_answer(&AppShell::showErrorMessage, std::string(kStartFailedMessage));
  // The shell releases this controller when it closes the editor: not from inside its own update.
  std::weak_ptr<AppShell> shell = AppShell::sharedInstance();
  ui_run_loop().post([shell] {
    if (auto live = shell.lock()) live->closeEditor();
  });
}

// Passes through two stages that run once each. The first call prepares the engine, and a later
// one, after didPreload_ has been raised, builds the GUI. From then on it just decides between
// drawing again and pausing.
void EditorViewController::update() {
  // The picture changes only by input (touches, the wheel, keys, the menus): a still one is not
  // drawn again, nor updated, so that the frame loop sleeps.
  if (isPreloaded_ && inputSinceLastUpdate()) glView()->setNeedsDisplay();
  // Pausing waits for isPreloaded_, because until then the updates themselves carry the loading
  // forward without any input.
  if (isPreloaded_ && !inputSinceLastUpdate()) pauseUntilInput();
  if (!didUpdate_) {
    // Set before the attempt, so a failed preparation is not repeated on the next frame.
    didUpdate_ = true;
    useViewForEngine();
    // Uses find so that a document without track_data is left untouched. The test for the end also
    // keeps editor_prepare from being called with nothing, and a failed load ends in startFailed.
    const auto document = track_->find("track_data");
    const bool prepared =
        document != track_->end() && editor_prepare(self(), *document, shell_answer(&AppShell::iphone_scale));
    // Copied in after editor_prepare, so the player's saved choices win over whatever the
    // preparation leaves in these fields.
    editor_state.auto_rough = editor_setting(settings_, kEditorAutoRoughSetting);
    editor_state.auto_forest = editor_setting(settings_, kEditorAutoForestSetting);
    editor_state.auto_move_scenery = editor_setting(settings_, kEditorAutoMoveScenerySetting);
    if (!prepared) {
      startFailed();
      return;
    }
  }
  if (!didPreload_) return;
  // Cleared at once so that the menus and pickers are not built a second time on the next update.
  didPreload_ = false;
  isPreloaded_ = true;
  // The first picture has to be asked for explicitly, since later ones are requested only after
  // input.
  glView()->setNeedsDisplay();
  createGui();
  if (tutorialActive()) {
    // Entering the editor completes step 1, the choice of theme and size. The saved help setting
    // is not consulted during a tutorial.
    set_tutorial_step(2);
    editor_set_mode_tutorial();
    // Hidden, not slid out: the help's own place stays for after the tutorial.
    contextHelp_->setHidden(true);
    gui_->hideMapButton();
    shell_answer(&AppShell::hideTransition);
  } else {
    shell_answer(&AppShell::hideTransition);
    if (settings_.boolForKey(kEditorContextHelpVisibleSetting)) {
      contextHelp_->show();
    } else {
      contextHelp_->hide();
    }
  }
}

// The viewport is state outside this controller, so the gesture handlers and the drawing set it
// again before they call the engine. A new handler that passes points to the engine should do the
// same.
void EditorViewController::useViewForEngine() {
  GLView& view = *glView();
  gfx_set_viewport(view.pixelWidth(), view.pixelHeight(), view.contentScaleFactor());
}

void EditorViewController::drawInRect(GLView& /*view*/, const Rect& /*rect*/) {
  // Until preloading is done there is nothing ready to draw.
  if (!isPreloaded_) return;
  useViewForEngine();
  editor_draw();
}

void EditorViewController::didReceiveMemoryWarning() { LOG("did receive memory warning"); }

// Touch input.

void EditorViewController::handleSingleTap(GestureRecognizer& recognizer) {
  useViewForEngine();
  // Counted before the tap so that the tutorial can tell a new gate from a tap that changed
  // nothing: going from 2 to 3 counts as placed, staying at 2 does not.
  const uint32_t checkpoints = editor_state.checkpoints.size();
  editor_single_tap(vec(recognizer.locationInView(glView().get())));
  tutorialAfterSingleTap(editor_state.checkpoints.size() > checkpoints);
}

void EditorViewController::handleDoubleTap(GestureRecognizer& recognizer) {
  useViewForEngine();
  editor_double_tap(vec(recognizer.locationInView(glView().get())));
}

// Turns the recogniser's positions into a chain of moves, each starting where the last one ended,
// so no travel is lost between events.
void EditorViewController::handlePan(GestureRecognizer& recognizer) {
  useViewForEngine();
  const Point point = recognizer.locationInView(glView().get());
  switch (recognizer.state()) {
    case GestureRecognizerState::Began: {
      // The pan is recognised some points after the press: what it moves is picked where the
      // button went down, and the whole travel from there counts.
      const Point travel = static_cast<PanGestureRecognizer&>(recognizer).translationInView(glView().get());
      // If the finger went down at (100, 100) and the pan is recognised at (110, 100), the
      // translation is (10, 0). The object at (100, 100) is picked, and the first move covers
      // those 10 points.
      const Point down = {point.x - travel.x, point.y - travel.y};
      editor_pan_began(vec(down));
      editor_pan_changed(vec(down), vec(point));
      last_pan_point = point;
      break;
    }
    case GestureRecognizerState::Changed:
      editor_pan_changed(vec(last_pan_point), vec(point));
      last_pan_point = point;
      break;
    case GestureRecognizerState::Ended:
      // The tutorial rows look at the editor's mode before editor_pan_ended runs, the reverse of
      // the order used for taps.
      tutorialAfterPanEnded();
      editor_pan_ended();
      break;
    default:
      break;
  }
}

void EditorViewController::touchesMoved(const TouchSet& /*touches*/, const TouchEvent& event) {
  std::vector<Vec2> previous, current;
  // Takes all touches of the event and not just those that moved, and fills both lists in the same
  // order, so entry i of each belongs to the same finger.
  for (const std::shared_ptr<Touch>& touch : event.allTouches) {
    previous.push_back(vec(touch->previousLocationInView(glView().get())));
    current.push_back(vec(touch->locationInView(glView().get())));
  }
  useViewForEngine();
  editor_touches_moved(previous, current);
}

void EditorViewController::touchesEnded(const TouchSet& /*touches*/, const TouchEvent& event) {
  // The tutorial counts the end of a gesture with exactly two touches; lifting a single finger
  // does not complete the step about moving the view.
  if (event.allTouches.size() == 2) tutorialAfterTwoFingers();
}

// Takes the same engine call as real touches, so the wheel and the right-button drag move the
// camera by the same rules.
void EditorViewController::twoFingerMove(Point previous_a, Point previous_b, Point a, Point b) {
  const Vec2 previous[] = {vec(previous_a), vec(previous_b)};
  const Vec2 current[] = {vec(a), vec(b)};
  useViewForEngine();
  editor_touches_moved(previous, current);
  // The desktop's stand-ins have no lift of two fingers: their move is the whole gesture.
  tutorialAfterTwoFingers();
}

// Tutorial rows, each tested against the step current when it is reached.

void EditorViewController::tutorialAfterTwoFingers() {
  // The step stays at 2 until the GUI exists, because completing it has to show the main menu and
  // point at its road button.
  if (!gui_ || tutorial_step() != 2) return;
  set_tutorial_step(3);
  gui_->mainMenu().show();
  highlight(gui_->mainMenu().roadButton());
}

void EditorViewController::tutorialAfterSingleTap(bool placedCheckpoint) {
  // The checkpoint step asks for a gate: a tap that leaves none (beside the road, too near a gate, or
  // beyond the race's ends, where the edit's end drops the gate it made) keeps the step.
  if (tutorial_step() == kCheckpointTapStep && !placedCheckpoint) return;
  if (gui_) apply_tutorial_rows(kTapRows, *gui_);
}

void EditorViewController::tutorialAfterPanEnded() {
  if (gui_) apply_tutorial_rows(kPanRows, *gui_);
}

// Steps 8 and 9, and likewise 18 and 19, swap as the selection comes and goes. Selecting a segment
// at step 8 leads to 9; the next test then finds it selected and leaves the step alone. Clearing
// the selection goes back to 8, since the following step needs a segment to work on. The GUI is
// used without a test because didChangeSegmentSelection has made one.
void EditorViewController::tutorialAfterSelectionChange() {
  if (tutorial_step() == 8 && any_segment_selected()) {
    set_tutorial_step(9);
    highlight(gui_->roadPropertiesMenu().surfaceButton(), 1.0);
  }
  if (tutorial_step() == 9 && !any_segment_selected()) {
    set_tutorial_step(8);
    TDGUIHelper::sharedInstance().cancelHighlight();
  }
  if (tutorial_step() == 18 && any_segment_selected()) set_tutorial_step(19);
  if (tutorial_step() == 19 && !any_segment_selected()) set_tutorial_step(18);
}

// Only step 9 waits for a road type, so a choice made at another time leaves the tutorial and its
// highlight alone.
void EditorViewController::tutorialAfterRoadType() {
  if (tutorial_step() != 9) return;
  set_tutorial_step(10);
  TDGUIHelper::sharedInstance().cancelHighlight();
  gui_->mainMenu().show();
  highlight(gui_->mainMenu().sceneryButton());
}

void EditorViewController::tutorialAfterSurface() {
  // Choosing a surface counts only at step 19, which is reached while a road segment is selected.
  if (tutorial_step() != 19) return;
  set_tutorial_step(20);
  gui_->submenu().showSubmenu(kSurfaceSubmenu);
  highlight(gui_->submenu().drawButton());
}

// Engine callbacks.

void EditorViewController::editorModeDidChange() {
  // The engine knows this controller from editor_prepare on, which is before createGui. A change
  // of mode in between has no menu or help to update.
  if (!gui_) return;
  contextHelp_->update(editor_state.mode);
  gui_->mainMenu().hide();
}

void EditorViewController::didChangeSegmentSelection() {
  if (!gui_) return;
  tutorialAfterSelectionChange();
  gui_->roadSegmentSelector().update();
}

void EditorViewController::editorDidRefuseRoad() {
  // Tests the container and not the GUI, since the message needs nothing but a view to stand in,
  // and that exists from viewDidLoad on.
  if (!guiView_) return;
  guiView_->addSubview(screens_->makeInfoView(
      Bundle::mainBundle().localizedStringForKey("RoadLimitMessage", "", "Editor"), kRefusedMessageSeconds));
}

void EditorViewController::editorDidChangeTrack() {
  if (gui_) gui_->trackDidChange();
}

void EditorViewController::minimapDidHide() {
  if (gui_) gui_->showGUI();
}

// Pickers and the modal cover.

void EditorViewController::roadTypePickerDidShow() {
  // Remembers which picker is open, so that modalOverlayTap knows what to cancel.
  displayedOverlay_ = roadTypePicker_;
  showModalOverlay(kPickerCoverAlpha);
}

void EditorViewController::roadWidthPickerDidShow() {
  displayedOverlay_ = roadWidthPicker_;
  showModalOverlay(kPickerCoverAlpha);
}

// The left and right border pickers share this callback, so the one that opened is taken from the
// argument.
void EditorViewController::roadBordersPickerDidShow(View& picker) {
  displayedOverlay_ = picker.shared_from_this();
  showModalOverlay(kPickerCoverAlpha);
}

void EditorViewController::surfacePickerDidShow(View& picker) {
  displayedOverlay_ = picker.shared_from_this();
  showModalOverlay(kPickerCoverAlpha);
}

void EditorViewController::showModalOverlay(float alpha) {
  // Made visible before the fade starts, since a hidden view would not show the change of alpha.
  modalOverlayView_->setHidden(false);
  modalOverlayView_->setUserInteractionEnabled(true);
  std::shared_ptr<Button> cover = modalOverlayView_;
  View::animateWithDuration(kCoverSeconds, [cover, alpha] { cover->setAlpha(alpha); });
}

void EditorViewController::hideModalOverlay() {
  // Touches are let through at once and not after the half-second fade, so the editor answers
  // immediately. The cover is left transparent and not hidden, and showModalOverlay turns its
  // interaction on again.
  modalOverlayView_->setUserInteractionEnabled(false);
  std::shared_ptr<Button> cover = modalOverlayView_;
  View::animateWithDuration(kCoverSeconds, [cover] { cover->setAlpha(0); });
}

void EditorViewController::modalOverlayTap() {
  // If nothing is recorded or the recorded view is not a picker, the cast gives null and there is
  // nothing to cancel; the cover is removed all the same.
  if (auto picker = std::dynamic_pointer_cast<EditorPicker>(displayedOverlay_)) picker->cancel();
  displayedOverlay_.reset();
  hideModalOverlay();
}

void EditorViewController::optionsMenuDidHide() { hideModalOverlay(); }

void EditorViewController::roadPickerDidSelectRoadType(const std::string& name) {
  hideModalOverlay();
  // An empty name means no type was chosen: the cover goes, but the road and the tutorial stay as
  // they are.
  if (name.empty()) return;
  editor_set_road_type(name.c_str());
  tutorialAfterRoadType();
}

void EditorViewController::roadPickerDidSelectRoadWidth(int width) {
  hideModalOverlay();
  // A width of 0 or less changes nothing beyond removing the cover.
  if (width > 0) editor_set_road_width(width);
}

void EditorViewController::roadPickerDidSelectBorder(const std::string& name, int side) {
  hideModalOverlay();
  // The engine takes a flag for the left border, so side 0 becomes true. Unlike a road type, an
  // empty name is passed on.
  editor_set_road_border(name.c_str(), side == 0);
}

void EditorViewController::surfacePickerDidSelectSurface(const std::string& name) {
  // The tutorial moves on before the surface reaches the engine, and does so for an empty name
  // too.
  tutorialAfterSurface();
  editor_select_surface(name.c_str());
  hideModalOverlay();
}

void EditorViewController::surfacePickerDidSelectGroundSurface(const std::string& name) {
  // The change is committed only when a surface was really chosen, so closing the picker without a
  // choice records nothing.
  if (!name.empty()) {
    ground_select_surface(name.c_str());
    editor_commit_change();
  }
  hideModalOverlay();
}

void EditorViewController::objectsPickerDidSelectObject(const std::string& name) {
  // The kind is kept in a fixed array that needs one byte for the terminator, so a name as long as
  // the array is already too long. It is refused whole, not cut, and both the previous kind and
  // the eraser setting remain.
  if (name.size() >= sizeof editor_state.object_kind) {
    LOG("editor: object kind \"%s\" refused, kinds are at most %zu characters", name.c_str(),
        sizeof editor_state.object_kind - 1);
    return;
  }
  // Clearing the whole array first supplies the terminator, since the copy brings only the name's
  // own characters.
  std::memset(editor_state.object_kind, 0, sizeof editor_state.object_kind);
  std::memcpy(editor_state.object_kind, name.data(), name.size());
  // Choosing an object means placing it, so the eraser is switched off.
  editor_state.object_eraser = false;
}

// Right-menu actions.

void EditorViewController::topMenuSelectedHelpVisible(bool visible) {
  if (visible) {
    contextHelp_->show();
  } else {
    contextHelp_->hide();
  }
}

void EditorViewController::topMenuSelectedRestoreButton() {
  // At least two undo entries are needed, so the last one remains and cannot be undone from here.
  // During the tutorial the button has no effect, which keeps the track in line with the step.
  if (tutorialActive() || editor_undo_count() <= 1) return;
  editor_undo();
}

void EditorViewController::topMenuSelectedQuitButton() {
  // Leaving this way is blocked during the tutorial, whose own close button asks first and ends it
  // properly.
  if (!tutorialActive()) quitEditorFunction();
}

void EditorViewController::topMenuSelectedSaveButton() {
  if (!tutorialActive()) saveTrack(true);
}

// Not blocked during the tutorial, unlike undo, quit and save: step 30 asks the player to press
// this very button.
void EditorViewController::topMenuSelectedTestButton() { optionsMenuTestRace(); }

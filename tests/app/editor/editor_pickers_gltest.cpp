// The editor's four modal pickers, opened and answered through the editor view controller on the
// default track: their lists, their places and slides, cancelling by the dimmed cover, the width
// slider, the borders' memory per side, the slide sounds, and closing the editor while one slides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/editor/editor_gui.h"
#include "app/editor/editor_pickers.h"
#include "app/editor/editor_view_controller.h"
#include "app/editor/torvanda_editor_screens.h"
#include "common/editor/editor_state.h"
#include "common/resources/theme.h"
#include "common/sound/sound.h"
#include "tests/support/editor_screen_test.h"
#include "tests/support/theme_fixture.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/scroll_view.h"
#include "ui/slider.h"
#include "ui/ui_font.h"

namespace pickers_test {

// Drives the editor's pickers on a 568 x 320 screen with a loop advanced by hand and checks what
// the controller hears from them. A test opens a RecordingEditor, shows a picker, advances the
// loop past its slide, touches an option or the cover and then compares the recorded reports and
// the picker's presented place. The recorder passes its reports on to the base controller, whose
// own handling still runs. Sound counters are global and keep growing, so tests compare
// differences. Two tests build pickers on their own instead, to control which theme is current.
constexpr int kW = 568;
constexpr int kH = 320;

// A running count, so a test takes it before and after the act and compares the two.
uint32_t slides() { return sound_bank.effect_starts[SOUND_UI_SLIDE_SMALL]; }
uint32_t clicks() { return sound_bank.effect_starts[SOUND_UI_SMALL_BUTTON_DOWN]; }

// The controller with every report of a picker written down, with the slide sounds heard so far
// and the reporting picker's centre y at that moment.
class RecordingEditor : public EditorViewController {
 public:
  using EditorViewController::EditorViewController;
  // This and the overrides below note the report before calling the base, so the sound count and
  // centre are those of the moment the picker spoke, not of whatever the controller does in
  // answer.
  void roadTypePickerDidShow() override {
    note("typeShown", roadTypePickerView());
    EditorViewController::roadTypePickerDidShow();
  }
  void roadPickerDidSelectRoadType(const std::string& name) override {
    note("type(" + name + ")", roadTypePickerView());
    EditorViewController::roadPickerDidSelectRoadType(name);
  }
  void roadWidthPickerDidShow() override {
    note("widthShown", roadWidthPickerView());
    EditorViewController::roadWidthPickerDidShow();
  }
  void roadPickerDidSelectRoadWidth(int width) override {
    note("width(" + std::to_string(width) + ")", roadWidthPickerView());
    EditorViewController::roadPickerDidSelectRoadWidth(width);
  }
  void roadBordersPickerDidShow(View& picker) override {
    note("bordersShown", &picker);
    EditorViewController::roadBordersPickerDidShow(picker);
  }
  void roadPickerDidSelectBorder(const std::string& name, int side) override {
    // This report carries no picker, so its centre is noted as 0 and means nothing.
    note("border(" + name + "," + std::to_string(side) + ")", nullptr);
    EditorViewController::roadPickerDidSelectBorder(name, side);
  }
  void surfacePickerDidShow(View& picker) override {
    note("surfaceShown", &picker);
    EditorViewController::surfacePickerDidShow(picker);
  }
  void surfacePickerDidSelectGroundSurface(const std::string& name) override {
    note("surface(" + name + ")", nullptr);
    EditorViewController::surfacePickerDidSelectGroundSurface(name);
  }

  View* roadTypePickerView() {
    return dynamic_cast<TorvandaEditorGUI&>(*gui()).roadPropertiesMenuView()->roadTypePicker().get();
  }
  View* roadWidthPickerView() {
    return dynamic_cast<TorvandaEditorGUI&>(*gui()).roadPropertiesMenuView()->roadWidthPicker().get();
  }

  struct Report {
    std::string call;
    // The running count at the moment of the report, not the number of slides this report caused.
    uint32_t slides;
    float centreY;
  };
  std::vector<Report> reports;

 private:
  void note(const std::string& call, View* picker) {
    reports.push_back({call, slides(), picker ? picker->center().y : 0});
  }
};

class EditorPickersTest : public EditorScreenTest {
 protected:
  EditorPickersTest() : EditorScreenTest(kW, kH) {
    // At scale 1 the numbers in the tests are plain screen points.
    shell->phoneScale = 1;
    sound_init();
    // The slide counts depend on this: at volume 0 they stand still.
    sound_set_sfx_volume(1);
  }
  ~EditorPickersTest() override {
    // Comes first so that the editor closes while there is still sound to play through.
    close();
    sound_destroy();
  }

  // The fixture and the controller pointer share ownership of the editor, so both must be reset
  // before it can go. A second call replaces what the recorder held, reports included.
  void openRecording(const char* theme = "theme1") {
    recording = std::make_shared<RecordingEditor>(
        Json{{"start_type", 1}, {"width", 2}, {"height", 1}, {"theme", theme}},
        std::make_shared<TorvandaEditorScreens>(), store.settings());
    open(recording);
  }
  // This accessor and those below look the view up anew at each call, so they stay right after
  // openRecording is called again; a reference kept from before would not. Their static casts rely
  // on TorvandaEditorScreens having made the GUI.
  EditorRoadPropertiesMenu2& properties() {
    return *static_cast<TorvandaEditorGUI&>(*controller->gui()).roadPropertiesMenuView();
  }
  TorvandaEditorRoadTypePicker& typePicker() {
    return static_cast<TorvandaEditorRoadTypePicker&>(*properties().roadTypePicker());
  }
  TorvandaEditorRoadBordersPicker& leftPicker() {
    return static_cast<TorvandaEditorRoadBordersPicker&>(*properties().leftBorderPicker());
  }
  TorvandaEditorRoadBordersPicker& rightPicker() {
    return static_cast<TorvandaEditorRoadBordersPicker&>(*properties().rightBorderPicker());
  }
  TorvandaEditorRoadWidthPicker& widthPicker() {
    return static_cast<TorvandaEditorRoadWidthPicker&>(*properties().roadWidthPicker());
  }
  TorvandaEditorSurfacePicker& surfacePicker() {
    return static_cast<TorvandaEditorSurfacePicker&>(
        *static_cast<TorvandaEditorGUI&>(*controller->gui()).surfacePicker());
  }
  std::vector<std::string> reports() {
    std::vector<std::string> calls;
    for (const RecordingEditor::Report& report : recording->reports) calls.push_back(report.call);
    return calls;
  }
  // The dimmed cover: shown and taking taps, or brightened again.
  bool dimmed() {
    const Button& cover = *controller->modalOverlayView();
    // Compares the presented alpha exactly, so the loop must first have run past the cover's 0.5 s
    // fade.
    return cover.isUserInteractionEnabled() && cover.presentation().alpha == 0.5f;
  }
  // Not the opposite of dimmed(): part way through a fade both are false.
  bool bright() {
    const Button& cover = *controller->modalOverlayView();
    return !cover.isUserInteractionEnabled() && cover.presentation().alpha == 0;
  }

  std::shared_ptr<RecordingEditor> recording;
};

// The names the options would report, top to bottom; the no-border option gives an empty one.
std::vector<std::string> values(const EditorPickerList& list) {
  std::vector<std::string> all;
  for (const auto& button : list.buttons()) all.push_back(button->value());
  return all;
}

TEST_F(EditorPickersTest, TheListsFollowTheThemeWithNoBorderFirstAndOnlyGlobalGrounds) {
  openRecording("theme1");
  EXPECT_EQ(values(typePicker().list()), (std::vector<std::string>{"asphalt", "gravel", "dirt", "cobbles"}));
  EXPECT_EQ(values(leftPicker().list()), (std::vector<std::string>{"", "border_grass", "border_stones"}));
  EXPECT_EQ(values(surfacePicker().list()), (std::vector<std::string>{"grass"}));
  // Road options are 51 high, so the third starts at 2 x 51 = 102 and four fill 204; three borders
  // fill 153. Grounds are 75 high.
  EXPECT_EQ(typePicker().list().buttons()[2]->frame(), rect_make(0, 102, 108, 51));
  EXPECT_EQ(typePicker().list().scrollView()->contentSize(), (Size{108, 204}));
  EXPECT_EQ(leftPicker().list().scrollView()->contentSize(), (Size{108, 153}));
  EXPECT_EQ(surfacePicker().list().buttons()[0]->frame(), rect_make(0, 0, 108, 75));
  EXPECT_EQ(surfacePicker().list().bottomCover()->frame(), rect_make(-1, 289, 108, 16));
  EXPECT_EQ(typePicker().list().bottomCover()->frame(), rect_make(0, 289, 108, 16));
  EXPECT_EQ(typePicker().column().label()->text(), "ROAD TYPE");
  EXPECT_EQ(leftPicker().column().label()->text(), "LEFT BORDER");
  EXPECT_EQ(rightPicker().column().label()->text(), "RIGHT BORDER");
  EXPECT_EQ(widthPicker().column().label()->text(), "ROAD WIDTH");
  EXPECT_EQ(surfacePicker().column().label()->text(), "GROUND");
  EXPECT_EQ(typePicker().column().label()->font().name, "Etelka Medium");
  EXPECT_EQ(ui_font_face("Etelka Medium").family, ui_font_face("EtelkaMedium").family);
  EXPECT_EQ(ui_font_face("Etelka Medium").weight, ui_font_face("EtelkaMedium").weight) << "no fallback face";
  for (const auto& button : typePicker().list().buttons())
    EXPECT_NE(button->currentBackgroundImage(), nullptr);
  for (const auto& button : leftPicker().list().buttons())
    EXPECT_NE(button->currentBackgroundImage(), nullptr);

  // Touch down: every option clicks but no-border.
  leftPicker().show();
  loop.advance(0.5);
  const std::vector<std::shared_ptr<EditorPickerOptionButton>>& options = leftPicker().list().buttons();
  for (size_t i = 0; i < options.size(); ++i) {
    const uint32_t before = clicks();
    // Sends the touch-down alone, so the click is counted without the lift that would choose.
    options[i]->sendActionsForControlEvents(kControlEventTouchDown);
    EXPECT_EQ(clicks(), before + (i == 0 ? 0u : 1u)) << "option " << i;
  }
  const uint32_t before = clicks();
  typePicker().list().buttons()[0]->sendActionsForControlEvents(kControlEventTouchDown);
  EXPECT_EQ(clicks(), before + 1);
}

TEST_F(EditorPickersTest, AThemeWithoutGlobalGroundsGivesAnEmptySurfacePicker) {
  ThemePtr theme = test_load_fixture_theme("full.json");
  // A ground counts as global when the first character of this field is not zero, so clearing the
  // field takes that from each one. The theme is declared before the scene and picker and so
  // outlives them.
  for (ThemeSurface& surface : theme->surfaces) std::memset(surface.global, 0, sizeof surface.global);
  ScopedScene scene(theme.get(), 1, 1);
  TorvandaEditorSurfacePicker picker(rect_make(0, kH, 144, 300));
  EXPECT_TRUE(picker.list().buttons().empty());
  EXPECT_EQ(picker.list().scrollView()->contentSize().height, 0);
}

// The GUI may be built before any theme is current; the pickers take their options from the theme
// current when they are shown, and again when another theme has become current since.
TEST_F(EditorPickersTest, PickersBuiltWithoutAThemeTakeTheirOptionsWhenShown) {
  auto editor = std::make_shared<EditorViewController>(
      Json{{"start_type", 1}, {"width", 2}, {"height", 1}, {"theme", "theme1"}},
      std::make_shared<TorvandaEditorScreens>(), store.settings());
  // Declared outside the block so that the same pickers, built with no theme, live on into the
  // loop over the themes.
  std::unique_ptr<TorvandaEditorSurfacePicker> surface;
  std::unique_ptr<TorvandaEditorRoadTypePicker> type;
  std::unique_ptr<TorvandaEditorRoadBordersPicker> borders;
  {
    // For this block no theme is current.
    ScopedScene none(nullptr, 0, 0);
    editor->view();
    EXPECT_NE(TorvandaEditorScreens().makeGUI(*editor), nullptr);
    surface = std::make_unique<TorvandaEditorSurfacePicker>(rect_make(0, kH, 144, 300));
    type = std::make_unique<TorvandaEditorRoadTypePicker>(rect_make(0, kH, 110, 300));
    borders = std::make_unique<TorvandaEditorRoadBordersPicker>(rect_make(0, kH, 110, 300));
    EXPECT_TRUE(surface->list().buttons().empty());
  }
  const auto values = [](const EditorPickerList& list) {
    std::vector<std::string> all;
    for (const auto& button : list.buttons()) all.push_back(button->value());
    return all;
  };
  // The first round fills pickers built with no theme; the second replaces theme1's options with
  // theme2's in the same pickers, without hiding them in between.
  for (const char* name : {"theme1", "theme2"}) {
    SCOPED_TRACE(name);
    Theme* theme = res_find_theme(name);
    ASSERT_NE(theme, nullptr);
    ScopedScene scene(theme, 1, 1);
    surface->show();
    type->show();
    borders->show();
    std::vector<std::string> grounds, roads, borderNames{""};
    for (const ThemeSurface& ground : theme->surfaces)
      if (ground.global[0]) grounds.emplace_back(ground.name);
    for (uint32_t i = 0; i < theme->road_surfaces.size; ++i) roads.emplace_back(theme->road_surfaces[i].name);
    for (uint32_t i = 0; i < theme->road_borders.size; ++i)
      borderNames.emplace_back(theme->road_borders[i].name);
    EXPECT_EQ(values(surface->list()), grounds);
    EXPECT_EQ(values(type->list()), roads);
    EXPECT_EQ(values(borders->list()), borderNames);
    EXPECT_EQ(surface->list().scrollView()->contentSize().height, 75.0f * static_cast<float>(grounds.size()));
  }
}

TEST_F(EditorPickersTest, EachPickerRisesToTheCentreLineAndSinksAfterItsChoice) {
  openRecording();
  struct Case {
    const char* name;
    View& picker;
    std::function<void()> show;
    std::function<void()> choose;
    std::function<void()> chooseAgain;
    // The wait between a choice and the start of the sinking: 0.2 s for the border pickers, 0.15 s
    // for the others.
    double delay;
    std::string report;
  };
  // The width picker is opened at 9 and confirmed without moving the slider, hence width(9).
  // Theme1 has one global ground, so the surface case touches the same option again.
  const std::vector<Case> cases = {
      {"type", typePicker(), [&] { typePicker().show(); }, [&] { touch(*typePicker().list().buttons()[1]); },
       [&] { touch(*typePicker().list().buttons()[2]); }, 0.15, "type(gravel)"},
      {"left border", leftPicker(), [&] { leftPicker().show(); },
       [&] { touch(*leftPicker().list().buttons()[2]); }, [&] { touch(*leftPicker().list().buttons()[1]); },
       0.2, "border(border_stones,0)"},
      {"right border", rightPicker(), [&] { rightPicker().show(); },
       [&] { touch(*rightPicker().list().buttons()[0]); }, [&] { touch(*rightPicker().list().buttons()[1]); },
       0.2, "border(,1)"},
      {"width", widthPicker(), [&] { widthPicker().show(9); },
       [&] { widthPicker().slider()->sendActionsForControlEvents(kControlEventTouchUpInside); },
       [&] { touch(*widthPicker().slider()); }, 0.15, "width(9)"},
      {"surface", surfacePicker(), [&] { surfacePicker().show(); },
       [&] { touch(*surfacePicker().list().buttons()[0]); },
       [&] { touch(*surfacePicker().list().buttons()[0]); }, 0.15, "surface(grass)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recording->reports.clear();
    EXPECT_FALSE(c.picker.isUserInteractionEnabled()) << "below the screen, taking no touches";
    c.show();
    EXPECT_FALSE(c.picker.isHidden());
    loop.advance(0.25);
    EXPECT_EQ(c.picker.presentation().center.x + c.picker.bounds().size.width / 2, kW / 2)
        << "right edge on the centre line";
    // Half of the picker's 300 points is 150, so it stands with its centre at 170 and its edge at
    // 320.
    EXPECT_EQ(c.picker.presentation().center.y + 150, kH) << "bottom edge on the bottom";
    // Together 0.55 s, just past the cover's fade, which outlasts the rise.
    loop.advance(0.3);
    EXPECT_TRUE(dimmed()) << "the cover after its 0.5 s";
    c.choose();
    EXPECT_TRUE(c.picker.isUserInteractionEnabled() == false);
    c.chooseAgain();  // while it waits and slides: nothing
    loop.advance(c.delay);
    EXPECT_EQ(c.picker.presentation().center.y, kH - 150) << "still up after the delay";
    // The sinking starts now, so this tap falls into the slide where the earlier one fell into the
    // wait.
    c.chooseAgain();
    loop.advance(0.4);
    EXPECT_EQ(c.picker.presentation().center.y, kH + 150) << "wholly below";
    // Exactly one showing and one choice; a repeat taken from either chooseAgain would add a third
    // entry.
    EXPECT_EQ(reports(), (std::vector<std::string>{c.report.starts_with("border")  ? "bordersShown"
                                                   : c.report.starts_with("type")  ? "typeShown"
                                                   : c.report.starts_with("width") ? "widthShown"
                                                                                   : "surfaceShown",
                                                   c.report}));
    loop.advance(0.5);
    EXPECT_TRUE(bright());
    EXPECT_EQ(c.picker.isHidden(), &c.picker != &widthPicker()) << "the list pickers hide";
  }
}

TEST_F(EditorPickersTest, ATapOnTheCoverReportsNoChangeAndAlwaysBrightens) {
  openRecording();
  struct Case {
    std::function<void()> show;
    std::vector<std::string> reports;
  };
  // What a cancel reports differs: an empty name for the type and the surface, -1 for the width,
  // and nothing for the borders, whose list ends with the showing.
  const std::vector<Case> cases = {
      {[&] { typePicker().show(); }, {"typeShown", "type()"}},
      {[&] { widthPicker().show(6); }, {"widthShown", "width(-1)"}},
      {[&] { leftPicker().show(); }, {"bordersShown"}},
      {[&] { rightPicker().show(); }, {"bordersShown"}},
      {[&] { surfacePicker().show(); }, {"surfaceShown", "surface()"}},
  };
  for (const Case& c : cases) {
    recording->reports.clear();
    c.show();
    loop.advance(0.6);
    EXPECT_TRUE(dimmed());
    // Keeps hold of the picker, so its place can still be read after the cover's tap has closed
    // it.
    const std::shared_ptr<View> picker = controller->displayedOverlay();
    window->touchBegan(1, {10, 10});  // the cover, left of every picker
    window->touchEnded(1, {10, 10});
    loop.advance(0.6);
    EXPECT_EQ(reports(), c.reports);
    EXPECT_TRUE(bright());
    EXPECT_EQ(picker->presentation().center.y, kH + 150) << "down at once";
  }
}

TEST_F(EditorPickersTest, TheWidthSliderGivesWholeMetresFrom4To14) {
  openRecording();
  TorvandaEditorRoadWidthPicker& picker = widthPicker();
  Slider& slider = *picker.slider();
  picker.show(9);
  EXPECT_EQ(slider.value(), 9);
  EXPECT_EQ(picker.widthLabel()->text(), "9m");
  EXPECT_TRUE(slider.isEnabled());
  struct Row {
    float value;
    const char* label;
    int width;
  };
  // Halves round up, 7.5 to 8, and values beyond the ends are held: 30 gives 14 and -2 gives 4.
  for (const Row& row :
       {Row{7.6f, "8m", 8}, Row{7.4f, "7m", 7}, Row{7.5f, "8m", 8}, Row{30, "14m", 14}, Row{-2, "4m", 4}}) {
    slider.setValue(row.value);
    slider.sendActionsForControlEvents(kControlEventValueChanged);
    EXPECT_EQ(picker.widthLabel()->text(), row.label) << row.value;
    EXPECT_EQ(picker.width(), row.width) << row.value;
  }
  // The touches below aim at places on the window, so the picker must have finished rising.
  loop.advance(0.5);

  // A finger on the upright slider: low is narrow, high is wide; lifted far outside, it confirms.
  recording->reports.clear();
  // The slider is turned upright, so its corners can come out in either order in the window; the
  // smaller coordinate and the absolute difference give a proper rectangle.
  const Point a = slider.convertPointToView({0, 0}, nullptr);
  const Point b =
      slider.convertPointToView({slider.bounds().size.width, slider.bounds().size.height}, nullptr);
  const Rect track =
      rect_make(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
  EXPECT_GT(track.size.height, track.size.width) << "upright";
  const Point bottom = {track.midX(), track.maxY() - 2};
  const Point top = {track.midX(), track.minY() + 2};
  // Touching near an end sets the width at once, without a drag; 2 points in keeps the touch on
  // the slider.
  window->touchBegan(1, bottom);
  EXPECT_EQ(picker.width(), 4);
  window->touchMoved(1, top);
  EXPECT_EQ(picker.width(), 14);
  EXPECT_EQ(picker.widthLabel()->text(), "14m");
  // Only x changes, so the width stays 14; the lift 200 points to the side still confirms.
  window->touchMoved(1, {top.x + 200, top.y});
  window->touchEnded(1, {top.x + 200, top.y});
  EXPECT_EQ(reports(), (std::vector<std::string>{"width(14)"}));
}

TEST_F(EditorPickersTest, ABordersPickerReopensWithItsSidesLastChoiceTheOthersWithNone) {
  openRecording();
  leftPicker().show();
  loop.advance(0.5);
  touch(*leftPicker().list().buttons()[1]);
  // Long enough for the wait, the sink and the cover, so the next picker opens on a settled
  // editor.
  loop.advance(1);
  typePicker().show();
  loop.advance(0.5);
  touch(*typePicker().list().buttons()[3]);
  loop.advance(1);
  surfacePicker().show();
  loop.advance(0.5);
  touch(*surfacePicker().list().buttons()[0]);
  loop.advance(1);

  // An option is marked when its selected image is not hidden; one flag an option, in list order.
  auto marked = [](const EditorPickerList& list) {
    std::vector<bool> shown;
    for (const auto& button : list.buttons()) shown.push_back(!button->selectedImage()->isHidden());
    return shown;
  };
  leftPicker().show();
  EXPECT_EQ(marked(leftPicker().list()), (std::vector<bool>{false, true, false}));
  controller->modalOverlayTap();
  loop.advance(1);
  rightPicker().show();
  EXPECT_EQ(marked(rightPicker().list()), (std::vector<bool>{false, false, false})) << "the other side";
  controller->modalOverlayTap();
  loop.advance(1);
  typePicker().show();
  // The fourth road type was chosen above, yet nothing is marked.
  EXPECT_EQ(marked(typePicker().list()), (std::vector<bool>{false, false, false, false}));
  controller->modalOverlayTap();
  loop.advance(1);
  surfacePicker().show();
  EXPECT_EQ(marked(surfacePicker().list()), (std::vector<bool>{false}));
}

// Slide sounds heard when the picker tells the controller it shows and when it reports the choice,
// and where it stood when it said it shows (placed before or after telling).
TEST_F(EditorPickersTest, TheSlideSoundsFollowEachPickersOrder) {
  openRecording();
  struct Case {
    const char* name;
    std::function<void()> show;
    std::function<void()> choose;
    // Counted from the start of the case: 1, 2 means that the rising sound came before the showing
    // was told and the sinking sound before the choice was. The borders picker has 0, 0, so it has
    // played no slide by the time its choice is reported.
    uint32_t atShow, atChoice;
    bool placedBeforeTelling;
  };
  const std::vector<Case> cases = {
      {"type", [&] { typePicker().show(); }, [&] { touch(*typePicker().list().buttons()[0]); }, 1, 2, true},
      {"width", [&] { widthPicker().show(5); },
       [&] { widthPicker().slider()->sendActionsForControlEvents(kControlEventTouchUpInside); }, 1, 2, true},
      {"borders", [&] { leftPicker().show(); }, [&] { touch(*leftPicker().list().buttons()[0]); }, 0, 0,
       false},
      {"surface", [&] { surfacePicker().show(); }, [&] { touch(*surfacePicker().list().buttons()[0]); }, 1, 2,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recording->reports.clear();
    const uint32_t start = slides();
    c.show();
    loop.advance(0.5);
    c.choose();
    loop.advance(1);
    ASSERT_EQ(recording->reports.size(), 2u);
    EXPECT_EQ(recording->reports[0].slides - start, c.atShow);
    EXPECT_EQ(recording->reports[1].slides - start, c.atChoice);
    if (c.placedBeforeTelling) {
      // At that moment the centre is on the screen's bottom edge, 320, between 470 when wholly
      // below and 170 when risen.
      EXPECT_EQ(recording->reports[0].centreY, kH);
    }
  }
  sound_set_sfx_volume(0);
  const uint32_t quiet = slides();
  typePicker().show();
  controller->modalOverlayTap();
  EXPECT_EQ(slides(), quiet) << "no sound at volume 0";
}

TEST_F(EditorPickersTest, ClosingTheEditorWhileAPickerWaitsToSinkReachesNothingFreed) {
  openRecording();
  // One round each for the type, left border, width and surface pickers; a round ends with the
  // editor closed, so later ones open a new one.
  for (int i = 0; i < 4; ++i) {
    if (i > 0) openRecording();
    // Weak, so that the test itself does not keep the picker alive.
    std::weak_ptr<View> picker;
    if (i == 0) {
      typePicker().show();
      loop.advance(0.5);
      touch(*typePicker().list().buttons()[0]);
      picker = properties().roadTypePicker();
    } else if (i == 1) {
      leftPicker().show();
      loop.advance(0.5);
      touch(*leftPicker().list().buttons()[0]);
      picker = properties().leftBorderPicker();
    } else if (i == 2) {
      widthPicker().show(6);
      loop.advance(0.5);
      widthPicker().slider()->sendActionsForControlEvents(kControlEventTouchUpInside);
      picker = properties().roadWidthPicker();
    } else {
      surfacePicker().show();
      loop.advance(0.5);
      touch(*surfacePicker().list().buttons()[0]);
      picker = static_cast<TorvandaEditorGUI&>(*controller->gui()).surfacePicker();
    }
    // Within the shortest wait of 0.15 s, so the choice's step is still pending when the editor
    // goes.
    loop.advance(0.05);
    // The picker goes with the last owner of the editor, so the window and both pointers to the
    // controller are dropped.
    window.reset();
    controller.reset();
    recording.reset();
    EXPECT_TRUE(picker.expired()) << "the picker goes with the editor";
    // Runs past the time the sinking was due; whatever is still queued must cope with the picker
    // being gone.
    loop.advance(1);
  }
}

}  // namespace pickers_test

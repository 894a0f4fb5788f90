// What the player sees of the editor's GUI layer, drawn with GL on a phone and a tablet: the right
// menu and the map button over the track, the help bar hanging from the top, the overview with only
// the map button, the info bar, the tutorial's bubble at steps 8 and 31, each road panel risen from
// the bottom edge with its caption and buttons, and each picker standing left of the centre line
// over the dimmed editor with its caption and options; on a phone, a notch phone and a tablet, the
// main menu open, each tool strip, the right menu unfolded and the forest, surface, sun and object
// panels.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/editor/editor_buttons.h"
#include "app/editor/editor_context_help.h"
#include "app/editor/editor_gui.h"
#include "app/editor/editor_menus.h"
#include "app/editor/editor_pickers.h"
#include "app/editor/editor_scenery_panels.h"
#include "app/editor/editor_tool_menus.h"
#include "app/editor/editor_tutorial.h"
#include "app/editor/editor_view_controller.h"
#include "app/editor/torvanda_editor_screens.h"
#include "app/shell/torvanda_controller.h"
#include "common/editor/editor_modes.h"
#include "common/editor/editor_state.h"
#include "common/utils/device.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/picture_ink.h"
#include "ui/button.h"

namespace {

// Draws the editor's GUI to pictures and counts pixels in them by colour, to check what a player
// would see and where. The predicates name the colours; ink() gives the count and extent of the
// matching pixels in an area, mostly one taken from a view's own place. The fixtures build a real
// editor, lay its GUI view on a flat green stage in place of the track, and run once for each
// device model listed for the suite. A test shows something, advances the loop until it rests, and
// then draws and measures.
bool dark_button(const UIImage::Pixel& p) { return p.r < 70 && p.g < 70 && p.b < 70; }
// Loose enough to take the paler edge pixels of thin icon lines, where info_white below takes
// almost pure white.
bool icon_white(const UIImage::Pixel& p) { return p.r > 150 && p.g > 150 && p.b > 150; }
// The stand-in track under the layer: a muddy green.
bool track_green(const UIImage::Pixel& p) { return p.g > 90 && p.g > p.r + 20 && p.g > p.b + 30; }
bool info_white(const UIImage::Pixel& p) { return p.r > 240 && p.g > 240 && p.b > 240; }
bool bubble_yellow(const UIImage::Pixel& p) { return p.r > 200 && p.g > 140 && p.b < 120; }
// The bar's fill over its dark track: the track darkens what lies below to at most 0.4 of it.
bool bar_fill(const UIImage::Pixel& p) { return p.r > 115 && p.r > p.b + 35; }
// Up to 140, so the softened edges of small dark text on the white bar count too.
bool info_text(const UIImage::Pixel& p) { return p.r < 140 && p.g < 140 && p.b < 140; }
// The same green under the cover at half black.
bool dimmed_green(const UIImage::Pixel& p) { return p.g > 40 && p.g < 75 && p.g > p.r + 10; }
// White 0.1 at 0.8 over the green.
bool panel_dark(const UIImage::Pixel& p) { return p.r < 60 && p.g < 60 && p.b < 60; }
bool white(const UIImage::Pixel& p) { return p.r > 170 && p.g > 170 && p.b > 170; }
// Takes in pictures of whatever colour, but the green track as well, so it proves something only
// where the dark panel lies behind.
bool not_dark(const UIImage::Pixel& p) { return !panel_dark(p); }
// The editor's mark of the chosen mode and tool, 0x17D2FA.
bool chosen_blue(const UIImage::Pixel& p) { return p.b > 180 && p.g > 140 && p.r < 110; }
bool sign_red(const UIImage::Pixel& p) { return p.r > 170 && p.g < 110 && p.b < 100; }

// Carries two opposite corners over to root and rebuilds the rectangle from them, as a turned view
// can swap which corner is the smaller. The result is in root's coordinates, which fit the picture
// when root is what was drawn.
Rect pixels_in(const View& view, const View& root) {
  const Point a = view.convertPointToView(view.bounds().origin, &root);
  const Point b = view.convertPointToView({view.bounds().maxX(), view.bounds().maxY()}, &root);
  return rect_make(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

class EditorPicturesTest : public DevicePicturesTest {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }

  void SetUp() override {
    DevicePicturesTest::SetUp();
    root = TorvandaController::create(world.shellServices(settings));
    loop.advance(3.2);
    editor = std::make_shared<EditorViewController>(
        Json{{"start_type", 1}, {"width", 2}, {"height", 1}, {"theme", "theme1"}},
        std::make_shared<TorvandaEditorScreens>(), settings);
    editor->view();
    editor->update();  // opens the track, which makes its theme current, and builds the GUI
    // A failed assertion here also skips the test's body, which relies on gui() being there.
    ASSERT_TRUE(editor->isPreloaded());
    stage = std::make_shared<View>(rect_make(0, 0, w(), h()));
    // This colour is 78, 122, 50: track_green takes it, and at half black it is 39, 61, 25, which
    // dimmed_green takes and track_green does not. Changing it means changing both predicates.
    stage->setBackgroundColor(colorWithHex(0x4E7A32));
    stage->addSubview(editor->guiView());
    // editor_state is global, so a test must not depend on what the one before it left there.
    editor_state.mode = 0;
    editor_state.minimap_shown = false;
  }
  void TearDown() override {
    DevicePicturesTest::TearDown();
    // These two outlive the fixture, so they are put back for the next test.
    editor_state.minimap_shown = false;
    EditorTutorial::setSharedInstance(nullptr);
  }
  TorvandaEditorGUI& gui() { return static_cast<TorvandaEditorGUI&>(*editor->gui()); }

  std::shared_ptr<TorvandaController> root;
  std::shared_ptr<EditorViewController> editor;
  std::shared_ptr<View> stage;
};

TEST_P(EditorPicturesTest, TheRightMenuAndTheMapButtonOverTheTrackWithTheHelpBarHanging) {
  editor->contextHelp()->show();
  loop.advance(1);
  const UIImage& picture = *draw(*stage, "editor_gui");
  const Rect hamburger = pixels_in(*gui().rightMenuView()->hamburgerButton(), *stage);
  const Ink dark = ink(picture, hamburger, dark_button);
  // A third of the square is enough: a full circle covers about 78 % of it and the white icon
  // takes its share.
  EXPECT_GT(dark.count, hamburger.size.width * hamburger.size.height / 3) << "the dark round button";
  EXPECT_GT(ink(picture, hamburger, icon_white).count, 10) << "its white bars";
  const Rect map = pixels_in(*gui().mapButton(), *stage);
  EXPECT_GT(ink(picture, map, icon_white).count, 10) << "the zoom icon";
  EXPECT_LT(map.maxX(), hamburger.minX()) << "left of the right menu";

  const Rect help = pixels_in(*editor->contextHelp(), *stage);
  EXPECT_NEAR(help.minY(), 5 * TorvandaController::iphone_scale(), 1) << "hanging below the top";
  EXPECT_GT(ink(picture, help, dark_button).count, help.size.width * help.size.height / 2) << "the dark bar";
  EXPECT_GT(ink(picture, help, icon_white).count, 40) << "its text";
  // The lower half holds w x h / 2 pixels, so a third of the picture means two thirds of that
  // half.
  EXPECT_GT(ink(picture, rect_make(0, h() / 2, w(), h() / 2), track_green).count, w() * h() / 3)
      << "the track shows through below";
}

TEST_P(EditorPicturesTest, TheOverviewLeavesOnlyTheMapButtonWithItsCloseIconAtTheRightEdge) {
  editor->contextHelp()->show();
  loop.advance(1);
  // Measured before the overview hides the menu; its bottom sets the height of the strip searched
  // below.
  const Rect hamburger = pixels_in(*gui().rightMenuView()->hamburgerButton(), *stage);
  gui().showMinimap();
  loop.advance(1);
  const UIImage& picture = *draw(*stage, "editor_overview");
  const Rect map = pixels_in(*gui().mapButton(), *stage);
  // The search spans the whole width, so the dark extent matches the map button only if no other
  // dark thing is left in the strip.
  const Ink dark = ink(picture, rect_make(0, 0, w(), hamburger.maxY() + 20), dark_button);
  EXPECT_NEAR(dark.x0, map.minX(), 2) << "nothing dark but the map button: menus and help bar hidden";
  EXPECT_NEAR(dark.width(), map.size.width, 3);
  EXPECT_NEAR(dark.height(), map.size.height, 3);
  EXPECT_GT(map.minX(), w() - 60 * TorvandaController::iphone_scale());
  EXPECT_GT(ink(picture, map, icon_white).count, 10) << "the close icon";
}

TEST_P(EditorPicturesTest, TheInfoBarLiesAlongTheTopWithItsDarkText) {
  std::shared_ptr<View> info = EditorInfoView::create("Track saved", 2.0);
  editor->guiView()->addSubview(info);
  loop.advance(0.5);
  const UIImage& picture = *draw(*stage, "editor_info");
  const float s = TorvandaController::iphone_scale();
  const Rect bar = rect_make(0, 0, w(), 40 * s);
  EXPECT_GT(ink(picture, bar, info_white).count, w() * 40 * s / 2) << "a white bar";
  const Ink text = ink(picture, bar, info_text);
  EXPECT_GT(text.count, 20) << "the message";
  // The middle between the leftmost and rightmost text pixel, allowed 8 scaled points of slack.
  EXPECT_NEAR((text.x0 + text.x1) / 2.0f, w() / 2, 8 * s) << "centred";
}

TEST_P(EditorPicturesTest, TheBubbleFillsAQuarterAtStep8AndSitsLeftOfTheMiddleAtStep31) {
  auto tutorial = std::make_shared<TorvandaEditorTutorial>();
  EditorTutorial::setSharedInstance(tutorial);
  tutorial->startTutorial();
  tutorial->setStep(8);
  loop.advance(1);
  // The bubble is sought in the root controller's view, not on the green stage that the other
  // tests draw.
  View& screen = *root->view();
  const UIImage& at8 = *draw(screen, "editor_bubble_8");
  const Rect bubble = pixels_in(*tutorial->view(), screen);
  const float shown = isTablet() ? 1 : 0.7f;
  EXPECT_NEAR(bubble.size.width, 410 * shown, 1);
  // The area is 250 x 130 with 200 x 100 of it to be yellow, about 62 %, which leaves room for the
  // text.
  EXPECT_GT(
      ink(at8, rect_make(bubble.minX() + 140 * shown, bubble.minY(), 250 * shown, 130 * shown), bubble_yellow)
          .count,
      200 * shown * 100 * shown)
      << "the yellow panel";
  const float row = bubble.minY() + 158 * shown;
  // A row one pixel high through the progress bar; the width of the filled part is read from it.
  const Ink fill = ink(at8, rect_make(bubble.minX(), row, bubble.size.width, 1), bar_fill);
  // Step 8 of 32 fills a quarter: 410 x 8 / 32 = 102.5, or 71.75 on a phone.
  EXPECT_NEAR(fill.width(), 102.5f * shown, 3) << "a quarter of the bar";
  EXPECT_NEAR(bubble.maxX(), w() - 60 * TorvandaController::iphone_scale(), 2);

  tutorial->setStep(31);
  loop.advance(1);
  const UIImage& at31 = *draw(screen, "editor_bubble_31");
  const Rect moved = pixels_in(*tutorial->view(), screen);
  EXPECT_NEAR(moved.maxX(), w() / 2, 2) << "its right edge on the centre line";
  // Reuses the row measured at step 8, which fits as long as the bubble moves sideways and keeps
  // its height.
  const Ink fill31 = ink(at31, rect_make(moved.minX(), row, moved.size.width, 1), bar_fill);
  EXPECT_NEAR(fill31.width(), 410 * shown * 31 / 32, 3);
}

TEST_P(EditorPicturesTest, EachRoadPanelRisesWithItsCaptionAndButtons) {
  const float s = TorvandaController::iphone_scale();
  struct Panel {
    const char* name;
    std::shared_ptr<EditorBottomMenu> view;
  };
  const std::vector<Panel> panels = {{"editor_panel_shape", gui().roadShapeMenu()},
                                     {"editor_panel_selector", gui().roadSegmentSelectorView()},
                                     {"editor_panel_bridges", gui().roadBridgeMenu()},
                                     {"editor_panel_hills", gui().roadHillsMenu()},
                                     {"editor_panel_properties", gui().roadPropertiesMenuView()}};
  for (const Panel& panel : panels) {
    SCOPED_TRACE(panel.name);
    panel.view->show();
    loop.advance(0.5);
    const UIImage& picture = *draw(*stage, panel.name);
    const Rect area = pixels_of(*panel.view, *stage);
    EXPECT_NEAR(area.minY(), h() - 40 * s, 1) << "40 points up";
    const Rect shown = rect_make(area.minX(), area.minY(), area.size.width, h() - area.minY());
    // Two points high, below the buttons and 8 points in from both sides, where the panel's
    // background should lie bare.
    const Rect belowButtons =
        rect_make(area.minX() + 8 * s, area.minY() + 37 * s, area.size.width - 16 * s, 2 * s);
    EXPECT_GT(ink(picture, belowButtons, panel_dark).count,
              belowButtons.size.width * belowButtons.size.height * 0.7f)
        << "the dark panel";
    const Ink light = ink(picture, shown, white);
    EXPECT_GT(light.count, 30) << "caption and buttons";
    EXPECT_GE(light.x0, area.minX());
    // Ten points high and ending ten above the panel, so the panel's own top edge cannot count.
    EXPECT_GT(ink(picture, rect_make(0, area.minY() - 20 * s, w(), 10 * s), track_green).count,
              w() * 10 * s / 2)
        << "the track above";
    panel.view->hide();
    loop.advance(0.5);
  }
}

TEST_P(EditorPicturesTest, EachPickerStandsOverTheDimmedEditor) {
  auto& properties = *gui().roadPropertiesMenuView();
  struct Picker {
    const char* name;
    std::function<void()> show;
    std::shared_ptr<View> view;
  };
  // The pickers come from two places, the road properties menu and the GUI itself, and the width
  // one must be told its starting width, here 8.
  const std::vector<Picker> pickers = {
      {"editor_picker_type", [&] { properties.roadTypePicker()->show(); }, properties.roadTypePicker()},
      {"editor_picker_left", [&] { properties.leftBorderPicker()->show(); }, properties.leftBorderPicker()},
      {"editor_picker_width", [&] { properties.roadWidthPicker()->show(8); }, properties.roadWidthPicker()},
      {"editor_picker_surface", [&] { gui().surfacePicker()->show(); }, gui().surfacePicker()},
  };
  for (const Picker& picker : pickers) {
    SCOPED_TRACE(picker.name);
    picker.show();
    loop.advance(0.6);
    const UIImage& picture = *draw(*stage, picker.name);
    const Rect area = pixels_of(*picker.view, *stage);
    EXPECT_NEAR(area.maxX(), w() / 2, 1);
    EXPECT_NEAR(area.maxY(), h(), 1);
    // The column: its dark background, the caption at its top and the options (or slider) below.
    const Rect column = rect_make(area.minX(), area.minY(), 108, 300);
    // The column's sizes here and below are used unscaled, unlike the panels', whose points are
    // multiplied by iphone_scale().
    EXPECT_GT(ink(picture, rect_make(column.minX(), column.minY() + 10, 108, 44), panel_dark).count,
              108 * 44 / 3)
        << "the dark column";
    EXPECT_GT(ink(picture, rect_make(column.minX(), column.minY() + 19, 110, 35), white).count, 40)
        << "caption";
    // The first option's picture, or the upright slider.
    const Rect options = picker.view.get() == properties.roadWidthPicker().get()
                             ? rect_make(column.minX() + 45, column.minY() + 110, 20, 150)
                             : rect_make(column.minX() + 4, column.minY() + 60, 100, 40);
    // A quarter is asked for, since both the option pictures and the narrow slider leave dark
    // column around them.
    EXPECT_GT(ink(picture, options, not_dark).count, options.size.width * options.size.height / 4)
        << "options";
    // Left and right of it, the editor under the cover.
    const Rect right = rect_make(w() / 2 + 20, 0, w() / 2 - 40, h());
    // From 20 past the centre line to 20 short of the right edge, so the picker on the left cannot
    // count.
    EXPECT_GT(ink(picture, right, dimmed_green).count, right.size.width * right.size.height / 2) << "dimmed";
    // Not one pixel may keep the full green: dimmed, its 61 falls short of the 90 that track_green
    // asks.
    EXPECT_EQ(ink(picture, right, track_green).count, 0);
    // Closes by a cancel; the second after it lets the cover brighten, or the next picture would
    // start out dimmed.
    editor->modalOverlayTap();
    loop.advance(1);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, EditorPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // rfind with position 0 matches at the start alone, so this tests for
                           // the prefix. Names must differ between the models of a suite.
                           return std::string(info.param).rfind("iPad", 0) == 0 ? "tablet" : "phone";
                         });

// The menus and the scenery panels, also on a phone with a notch.
class EditorMenuPicturesTest : public EditorPicturesTest {
 protected:
  float s() const { return TorvandaController::iphone_scale(); }
  // Part of the picture's name; a tablet and a phone without a notch both give plain.
  static std::string profile() { return hasNotch ? "notch" : "plain"; }
  // A dark round button with a white icon in the area.
  void expectIconButton(const UIImage& picture, const Rect& area, const char* what) {
    EXPECT_GT(ink(picture, area, dark_button).count, area.size.width * area.size.height / 4) << what;
    EXPECT_GT(ink(picture, area, icon_white).count, 8) << what << ": its icon";
  }
};

TEST_P(EditorMenuPicturesTest, TheMainMenuOpensToARowOfTheOtherThreeModes) {
  TorvandaEditorMainMenu& menu = *gui().mainMenuView();
  menu.show();
  loop.advance(1);
  const UIImage& picture = *draw(*stage, "editor_main_menu_" + profile());
  const Rect area = pixels_of(menu, *stage);
  EXPECT_NEAR(area.size.width, 200 * s(), 1);
  // The notch adds 25 points to the usual 4.
  EXPECT_NEAR(area.minX(), (hasNotch ? 29 : 4) * s(), 1) << "clear of the notch";
  const Rect active = pixels_of(*menu.activeButton(), *stage);
  EXPECT_GT(ink(picture, active, chosen_blue).count, active.size.width * active.size.height / 3)
      << "the chosen mode in blue";
  // The fourth mode, road, is the one the active button stands for.
  for (int mode : {kEditorModeScenery, kEditorModeSurface, kEditorModeRace}) {
    const Rect button = pixels_of(*menu.modeButton(mode), *stage);
    expectIconButton(picture, button, "mode button");
    EXPECT_GT(button.minX(), active.maxX() - 1);
  }
  EXPECT_EQ(ink(picture, rect_make(area.maxX() + 5, area.minY(), 60, area.size.height), dark_button).count, 0)
      << "nothing beyond the row";
}

TEST_P(EditorMenuPicturesTest, EachStripSlidesInAtTheLeftEdgeWithItsTools) {
  TorvandaEditorSubmenu& submenu = *gui().submenuView();
  for (int mode : {kEditorModeRoad, kEditorModeScenery, kEditorModeSurface, kEditorModeRace}) {
    SCOPED_TRACE(mode);
    // The strip of the round before is not hidden by the test, so this call also has to replace
    // it.
    submenu.showSubmenu(mode);
    loop.advance(1);
    const UIImage& picture = *draw(*stage, "editor_strip_" + std::to_string(mode) + "_" + profile());
    const Rect strip = pixels_of(*submenu.strip(mode), *stage);
    EXPECT_NEAR(strip.minX(), (hasNotch ? 29 : 4) * s(), 1);
    EXPECT_NEAR(strip.minY(), 56 * s(), 1);
    for (const auto& button : submenu.buttons(mode)) {
      const Rect area = pixels_of(*button, *stage);
      // The chosen tool is blue instead of dark, so it gets its own check.
      if (button == submenu.selectedButton()) {
        EXPECT_GT(ink(picture, area, chosen_blue).count, area.size.width * area.size.height / 4) << "chosen";
      } else {
        expectIconButton(picture, area, "tool");
      }
    }
    EXPECT_GT(
        ink(picture, rect_make(strip.maxX() + 4, strip.minY(), 40, strip.size.height), track_green).count,
        40 * strip.size.height / 2)
        << "the track beside it";
  }
}

TEST_P(EditorMenuPicturesTest, TheRightMenuUnfoldsToAColumnOfSixButtons) {
  TorvandaEditorRightMenu& menu = *gui().rightMenuView();
  menu.toggle();
  loop.advance(1);
  const UIImage& picture = *draw(*stage, "editor_right_menu_" + profile());
  const Rect area = pixels_of(menu, *stage);
  EXPECT_NEAR(area.size.height, 264 * s(), 1);
  // Listed in the order expected on the screen, top to bottom; the loop depends on it.
  const std::shared_ptr<EditorRoundButton> buttons[] = {menu.hamburgerButton(), menu.closeButton(),
                                                        menu.helpButton(),      menu.undoButton(),
                                                        menu.saveButton(),      menu.testRaceButton()};
  // Starts at -1 so that a first button at the very top passes; each bottom edge less 1 then lets
  // neighbours share a pixel.
  float y = -1;
  for (const auto& button : buttons) {
    const Rect place = pixels_of(*button, *stage);
    EXPECT_GT(place.minY(), y) << "top to bottom";
    y = place.maxY() - 1;
    EXPECT_GT(ink(picture, place, icon_white).count, 8) << "an icon";
  }
  if (hasNotch) {
    EXPECT_LT(area.maxX(), w() - 25 * s()) << "clear of the notch";
  }
}

TEST_P(EditorMenuPicturesTest, EachSceneryPanelRisesWithItsControls) {
  editor_set_mode_ground_surface();
  gui().roadShapeMenu()->hide();  // the first tool's panel
  editor_state.forest_kind = 1;   // the forest panel marks forest 1
  struct Panel {
    const char* name;
    std::function<void()> show;
    std::shared_ptr<View> view;
    float height;
  };
  // Three panels show 40 points and the object picker 50; showing differs too, as the surface menu
  // is opened for drawing and the object picker with a group.
  const std::vector<Panel> panels = {
      {"editor_panel_forest_", [&] { gui().forestMenu()->show(); }, gui().forestMenu(), 40},
      {"editor_panel_surface_", [&] { gui().surfaceMenu()->showForDrawing(); }, gui().surfaceMenu(), 40},
      {"editor_panel_sun_", [&] { gui().sunMenu()->show(); }, gui().sunMenu(), 40},
      {"editor_panel_objects_", [&] { gui().objectPicker()->showWithGroup("house"); }, gui().objectPicker(),
       50},
  };
  for (const Panel& panel : panels) {
    SCOPED_TRACE(panel.name);
    panel.show();
    loop.advance(0.5);
    const UIImage& picture = *draw(*stage, panel.name + profile());
    const Rect area = pixels_of(*panel.view, *stage);
    EXPECT_NEAR(area.minY(), h() - panel.height * s(), 1) << "risen";
    const Rect shown = rect_make(area.minX(), area.minY(), area.size.width, h() - area.minY());
    EXPECT_GT(ink(picture, shown, panel_dark).count, shown.size.width * shown.size.height / 4)
        << "the dark panel";
    EXPECT_GT(ink(picture, rect_make(0, area.minY() - 20 * s(), w(), 10 * s()), track_green).count,
              w() * 10 * s() / 2)
        << "the track above";
    // The panels hold different things: the surface menu and the object picker are known by their
    // pictures, the rest by white caption and controls.
    if (panel.view == gui().surfaceMenu()) {
      // The no-surface item's red sign, then the ground thumbnails.
      const Rect first = rect_make(area.minX(), area.minY(), 50 * s(), 40 * s());
      EXPECT_GT(ink(picture, first, sign_red).count, 20) << "surface_thumb_none";
      // Starts after the 50 points of the no-surface item and keeps 2 pixels clear of the panel's
      // top edge.
      const Rect thumbs = rect_make(area.minX() + 50 * s(), area.minY() + 2, 150 * s(), 36 * s());
      EXPECT_GT(ink(picture, thumbs, not_dark).count, thumbs.size.width * thumbs.size.height / 2) << "ground";
    } else if (panel.view == gui().objectPicker()) {
      const Rect icons = rect_make(area.minX(), area.minY(), 200 * s(), 50 * s());
      EXPECT_GT(ink(picture, icons, not_dark).count, 200) << "the objects' pictures";
    } else {
      EXPECT_GT(ink(picture, shown, white).count, 40) << "caption and controls";
      if (panel.view == gui().forestMenu()) {
        // Button 1 answers to forest_kind = 1 set at the top of the test.
        const Rect first = pixels_of(*gui().forestMenu()->forestButton(1), *stage);
        EXPECT_GT(ink(picture, first, chosen_blue).count, first.size.width * first.size.height / 3)
            << "forest 1 chosen";
      }
    }
    // The object picker is hidden through its own type. A new panel that is not an
    // EditorBottomMenu needs a branch here as well, for the cast below would give null.
    if (panel.view == gui().objectPicker()) {
      gui().objectPicker()->hide();
    } else {
      std::dynamic_pointer_cast<EditorBottomMenu>(panel.view)->hide();
    }
    loop.advance(0.5);
  }
}

// Parameterised tests belong to the fixture they name, so the tests of EditorPicturesTest are not
// run again here; the notch phone gets the four above.
INSTANTIATE_TEST_SUITE_P(Devices, EditorMenuPicturesTest,
                         testing::Values("iPhone8,1", "iPhone10,3", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           const std::string model = info.param;
                           if (model.rfind("iPad", 0) == 0) return "tablet";
                           return model == "iPhone10,3" ? "notch" : "phone";
                         });

}  // namespace

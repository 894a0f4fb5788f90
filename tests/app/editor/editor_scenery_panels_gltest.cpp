// The forest, surface and sun panels and the object picker on the editor engine: what each writes
// into the engine, the button each marks from the engine's state when shown, the surface strip's two
// shapes, the sun relighting the scene, the public objects of a group, and a choice reaching a
// picker whose editor is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/editor/editor_buttons.h"
#include "app/editor/editor_gui.h"
#include "app/editor/editor_scenery_panels.h"
#include "app/editor/editor_tool_menus.h"
#include "app/editor/editor_view_controller.h"
#include "common/editor/editor_modes.h"
#include "common/editor/editor_state.h"
#include "common/editor/object_placement.h"
#include "common/editor/undo_stack.h"
#include "common/gfx/gfx_scene.h"
#include "common/gfx/gfx_state.h"
#include "common/resources/daytime_config.h"
#include "common/resources/theme.h"
#include "common/resources/vegetation_groups.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/editor_edits.h"
#include "tests/support/editor_screen_test.h"
#include "tests/support/fake_editor_screens.h"
#include "ui/list_view.h"
#include "ui/slider.h"
#include "ui/window.h"

namespace scenery_panels_test {

// The frames expected below are worked out from this screen size: a panel 440 wide centred on it
// starts at 568 / 2 - 220 = 64.
constexpr int kW = 568;
constexpr int kH = 320;

using Tool = TorvandaEditorSubmenu::Tool;

class EditorSceneryPanelsTest : public EditorScreenTest {
 protected:
  // The scale is fixed before a test opens the editor, because the positions and sizes expected
  // below are plain numbers of points.
  EditorSceneryPanelsTest() : EditorScreenTest(kW, kH) { shell->phoneScale = 1; }
  // The tutorial is reached through a shared pointer, so one installed by a test is taken out here
  // and cannot gate the taps of the next test.
  ~EditorSceneryPanelsTest() override { EditorTutorial::setSharedInstance(nullptr); }

  // These accessors follow the pointers of the open editor's gui, so a test calls openBlank()
  // before using them.
  EditorForestMenu& forest() { return *gui().forestMenu(); }
  EditorSurfaceMenu2& surface() { return *gui().surfaceMenu(); }
  EditorSunMenu& sun() { return *gui().sunMenu(); }
  EditorObjectPicker& objects() { return *gui().objectPicker(); }
  // The slider's value moved as a finger would, with its value-changed event.
  static void slide(Slider& slider, float value) {
    // The value is set before the event is sent, so that the panel's handler finds the new one.
    slider.setValue(value);
    slider.sendActionsForControlEvents(kControlEventValueChanged);
  }
};

// Kind and brush are separate values in the engine: the slider writes forest_brush, from which the
// engine works out the cells, and the buttons write forest_kind.
TEST_F(EditorSceneryPanelsTest, TheForestPanelWritesKindAndBrush) {
  openBlank("theme1");
  EXPECT_EQ(editor_state.forest_brush, 0.5f) << "set when the panel is made";
  EXPECT_EQ(forest().sizeSlider()->center(), (Point{335, 20}));
  // The top edge is at kH, the bottom of the screen, so the panel is made in its lowered place and
  // has to be shown before its buttons can be tapped.
  EXPECT_EQ(forest().frame(), rect_make(kW / 2 - 220, kH, 440, 60));
  for (const auto& [value, cells] : {std::pair{0.0f, 3}, {0.5f, 7}, {1.0f, 11}}) {
    slide(*forest().sizeSlider(), value);
    EXPECT_EQ(editor_state.forest_brush, value);
    EXPECT_EQ(editor_forest_brush_cells(), cells) << value;
  }

  forest().show();
  loop.advance(0.5);
  tap(*forest().forestButton(2));
  // Buttons are numbered from 1 and the groups from 0, so button 2 stands for
  // vegetation_groups[1]. Kind 0 is left for the eraser.
  EXPECT_EQ(editor_state.forest_kind, vegetation_groups[1].id) << "the second group's id";
  EXPECT_EQ(editor_state.forest_kind, 2);
  // The chosen button is marked by being disabled, so it takes no second tap. Choosing another one
  // has to enable it again, as the eraser does below.
  EXPECT_FALSE(forest().forestButton(2)->isEnabled()) << "marked chosen";
  tap(*forest().eraserButton());
  EXPECT_EQ(editor_state.forest_kind, 0);
  EXPECT_TRUE(forest().forestButton(2)->isEnabled());
  EXPECT_FALSE(forest().eraserButton()->isEnabled());
}

TEST_F(EditorSceneryPanelsTest, PanelsShowTheChoiceTheEngineHolds) {
  openBlank("theme1");
  // The forest tool sets forest 1 in the engine: the panel marks it, whatever was chosen before.
  forest().show();
  loop.advance(0.5);
  // The eraser leaves kind 0 in the engine, so the forest 1 found after the tool is opened can't
  // be a leftover of this choice.
  tap(*forest().eraserButton());
  forest().hide();
  TorvandaEditorSubmenu& submenu = *gui().submenuView();
  submenu.showSubmenu(kEditorModeScenery);
  loop.advance(0.5);
  EXPECT_EQ(editor_state.forest_kind, vegetation_groups[0].id);
  EXPECT_EQ(forest().selectedButton(), forest().forestButton(1));
  forest().hide();
  // The kind is written behind the panel's back while it is down. Button 3 is then marked only if
  // show() reads the engine and not the panel's own last choice.
  editor_state.forest_kind = 3;
  forest().show();
  EXPECT_EQ(forest().selectedButton(), forest().forestButton(3));

  // Entering the road surface tool puts the engine back to both edges; the panel follows.
  surface().showForRoad();
  loop.advance(0.5);
  tap(*surface().rightButton());
  // The sides are held as numbers: 0 for both edges, 1 for the left and 2 for the right.
  EXPECT_EQ(editor_state.edge_side, 2);
  submenu.showSubmenu(kEditorModeSurface);
  loop.advance(0.5);
  // The right edge chosen just before must be gone from both places, the engine's value and the
  // marked button, or the strip would show a side that the tool doesn't paint.
  EXPECT_EQ(editor_state.edge_side, 0);
  EXPECT_EQ(surface().selectedButton(), surface().bothButton());
  tap(*surface().leftButton());
  EXPECT_EQ(editor_state.edge_side, 1);
}

TEST_F(EditorSceneryPanelsTest, TheSurfaceStripStartsWithNoSurfaceAndTakesTwoShapes) {
  openBlank("theme1");
  // The road's segment selector stands beside the strip, so its width is needed to work out what
  // is left for the strip in its road shape.
  const float selectorWidth = gui().roadSegmentSelectorView()->frame().size.width;
  surface().showForRoad();
  loop.advance(0.5);
  // The extra item is the empty surface in front, which shifts the theme's list by one: item 1 is
  // the theme's surface 0.
  ASSERT_EQ(surface().surfaces().size(), current_theme->surfaces.size + 1);
  EXPECT_EQ(surface().surfaces()[0].thumb, "surface_thumb_none");
  EXPECT_EQ(surface().surfaces()[0].id, "");
  EXPECT_EQ(surface().surfaces()[1].id, current_theme->surfaces[0].name);
  EXPECT_EQ(surface().surfaces()[1].thumb, current_theme->surfaces[0].thumb);
  EXPECT_EQ(surface().colView()->numberOfItemsInSection(0), static_cast<int>(surface().surfaces().size()));
  EXPECT_EQ(surface().frame().size.width, kW - 12 - selectorWidth);
  // With its height of 60, a centre at 310 puts the panel between 280 and 340, so its lowest 20
  // points lie below the screen.
  EXPECT_EQ(surface().presentation().center.y, kH - 10) << "up";
  EXPECT_FALSE(surface().bothButton()->isHidden());
  // The sum is cut to a whole number, so a strip width with a fraction still gives a button on a
  // whole point.
  EXPECT_EQ(surface().bothButton()->center().x,
            static_cast<int>(surface().colView()->frame().size.width + 25));
  EXPECT_EQ(surface().rightButton()->center().x, surface().bothButton()->center().x + 80);

  // The strip is already up in its road shape. Asking for the other shape restarts the slide, so
  // after 0.05 s the centre is still below 320, and by the end it is back at 310.
  surface().showForDrawing();
  loop.advance(0.05);
  EXPECT_GT(surface().presentation().center.y, kH - 10 + 10) << "slides up again from below";
  loop.advance(0.5);
  EXPECT_EQ(surface().presentation().center.y, kH - 10);
  EXPECT_EQ(surface().frame(), rect_make(kW / 2 - 220, kH - 40, 440, 60));
  EXPECT_EQ(surface().colView()->frame().size.width, 440);
  // The drawing shape has no sides to choose, so the three buttons are hidden and the list takes
  // the whole 440 points.
  for (const auto& side : {surface().bothButton(), surface().leftButton(), surface().rightButton()})
    EXPECT_TRUE(side->isHidden());
  // Showing the strip a second time must not append the theme's surfaces to the list again.
  EXPECT_EQ(surface().surfaces().size(), current_theme->surfaces.size + 1) << "built once";
}

TEST_F(EditorSceneryPanelsTest, ChoosingASurfaceSetsTheBrushAndMovesTheTutorialAt19) {
  openBlank("theme1");
  editor_set_mode_ground_surface();
  surface().showForDrawing();
  loop.advance(0.5);
  surface().didSelectItem(2);
  // The item's index goes into the brush as it is, which works because item 0 is the empty
  // surface.
  EXPECT_EQ(editor_state.ground_brush, 2);
  surface().didSelectItem(0);
  EXPECT_EQ(editor_state.ground_brush, 0) << "the no-surface item erases";

  auto log = std::make_shared<EditorScreensLog>();
  auto tutorial = std::make_shared<FakeEditorTutorial>(log);
  // The tutorial is installed after the first two choices, which shows that choosing also works
  // with none present.
  EditorTutorial::setSharedInstance(tutorial);
  // Each pair is the step before a choice and the step after it. Step 19 moves on to 20, while 18
  // and 20 on either side of it stay, so a choice made early or repeated can't skip a step.
  for (const auto& [step, next] : {std::pair{18, 18}, {19, 20}, {20, 20}}) {
    tutorial->step = step;
    surface().didSelectItem(1);
    EXPECT_EQ(tutorial->step, next) << step;
  }
}

TEST_F(EditorSceneryPanelsTest, TheSunSliderStoresTheAngleAndRelights) {
  openBlank("theme1");
  EXPECT_EQ(sun().sunSlider()->value(), editor_state.sun_angle) << "from the track";
  EXPECT_EQ(sun().sunSlider()->center(), (Point{233, 20}));
  // The recorder runs during the slide alone, so uniforms sent while the editor was opening can't
  // satisfy the count below.
  gl_recorder_start();
  slide(*sun().sunSlider(), 359);
  gl_recorder_stop();
  EXPECT_EQ(editor_state.sun_angle, 359);
  EXPECT_EQ(gfx_state.sun_azimuth, 359);
  float expected[3];
  // The expected light is worked out from the daytime's height of the sun and the new angle, since
  // the slider turns the sun without raising it.
  gfx_sun_light_direction(res_current_daytime_config().light_vertical_angle, 359, expected);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(gfx_state.light_direction[i], expected[i]) << i;
  EXPECT_GT(gl_recorder_count(GlCall::Uniform3fv), 0u) << "the programs get the new light";

  // A value beyond the end is held at 359, because 360 would be the same direction as 0.
  slide(*sun().sunSlider(), 400);
  EXPECT_EQ(editor_state.sun_angle, 359) << "never 360";
}

// A sun moved by a finger is an undo step of its own: undoing a later edit keeps it, undoing it
// brings back the sun before, and the slider always shows the sun the track has.
TEST_F(EditorSceneryPanelsTest, AMovedSunIsAnUndoStepAndTheSliderFollowsUndo) {
  openBlank("theme1");
  sun().show();
  loop.advance(0.5);
  Slider& slider = *sun().sunSlider();
  const float opened = editor_state.sun_angle;
  // The count is taken as a base, so the test doesn't depend on how many steps opening the editor
  // leaves.
  const uint32_t steps = editor_undo_count();
  const float middle = slider.bounds().size.height / 2;
  // Touches are handed to the window, so both points are converted to its coordinates. The drag
  // ends 2 points inside the right edge, still on the slider.
  const Point from = slider.convertPointToView({slider.bounds().size.width / 2, middle}, nullptr);
  const Point to = slider.convertPointToView({slider.bounds().size.width - 2, middle}, nullptr);
  // The same touch number ties the three calls into one gesture, which must make a single undo
  // step however many times the value changes on the way.
  window->touchBegan(1, from);
  window->touchMoved(1, to);
  window->touchEnded(1, to);
  const float moved = editor_state.sun_angle;
  ASSERT_GT(moved, opened + 10) << "the thumb went right";
  EXPECT_EQ(editor_undo_count(), steps + 1) << "the lifted thumb is an undo step";

  // This edit has to be committed to become a step above the sun's. The first restore then takes
  // back this one and the second takes back the sun.
  editor_test_move_point(editor_race_road(), 3, {160, 230});
  editor_commit_change();
  controller->topMenuSelectedRestoreButton();
  EXPECT_EQ(editor_state.sun_angle, moved) << "undoing the later edit keeps the sun";
  EXPECT_EQ(slider.value(), moved);

  controller->topMenuSelectedRestoreButton();
  EXPECT_EQ(editor_state.sun_angle, opened);
  // The light's angle is checked along with the editor's, since undo has to relight the scene as
  // well as restore the number.
  EXPECT_EQ(gfx_state.sun_azimuth, opened);
  EXPECT_EQ(slider.value(), opened) << "the slider shows the sun undone";
}

TEST_F(EditorSceneryPanelsTest, TheObjectPickerListsPublicObjectsOnce) {
  openBlank("theme1");
  objects().showWithGroup("sign");
  const std::vector<std::string> signs = objects().objects();
  // One sign of the theme is left out: sign_km is marked as not public, while an object that
  // doesn't say counts as public.
  EXPECT_EQ(signs.size(), current_theme->sign_objects.size - 1);
  EXPECT_EQ(std::count(signs.begin(), signs.end(), "sign_km"), 0) << "not public";
  EXPECT_EQ(std::count(signs.begin(), signs.end(), "sign_danger"), 1) << "no key: public";
  EXPECT_EQ(objects().colView()->numberOfItemsInSection(0), static_cast<int>(signs.size()));

  // Again mid-slide: the list is not made again and the slide ends when it would have.
  loop.advance(0.1);
  // The flag is flipped as a probe: a list made again now would lose this sign and differ from the
  // one kept above.
  current_theme->sign_objects[0].is_public = false;
  objects().showWithGroup("sign");
  EXPECT_EQ(objects().objects(), signs);
  loop.advance(0.1);
  // The panel was first asked for 0.2 s ago and again 0.1 s ago. A slide restarted by the second
  // call would still be on its way here.
  EXPECT_EQ(objects().presentation().center.y, kH - 10);
  // The flag is put back because the theme is shared data that outlives this check.
  current_theme->sign_objects[0].is_public = true;

  objects().showWithGroup("house");
  EXPECT_EQ(objects().objects().size(), current_theme->house_objects.size);
  objects().didSelectItem(1);
  // The kind is turned into a string so that the text is compared and not its address.
  EXPECT_EQ(std::string(editor_state.object_kind), objects().objects()[1]);
  EXPECT_FALSE(editor_state.object_eraser);

  objects().hide();
  loop.advance(0.3);
  // Lowered, the centre is at 370 and raised at 310, so the slide covers 60 points.
  EXPECT_EQ(objects().presentation().center.y, kH + 50);
}

TEST_F(EditorSceneryPanelsTest, EachObjectToolShowsItsGroup) {
  openBlank("theme1");
  TorvandaEditorSubmenu& submenu = *gui().submenuView();
  submenu.showSubmenu(kEditorModeScenery);
  loop.advance(0.5);
  // The group names differ from the tools' for two of them: the car tool asks for "cars" and the
  // object tool for "misc".
  const std::pair<Tool, const char*> tools[] = {
      {Tool::kHouse, "house"}, {Tool::kCar, "cars"}, {Tool::kSign, "sign"}, {Tool::kObject, "misc"}};
  // The four tools share one picker, which has to change its group while staying up, and the
  // forest panel must make way for it.
  for (const auto& [tool, group] : tools) {
    tap(*submenu.button(tool));
    loop.advance(0.5);
    EXPECT_EQ(objects().activeGroup(), group);
    EXPECT_FALSE(objects().isDown());
    EXPECT_TRUE(forest().isDown());
  }
  tap(*submenu.button(Tool::kForest));
  loop.advance(0.5);
  EXPECT_TRUE(objects().isDown());
  EXPECT_FALSE(forest().isDown());
}

TEST_F(EditorSceneryPanelsTest, AChoiceAfterTheEditorClosedDoesNothing) {
  openBlank("theme1");
  // The test's own pointers keep both views alive after the editor that made them is gone.
  std::shared_ptr<EditorObjectPicker> picker = gui().objectPicker();
  std::shared_ptr<EditorSurfaceMenu2> strip = gui().surfaceMenu();
  picker->showWithGroup("house");
  strip->showForDrawing();
  close();
  controller.reset();
  // Nothing is compared from here on: the test passes when these calls return without reaching for
  // the closed editor, and the last second runs whatever animation they started.
  picker->didSelectItem(0);
  strip->showForRoad();
  loop.advance(1);
}

}  // namespace scenery_panels_test

// The road tools' bottom panels on the editor engine, with small tracks opened from the database:
// their slide, the segment selector's caption and buttons, the shape panel's two states, the bridge
// and hill buttons with nothing selected and the width the width picker opens with.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/editor/editor_buttons.h"
#include "app/editor/editor_gui.h"
#include "app/editor/editor_pickers.h"
#include "app/editor/editor_view_controller.h"
#include "common/editor/editor_state.h"
#include "common/road/road.h"
#include "tests/support/editor_screen_test.h"
#include "tests/support/editor_track_builder.h"
#include "ui/label.h"
#include "ui/slider.h"

namespace road_panels_test {

// The screen size for all panels here. openRoads() sets the scale to 2, so the tests write
// distances in points and multiply them by s.
constexpr int kW = 1024;
constexpr int kH = 768;

// A race road of `points` points along y = 200 (points - 1 segments), each segment `width` wide.
BuilderRoad race_road(int points, int32_t width = 8) {
  BuilderRoad road;
  // The points lie 30 apart from x = 40, so race_road(5) runs from x = 40 to 160 and has 4
  // segments.
  for (int i = 0; i < points; ++i) road.points.push_back({40.0f + 30.0f * static_cast<float>(i), 200, width});
  road.start = 1;
  // Needs at least 3 points to keep finish from falling below start: 5 points give start 1 and
  // finish 3, 3 points give 1 for both.
  road.finish = static_cast<float>(points - 2);
  return road;
}

BuilderRoad side_road(int points) {
  BuilderRoad road;
  // Runs along y = 320, parallel to the race road at y = 200, so the two do not cross. Start and
  // finish keep their defaults, and the width 6 differs from the race road's 8.
  for (int i = 0; i < points; ++i) road.points.push_back({60.0f + 30.0f * static_cast<float>(i), 320, 6});
  return road;
}

void select_segments(int road, std::initializer_list<int> segments) {
  // Writes the engine's flags directly and tells no one, so a panel already on show needs an
  // update or didChangeSegmentSelection() to follow. Flags set earlier stay set, and the indices
  // are not checked.
  for (int i : segments) editor_state.roads[road]->segments[i].selected = 1;
}

class EditorRoadPanelsTest : public EditorScreenTest {
 protected:
  EditorRoadPanelsTest() : EditorScreenTest(kW, kH) {}

  void openRoads(std::vector<BuilderRoad> roads) {
    // The scale has to be set before the track opens, because the panels are laid out with it.
    shell->phoneScale = 2;
    BuilderTrack track;
    track.roads = std::move(roads);
    openTrack(track);
  }
};

TEST_F(EditorRoadPanelsTest, ShowAndHideTwiceDuringTheSlideMoveOnce) {
  openRoads({race_road(5)});
  const float s = 2;
  EXPECT_FALSE(gui().roadShapeMenu()->isDown()) << "the editor opens with the road shape tool";
  // This panel is already up, so it is put down first and the loop can treat all five alike.
  gui().roadShapeMenu()->hide();
  loop.advance(1);
  std::vector<std::shared_ptr<EditorBottomMenu>> panels = {
      gui().roadShapeMenu(), gui().roadSegmentSelectorView(), gui().roadBridgeMenu(), gui().roadHillsMenu(),
      gui().roadPropertiesMenuView()};
  for (const std::shared_ptr<EditorBottomMenu>& panel : panels) {
    EXPECT_TRUE(panel->isDown());
    // The shape panel has been hidden by a slide, which ends lower than the place where panels are
    // made: its centre is at 768 + 80 and its height is 120, so its top is at 788, not 768.
    if (panel != gui().roadShapeMenu()) {
      EXPECT_EQ(panel->frame().minY(), kH) << "made just below the screen";
    }
    EXPECT_EQ(panel->frame().size.height, 60 * s);
    // A slide ends at a whole x, so the expected centre is rounded the same way before the panel
    // moves.
    const float x = editor_gui_trunc(panel->center().x);
    panel->show();
    loop.advance(0.1);
    // Called halfway through the 0.2 s slide. If it began the slide anew, the panel would still be
    // on its way at the check below.
    panel->show();
    loop.advance(0.1);
    // The centre is at 768 - 20 = 748 with a height of 120, so 80 of the panel show and the lower
    // 40 stay below the screen's edge.
    EXPECT_EQ(panel->presentation().center, (Point{x, kH - 10 * s})) << "up after 0.2 s, not restarted";
    EXPECT_FALSE(panel->isDown());
    panel->hide();
    loop.advance(0.1);
    panel->hide();
    loop.advance(0.1);
    EXPECT_EQ(panel->presentation().center, (Point{x, kH + 40 * s}));
    EXPECT_TRUE(panel->isDown());
  }
  // Side by side: the selector at the right, the others 5 points to its left.
  const Rect selector = gui().roadSegmentSelectorView()->frame();
  // With s = 2 the selector begins at 1024 - 450 = 574 and its neighbours end at 564.
  EXPECT_EQ(selector.minX(), kW - 225 * s);
  EXPECT_EQ(gui().roadBridgeMenu()->frame().maxX(), selector.minX() - 5 * s);
  EXPECT_EQ(gui().roadHillsMenu()->frame().maxX(), selector.minX() - 5 * s);
  EXPECT_EQ(gui().roadPropertiesMenuView()->frame().maxX(), selector.minX() - 5 * s);
  // The shape panel is placed from the middle of the screen instead: 512 - 340 = 172.
  EXPECT_EQ(gui().roadShapeMenu()->frame().minX(), kW / 2 - 170 * s);
}

struct SelectorCase {
  const char* name;
  // Left empty, it asks for a race road cut down to a single point, as a track cannot be opened
  // without one.
  std::vector<BuilderRoad> roads;
  std::vector<std::pair<int, int>> selected;  // road, segment
  std::string caption;
  float deselectAlpha, selectAlpha;
  Point deselectCentre, selectCentre;  // points before the scale
};

class EditorSegmentSelectorTest : public EditorRoadPanelsTest,
                                  public testing::WithParamInterface<SelectorCase> {};

TEST_P(EditorSegmentSelectorTest, CaptionAndButtonsFollowTheSelection) {
  const SelectorCase& c = GetParam();
  if (c.roads.empty()) {
    // A track has a race road; drawing anew leaves it a lone point, without segments.
    openRoads({race_road(3)});
    while (editor_state.roads[0]->points.size > 1) road_remove_point(editor_state.roads[0], 0);
  } else {
    openRoads(c.roads);
  }
  // Selected before show() and without notice to the controller, so the caption and buttons have
  // to come from the engine's state when the panel is shown.
  for (auto [road, segment] : c.selected) select_segments(road, {segment});
  EditorRoadSegmentSelector2& selector = *gui().roadSegmentSelectorView();
  selector.show();
  loop.advance(0.5);
  const float s = 2;
  EXPECT_EQ(selector.captionLabel()->text(), c.caption);
  EXPECT_FLOAT_EQ(selector.deselectAllButton()->presentation().alpha, c.deselectAlpha);
  EXPECT_FLOAT_EQ(selector.selectAllButton()->presentation().alpha, c.selectAlpha);
  // Centres are compared in the panel's own coordinates, so the slide does not affect them.
  EXPECT_EQ(selector.deselectAllButton()->center(), (Point{c.deselectCentre.x * s, c.deselectCentre.y * s}));
  EXPECT_EQ(selector.selectAllButton()->center(), (Point{c.selectCentre.x * s, c.selectCentre.y * s}));
}

// The segments of all roads count together: in ThreeOfTen two roads of 6 points give 5 + 5
// segments, with one selected on the first and two on the second. AllSelected has 2 + 1 segments.
// There the deselect button moves from x = 170 to 200, the place select-all has in the other
// cases.
INSTANTIATE_TEST_SUITE_P(
    Selections, EditorSegmentSelectorTest,
    testing::Values(
        SelectorCase{"NoSegment", {}, {}, "NO SEGMENT SELECTED", 0, 1, {170, 20}, {200, 20}},
        SelectorCase{
            "NothingSelected", {race_road(11)}, {}, "NO SEGMENT SELECTED", 0, 1, {170, 20}, {200, 20}},
        SelectorCase{"ThreeOfTen",
                     {race_road(6), side_road(6)},
                     {{0, 1}, {1, 0}, {1, 4}},
                     "SEGMENTS SELECTED (3)",
                     1,
                     1,
                     {170, 20},
                     {200, 20}},
        // Select-all keeps the place it had: where it was made, as no update placed it before.
        SelectorCase{"AllSelected",
                     {race_road(3), side_road(2)},
                     {{0, 0}, {0, 1}, {1, 0}},
                     "WHOLE ROAD SELECTED",
                     1,
                     0,
                     {200, 20},
                     {0, 20}}),
    [](const testing::TestParamInfo<SelectorCase>& info) { return std::string(info.param.name); });

TEST_F(EditorRoadPanelsTest, TheEngineSelectionReachesTheSelectorThroughTheController) {
  openRoads({race_road(11)});
  EditorRoadSegmentSelector2& selector = *gui().roadSegmentSelectorView();
  selector.show();
  loop.advance(0.5);
  // A tap rather than a direct write, so the whole way from button through controller to engine
  // and back to the caption is covered.
  tap(*selector.selectAllButton());
  loop.advance(0.5);
  EXPECT_EQ(selector.captionLabel()->text(), "WHOLE ROAD SELECTED");
  for (const RoadSegment& segment : editor_state.roads[0]->segments) EXPECT_TRUE(segment.selected);
  EXPECT_FLOAT_EQ(selector.selectAllButton()->presentation().alpha, 0);
  tap(*selector.deselectAllButton());
  loop.advance(0.5);
  EXPECT_EQ(selector.captionLabel()->text(), "NO SEGMENT SELECTED");
  editor_state.roads[0]->segments[2].selected = 1;
  // Stands for a selection made on the track itself. The caption is checked without running the
  // loop, so it must change within this call.
  controller->didChangeSegmentSelection();
  EXPECT_EQ(selector.captionLabel()->text(), "SEGMENTS SELECTED (1)");
}

TEST_F(EditorRoadPanelsTest, RemoveStraightIsOfferedOnlyForAStraightOnTheRaceRoad) {
  openRoads({race_road(5), side_road(4)});
  EditorRoadShapeMenu2& shape = *gui().roadShapeMenu();
  // The panel does not watch the engine, so each change to a straight flag below is followed by an
  // update before the button is read.
  shape.update();
  EXPECT_FALSE(shape.straightRemoveButton()->isEnabled()) << "no straight";
  // The flag sits on a point, not on a segment. Road 1 is the side road, and a straight there must
  // not enable the button.
  editor_state.roads[1]->points[1].straight = 1;
  shape.update();
  EXPECT_FALSE(shape.straightRemoveButton()->isEnabled()) << "a straight on the side road alone";
  EXPECT_TRUE(shape.straightCreateButton()->isEnabled());
  editor_state.roads[0]->points[2].straight = 1;
  shape.update();
  EXPECT_TRUE(shape.straightRemoveButton()->isEnabled());
}

TEST_F(EditorRoadPanelsTest, TheShapePanelWorksUntilDoneAndAHiddenWorkingPanelResetsAtItsNextShow) {
  openRoads({race_road(5)});
  EditorRoadShapeMenu2& shape = *gui().roadShapeMenu();
  // Asks for full alpha as well as not hidden, so a view in the middle of a fade does not count as
  // shown. That is why each change is followed by half a second of loop time.
  auto shows = [](const View& view) { return !view.isHidden() && view.presentation().alpha == 1; };
  shape.show();
  loop.advance(0.5);
  // Mode 0 is the idle state, in which the two buttons are offered. The working modes here are 4
  // for making a straight and 5 for removing one.
  EXPECT_EQ(editor_state.mode, 0);
  EXPECT_TRUE(shows(*shape.straightCreateButton()));
  EXPECT_TRUE(shows(*shape.straightRemoveButton()));
  EXPECT_FALSE(shows(*shape.cancelButton()));
  EXPECT_FALSE(shows(*shape.hintLabel()));
  EXPECT_EQ(shape.straightCreateButton()->titleForState(kControlStateNormal), "MAKE STRAIGHT");

  struct Work {
    Button& button;
    int mode;
    const char* hint;
  };
  for (const Work& work : {Work{*shape.straightCreateButton(), 4, "TAP A STRETCH OF ROAD"},
                           Work{*shape.straightRemoveButton(), 5, "TAP A STRAIGHT STRETCH"}}) {
    // A disabled button would ignore the tap, so a straight must exist before the second round.
    // Setting it in the first round as well does no harm.
    editor_state.roads[0]->points[1].straight = 1;  // remove-straight enabled
    shape.update();
    loop.advance(0.3);
    tap(work.button);
    loop.advance(0.5);
    EXPECT_EQ(editor_state.mode, work.mode);
    EXPECT_TRUE(shows(*shape.cancelButton()));
    EXPECT_TRUE(shows(*shape.hintLabel()));
    EXPECT_EQ(shape.hintLabel()->text(), work.hint);
    // Checked by alpha alone, as the two buttons fade out.
    EXPECT_EQ(shape.straightCreateButton()->presentation().alpha, 0);
    EXPECT_EQ(shape.straightRemoveButton()->presentation().alpha, 0);
    // The same button ends the work in either mode, and the next round relies on being back at
    // mode 0.
    tap(*shape.cancelButton());
    loop.advance(0.5);
    EXPECT_EQ(editor_state.mode, 0) << "done";
    EXPECT_TRUE(shows(*shape.straightCreateButton()));
    EXPECT_FALSE(shows(*shape.cancelButton()));
  }

  // Starts work once more and this time leaves it by hiding the panel, without the cancel button.
  tap(*shape.straightCreateButton());
  loop.advance(0.5);
  shape.hide();
  loop.advance(0.5);
  EXPECT_EQ(editor_state.mode, 4) << "hidden while working keeps the mode";
  EXPECT_TRUE(shows(*shape.hintLabel())) << "and the look";
  // The reset happens on showing, not on hiding: the mode goes from 4 back to 0 here.
  shape.show();
  loop.advance(0.5);
  EXPECT_EQ(editor_state.mode, 0);
  EXPECT_TRUE(shows(*shape.straightCreateButton()));
  EXPECT_FALSE(shows(*shape.hintLabel()));
}

TEST_F(EditorRoadPanelsTest, BridgeAndHillButtonsWithNothingSelectedChangeNothing) {
  openRoads({race_road(6)});
  // Subviews of each: the caption, then the add (up) and the remove (down) button.
  for (EditorBottomMenu* panel : {static_cast<EditorBottomMenu*>(gui().roadBridgeMenu().get()),
                                  static_cast<EditorBottomMenu*>(gui().roadHillsMenu().get())}) {
    panel->show();
    loop.advance(0.5);
    // Add, remove, add: the second add is there in case the remove has changed what the button
    // does.
    tap(*panel->subviews()[1]);
    tap(*panel->subviews()[2]);
    tap(*panel->subviews()[1]);
    for (const RoadSegment& segment : editor_state.roads[0]->segments) {
      EXPECT_EQ(segment.bridge, 0);
      EXPECT_EQ(segment.level, 0);
    }
    panel->hide();
    loop.advance(0.5);
  }

  // The same buttons with segment 2 selected. This shows that the zeros above come from the empty
  // selection and not from taps that missed.
  select_segments(0, {2});
  gui().roadBridgeMenu()->show();
  loop.advance(0.5);
  tap(*gui().roadBridgeMenu()->subviews()[1]);
  EXPECT_EQ(editor_state.roads[0]->segments[2].bridge, 1) << "the buttons reach the engine";
  gui().roadBridgeMenu()->hide();
  gui().roadHillsMenu()->show();
  loop.advance(0.5);
  // Up twice and down once ends at level 1, so the level moves in steps: a plain on-off switch
  // would end at 0. The bridge set just before must be gone afterwards.
  tap(*gui().roadHillsMenu()->subviews()[1]);
  tap(*gui().roadHillsMenu()->subviews()[1]);
  tap(*gui().roadHillsMenu()->subviews()[2]);
  EXPECT_EQ(editor_state.roads[0]->segments[2].level, 1);
  EXPECT_EQ(editor_state.roads[0]->segments[2].bridge, 0);
}

TEST_F(EditorRoadPanelsTest, TheWidthPickerOpensWithTheFirstSelectedSegmentElseTheRaceRoadsLast) {
  struct Case {
    const char* name;
    std::vector<BuilderRoad> roads;
    std::vector<std::pair<int, int>> selected;
    int width;
  };
  // A segment takes its width from the point it starts at. Five points make segments 0 to 3, so
  // point 3 sets the last one to 12 and the others stay at 10.
  BuilderRoad varied = race_road(5, 10);
  varied.points[3].width = 12;  // the last segment
  BuilderRoad side = side_road(4);
  side.points[0].width = 5;
  side.points[2].width = 7;
  // The order of the roads and segments decides, not the order of selecting: {1, 2} is selected
  // before {1, 0}, yet segment 0 with width 5 wins over segment 2 with 7. In the second case race
  // road segment 1 gives 10 although segment 0 of the side road is selected too.
  const std::vector<Case> cases = {
      {"first selected, road by road", {varied, side}, {{1, 2}, {1, 0}}, 5},
      {"race road before side road", {varied, side}, {{1, 0}, {0, 1}}, 10},
      {"nothing selected: race road's last", {varied, side}, {}, 12},
      {"race road without segments: a new segment's", {varied, side}, {}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openRoads(c.roads);
    for (auto [road, segment] : c.selected) select_segments(road, {segment});
    // The expected width 8 also marks the case without race road segments. Another case that
    // expects 8 would have its race road cut down as well.
    if (c.width == 8) {
      // The race road as drawing leaves it before its second point.
      while (editor_state.roads[0]->points.size > 1) road_remove_point(editor_state.roads[0], 0);
    }
    EditorRoadPropertiesMenu2& properties = *gui().roadPropertiesMenuView();
    properties.show();
    loop.advance(0.5);
    tap(*properties.widthButton());
    loop.advance(0.5);
    // The slider and the label belong to the concrete picker, so the returned picker is cast. The
    // cast is not checked at run time.
    auto& picker = static_cast<TorvandaEditorRoadWidthPicker&>(*properties.roadWidthPicker());
    EXPECT_EQ(picker.slider()->value(), c.width);
    EXPECT_EQ(picker.widthLabel()->text(), std::to_string(c.width) + "m");
    // Dismisses the picker before the editor closes, so that the next case opens from a clean
    // start.
    controller->modalOverlayTap();
    close();
  }
}

TEST_F(EditorRoadPanelsTest, ThePropertyButtonsOpenTheirPickers) {
  openRoads({race_road(5)});
  EditorRoadPropertiesMenu2& properties = *gui().roadPropertiesMenuView();
  properties.show();
  loop.advance(0.5);
  struct Case {
    View& button;
    // Taken before the tap, so the pickers must already exist while hidden and the same object
    // must then be shown.
    std::shared_ptr<View> picker;
  };
  for (const Case& c : {Case{*properties.surfaceButton(), properties.roadTypePicker()},
                        Case{*properties.leftBorderButton(), properties.leftBorderPicker()},
                        Case{*properties.rightBorderButton(), properties.rightBorderPicker()},
                        Case{*properties.widthButton(), properties.roadWidthPicker()}}) {
    tap(c.button);
    loop.advance(0.5);
    EXPECT_EQ(controller->displayedOverlay(), c.picker);
    EXPECT_FALSE(c.picker->isHidden());
    // An open picker rests with its lower edge on the bottom of the screen.
    EXPECT_EQ(c.picker->frame().maxY(), kH);
    controller->modalOverlayTap();
    // Lets the picker leave before the next button is tapped, as it would otherwise still lie over
    // the panel.
    loop.advance(1);
  }
  // The general interface must give the same button object as the concrete menu.
  EXPECT_EQ(gui().roadPropertiesMenu().surfaceButton(), properties.surfaceButton());
}

}  // namespace road_panels_test

// One editor frame on the headless context (320 x 180): what the camera shows, the shadows, the aids
// of the modes, the selection, the minimap overlay and the render states of the segments. Each test
// keeps its frame in test_pictures for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/editor/editor_camera.h"
#include "common/editor/editor_draw.h"
#include "common/editor/editor_draw_steps.h"
#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_modes.h"
#include "common/editor/editor_state.h"
#include "common/editor/hit_tests.h"
#include "common/editor/object_drawing.h"
#include "common/editor/segment_drawing.h"
#include "common/editor/visible_segments.h"
#include "common/mesh/mesh.h"
#include "common/resources/track_area.h"
#include "common/road/road.h"
#include "common/texture/texture_cache.h"
#include "common/vegetation/vegetation_grid.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/bundle_files.h"
#include "tests/support/editor_recording_delegate.h"
#include "tests/support/editor_touches.h"
#include "tests/support/editor_track_builder.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/gl_draw_log.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_pictures.h"

namespace {

// Loads a track into the global editor state, points the camera, draws one frame and checks it in
// one of two ways: by reading pixels back at known ground points, or by recording the draw calls
// with their shader programs and render states. The loaded resources are shared by the suite,
// while each test opens its own track and TearDown destroys it. The camera and the mode are plain
// fields of editor_state that take effect at the next draw. Pixels are found through the camera as
// it stands when they are read, so a test must read them before it moves the camera or draws
// again.
constexpr int kW = kTestDrawableWidth;
constexpr int kH = kTestDrawableHeight;

// Green must lead both other channels by more than 8 of 255: (100, 120, 100) passes, while a grey
// or (100, 108, 100) does not.
bool greenish(Rgba p) { return p.g > p.r + 8 && p.g > p.b + 8; }

// The sum over three channels, from 0 for equal colours to 765 between black and white; alpha does
// not count.
int colour_distance(Rgba a, Rgba b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// The whole launch load (the rough mask, the blob texture and the forests' groups are the editor's
// too), once for the suite.
class EditorDraw : public testing::Test {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }
  void SetUp() override { test_gfx_prepare(); }
  // A failed ASSERT can leave a test between the start and the stop of the recorder, so it is
  // stopped here as well. Tests that destroy the editor in a loop come through here too, so
  // editor_destroy also runs when no track is open.
  void TearDown() override {
    gl_recorder_stop();
    editor_destroy();
  }

  void open(const Json& document) { ASSERT_TRUE(editor_prepare(delegate_, document, 1.0f)); }
  void open_default_track() { open(test_read_bundle_json("track1.json")["track_data"]); }

  // A straight race road along y = 200 whose segment 3 is a bridge and segment 5 a hill of level 4.
  void open_straight_track(int32_t hill_level = 4) {
    // The points stand 40 units apart from x = 40, and point i starts segment i, so the bridge
    // covers x 160 to 200 and the hill 240 to 280. A level of 0 leaves segment 5 flat.
    BuilderTrack track;
    track.roads.push_back(straight_race_road());
    track.roads[0].points[3].bridge = 1;
    track.roads[0].points[5].level = hill_level;
    open(build_track_document(track));
  }

  // Changes only the state. The frame already drawn stays as it was, so at() called between this
  // and the next draw would look up the wrong pixel.
  void look_at(float x, float y, float distance) {
    editor_state.camera_target = {x, y};
    editor_state.camera_distance = distance;
  }

  void draw(const std::string& picture) {
    editor_draw();
    test_save_frame(picture, kW, kH);
  }

  // The pixel showing the ground point, with the editor camera of the last frame.
  Rgba at(float x, float y) const {
    // Scales the point's place in the visible rectangle to the frame, with rows counted from the
    // bottom because ground y grows upwards. The camera target falls on pixel (160, 90). A point
    // on the far edge would give column 320, one too many, so both values are clamped; a point
    // outside the view therefore reads the nearest edge pixel.
    const AxisBox v = editor_visible_rect(editor_camera());
    const int px = static_cast<int>((x - v.min_x) / (v.max_x - v.min_x) * kW);
    const int py = static_cast<int>((y - v.min_y) / (v.max_y - v.min_y) * kH);
    return test_read_pixel(std::clamp(px, 0, kW - 1), std::clamp(py, 0, kH - 1));
  }

  Road& race_road() const { return *editor_state.roads[0]; }

  // Logs one segment by itself, so that a test can compare the whole list of its draws. The mode
  // in editor_state at the time of the call decides which aids are among them.
  std::vector<RecordedDraw> record_segment(uint32_t i) {
    test_start_draw_log();
    editor_draw_segment(race_road(), i, false);
    return test_stop_draw_log();
  }

  // These guards are undone by the fixture's destructor, which gtest runs after TearDown, so
  // editor_destroy still works under their settings. They are undone in reverse order, the cache
  // folder last.
  ScopedEnv cache_{"XDG_CACHE_HOME", EditorTestScene::shared_cache_folder()};
  ScopedScene restore_{nullptr, 1, 1};
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

// Keeps the order of drawing, so front() of the result is the first draw made with that program.
std::vector<RenderState> states_of(const std::vector<RecordedDraw>& draws, ShaderProgramId program) {
  std::vector<RenderState> states;
  for (const RecordedDraw& draw : draws) {
    if (draw.program == program) states.push_back(draw.state);
  }
  return states;
}

size_t count_of(const std::vector<RecordedDraw>& draws, ShaderProgramId program) {
  return states_of(draws, program).size();
}

// Each view has its own frame, and the pixels are checked between that frame and the next look_at.
// Most checks ask whether ground green is covered at a known place, which holds without fixing
// exact colours.
TEST_F(EditorDraw, ASmallTrackShowsGroundRoadsObjectsTreesAndWires) {
  open_default_track();
  look_at(200, 200, 300);
  draw("editor-track1-whole");
  look_at(230, 120, 110);
  draw("editor-track1-barn");
  EXPECT_TRUE(greenish(at(300, 150)));                         // open ground
  EXPECT_FALSE(greenish(at(230, 120)));                        // the painted creek
  EXPECT_GT(colour_distance(at(265, 140), at(300, 150)), 60);  // the barn
  // Parameter 2.5 is halfway along segment 2, so the camera stands over the middle of the bridge,
  // wherever the track file puts it.
  const Vec2 bridge = race_road().eval(2.5f);
  look_at(bridge.x, bridge.y, 80);
  draw("editor-track1-bridge");
  EXPECT_FALSE(greenish(at(bridge.x, bridge.y)));  // the race road's bridge
  look_at(85, 190, 120);
  draw("editor-track1-forest-and-wires");
  // A tree is taken from the grid instead of a fixed place; the list must not be empty, since
  // trees[0] is read below.
  MicroVector<EditorSceneryObject*> trees = vegetation_query_rect({70, 160, 100, 220});
  ASSERT_FALSE(trees.empty());
  int wire_pixels = 0;  // the wires hang above x = 40, seen a little outwards in the perspective
  // At distance 120 a pixel covers about 0.55 units, so steps of 0.25 miss no column and a wire
  // one pixel wide is still met.
  for (float x = 30; x <= 42; x += 0.25f) {
    const Rgba p = at(x, 135);
    // Dark in all three channels at once; the comparison adds 1 or 0.
    wire_pixels += p.r < 70 && p.g < 70 && p.b < 70;
  }
  EXPECT_GT(wire_pixels, 0);
  const EditorSceneryObject* tree = trees[0];
  EXPECT_GT(colour_distance(at(tree->position[0], tree->position[1]), at(20, 280)), 20);
  look_at(230, 260, 150);
  draw("editor-track1-hill");
  const Vec2 hill = race_road().eval(7.5f);
  // Makes sure the track file still has its hill on segment 7, or the pixel check after it would
  // prove nothing about hills.
  ASSERT_NE(race_road().segments[7].level, 0);
  EXPECT_FALSE(greenish(at(hill.x, hill.y)));  // the hill road
}

// The border fence runs along y = -20 under the area; its rails are thinner than a pixel from the
// editor's height, and yet they show as an unbroken line however far out or wherever the view is.
TEST_F(EditorDraw, TheBorderFencesRailsShowAsAnUnbrokenLineAtEveryZoomAndPlace) {
  // Three heights change the thickness of the rails in pixels, and the offsets shift the view by
  // fractions of a unit, so the rails fall differently between pixel centres. A line drawn without
  // care for its width would drop out at some of the nine views.
  open_default_track();
  const float distances[] = {150, 260, 400};
  const float offsets[] = {0, 0.37f, 0.81f};
  for (float distance : distances) {
    for (float offset : offsets) {
      SCOPED_TRACE(testing::Message() << "distance " << distance << ", offset " << offset);
      const float width = static_cast<float>(area_width) * kAreaCell;
      // The fence is kept at the middle row: the largest shift in y is 0.81 / 3 = 0.27 units,
      // while a pixel is about 0.69 units at distance 150 and more farther out.
      look_at(width / 2 + offset, -20 + offset / 3, distance);
      draw("editor-border-fence");
      // Each column of the frame over the fence: its row against the ground six rows off it.
      const AxisBox v = editor_visible_rect(editor_camera());
      int broken = 0;
      for (int x = 0; x < kW; ++x) {
        // The ground x under the centre of the column, hence the half pixel.
        const float ground_x = v.min_x + (static_cast<float>(x) + 0.5f) / kW * (v.max_x - v.min_x);
        // At distance 400 the view is about 589 units wide and the area 400, so many columns lie
        // beyond the fence. The last 2 units at each end are left out as well.
        if (ground_x < 2 || ground_x > width - 2) continue;
        const int row = kH / 2;
        int strongest = 0;
        // The rail may fall on the middle row or on one beside it, so the strongest of three
        // differences counts. A column is broken when even that stays below 30.
        for (int dy = -1; dy <= 1; ++dy)
          strongest =
              std::max(strongest, colour_distance(test_read_pixel(x, row + dy), test_read_pixel(x, row + 6)));
        broken += strongest < 30;
      }
      EXPECT_EQ(broken, 0) << "columns without the fence";
    }
  }
}

TEST_F(EditorDraw, TheBackdropShowsOnlyWhereTheViewLeavesTheArea) {
  open_default_track();
  // Looked up before the recorder starts, so a bind made by the lookup itself is not counted
  // against the frame.
  const GLuint backdrop = texture_get("transition_bg.jpg", true, false)->texture;
  look_at(200, 200, 100);
  // Pixels could not show a backdrop drawn and then covered by the ground, so the frame's texture
  // binds are searched instead.
  gl_recorder_start();
  draw("editor-inside-area");
  gl_recorder_stop();
  for (const GlRecordedCall& call : gl_recorder_calls()) {
    EXPECT_FALSE(call.call == GlCall::BindTexture && call.args[1] == backdrop) << gl_describe_call(call);
  }
  // At the area's corner with distance 150 the view reaches about 110 units to the sides and 62 up
  // and down, so all three points below are in the frame.
  look_at(0, 0, 150);
  draw("editor-area-corner");
  EXPECT_TRUE(greenish(at(-20, -20)));   // the ground's margin
  EXPECT_FALSE(greenish(at(-70, -50)));  // the backdrop beyond it
  EXPECT_TRUE(greenish(at(20, 20)));
}

TEST_F(EditorDraw, EveryPixelIsDrawnOverWhatTheFrameHeldInsideTheAreaAndAtItsCorner) {
  open_default_track();
  struct View {
    float x, y, distance;
  };
  for (const View view : {View{200, 200, 100}, View{0, 0, 150}}) {
    look_at(view.x, view.y, view.distance);
    // Fills the frame with a magenta that the track does not show; a pixel still exactly so after
    // the draw was not covered. The clear colour is GL state that outlives the clear, so it goes
    // back to zero before the frame is drawn.
    gl.ClearColor(1, 0, 1, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.ClearColor(0, 0, 0, 0);
    editor_draw();
    const std::vector<uint8_t> frame = test_read_frame(kW, kH);
    int left_over = 0;
    // Four bytes a pixel. Alpha is left out of the comparison, so a pixel whose alpha alone was
    // written still counts as left over.
    for (size_t i = 0; i + 3 < frame.size(); i += 4) {
      left_over += frame[i] == 255 && frame[i + 1] == 0 && frame[i + 2] == 255;
    }
    EXPECT_EQ(left_over, 0) << "view at " << view.x << ", " << view.y;
  }
}

// The shadow pass runs a second time over the finished frame, with the same objects and the
// stencil the frame left behind. If overlapping shadows could darken a pixel twice, this pass
// would change some bytes, so the two frames must be equal in full.
TEST_F(EditorDraw, EveryGroundPixelIsDarkenedByShadowsAtMostOnce) {
  open_default_track();
  look_at(230, 90, 80);
  draw("editor-shadows");
  const std::vector<uint8_t> once = test_read_frame(kW, kH);
  MicroVector<EditorSceneryObject*> objects = editor_visible_objects();
  editor_draw_planar_shadows(objects);
  EXPECT_EQ(test_read_frame(kW, kH), once);

  // With the ground marked anew the same shadows do darken it: the pass draws, the stencil stops it.
  gl.ClearStencil(1);
  gl.Clear(GL_STENCIL_BUFFER_BIT);
  // Set back at once, because later stencil clears would otherwise fill with 1.
  gl.ClearStencil(0);
  editor_draw_planar_shadows(objects);
  EXPECT_NE(test_read_frame(kW, kH), once);
}

// Compares the states of single segments: 1 is flat, 2 is a bridge and 7 a hill. The asserts on
// the track's data come first, so a changed track file stops the test instead of giving it the
// wrong kind of segment.
TEST_F(EditorDraw, RaisedRoadsAreOpaqueFlatOnesBlendedAndOnlyFlatOnesHaveBorders) {
  open_default_track();
  look_at(200, 200, 300);
  editor_draw();
  const Road& road = race_road();
  ASSERT_TRUE(road.segments[2].bridge);
  ASSERT_FALSE(editor_segment_raised(road.segments[1]));
  // The states differ in more than blending: only the opaque one writes depth, and the borders
  // pass at equal depth, where the strict test of the blended surface would reject them.
  const RenderState opaque = DEPTH_WRITE | DEPTH_LESS | CULL_BACK;
  const RenderState blended = BLEND_ALPHA | CULL_BACK | DEPTH_LESS;
  const RenderState border = BLEND_ALPHA | DEPTH_LEQUAL;

  const std::vector<RenderState> flat = states_of(record_segment(1), SHADER_ROAD);
  // front() needs at least one draw.
  ASSERT_FALSE(flat.empty());
  EXPECT_EQ(flat.front(), blended);
  EXPECT_EQ(std::count(flat.begin(), flat.end(), border), 2);
  const std::vector<RenderState> bridge = states_of(record_segment(2), SHADER_ROAD);
  // Equality with a list of one state says two things: the surface is opaque, and no border or
  // other draw with the road program follows it.
  EXPECT_EQ(bridge, std::vector<RenderState>{opaque});
  const std::vector<RenderState> hill = states_of(record_segment(7), SHADER_ROAD);
  ASSERT_NE(race_road().segments[7].level, 0);
  EXPECT_EQ(hill, std::vector<RenderState>{opaque});
}

// A wide margin of 80, so that brown earth or a tinted road does not pass for the red of the test
// texture.
bool reddish(Rgba p) { return p.r > p.g + 80 && p.r > p.b + 80; }

TEST_F(EditorDraw, EdgeSurfacesShowTheirTextureNearTheRoadAndTheGroundAtTheirOuterLine) {
  open_straight_track();
  const uint8_t red[4] = {255, 0, 0, 255};
  // One red pixel gives the same colour at every texture coordinate, so what varies across the
  // edge comes from its blending and not from the picture.
  const GLuint edge = gfx_create_texture(1, 1, red);
  RoadSegment& s = race_road().segments[1];
  s.left_side_texture = s.right_side_texture = static_cast<int32_t>(edge);
  look_at(100, 200, 30);
  draw("editor-edge-surfaces");
  // Segment 1 runs along y = 200 from x 80 to 120; its edges reach from 4 to 8.6 units off the middle.
  for (float x : {100.0f, 108.0f, 115.0f}) {
    for (float side : {-1.0f, 1.0f}) {
      // 5 units is 1 beyond the road's rim at 4, where the texture should be strong. 8.4 is 0.2
      // inside the outer line at 8.6, where it should have faded so far that the ground's green
      // wins.
      const Rgba near_road = at(x, 200 + side * 5);
      EXPECT_TRUE(reddish(near_road))
          << x << " " << side << ": " << near_road.r << " " << near_road.g << " " << near_road.b;
      EXPECT_TRUE(greenish(at(x, 200 + side * 8.4f))) << x << " " << side;
    }
  }
  gfx_delete_texture(edge);
}

// Segment 1 is flat, 3 a bridge and 5 a hill. Each expected list has a single state, so the fill
// is also the only solid draw of its segment in this mode.
TEST_F(EditorDraw, MinimapSegmentsModeFillsRaisedOnesWithoutDepthTestAndFlatOnesWithLequal) {
  open_straight_track();
  look_at(200, 200, 300);
  editor_state.mode = EDITOR_MODE_MINIMAP_SEGMENTS;
  // The flag is set on the built segment, after loading, and the next draw picks it up without a
  // rebuild.
  race_road().segments[1].minimap = 1;
  draw("editor-mode12");
  EXPECT_EQ(states_of(record_segment(1), SHADER_SOLID), std::vector<RenderState>{BLEND_ALPHA | DEPTH_LEQUAL});
  EXPECT_EQ(states_of(record_segment(3), SHADER_SOLID), std::vector<RenderState>{BLEND_ALPHA});
  EXPECT_EQ(states_of(record_segment(5), SHADER_SOLID), std::vector<RenderState>{BLEND_ALPHA});
  // The theme's two colours: orange on the flagged segment, whitish on the others.
  const Rgba on = at(100, 200);
  const Rgba off = at(180, 200);
  EXPECT_GT(on.r, on.b + 60) << on.r << " " << on.b;
  EXPECT_LT(std::abs(off.r - off.b), 40) << off.r << " " << off.b;
}

// The two distances lie on either side of the switch: exactly 200 already belongs to the batched
// side. The foliage program shows trees drawn one by one, the sprite program the batched ones.
TEST_F(EditorDraw, TreesGoBatchedFromDistance200AndOneByOneBelow) {
  open_default_track();
  look_at(85, 190, 200);
  // This frame is kept out of the log, since the draws that make the pictures would be counted
  // with those of the batch.
  editor_draw();  // makes the tree pictures once
  test_start_draw_log();
  editor_draw();
  const std::vector<RecordedDraw> far = test_stop_draw_log();
  look_at(85, 190, 199.9f);
  test_start_draw_log();
  editor_draw();
  const std::vector<RecordedDraw> near = test_stop_draw_log();
  test_save_frame("editor-trees-199.9", kW, kH);
  // Counts the trees in the nearer view, whose camera is still set; near must have at least one
  // foliage draw for each of them.
  const size_t trees = vegetation_query_rect(editor_visible_rect(editor_camera())).size;
  ASSERT_GT(trees, 10u);
  EXPECT_EQ(count_of(far, SHADER_FOLIAGE), 0u);
  EXPECT_GE(count_of(near, SHADER_FOLIAGE), trees);
  EXPECT_GT(count_of(far, SHADER_SPRITE), 0u);
}

// The list is copied out after the frame, because the fill writes into the same
// editor_state.visible_segments. The copies are compared in order, not just as sets.
TEST_F(EditorDraw, AfterAFrameTheVisibleSegmentsAreTheFillOfTheSameCamera) {
  open_default_track();
  for (float distance : {60.0f, 150.0f, 400.0f}) {
    look_at(230, 70, distance);
    editor_draw();
    std::vector<std::pair<uint32_t, uint32_t>> drawn;
    for (const SegmentPair& pair : editor_state.visible_segments) drawn.emplace_back(pair.road, pair.segment);
    editor_fill_visible_segments(editor_visible_rect(editor_camera()));
    std::vector<std::pair<uint32_t, uint32_t>> filled;
    for (const SegmentPair& pair : editor_state.visible_segments)
      filled.emplace_back(pair.road, pair.segment);
    EXPECT_FALSE(drawn.empty());
    EXPECT_EQ(drawn, filled) << distance;
  }
}

// The hill level is 0, so the segments around the arrow stay flat apart from the bridge. The
// direction is read from brightness at two mirrored points beside the centre line.
TEST_F(EditorDraw, DirectionArrowsPointTheRaceWayAndTurnWhenFinishIsBeforeStart) {
  open_straight_track(0);
  look_at(120, 200, 60);
  editor_state.mode = EDITOR_MODE_ROAD_PROPERTIES;
  draw("editor-arrow-forward");
  const float centre = 140;  // segment 2's middle
  // The sprite is the image's ground size wide: its head's wide part lies ahead of the centre, the
  // narrow shaft behind it.
  const float width = editor_image_ground_size("editor_direction_arrow.png|FQ").x;
  // Both points are 0.18 of the width off the middle line and 0.12 ahead of or behind the centre.
  // That is far enough aside to miss the shaft and near enough to be on the head, so only the side
  // the arrow points to is bright.
  const float reach = 0.12f * width;
  const float aside = 0.18f * width;
  const Rgba ahead = at(centre + reach, 200 + aside);
  const Rgba behind = at(centre - reach, 200 + aside);
  EXPECT_GT(ahead.r + ahead.g + ahead.b, behind.r + behind.g + behind.b + 60);
  // With the start at 7 and the finish at 1 the race runs towards -x. Only the road's own values
  // change here, and the next frame has to follow them.
  race_road().start = 7;
  race_road().finish = 1;
  draw("editor-arrow-reversed");
  // The same two places as before with their roles exchanged, so the arrow must really have turned
  // and not just vanished.
  const Rgba ahead_reversed = at(centre - reach, 200 + aside);
  const Rgba behind_reversed = at(centre + reach, 200 + aside);
  EXPECT_GT(ahead_reversed.r + ahead_reversed.g + ahead_reversed.b,
            behind_reversed.r + behind_reversed.g + behind_reversed.b + 60);
}

// Checks by program: the outline is a solid draw and the arrow a sprite. At least one of each is
// asked for, as a segment may take more.
TEST_F(EditorDraw, OutlinesAndArrowsInModes1_3And11ButNoAidOnABridgeInMode3) {
  open_straight_track();
  look_at(200, 200, 300);
  for (int32_t mode :
       {EDITOR_MODE_ROAD_PROPERTIES, EDITOR_MODE_ROAD_SURFACE, EDITOR_MODE_BRIDGES_AND_HILLS}) {
    editor_state.mode = mode;
    draw("editor-mode" + std::to_string(mode));
    const std::vector<RecordedDraw> flat = record_segment(1);
    EXPECT_GE(count_of(flat, SHADER_SOLID), 1u) << mode;   // the outline
    EXPECT_GE(count_of(flat, SHADER_SPRITE), 1u) << mode;  // the arrow
  }
  // The loop ended in the mode for bridges and hills, so the surface mode is set again before the
  // bridge is recorded.
  editor_state.mode = EDITOR_MODE_ROAD_SURFACE;
  const std::vector<RecordedDraw> bridge = record_segment(3);
  EXPECT_EQ(count_of(bridge, SHADER_SOLID), 0u);
  EXPECT_EQ(count_of(bridge, SHADER_SPRITE), 0u);
}

// Level 4 must look blue and level 10 red. The point read is on segment 5, the hill, 2 units off
// the road's middle line.
TEST_F(EditorDraw, TheHillOverlayIsRedFromLevel10) {
  for (int32_t level : {4, 10}) {
    open_straight_track(level);
    look_at(250, 200, 50);
    editor_state.mode = EDITOR_MODE_BRIDGES_AND_HILLS;
    draw("editor-hill-overlay-" + std::to_string(level));
    const Rgba p = at(250, 202);
    if (level == 10) {
      EXPECT_GT(p.r, p.b + 40) << p.r << " " << p.b;
    } else {
      EXPECT_GT(p.b, p.r + 20) << p.r << " " << p.b;
    }
    // The next round opens another track, so this one is destroyed first; after the last round
    // TearDown calls it once more.
    editor_destroy();
  }
}

// Strong red and blue with little green. The thresholds leave room for blending at the edges of a
// thin line.
bool magenta(Rgba p) { return p.r > 180 && p.b > 180 && p.g < 90; }

// Reads the whole frame once and adds up the pixels that pass. It takes a plain function pointer,
// so the test cannot carry state of its own.
int count_pixels(bool (*test)(Rgba)) {
  const std::vector<uint8_t> frame = test_read_frame(kW, kH);
  int count = 0;
  for (size_t i = 0; i < frame.size(); i += 4)
    count += test({frame[i], frame[i + 1], frame[i + 2], frame[i + 3]});
  return count;
}

// A start of 3.5 is the middle of the bridge segment, x = 180. The finish gate stands on flat road
// and serves as the counterexample: its log must be empty, with no draw by any program.
TEST_F(EditorDraw, GatePostsStandUnderAGateOnABridgeOnly) {
  BuilderTrack track;
  track.roads.push_back(straight_race_road());
  track.roads[0].points[3].bridge = 1;
  track.roads[0].start = 3.5f;
  open(build_track_document(track));
  look_at(180, 200, 60);
  draw("editor-gate-on-bridge");
  // The gate has to be raised by the bridge, or the post counts below would test nothing.
  ASSERT_GT(editor_state.start_gate->z, 0);
  test_start_draw_log();
  editor_draw_gate_posts(editor_state.start_gate, 1);
  EXPECT_EQ(count_of(test_stop_draw_log(), SHADER_MODEL), 2u);
  test_start_draw_log();
  // An opacity below 1 moves the same two posts to the transparent program.
  editor_draw_gate_posts(editor_state.start_gate, 0.3f);
  EXPECT_EQ(count_of(test_stop_draw_log(), SHADER_MODEL_TRANSPARENT), 2u);
  test_start_draw_log();
  editor_draw_gate_posts(editor_state.finish_gate, 1);
  EXPECT_TRUE(test_stop_draw_log().empty());
}

// A highlight sized by the mesh alone would be hard to see on a small sign, so its reach is
// measured against the pick radius at two points: the gizmo at the full radius to the right, the
// glow at half of it to the left.
TEST_F(EditorDraw, GlowAndGizmoReachAtLeastThePickRadiusAroundASmallObject) {
  BuilderTrack track;
  track.roads.push_back(straight_race_road());
  track.objects = {{"sign_km", 200, 300, 0}};
  open(build_track_document(track));
  look_at(200, 300, 150);
  draw("editor-no-selection");
  const std::vector<uint8_t> plain = test_read_frame(kW, kH);
  editor_state.mode = EDITOR_MODE_OBJECTS;
  editor_state.selected_object = editor_state.objects.items[0];
  draw("editor-selected-sign");
  const float pick = editor_pick_radius();
  const Mesh* mesh = editor_state.selected_object->mesh;
  // Half the footprint's diagonal is under half the pick radius, so neither point read below lies
  // on the sign itself.
  ASSERT_LT(std::hypot(mesh->footprint_rect.hx, mesh->footprint_rect.hy), pick / 2);
  // Both colours are read before the next editor_draw replaces the frame; afterwards the same
  // places give the unselected ground to compare with.
  const Rgba gizmo = at(200 + pick, 300);
  const Rgba glow = at(200 - 0.5f * pick, 300);
  test_save_picture("editor-no-selection-again", plain.data(), kW, kH);
  editor_state.selected_object = nullptr;
  editor_draw();
  EXPECT_GT(colour_distance(gizmo, at(200 + pick, 300)), 60);
  EXPECT_GT(glow.r - at(200 - 0.5f * pick, 300).r, 10);
}

// The modes are entered one after another on the same track and view. The forest mode gives the
// plain colour, the start mode must change it, and the sun mode must bring it back, so a glow left
// over from the start mode would be noticed.
TEST_F(EditorDraw, TheStartGateGlowsInTheStartModeAndNotOnceTheSunIsChosen) {
  open_straight_track();
  const EditorSceneryObject& gate = *editor_state.start_gate;
  look_at(gate.position[0], gate.position[1], 150);
  // Beside the gate, inside its glow.
  const float x = gate.position[0] + 0.6f * editor_pick_radius(), y = gate.position[1];
  editor_set_mode_forest();
  draw("editor-gate-plain");
  const Rgba plain = at(x, y);
  editor_set_mode_start();
  draw("editor-gate-glowing");
  EXPECT_GT(colour_distance(at(x, y), plain), 20);
  editor_set_mode_sun();
  draw("editor-gate-under-the-sun");
  // Up to 3 steps summed over the channels are allowed for rounding.
  EXPECT_LE(colour_distance(at(x, y), plain), 3);
}

// Expects exactly four translucent draws: the selection, the object it overlaps, the object
// pending deletion and the checkpoint pending deletion. Anything else drawn translucent would
// break the count.
TEST_F(EditorDraw, ASelectionPartlyOutsideTheAreaWhatItMeetsAndPendingObjectsAndCheckpointsAreTranslucent) {
  BuilderTrack track;
  track.roads.push_back(straight_race_road());
  track.roads[0].checkpoints = {4.5f};
  track.objects = {{"haybale", 30, 300, 0}, {"haybale", 60, 330, 0}, {"rock", 300, 330, 0}};
  open(build_track_document(track));
  EditorSceneryObject* selected = editor_state.objects.items[0];
  EditorSceneryObject* met = editor_state.objects.items[1];
  // Puts both objects on one spot at x = 0, the area's left border, so the selection is partly
  // outside and the other one meets it. Writing the position alone leaves the placement and the
  // tree behind, so both are brought up to date after it.
  for (EditorSceneryObject* object : {selected, met}) {
    object->position[0] = 0;
    object->position[1] = 300;
    model_set_object_placement(object);
    editor_object_tree_move(editor_state.object_tree, object);
  }
  editor_state.pending_delete_objects.insert(editor_state.objects.items[2]);
  editor_state.pending_delete_checkpoints.insert(editor_state.checkpoints.items[0]);
  editor_state.mode = EDITOR_MODE_OBJECTS;
  editor_state.selected_object = selected;
  look_at(100, 300, 300);
  test_start_draw_log();
  editor_draw();
  const std::vector<RecordedDraw> draws = test_stop_draw_log();
  test_save_frame("editor-translucent", kW, kH);
  EXPECT_EQ(count_of(draws, SHADER_MODEL_TRANSPARENT), 4u);
  // The program keeps the value last set on it, which shows the strength used without reading
  // blended pixels.
  EXPECT_FLOAT_EQ(shader_programs[SHADER_MODEL_TRANSPARENT].cached_translucency, 0.3f);
  // The sets hold plain pointers to the track's objects, so they are emptied before TearDown
  // destroys the track.
  editor_state.pending_delete_objects.clear();
  editor_state.pending_delete_checkpoints.clear();
}

// The selected point is index 1 of the side road, at (200, 100). Index 1 of the race road, at (80,
// 200), must keep the neutral colour, which fails if only the index is compared and not the road.
TEST_F(EditorDraw, Mode0ShowsHandlesTheSelectedOneOnlyOnTheSelectedRoadAndEveryLastHandle) {
  BuilderTrack track;
  track.roads.push_back(straight_race_road());
  BuilderRoad side;
  side.points = {{120, 100}, {200, 100}, {280, 100}};
  track.roads.push_back(side);
  open(build_track_document(track));
  editor_state.mode = EDITOR_MODE_ROAD_SHAPE;
  editor_state.selected_road = editor_state.roads[1];
  editor_state.selected_point = 1;
  look_at(200, 150, 150);
  draw("editor-mode0");
  // The handle is read 0.375 of its width to the right of its centre, on the coloured ring of the
  // picture.
  const float ring = 0.375f * editor_image_ground_size("editor_road_point.png|FQ").x;
  const Rgba selected = at(200 + ring, 100);
  const Rgba same_index_other_road = at(80 + ring, 200);
  EXPECT_GT(selected.r, selected.b + 80) << selected.r << " " << selected.b;
  EXPECT_LT(std::abs(same_index_other_road.r - same_index_other_road.b), 30);

  // Far from every segment only the roads' last handles are drawn: two sprites more than the same
  // frame in a mode without handles.
  look_at(360, 380, 40);
  test_start_draw_log();
  editor_draw();
  const size_t with_handles = count_of(test_stop_draw_log(), SHADER_SPRITE);
  // With no visible segment, no handle can have come along with one, so the extra sprites are the
  // last handles, one for each of the two roads.
  EXPECT_EQ(editor_state.visible_segments.count, 0u);
  editor_state.mode = EDITOR_MODE_FOREST;
  test_start_draw_log();
  editor_draw();
  EXPECT_EQ(with_handles, count_of(test_stop_draw_log(), SHADER_SPRITE) + 2);
}

// The stroke is 41 points along y = 300, put straight into the state as if drawn by a finger.
// Light lines must show at y 296 and 304 while the ground stays green at 300, so the road is
// outlined and not filled.
TEST_F(EditorDraw, Mode10ShowsTheDrawnRoad4ToEachSide) {
  BuilderTrack track;
  track.roads.push_back(straight_race_road());
  open(build_track_document(track));
  editor_state.mode = EDITOR_MODE_DRAW_ROAD;
  for (float x = 100; x <= 300; x += 5) editor_state.drawn_points.append({x, 300});
  look_at(200, 300, 60);
  draw("editor-mode10");
  for (float y : {296.0f, 304.0f}) {
    const Rgba p = at(200, y);
    EXPECT_GT(p.r, 170) << y;
    EXPECT_GT(p.g, 160) << y;
  }
  EXPECT_TRUE(greenish(at(200, 300)));
}

// The first frame has no flagged segment and must hold no magenta at all; it is the control for
// the last check, where a single flag brings the colour in.
TEST_F(EditorDraw, TheMinimapOverlayShowsTheTrackAndOutlinesOnlyFlaggedSegmentsInMagenta) {
  BuilderTrack track;
  track.roads.push_back(straight_race_road());
  track.roads[0].checkpoints = {4.5f};
  open(build_track_document(track));
  editor_state.minimap_shown = true;
  const float rect[4] = {80, 10, 240, 170};
  std::copy(rect, rect + 4, editor_state.minimap_rect);
  look_at(200, 200, 100);
  draw("editor-minimap");
  EXPECT_EQ(count_pixels(magenta), 0);
  // Inside the minimap's viewport (its y counted from the bottom), 0.4 pixels a unit.
  auto minimap = [](float x, float y) {
    // The rectangle is 160 pixels for 400 units, hence 0.4: ground (200, 200) is pixel (160, 90).
    return test_read_pixel(80 + static_cast<int>(x * 0.4f), 10 + static_cast<int>(y * 0.4f));
  };
  // On the left edge of the rectangle, halfway up, where its frame is drawn.
  const Rgba frame_corner = test_read_pixel(80, 90);
  EXPECT_GT(frame_corner.r, 150);
  // The checkpoint at 4.5 stands at x = 220, which is column 168. Its mark is yellow: red and
  // green high, blue low.
  const Rgba checkpoint = minimap(editor_state.checkpoints.items[0]->position[0], 200);
  EXPECT_GT(checkpoint.r, 180);
  EXPECT_GT(checkpoint.g, 140);
  EXPECT_LT(checkpoint.b, 90);
  // The white start and finish icons on their gates.
  for (const EditorSceneryObject* gate : {editor_state.start_gate, editor_state.finish_gate}) {
    // Searches 9 x 9 pixels around the gate, as the white part of an icon need not cover the
    // gate's exact spot.
    int white = 0;
    for (int dx = -4; dx <= 4; ++dx) {
      for (int dy = -4; dy <= 4; ++dy) {
        const Rgba p = test_read_pixel(80 + static_cast<int>(gate->position[0] * 0.4f) + dx,
                                       10 + static_cast<int>(gate->position[1] * 0.4f) + dy);
        white += p.r > 200 && p.g > 200 && p.b > 200;
      }
    }
    EXPECT_GT(white, 0) << gate->name;
  }
  race_road().segments[2].minimap = 1;
  draw("editor-minimap-flagged");
  EXPECT_GT(count_pixels(magenta), 0);
}

// The bundle's tracks on the minimap, each start gate heading its own way (Red Dust Run's towards
// -x): every start flag stands upright, more of its white above the gate than below it.
TEST_F(EditorDraw, EveryBundledTracksStartFlagStandsUprightOnTheMinimap) {
  // The minimap magnified to 2 pixels a unit (its 32 x 32 icon as many pixels), the start gate at
  // the frame's centre; y counted from the bottom as on the ground.
  constexpr float kScale = 2;
  // Half of the 32 pixel icon, so the loops below cover it from its centre to its rim.
  constexpr int kHalfIcon = 16;
  auto white = [](Rgba p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  for (const char* file : {"default_track.json", "track1.json", "track2.json", "track3.json"}) {
    SCOPED_TRACE(file);
    Json document = test_read_bundle_json(file);
    // Some files wrap the track in track_data and others are the track itself. The assignment
    // takes its value as a copy, so replacing the parent with its own child works.
    if (document.contains("track_data")) document = document["track_data"];
    open(document);
    ASSERT_NE(editor_state.start_gate, nullptr);
    // 400 units at 2 pixels each make the minimap 800 pixels square, larger than the frame. Its
    // corner is placed so that the gate lands on the frame's centre: a gate at x = 100 gives x0 =
    // 160 - 200 = -40.
    const float side = kAreaCell * kScale;
    const float x0 = kW / 2 - editor_state.start_gate->position[0] * kScale;
    const float y0 = kH / 2 - editor_state.start_gate->position[1] * kScale;
    editor_test_show_minimap(x0, y0, x0 + side, y0 + side);
    look_at(200, 200, 100);
    const std::string name = file;
    draw("editor-minimap-start-" + name.substr(0, name.find('.')));
    int above = 0, below = 0;
    // The gate's own row is skipped, so both halves have the same 33 x 16 pixels. A flag turned
    // with its gate would put its white below or to the side.
    for (int dx = -kHalfIcon; dx <= kHalfIcon; ++dx) {
      for (int dy = 1; dy <= kHalfIcon; ++dy) {
        above += white(test_read_pixel(kW / 2 + dx, kH / 2 + dy));
        below += white(test_read_pixel(kW / 2 + dx, kH / 2 - dy));
      }
    }
    // The factor asks for a clear lead and the 50 for enough white to judge by: with none below,
    // at least 51 pixels are needed above, and with 40 below, 171.
    EXPECT_GT(above, 3 * below + 50) << "above " << above << ", below " << below;
    // The next file is opened in the same test, so this track has to go first.
    editor_destroy();
  }
}

}  // namespace

// The road batches' plan: which pass and texture each segment's vertex lists land in.
#include "common/race_scenery/track_fx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "common/road/road.h"

namespace {

// Builds roads in memory, lets track_fx_plan sort their segments' vertex lists into batches, and
// checks the pass and texture a list lands in. A test adds roads, changes segment fields through
// the returned reference and then calls plan(), which sees the segments as they are at that
// moment. Batches name lists by address, so lookups compare pointers and the Roads object has to
// stay alive and unchanged in size while its plan is examined.
constexpr GLuint kAsphalt = 11, kGravel = 12, kGrass = 21, kMud = 22, kKerb = 31;
constexpr TrackFxTextures kFixed = {41, 42, 43};

enum class Kind { Flat, Hill, Bridge };

// Roads of hand-made segments whose every list holds four vertices.
class Roads {
 public:
  Roads() { roads_.reserve(4); }
  ~Roads() {
    for (Road& road : roads_) road_destroy(&road);
  }
  // Appends a road (the first is the main road) of segments with these road textures.
  Road& add(std::initializer_list<GLuint> surfaces, Kind kind = Kind::Flat) {
    // A fifth road could outgrow the reserved room and move the earlier ones, leaving references
    // held by a test dangling.
    roads_.emplace_back();
    Road& road = roads_.back();
    road_reserve_segments(&road, static_cast<uint32_t>(surfaces.size()));
    uint32_t i = 0;
    for (GLuint surface : surfaces) {
      RoadSegment& s = road.segments[i++];
      s.road_texture = static_cast<int32_t>(surface);
      s.left_side_texture = s.right_side_texture = kGrass;
      s.left_border_texture = s.right_border_texture = kKerb;
      // A hill is made by a non-zero level alone and a bridge by its flag alone, so the two cases
      // stay apart.
      s.level = kind == Kind::Hill ? 2 : 0;
      s.bridge = kind == Kind::Bridge ? 1 : 0;
      // With vertices in the lists, one that is missing from the plan was left out because of its
      // segment's fields or position, not because it was empty.
      for (MicroVector<RoadVertex>* list : lists(&s)) list->resize_exact(4);
    }
    return road;
  }
  static std::vector<MicroVector<RoadVertex>*> lists(RoadSegment* s) {
    return {
        &s->road_mesh,         &s->road_blend_mesh,    &s->left_border_mesh,     &s->right_border_mesh,
        &s->left_side_mesh,    &s->right_side_mesh,    &s->left_side_blend_mesh, &s->right_side_blend_mesh,
        &s->left_parapet_mesh, &s->right_parapet_mesh, &s->entry_ramp_wall_mesh, &s->exit_ramp_wall_mesh,
        &s->hill_slope_mesh};
  }
  std::vector<TrackFxBatchPlan> plan() const {
    std::vector<const Road*> pointers;
    // Keeps the order of add(), which is what puts the main road at index 0.
    for (const Road& road : roads_) pointers.push_back(&road);
    return track_fx_plan(pointers.data(), static_cast<uint32_t>(pointers.size()), kFixed);
  }

 private:
  std::vector<Road> roads_;  // room for four, so that references stay
};

// The pass of the batch holding the list, or 0.
int pass_of(const std::vector<TrackFxBatchPlan>& plan, const MicroVector<RoadVertex>& list,
            GLuint* texture = nullptr) {
  for (const TrackFxBatchPlan& batch : plan) {
    if (std::find(batch.lists.begin(), batch.lists.end(), &list) == batch.lists.end()) continue;
    if (texture) *texture = batch.texture;
    return batch.pass;
  }
  // The texture output is left untouched here, so a caller that reuses the variable must check the
  // pass before relying on it.
  return 0;
}

std::set<int> passes(const std::vector<TrackFxBatchPlan>& plan) {
  std::set<int> out;
  for (const TrackFxBatchPlan& batch : plan) out.insert(batch.pass);
  return out;
}

TEST(TrackFxPlan, AMainRoadAloneUsesOnlyTheMainRoadAndSharedPasses) {
  Roads roads;
  Road& main = roads.add({kAsphalt, kGravel, kAsphalt});
  // Turns the three segments into one flat, one raised and one bridge, with a surface change at
  // both joints, so one plan covers these cases together.
  main.segments[1].level = 2;
  main.segments[2].bridge = 1;
  // Leaves out 1 and 11, the passes where other tests find a secondary road's surface. The check
  // runs one way: an allowed pass may go unused.
  const std::set<int> allowed = {6, 7, 8, 9, 10, 12, 14, 15, 16, 17, 18, 19};
  for (int pass : passes(roads.plan())) EXPECT_TRUE(allowed.count(pass)) << "pass " << pass;
}

TEST(TrackFxPlan, TheMainRoadIsDrawnAfterASecondaryRoadItCrosses) {
  Roads roads;
  Road& main = roads.add({kAsphalt});
  Road& side = roads.add({kGravel});
  const auto plan = roads.plan();
  EXPECT_EQ(pass_of(plan, side.segments[0].road_mesh), 1);
  EXPECT_EQ(pass_of(plan, main.segments[0].road_mesh), 6);
  // Gives the position of the batch holding the list. A list in no batch gives end(), which would
  // still count as later, so the pass checks above are needed to show that both lists are there.
  const auto index = [&](const MicroVector<RoadVertex>& list) {
    return std::find_if(plan.begin(), plan.end(), [&](const TrackFxBatchPlan& b) {
      return std::find(b.lists.begin(), b.lists.end(), &list) != b.lists.end();
    });
  };
  EXPECT_LT(index(side.segments[0].road_mesh), index(main.segments[0].road_mesh));
}

TEST(TrackFxPlan, ASurfaceChangeBlendsTheFirstSurfaceOverTheSecond) {
  Roads roads;
  Road& main = roads.add({kAsphalt, kGravel});
  main.segments[1].left_side_texture = kMud;
  const auto plan = roads.plan();
  GLuint texture = 0;
  // The blend list belongs to segment 1 but takes the texture of segment 0: asphalt here, while
  // the segment's own road_mesh keeps its gravel in pass 6.
  EXPECT_EQ(pass_of(plan, main.segments[1].road_blend_mesh, &texture), 7);
  EXPECT_EQ(texture, kAsphalt);
  EXPECT_EQ(pass_of(plan, main.segments[1].left_side_blend_mesh, &texture), 9);
  EXPECT_EQ(texture, kGrass) << "the previous segment's verge";
  EXPECT_EQ(pass_of(plan, main.segments[1].road_mesh, &texture), 6);
  EXPECT_EQ(texture, kGravel);
  // One batch per texture: both surfaces, in the order they first appear.
  std::vector<GLuint> surfaces;
  for (const TrackFxBatchPlan& batch : plan)
    if (batch.pass == 6) surfaces.push_back(batch.texture);
  // Comparing whole vectors also fails when a texture gets a second batch in this pass.
  EXPECT_EQ(surfaces, (std::vector<GLuint>{kAsphalt, kGravel}));
}

TEST(TrackFxPlan, SidesAndBordersWithoutTextureMakeNoBatch) {
  Roads roads;
  Road& main = roads.add({kAsphalt, kAsphalt});
  for (RoadSegment& s : main.segments) {
    // Texture 0 means none. The lists still hold four vertices, so only the zero can keep them out
    // of the plan.
    s.left_side_texture = s.right_side_texture = 0;
    s.left_border_texture = s.right_border_texture = 0;
  }
  const auto plan = roads.plan();
  for (const TrackFxBatchPlan& batch : plan) EXPECT_NE(batch.texture, 0u);
  const std::set<int> made = passes(plan);
  for (int pass : {8, 9, 10}) EXPECT_FALSE(made.count(pass)) << pass;
}

TEST(TrackFxPlan, RaisedSegmentsGoToTheDepthTestedPasses) {
  struct Case {
    Kind kind;
    bool secondary;
    // A 0 in these columns is pass_of's answer for a list in no batch: a hill leaves out its
    // parapets, a bridge its slope and verges.
    int road, hill_ground, verges, borders;
  } cases[] = {
      {Kind::Hill, false, 12, 17, 18, 0},
      {Kind::Hill, true, 11, 17, 18, 0},
      {Kind::Bridge, false, 12, 0, 0, 15},
      {Kind::Bridge, true, 11, 0, 0, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "road pass " << c.road);
    Roads roads;
    // The first road added is the main one, so a secondary case needs a flat main road before the
    // road under test.
    Road* road = &roads.add({kAsphalt}, c.secondary ? Kind::Flat : c.kind);
    if (c.secondary) road = &roads.add({kGravel}, c.kind);
    const RoadSegment& s = road->segments[0];
    const auto plan = roads.plan();
    EXPECT_EQ(pass_of(plan, s.road_mesh), c.road);
    EXPECT_EQ(pass_of(plan, s.hill_slope_mesh), c.hill_ground);
    EXPECT_EQ(pass_of(plan, s.left_side_mesh), c.verges);
    EXPECT_EQ(pass_of(plan, s.right_side_mesh), c.verges);
    EXPECT_EQ(pass_of(plan, s.left_parapet_mesh), c.borders);
    EXPECT_EQ(pass_of(plan, s.entry_ramp_wall_mesh), 16) << "ramp walls of every segment";
  }
}

TEST(TrackFxPlan, TransitionsStartAtTheSecondSegment) {
  for (Kind kind : {Kind::Flat, Kind::Hill}) {
    Roads roads;
    Road& main = roads.add({kAsphalt, kGravel, kAsphalt}, kind);
    const auto plan = roads.plan();
    const RoadSegment* s = main.segments.data;
    // The first segment has no earlier surface to blend from, so its blend lists stay out even
    // though they hold vertices.
    EXPECT_EQ(pass_of(plan, s[0].road_blend_mesh), 0);
    EXPECT_EQ(pass_of(plan, s[0].left_side_blend_mesh), 0);
    EXPECT_EQ(pass_of(plan, s[1].road_blend_mesh), kind == Kind::Flat ? 7 : 14);
    EXPECT_EQ(pass_of(plan, s[2].road_blend_mesh), kind == Kind::Flat ? 7 : 14) << "the last segment too";
    // The verges are grass along the whole road, so this also shows that a verge's blend list is
    // planned where its texture does not change.
    EXPECT_EQ(pass_of(plan, s[2].right_side_blend_mesh), kind == Kind::Flat ? 9 : 19);
  }
  Roads single;
  Road& one = single.add({kAsphalt});
  const auto plan = single.plan();
  EXPECT_EQ(pass_of(plan, one.segments[0].road_blend_mesh), 0);
}

}  // namespace

// The scenery batches of a loaded race, the shadow stream ring and the visible trees on the headless
// context with the real bundle.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/mesh/mesh.h"
#include "common/model/scenery_object.h"
#include "common/model/wire_batch.h"
#include "common/race/race_state.h"
#include "common/race/stream_ring.h"
#include "common/race/visible_items.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "tests/support/log_capture.h"
#include "tests/support/race_prepare_fixture.h"

namespace {

// A missing file reads as empty text, which the parser rejects with an exception, so a wrong
// bundle path cannot pass as an empty track.
Json default_track() {
  std::ifstream in(std::string(DUSTREK_TEST_BUNDLE_DIR) + "/default_track.json");
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

// Everything within 1000 of the origin is inside the frustum.
void see_everything() {
  std::memset(gfx_state.projection, 0, sizeof gfx_state.projection);
  // The diagonal scale of 0.001 takes a coordinate of 1000 to 1, the clip limit, and element 15
  // holds w at 1, so distance does not shrink anything. The identity camera then leaves world
  // coordinates as they are.
  gfx_state.projection[0] = gfx_state.projection[5] = gfx_state.projection[10] = 0.001f;
  gfx_state.projection[15] = 1;
  gfx_set_camera(gfx_identity_matrix());
}

// A name the current theme does not know gives an empty list, the same as an object that was not
// placed. The pointers are borrowed from the race, so use them before the track is unloaded.
std::vector<SceneryObject*> objects_named(const char* name) {
  std::vector<SceneryObject*> found;
  const auto index = res_find_theme_object(*current_theme, name);
  for (SceneryObject* object : race_state.placed_objects) {
    if (index && object->object_index == *index) found.push_back(object);
  }
  return found;
}

class RaceSceneDrawing : public RacePrepareTest {};

TEST_F(RaceSceneDrawing, TheDefaultTrackAtDayGetsWiresScenerySpritesVolumesAndOneRing) {
  ASSERT_TRUE(prepare(default_track()));
  const RaceSceneBatches& b = race_state.scene_batches;
  EXPECT_NE(b.wires, nullptr) << "three electric poles";
  EXPECT_EQ(b.scenery.size(), race_state.scenery_groups.size());
  EXPECT_NE(b.shadow_sprites, nullptr);
  EXPECT_EQ(b.blob_shadows, nullptr);
  EXPECT_NE(b.shadow_volumes, nullptr);
  EXPECT_NE(b.shadow_rings[0], nullptr);
  EXPECT_EQ(b.shadow_rings[1], nullptr);
  EXPECT_TRUE(visible_items_have_batch());
  EXPECT_EQ(objects_named("electric_pole").size(), 3u);
  // Unloading has to clear the batches as well as the track, or the race would go on holding
  // batches of scenery that is gone.
  race_unload_track();
  EXPECT_FALSE(visible_items_have_batch());
  EXPECT_EQ(race_state.scene_batches.wires, nullptr);
  EXPECT_TRUE(race_state.scene_batches.scenery.empty());
  EXPECT_EQ(race_state.scene_batches.shadow_rings[0], nullptr);
}

TEST_F(RaceSceneDrawing, RainGivesBlobsAndNoVolumes) {
  // The weather decides which shadow batches the preparation builds, so the host needs its code
  // before prepare runs.
  host->weather_code = 2;
  ASSERT_TRUE(prepare(default_track()));
  const RaceSceneBatches& b = race_state.scene_batches;
  EXPECT_EQ(b.shadow_sprites, nullptr);
  EXPECT_NE(b.blob_shadows, nullptr);
  EXPECT_EQ(b.shadow_volumes, nullptr);
  EXPECT_EQ(b.shadow_rings[0], nullptr);
}

TEST_F(RaceSceneDrawing, StreamRingRotatesAndGrowsByQuarters) {
  ASSERT_TRUE(prepare(default_track()));
  StreamRing ring;
  stream_ring_create(&ring);
  EXPECT_EQ(ring.current, 0);

  // Nothing to send: count 0, nothing mapped, no fence after the draw.
  const GLuint first = ring.buffers[1];
  // An upload moves on to the next buffer before it writes. The ring was created at 0, so the
  // first upload lands in buffer 1 even though it is empty.
  stream_ring_upload(&ring);
  EXPECT_EQ(ring.current, 1);
  EXPECT_EQ(ring.counts[1], 0);
  EXPECT_EQ(ring.buffers[1], first);
  stream_ring_fence(&ring);
  EXPECT_EQ(ring.fences[1], nullptr);

  struct Case {
    uint32_t vertices;
    int32_t buffer;
    int32_t capacity;
  };
  // The turn goes on from 1 to 2, 0 and 1. One vertex over 8192 grows that buffer by a quarter, to
  // 10240. 20000 is more than a quarter step gives, so the capacity becomes the exact need. 100
  // fits, so buffer 1 keeps its 8192.
  for (const Case& c : {Case{8193, 2, 10240}, Case{20000, 0, 20000}, Case{100, 1, 8192}}) {
    SCOPED_TRACE(c.vertices);
    ring.vertices.clear();
    for (uint32_t i = 0; i < c.vertices; ++i) ring.vertices.append(Point3{float(i), 0, 0});
    stream_ring_upload(&ring);
    EXPECT_EQ(ring.current, c.buffer);
    EXPECT_EQ(ring.counts[c.buffer], static_cast<int32_t>(c.vertices));
    EXPECT_EQ(ring.capacities[c.buffer], c.capacity);
    stream_ring_fence(&ring);
    EXPECT_NE(ring.fences[c.buffer], nullptr);
  }
  EXPECT_EQ(ring.capacities[1], 8192) << "only the buffer in turn grows";
  stream_ring_destroy(&ring);
}

TEST_F(RaceSceneDrawing, VisibleTreesComeNearestFirstAndAnEdgeTouchCounts) {
  ASSERT_TRUE(prepare(default_track()));
  ObjectTree2D* trees = race_state.vegetation_tree;
  ASSERT_NE(trees->root, -1);
  see_everything();
  VisibleItemList& list = race_state.scene_batches.visible_items;
  const float eye[3] = {0, 0, 0};
  visible_items_collect(&list, trees, eye, AxisBox{-1000, -1000, 1000, 1000});
  // With fewer than two items the order check below would compare nothing.
  ASSERT_GT(list.items.size, 1u);
  for (uint32_t i = 1; i < list.items.size; ++i)
    EXPECT_LE(list.items[i - 1].distance, list.items[i].distance);

  // A rectangle ending exactly on one leaf's box edge still collects that tree.
  int32_t node = 0;
  while (trees->nodes[node].height != 0) ++node;
  // Height 0 marks a leaf. The search for one has no bound of its own and relies on the root check
  // above, which shows that the tree is not empty.
  const AxisBox box = trees->nodes[node].box;
  const void* item = trees->nodes[node].payload;
  // The query's lower corner is the leaf's upper corner, so the two boxes share a single point. A
  // strict comparison in the query would miss the tree.
  visible_items_collect(&list, trees, eye, AxisBox{box.max_x, box.max_y, box.max_x + 1, box.max_y + 1});
  bool found = false;
  for (const VisibleItem& entry : list.items) found |= entry.item == item;
  EXPECT_TRUE(found);
}

TEST_F(RaceSceneDrawing, AThemeWhoseFoliageOverflowsSixteenBitIndicesIsRefusedByName) {
  ASSERT_TRUE(prepare(default_track()));
  race_unload_track();
  Theme& theme = *current_theme;
  ASSERT_GT(theme.tree_objects.size, 0u);
  // A copy, not a reference, because the appends below may move the array it comes from.
  const ThemeObject kind = theme.tree_objects[0];
  const Mesh* mesh = res_get_mesh(kind.mesh_foliage, false);
  ASSERT_NE(mesh, nullptr);
  const uint32_t before = theme.tree_objects.size;
  while (true) {
    int64_t total = 0;
    for (const ThemeObject& k : theme.tree_objects) {
      if (const Mesh* m = k.mesh_foliage[0] ? res_get_mesh(k.mesh_foliage, false) : nullptr)
        total += m->vertex_count;
    }
    // Sixteen-bit indices reach vertices 0 to 65535, so 65536 vertices still fit and the loop
    // stops only above that. The sum covers each kind in the theme, and a kind without foliage
    // adds nothing.
    if (total > 65536) break;
    theme.tree_objects.append(kind);
  }
  VisibleItemList list;
  LogCapture log;
  EXPECT_FALSE(visible_items_create(&list));
  EXPECT_TRUE(log.contains(theme.name));
  EXPECT_FALSE(visible_items_have_batch());
  // The theme outlives the race, so its list goes back to the old length. The creation that
  // follows also shows that the refusal did not block a later attempt.
  theme.tree_objects.resize_exact(before);
  EXPECT_TRUE(visible_items_create(&list));
  visible_items_destroy(&list);
}

}  // namespace

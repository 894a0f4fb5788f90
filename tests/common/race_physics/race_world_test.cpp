// The race's collision world built from small hand-made tracks.

#include "common/race_physics/race_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/mesh/mesh.h"
#include "common/model/scenery_object.h"
#include "common/physics/compound_shape.h"
#include "common/physics/concave_shapes.h"
#include "common/physics/convex_shapes.h"
#include "common/physics/dynamics_world.h"
#include "common/physics/indexed_triangle_mesh.h"
#include "common/physics/internal_edge_info.h"
#include "common/physics/quantized_bvh.h"
#include "common/physics/rigid_body.h"
#include "common/race_physics/collider_queue.h"
#include "common/resources/collision_table.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/mesh_file.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/road/road.h"
#include "common/road/road_build.h"
#include "tests/support/log_capture.h"
#include "tests/support/mesh_models.h"
#include "tests/support/temp_bundle.h"

namespace {

// Each entry leads the builders down another path. A list of number triples holds circles as x, y
// and radius, a list of strings names hull models, and a mass marks the models that the movable
// tests use. The damping of 1.5 lies above 1 on purpose, to show the clamp. Names such as
// unknown.mlz and start10.mlz are left out so that a lookup finds no entry.
constexpr const char* kCollisionJson = R"({
  "crate.mlz": {"collision": "rectangle", "material": "wood"},
  "tree.mlz": {"collision": "circle", "material": "tree"},
  "posts.mlz": {"collision": [[-1, 0, 0.3], [1, 0, 0.4]], "material": "metal"},
  "rock.mlz": {"collision": "trimesh", "material": "stone"},
  "bale.mlz": {"collision": "circle", "material": "hay", "mass": 50, "linear_damping": 1.5,
               "angular_damping": 0.25},
  "barrel.mlz": {"collision": [[0, 0, 0.3]], "material": "metal", "mass": 20},
  "tyres.mlz": {"collision": [[-0.5, 0, 0.3], [0.5, 0, 0.3]], "material": "rubber", "mass": 30},
  "wreck.mlz": {"collision": ["hull_a.mlz", "hull_b.mlz"], "material": "metal"},
  "cart.mlz": {"collision": ["hull_a.mlz"], "material": "wood", "mass": 80},
  "trailer.mlz": {"collision": ["hull_a.mlz", "hull_b.mlz"], "material": "metal", "mass": 300}
})";

// Meshes named like bundle models: a 2 x 2 x 3 box footprint around the origin, a trimesh model with
// two triangles forming a 2 x 2 square.
struct Models {
  Models() {
    // The files have to be in the bundle before the table is loaded from it at the end of the
    // constructor.
    bundle.write("collision_physics.json", kCollisionJson);
    // Hull models: unit cubes standing on the ground.
    for (const char* hull : {"hull_a.mlz", "hull_b.mlz"}) {
      Mesh* cube = test_make_cube_mesh(2, false);
      bundle.write(hull, mesh_file_pack(*cube));
      // The packed bytes are already written, so the source cube is no longer needed; the builders
      // get the hulls through the bundle.
      mesh_destroy(cube);
    }
    collision_table.destroy();
    res_load_collision_table("collision_physics.json");
  }
  ~Models() {
    // Meshes made by model() belong to this struct, while the hulls belong to the mesh cache. In
    // the RaceWorld tests a local Models ends with the test body, before TearDown shuts the world
    // down, so the shutdown has to manage without these meshes.
    for (Mesh* mesh : meshes) mesh_destroy(mesh);
    res_release_all_meshes();
    collision_table.destroy();
  }

  Mesh* model(const char* name) {
    // A name that was used before gives the same mesh again, so two objects of one name really
    // share their model.
    for (Mesh* mesh : meshes) {
      if (std::strcmp(mesh->name, name) == 0) return mesh;
    }
    Mesh* mesh = mesh_create();
    std::snprintf(mesh->name, sizeof(mesh->name), "%s", name);
    const float bounds[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    std::memcpy(mesh->bounds_2d, bounds, sizeof(bounds));
    mesh->bounding_circle[2] = 1.0f;
    // With z from 0 to 3 the middle of a model lies 1.5 above its base, the height that the shape
    // tests expect.
    mesh->z_min = 0.0f;
    mesh->z_max = 3.0f;
    meshes.push_back(mesh);
    return mesh;
  }

  // A flat square trimesh model; with_tree stores a tree and edge info as the mesh tool does.
  Mesh* trimesh(const char* name, bool with_tree, bool with_triangles = true) {
    // Call this once per name with triangles: model() returns the existing mesh, and a second call
    // would append the corners and indices again.
    Mesh* mesh = model(name);
    mesh->z_max = 0.5f;
    if (!with_triangles) return mesh;
    for (Point3 p : {Point3{-1, -1, 0.5f}, Point3{1, -1, 0.5f}, Point3{1, 1, 0.5f}, Point3{-1, 1, 0.5f}}) {
      mesh->collision_vertices.append(p);
    }
    // The triangles 0-1-2 and 0-2-3 share the diagonal 0-2, so each has one edge with a neighbour.
    // Their winding is counter-clockwise seen from above.
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) mesh->collision_indices.append(i);
    if (with_tree) {
      // The triangle list and the shape are only scaffolding and end with this block; the tree and
      // the edge info are allocated separately and stay with the mesh.
      IndexedTriangleMesh triangles;
      for (const Point3& p : mesh->collision_vertices) triangles.add_vertex({p.x, p.y, p.z});
      for (uint16_t i : mesh->collision_indices) triangles.add_index(i);
      mesh->bvh = new QuantizedBvh();
      phys_optimized_bvh_build(mesh->bvh, &triangles, {-1, -1, 0.5f}, {1, 1, 0.5f});
      BvhTriangleMeshShape shape(&triangles, mesh->bvh, false);
      mesh->edge_info = new InternalEdgeInfo();
      phys_generate_internal_edge_info(&shape, mesh->edge_info);
    }
    return mesh;
  }

  TempBundle bundle;
  std::vector<Mesh*> meshes;
};

struct Placed {
  // The objects are allocated one by one, so the raw pointers in list stay valid while both
  // vectors grow. They end with this struct.
  std::vector<std::unique_ptr<SceneryObject>> objects;
  std::vector<SceneryObject*> list;

  SceneryObject* add(Mesh* mesh, float x, float y, float z = 0.0f, float heading = 0.0f) {
    auto object = std::make_unique<SceneryObject>();
    *object = SceneryObject{};
    object->mesh = mesh;
    object->position[0] = x;
    object->position[1] = y;
    object->z = z;
    object->heading = heading;
    list.push_back(object.get());
    objects.push_back(std::move(object));
    return list.back();
  }
};

// A world between phys_init and phys_shutdown over an area of 2 x 3 cells.
class RaceWorld : public testing::Test {
 protected:
  void SetUp() override {
    // Two by three cells make an area of 800 x 1200 units, which gives 16 x 24 scenery cells of 50
    // units. The wall positions and cell numbers in the tests follow from this size.
    area_width = 2;
    area_height = 3;
    phys_init();
  }
  // The shutdown stops the program when there is no world, so a test that shuts down by itself
  // must call phys_init again before it ends.
  void TearDown() override { phys_shutdown(); }

  // The one cell compound that one object of the model at (110, 110) makes.
  static const CompoundShape* lone_cell(Mesh* model, float base, float heading) {
    // The placed object ends with this function, while the returned compound belongs to the world
    // and can be read until the shutdown.
    Placed placed;
    placed.add(model, 110.0f, 110.0f, base, heading);
    phys_build_static_scenery(placed.list.data(), 1);
    // A fatal assertion is not possible in a function that returns a value, so this one only
    // records the failure.
    EXPECT_EQ(phys_world->objects.size(), 1);
    return static_cast<const CompoundShape*>(phys_world->objects[0]->collision_shape);
  }

  std::vector<CollisionObject*> objects_since(int first) const {
    // New colliders are appended, so passing the number of objects that were there before yields
    // just the newer ones, in the order they were added.
    std::vector<CollisionObject*> out;
    for (int i = first; i < phys_world->objects.size(); ++i) out.push_back(phys_world->objects[i]);
    return out;
  }
};

// Only the position is set; the remaining fields stay zero.
RoadVertex corner(float x, float y, float z) {
  RoadVertex v{};
  v.position[0] = x;
  v.position[1] = y;
  v.position[2] = z;
  return v;
}

// A straight road along x of n segments, each 10 long with a deck strip of two rows (4 vertices) at
// the given height; bridge marks which segments are raised.
std::unique_ptr<Road> straight_road(const std::vector<int>& bridge, float height) {
  auto road = std::make_unique<Road>();
  const size_t n = bridge.size();
  // A road has one point more than it has segments: three segments need four points. The points
  // keep their default values, since the deck strips below carry the geometry.
  for (size_t i = 0; i <= n; ++i) road->points.append(SplinePoint{});
  for (size_t s = 0; s < n; ++s) {
    RoadSegment& segment = road->segments.append(RoadSegment());
    segment.bridge = static_cast<uint8_t>(bridge[s]);
    const float x0 = 10.0f * static_cast<float>(s), x1 = x0 + 10.0f;
    // Each segment holds its own copy of the row it shares with its neighbour. Segment 0 ends at x
    // = 10 and segment 1 begins at x = 10 with exactly equal floats, so these corners can be
    // welded.
    for (RoadVertex v :
         {corner(x0, 0, height), corner(x0, 8, height), corner(x1, 0, height), corner(x1, 8, height)}) {
      segment.road_mesh.append(v);
    }
  }
  return road;
}

const IndexedTriangleMesh& mesh_of(const CollisionObject* object) {
  // The cast is unchecked: pass only triangle mesh colliders, not the ground plane, a wall or a
  // scenery cell.
  return *static_cast<const BvhTriangleMeshShape*>(object->collision_shape)->mesh_interface;
}

// Puts what the builder queues into the world, as the track load does.
template <typename Build>
void build_road_colliders(Build&& build) {
  ColliderQueue* queue = phys_collider_queue_create();
  build(queue);
  // The queue is started after everything has been queued, and asking for its full size brings all
  // of its colliders into the world before it is destroyed.
  phys_collider_queue_start(queue);
  phys_collider_queue_add_to_world(queue, phys_collider_queue_size(queue));
  phys_collider_queue_destroy(queue);
}

void build_hill_range(uint32_t first, uint32_t last, const Road* road) {
  build_road_colliders([&](ColliderQueue* queue) {
    // The weld map is working memory for the builder. It may serve several ranges in turn and is
    // destroyed once the last one is queued. Both ends of a range are included, so 0 to 0 is one
    // segment.
    VertexWeldMap* map = phys_weld_map_create();
    phys_build_road_range(queue, map, first, last, road);
    phys_weld_map_destroy(map);
  });
}

void build_bridges(Road* const* roads, uint32_t road_count) {
  build_road_colliders([&](ColliderQueue* queue) { phys_build_road_colliders(queue, roads, road_count); });
}

}  // namespace

TEST_F(RaceWorld, WallsStandOutsideTheAreaAndTheGroundPlaneUnderIt) {
  // The plane becomes object 0, which is why the walls are collected from index 1.
  CollisionObject* ground = phys_add_ground_plane();
  EXPECT_EQ(ground->collision_shape->shape_type, kShapeStaticPlane);
  EXPECT_EQ(ground->collision_shape->user_index, 1);
  EXPECT_EQ(ground->friction, 0.5f);
  EXPECT_EQ(ground->activation_state, 2);
  phys_add_area_walls();
  const std::vector<CollisionObject*> walls = objects_since(1);
  ASSERT_EQ(walls.size(), 4u);
  // The first wall reaches from y = -50 to -40, so its inner face stands 40 outside the area. It
  // runs from x = -80 to 880 and the side walls from y = -80 to 1280, so they overlap at the
  // corners and leave no gap. All of them reach from z = 0 to 50.
  const struct {
    Vector3 half, origin;
  } expected[] = {{{480, 5, 25}, {400, -45, 25}},
                  {{480, 5, 25}, {400, 1245, 25}},
                  {{5, 680, 25}, {-45, 600, 25}},
                  {{5, 680, 25}, {845, 600, 25}}};
  for (size_t i = 0; i < 4; ++i) {
    const auto* box = static_cast<const BoxShape*>(walls[i]->collision_shape);
    // A box keeps a collision margin apart from its inner extents; the wall's real size includes
    // it.
    const Vector3 outer = box->half_extents_with_margin();
    EXPECT_NEAR(phys_length(outer - expected[i].half), 0.0f, 1e-4f) << i;
    EXPECT_NEAR(phys_length(walls[i]->world_transform.origin - expected[i].origin), 0.0f, 1e-4f) << i;
    EXPECT_EQ(walls[i]->friction, 0.2f);
    EXPECT_EQ(box->user_index, -1);
  }
  // Opposite walls have equal sizes and share one box, so a change to that shape reaches both.
  EXPECT_EQ(walls[0]->collision_shape, walls[1]->collision_shape);
  EXPECT_EQ(walls[2]->collision_shape, walls[3]->collision_shape);
}

TEST_F(RaceWorld, SceneryGathersIntoFiftyUnitCellsAndSharesShapesPerModel) {
  Models models;
  Placed placed;
  // A cell's number is row times 16 plus column. The crate at (799.9, 1199.9) gives 23 * 16 + 15 =
  // 383, the one at (749, 1199) gives 382. The negative x here falls outside the area and is
  // counted to column 0.
  placed.add(models.model("crate.mlz"), -3.0f, 5.0f);       // column 0, row 0
  placed.add(models.model("crate.mlz"), 799.9f, 1199.9f);   // column 15, row 23
  placed.add(models.model("tree.mlz"), 751.0f, 1151.0f);    // column 15, row 23
  placed.add(models.model("crate.mlz"), 749.0f, 1199.0f);   // column 14, row 23
  placed.add(models.model("unknown.mlz"), 100.0f, 100.0f);  // no entry: no collider
  phys_build_static_scenery(placed.list.data(), static_cast<uint32_t>(placed.list.size()));
  const std::vector<CollisionObject*> cells = objects_since(0);
  ASSERT_EQ(cells.size(), 3u) << "cells 0, 382 and 383, in table order";
  auto compound = [&](int i) {
    return static_cast<const CompoundShape*>(cells[static_cast<size_t>(i)]->collision_shape);
  };
  ASSERT_EQ(compound(0)->children.size(), 1);
  ASSERT_EQ(compound(1)->children.size(), 1);
  EXPECT_NEAR(compound(1)->children[0].transform.origin.x, 749.0f, 1e-3f);
  // The second crate and the tree share this cell and keep the order in which they were placed,
  // with a row of empty cells before it making no collider.
  ASSERT_EQ(compound(2)->children.size(), 2);
  EXPECT_NEAR(compound(2)->children[0].transform.origin.x, 799.9f, 1e-3f);
  // One box shape for the three crates, at mid height of the model; the tree a capsule.
  EXPECT_EQ(compound(0)->children[0].shape, compound(2)->children[0].shape);
  EXPECT_EQ(compound(0)->children[0].shape, compound(1)->children[0].shape);
  EXPECT_EQ(compound(0)->children[0].transform.origin.z, 1.5f);
  EXPECT_EQ(compound(0)->children[0].shape->user_index, MATERIAL_WOOD);
  EXPECT_EQ(compound(2)->children[1].shape->shape_type, kShapeCapsule);
  EXPECT_EQ(compound(2)->children[1].shape->user_index, MATERIAL_TREE);
  // The cell has no material of its own, because its children can differ, as wood and tree do
  // here; the material is read from the child.
  EXPECT_EQ(compound(0)->user_index, -1);
  EXPECT_EQ(cells[0]->friction, 0.2f);
}

TEST_F(RaceWorld, CircleListsPlaceOneCapsulePerCircleTurnedWithTheObject) {
  Models models;
  // The heading is a quarter turn in radians and the base height is 2.
  const CompoundShape* cell = lone_cell(models.model("posts.mlz"), 2.0f, 1.5707964f);
  ASSERT_EQ(cell->children.size(), 2);
  const auto* first = static_cast<const CapsuleShape*>(cell->children[0].shape);
  EXPECT_EQ(first->radius(), 0.3f);
  // Half of the model's height of 3; the radius comes from the table's first circle.
  EXPECT_EQ(first->half_height(), 1.5f);
  // Circle (-1, 0) turned a quarter to the left lies at (0, -1) from the object, at mid height 2 + 1.5.
  EXPECT_NEAR(phys_length(cell->children[0].transform.origin - Vector3{110.0f, 109.0f, 3.5f}), 0.0f, 1e-4f);
  EXPECT_NEAR(phys_length(cell->children[1].transform.origin - Vector3{110.0f, 111.0f, 3.5f}), 0.0f, 1e-4f);
}

TEST_F(RaceWorld, HullListsBecomePointCloudsAtTheObjectsTransform) {
  Models models;
  const CompoundShape* cell = lone_cell(models.model("wreck.mlz"), 1.0f, 0.5f);
  ASSERT_EQ(cell->children.size(), 2);
  for (int i = 0; i < 2; ++i) {
    // A hull keeps its vertices in model coordinates, so its child sits at the object's base
    // height of 1. Boxes and capsules are centred and get lifted to mid height instead.
    const auto* hull = static_cast<const ConvexPointShape*>(cell->children[i].shape);
    EXPECT_EQ(hull->shape_type, kShapeConvexPoints);
    EXPECT_EQ(hull->points.size(), 8) << "every vertex of the cube model";
    EXPECT_EQ(hull->user_index, MATERIAL_METAL);
    EXPECT_EQ(cell->children[i].transform.origin.z, 1.0f) << "the object's own transform";
  }
  // Both hull files contain the same cube, yet each named hull has its own shape.
  EXPECT_NE(cell->children[0].shape, cell->children[1].shape);
}

TEST_F(RaceWorld, TrimeshModelsAreTheirOwnCollidersWithATreeAlways) {
  Models models;
  Placed placed;
  Mesh* stored = models.trimesh("rock.mlz", true);
  placed.add(stored, 10.0f, 10.0f);
  // Both objects lie within the first 50-unit cell. That they still become two colliders shows
  // that trimesh models are not gathered into cell compounds.
  placed.add(stored, 30.0f, 10.0f);
  phys_build_static_scenery(placed.list.data(), 2);
  ASSERT_EQ(phys_world->objects.size(), 2);
  const auto* shape = static_cast<const BvhTriangleMeshShape*>(phys_world->objects[0]->collision_shape);
  EXPECT_EQ(shape, phys_world->objects[1]->collision_shape) << "one shape per model";
  EXPECT_EQ(shape->bvh, stored->bvh);
  EXPECT_EQ(shape->edge_info, stored->edge_info);
  // The tree belongs to the mesh, so the shape must not free it.
  EXPECT_FALSE(shape->owns_bvh);
  EXPECT_EQ(shape->user_index, MATERIAL_STONE);
  EXPECT_TRUE(phys_world->objects[0]->collision_flags & kCollisionFlagContactCallback);
  // The second object covers x from 29 to 31, and this point lies on the diagonal that its two
  // triangles share, where a hole between them would show.
  EXPECT_NEAR(phys_query_ground_height(30.5f, 10.5f), 0.5f, 1e-3f);
}

TEST_F(RaceWorld, TrimeshWithoutTreeGetsOneAndWithoutTrianglesNoCollider) {
  Models models;
  Placed placed;
  Mesh* bare = models.trimesh("rock.mlz", false);
  placed.add(bare, 10.0f, 10.0f);
  phys_build_static_scenery(placed.list.data(), 1);
  ASSERT_EQ(phys_world->objects.size(), 1);
  const auto* shape = static_cast<const BvhTriangleMeshShape*>(phys_world->objects[0]->collision_shape);
  ASSERT_NE(shape->bvh, nullptr);
  // The mesh brought no tree, so the builder made one, and here the shape has to free it.
  EXPECT_TRUE(shape->owns_bvh);
  ASSERT_NE(shape->edge_info, nullptr);
  EXPECT_NE(phys_edge_info_find(shape->edge_info, 0), nullptr);
  EXPECT_NEAR(phys_query_ground_height(10.5f, 10.5f), 0.5f, 1e-3f);

  // The same model name without triangles: nothing.
  phys_shutdown();
  // The mesh is destroyed by hand below. Emptying the list keeps the destructor from destroying it
  // again and model() from returning it for the same name.
  models.meshes.clear();
  mesh_destroy(bare);
  // A fresh world for the second half, which also gives TearDown one to shut down.
  phys_init();
  Placed empty;
  empty.add(models.trimesh("rock.mlz", false, false), 10.0f, 10.0f);
  phys_build_static_scenery(empty.list.data(), 1);
  EXPECT_EQ(phys_world->objects.size(), 0);
}

TEST_F(RaceWorld, GateTriggersAreVerticalTrianglesThatTheGroundQueryLooksThrough) {
  Models models;
  Mesh* gate_model = models.model("start10.mlz");
  Placed gates;
  for (int i = 0; i < 4; ++i) gates.add(gate_model, 100.0f + 50.0f * static_cast<float>(i), 200.0f);
  phys_add_ground_plane();
  // The first three gates are checkpoints at x = 100, 150 and 200; the fourth, at x = 250, is
  // passed separately as the finish.
  phys_add_gate_triggers(gates.list.data(), 3, gates.list[3]);
  const std::vector<CollisionObject*> triggers = objects_since(1);
  ASSERT_EQ(triggers.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const auto* tag = static_cast<const ObjectTag*>(triggers[i]->user_pointer);
    ASSERT_NE(tag, nullptr);
    // Checkpoints count from 0 in list order, while the finish carries -1 and is known by its own
    // flag.
    EXPECT_EQ(tag->checkpoint_index, i < 3 ? static_cast<int>(i) : -1);
    EXPECT_EQ(tag->finish, i == 3 ? 1 : 0);
    EXPECT_EQ(tag->road_deck, 0);
    EXPECT_TRUE(triggers[i]->collision_flags & kCollisionFlagNoContactResponse);
    EXPECT_EQ(triggers[i]->collision_shape->shape_type, kShapeTriangle);
  }
  // Heading 0: the ends lie at y ± 6.5 across the opening, the top at the model's height.
  const auto* triangle = static_cast<const TriangleShape*>(triggers[0]->collision_shape);
  EXPECT_NEAR(phys_length(triangle->vertices[0] - Vector3{100.0f, 206.5f, 0.0f}), 0.0f, 1e-4f);
  EXPECT_NEAR(phys_length(triangle->vertices[1] - Vector3{100.0f, 193.5f, 0.0f}), 0.0f, 1e-4f);
  EXPECT_NEAR(phys_length(triangle->vertices[2] - Vector3{100.0f, 200.0f, 3.0f}), 0.0f, 1e-4f);
  // This point lies in the plane of the first gate's triangle, which reaches up to 3, and the
  // answer is still the ground. The next point is far from the gates, for comparison.
  EXPECT_NEAR(phys_query_ground_height(100.0f, 200.0f), 0.0f, 1e-4f);
  EXPECT_NEAR(phys_query_ground_height(300.0f, 300.0f), 0.0f, 1e-4f);
}

TEST_F(RaceWorld, BridgeRunsGetDeckAndSideCollidersClosedAtTheLastSegment) {
  phys_add_ground_plane();
  // Segments 1 and 2 raised: one run that ends at the road's last segment; a short road gets none.
  std::unique_ptr<Road> road = straight_road({0, 1, 1}, 4.0f);
  // Three strip vertices make one triangle, so the side collider has three indices. With the other
  // side left empty, the run gives two colliders: the deck and this side.
  road->segments[1].left_parapet_mesh.append(corner(10, 0, 4));
  road->segments[1].left_parapet_mesh.append(corner(20, 0, 4));
  road->segments[1].left_parapet_mesh.append(corner(20, 0, 5));
  std::unique_ptr<Road> lone = straight_road({1}, 4.0f);
  // Its segment is raised, but with a single point the road is too short to get a collider.
  lone->points.size = 1;
  Road* roads[] = {road.get(), lone.get()};
  build_bridges(roads, 2);
  const std::vector<CollisionObject*> colliders = objects_since(1);
  ASSERT_EQ(colliders.size(), 2u);
  const IndexedTriangleMesh& deck = mesh_of(colliders[0]);
  // Two segments with two triangles of three indices each.
  EXPECT_EQ(deck.indices.size(), 12) << "two triangles per segment of the run";
  // Two segments bring eight corners, and the two at x = 20 are shared, which leaves six with
  // three floats each.
  EXPECT_EQ(deck.vertices.size(), 6 * 3) << "the corners the segments share are welded";
  const auto* tag = static_cast<const ObjectTag*>(colliders[0]->user_pointer);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->road_deck, 1);
  EXPECT_EQ(colliders[0]->collision_shape->user_index, 1);
  EXPECT_EQ(colliders[0]->friction, 0.5f);
  EXPECT_NE(static_cast<const BvhTriangleMeshShape*>(colliders[0]->collision_shape)->edge_info, nullptr);
  EXPECT_EQ(colliders[1]->collision_shape->user_index, MATERIAL_STONE);
  // The side is far more slippery than the deck's 0.5, and unlike the deck it carries no tag.
  EXPECT_EQ(colliders[1]->friction, 0.01f);
  EXPECT_EQ(colliders[1]->user_pointer, nullptr);
  EXPECT_EQ(mesh_of(colliders[1]).indices.size(), 3);

  EXPECT_NEAR(phys_query_ground_height(15.0f, 4.0f), 4.0f, 1e-3f) << "over the deck";
  // Segment 0 spans x = 0 to 10 and is not raised, so only the ground plane lies under this point.
  EXPECT_NEAR(phys_query_ground_height(5.0f, 4.0f), 0.0f, 1e-3f) << "beside the bridge";
}

TEST_F(RaceWorld, DeckCornersOnTheGroundSinkAndOnlyEqualCornersWeld) {
  std::unique_ptr<Road> road = straight_road({1, 1}, 0.0001f);
  // Segment 1 sits a hair higher and a hair beside segment 0's end: no corner is shared.
  for (RoadVertex& v : road->segments[1].road_mesh) {
    // The two heights lie on either side of the limit for sinking: corners at 0.0001 are lowered
    // to -0.1, those at 0.00011 keep their height.
    v.position[2] = 0.00011f;
    // One float step is the smallest possible shift, far below what any tolerance would keep
    // apart.
    v.position[0] = std::nextafter(v.position[0], 100.0f);
  }
  Road* roads[] = {road.get()};
  build_bridges(roads, 1);
  ASSERT_EQ(phys_world->objects.size(), 1);
  const IndexedTriangleMesh& deck = mesh_of(phys_world->objects[0]);
  // Four corners per segment and none shared: eight remain, those of segment 0 first.
  ASSERT_EQ(deck.vertices.size(), 8 * 3);
  for (int v = 0; v < 4; ++v) EXPECT_EQ(deck.vertices[3 * v + 2], -0.1f) << v;
  for (int v = 4; v < 8; ++v) EXPECT_EQ(deck.vertices[3 * v + 2], 0.00011f) << v;
}

TEST_F(RaceWorld, HillRunsOfMoreThan65536CornersSplitIntoSeveralColliders) {
  // One segment whose deck strip has 2 x 34000 distinct corners.
  auto road = std::make_unique<Road>();
  road->points.append(SplinePoint{});
  road->points.append(SplinePoint{});
  RoadSegment& segment = road->segments.append(RoadSegment());
  // Segments with a level other than 0 are the hills.
  segment.level = 2;
  for (int row = 0; row < 34000; ++row) {
    // Rows lie 0.01 apart, so the strip is about 340 long and its 68000 corners exceed what a
    // 16-bit index can address, which is 65536.
    segment.road_mesh.append(corner(0.01f * static_cast<float>(row), 0.0f, 1.0f));
    segment.road_mesh.append(corner(0.01f * static_cast<float>(row), 8.0f, 1.0f));
  }
  build_hill_range(0, 0, road.get());
  ASSERT_EQ(phys_world->objects.size(), 2);
  int triangles = 0;
  for (int i = 0; i < 2; ++i) {
    const IndexedTriangleMesh& mesh = mesh_of(phys_world->objects[i]);
    const int vertices = mesh.vertices.size() / 3;
    EXPECT_LE(vertices, 65536);
    // Indices count from 0 within each collider, so they must stay below that collider's own
    // vertex count.
    for (uint16_t index : mesh.indices) ASSERT_LT(index, vertices);
    triangles += mesh.indices.size() / 3;
  }
  // A strip of 68000 vertices has 67998 triangles; the sum shows that none is lost or doubled
  // where the run is split.
  EXPECT_EQ(triangles, 2 * 33999);
  EXPECT_NEAR(phys_query_ground_height(150.0f, 4.0f), 1.0f, 1e-3f);
  // One collider holds at most 32768 rows, which end near x = 327.68. This point lies beyond that
  // and the one before it well inside, so both colliders are asked.
  EXPECT_NEAR(phys_query_ground_height(330.0f, 4.0f), 1.0f, 1e-3f);
}

// The edge angles of road colliders come from their corners' identities; they must be the ones a
// search of each collider's tree finds, on a built road with hills, bridges and crossings.
TEST_F(RaceWorld, RoadCollidersGetTheEdgeAnglesTheirTreeSearchFinds) {
  // The global theme pointer keeps pointing here after the test, so the theme must outlive the
  // function.
  static Theme empty_theme;
  current_theme = &empty_theme;
  // The ring count is global too; it is put back once the colliders are built, so that later tests
  // see the old value.
  const int saved_rings = hill_slope_rings;
  hill_slope_rings = 11;
  Road road;
  for (int i = 0; i <= 80; ++i) {
    // Forty points make one turn, so the road goes round (500, 500) twice. The radius swings
    // between 240 and 360 and differs from lap to lap, which makes the laps cross.
    const float a = static_cast<float>(i) * 6.2831853f / 40.0f;
    const float r = 300.0f + 60.0f * std::sin(static_cast<float>(i) * 0.3f);
    road_append_point(&road, {500.0f + r * std::cos(a), 500.0f + r * std::sin(a)});
  }
  for (uint32_t i = 0; i < road.segments.size; ++i) {
    // Segments 0 to 3, 10 to 13 and so on become hills with levels from 2 to 4. The bridges are 7
    // and 8, 27 and 28 and so on, so no segment is both.
    if (i % 10 < 4) road.segments[i].level = static_cast<int32_t>(2 + i % 3);
    if (i % 20 == 7 || i % 20 == 8) road.segments[i].bridge = 1;
  }
  road_update_borders(&road, 0, static_cast<int32_t>(road.segments.size));
  MicroHashSet rows;
  // Listing every segment has the geometry of the whole road built; the borders are updated before
  // it.
  for (uint32_t i = 0; i < road.segments.size; ++i) rows.insert(static_cast<int32_t>(i));
  road_build_geometry(&road, rows);
  build_road_colliders([&](ColliderQueue* queue) {
    VertexWeldMap* map = phys_weld_map_create();
    for (uint32_t s = 0; s < road.segments.size; ++s) {
      // Finds each unbroken run of hill segments, such as 0 to 3, and builds it as one range.
      // Setting s to end makes the loop go on behind the run.
      if (road.segments[s].level == 0) continue;
      uint32_t end = s;
      while (end + 1 < road.segments.size && road.segments[end + 1].level != 0) ++end;
      phys_build_road_range(queue, map, s, end, &road);
      s = end;
    }
    phys_weld_map_destroy(map);
  });
  Road* roads[] = {&road};
  build_bridges(roads, 1);
  hill_slope_rings = saved_rings;

  int colliders = 0, triangles = 0;
  for (const CollisionObject* object : objects_since(0)) {
    const auto* shape = dynamic_cast<const BvhTriangleMeshShape*>(object->collision_shape);
    if (!shape) continue;
    ++colliders;
    const InternalEdgeInfo& generated = *shape->edge_info;
    InternalEdgeInfo searched;
    const int count = shape->mesh_interface->parts[0].triangle_count;
    triangles += count;
    // Fills a second record triangle by triangle through the tree search, in rising order. The
    // comparison goes by position, so the builder must have stored its keys in the same order.
    for (int t = 0; t < count; ++t) phys_search_edge_angles(shape, &searched, 0, t);
    ASSERT_EQ(generated.keys.size(), searched.keys.size());
    for (int i = 0; i < searched.keys.size(); ++i) {
      ASSERT_EQ(generated.keys[i], searched.keys[i]) << i;
      // The bytes must be equal: the two ways have to agree exactly, not just within a tolerance.
      ASSERT_EQ(std::memcmp(&generated.values[i], &searched.values[i], sizeof(TriangleInfo)), 0)
          << "triangle " << searched.keys[i];
    }
  }
  // Lower bounds, so that the comparison cannot pass because the road gave few colliders or none.
  EXPECT_GE(colliders, 8);
  EXPECT_GT(triangles, 10000);
  road_destroy(&road);
}

TEST_F(RaceWorld, MovableObjectsGetBodiesOfFittingShapesButNotTrimeshOrUnknownModels) {
  Models models;
  // Made first, so that model() returns this mesh with its triangles when the loop asks for the
  // name.
  models.trimesh("rock.mlz", true);
  std::vector<std::unique_ptr<DynamicSceneryObject>> objects;
  std::vector<DynamicSceneryObject*> list;
  for (const char* name : {"bale.mlz", "bale.mlz", "barrel.mlz", "tyres.mlz", "rock.mlz", "unknown.mlz",
                           "cart.mlz", "trailer.mlz"}) {
    auto object = std::make_unique<DynamicSceneryObject>();
    // Starts at null, so that a body found later is one the builder made.
    object->body = nullptr;
    object->mesh = models.model(name);
    const float position[3] = {10.0f * static_cast<float>(list.size()), 5.0f, 1.0f};
    std::memcpy(object->position, position, sizeof(position));
    const float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(object->rotation, rotation, sizeof(rotation));
    list.push_back(object.get());
    objects.push_back(std::move(object));
  }
  // Must exist before the builder runs, to catch the messages checked below.
  LogCapture log;
  phys_add_movable_objects(list.data(), static_cast<uint32_t>(list.size()));
  EXPECT_EQ(phys_world->objects.size(), 0) << "bodies enter the world when a car comes near";

  RigidBody* bale = list[0]->body;
  ASSERT_NE(bale, nullptr);
  // Both bales use the same model and share its shape, but each has its own body.
  EXPECT_EQ(bale->collision_shape, list[1]->body->collision_shape);
  EXPECT_EQ(bale->collision_shape->shape_type, kShapeCylinder);
  EXPECT_EQ(bale->collision_shape->user_index, MATERIAL_HAY);
  EXPECT_NEAR(1.0f / bale->inverse_mass, 50.0f, 1e-3f);
  EXPECT_EQ(bale->friction, 2.0f);
  // The table asks for 1.5, and damping is limited to 1.
  EXPECT_EQ(bale->linear_damping, 1.0f) << "clamped";
  EXPECT_EQ(bale->angular_damping.y, 0.25f);
  EXPECT_EQ(bale->world_transform.origin.x, 0.0f);
  EXPECT_TRUE(bale->collision_flags & kCollisionFlagContactCallback);
  // The tag leads from a body back to the object it moves.
  EXPECT_EQ(static_cast<const ObjectTag*>(bale->user_pointer)->owner, list[0]);
  // A single circle gives a plain cylinder and two give a compound. On static scenery the same
  // kind of list gives capsules.
  EXPECT_EQ(list[2]->body->collision_shape->shape_type, kShapeCylinder) << "one circle";
  EXPECT_EQ(list[3]->body->collision_shape->shape_type, kShapeCompound) << "two circles";
  EXPECT_EQ(list[4]->body, nullptr);
  EXPECT_EQ(list[5]->body, nullptr);
  EXPECT_EQ(list[6]->body->collision_shape->shape_type, kShapeConvexPoints) << "one hull";
  const auto* trailer = static_cast<const CompoundShape*>(list[7]->body->collision_shape);
  ASSERT_EQ(trailer->shape_type, kShapeCompound) << "two hulls";
  ASSERT_EQ(trailer->children.size(), 2);
  // All parts of a movable object have one material, so here the compound carries it, unlike a
  // scenery cell.
  EXPECT_EQ(trailer->user_index, MATERIAL_METAL);
  // The trimesh entry is the first case without a body, the name without an entry the second.
  EXPECT_TRUE(log.contains("rock.mlz has collision type 5 and gets no body"));
  EXPECT_TRUE(log.contains("unknown.mlz has collision type 0 and gets no body"));

  // One body in the world at the shutdown, the others destroyed by their owner before.
  phys_world->add_rigid_body(list[0]->body, kRaceMovableGroup, kRaceMovableMask);
  // The list includes the two objects that got no body, so the call must accept null. The bale
  // left in the world is freed by the shutdown in TearDown.
  for (size_t i = 1; i < list.size(); ++i) phys_destroy_movable_body(list[i]->body);
}

TEST(RaceWorldLifecycle, EveryBuilderInALoopFreesEverythingOnce) {
  area_width = 1;
  area_height = 1;
  for (int round = 0; round < 3; ++round) {
    // Declared before the world is made and destroyed after its shutdown, so the meshes outlive
    // the colliders in each round.
    Models models;
    phys_init();
    phys_add_ground_plane();
    std::unique_ptr<Road> road = straight_road({1, 0, 1}, 3.0f);
    build_hill_range(0, 1, road.get());
    build_hill_range(2, 2, road.get());
    Road* roads[] = {road.get()};
    build_bridges(roads, 1);
    Placed placed;
    placed.add(models.model("crate.mlz"), 10, 10);
    placed.add(models.model("crate.mlz"), 12, 10);
    // Only the middle round stores a tree in the mesh; in the other two the shape owns the one
    // built for it. This runs both ways of freeing it.
    placed.add(models.trimesh("rock.mlz", round == 1), 60, 60);
    phys_build_static_scenery(placed.list.data(), 3);
    Placed gates;
    gates.add(models.model("start8.mlz"), 100, 100);
    // One gate serves as checkpoint and finish, which gives two triggers at the same place.
    phys_add_gate_triggers(gates.list.data(), 1, gates.list[0]);
    phys_add_area_walls();
    // The ground, four walls, two triggers, the cell with both crates and the rock already make
    // nine, before any road collider is counted.
    EXPECT_GT(phys_world->objects.size(), 8);
    phys_shutdown();
    EXPECT_EQ(phys_world, nullptr);
  }
}

TEST(RaceWorldDeathTest, ASecondInitAndAShutdownWithoutWorldStopTheProgram) {
  // Needs a process without a world, so these checks use no fixture. Each statement runs in a
  // child process, and the world made by the first phys_init below does not remain in this one.
  EXPECT_DEATH(phys_shutdown(), "no race world");
  EXPECT_DEATH(
      {
        phys_init();
        phys_init();
      },
      "exists already");
}
